#pragma once

#include "Target.h"

#include <QString>

struct CaseResult;
class ReportTable;
class Series;

// One grid case's rows of the report: first rows, memory, Last, the first far
// jump after it, the single steps, the scroll bar, the new places after
// Last, First after Last, and the errors if any.
class GridCaseRows
{
public:
    // `reference` is the engine's 1-row case, or nullptr for that case
    // itself; `steps` is how often Prior and Next were pressed at the end.
    GridCaseRows(ReportTable &table, const CaseResult &result, const CaseResult *reference, int steps);

    void add();

private:
    void addFailure();
    void addFirstRows();
    void addMemory();
    void addLast();
    void addFirstFarJump();
    void addSingleSteps();
    void addScrollBar();
    void addNewPlaces();
    void addFirstAfterLast();
    void addErrors();

    const Series &series(const char *key) const;
    double referenceMedian(const char *key) const;
    // The reference column of a figure measured against the 1-row table.
    QString againstReference(const QString &referenceFigure) const;
    const Target *target(Target::Measure measure) const;
    // The engine's own client, whose count(*) is the reference for Last.
    QString client() const;

    ReportTable &m_table;
    const CaseResult &m_case;
    const CaseResult *m_reference;
    const int m_steps;
    const QString m_name;
};
