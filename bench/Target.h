#pragma once

#include <QString>

// A bound one measure of the benchmark is meant to stay within, and the cases
// it holds for. The report only prints whether a figure met it; nothing fails.
struct Target
{
    enum class Measure {
        FirstRows,       // construction to the first paint with rows, against the 1-row table
        Memory,          // each RSS row, against the 1-row table's
        Last,            // the navigator's Last, against the client's count(*) or alone
        FirstFarJump,    // the first jump far from the end after Last, against count(*) or First
        SlowestNewPlace, // the slowest of the nine new places after Last, against First
        CreateFill,      // create + fill + open, against the shell's two statements
    };
    enum class Cases {
        Labelled,    // the case whose label is `label`
        LargeTables, // every case but the 1-row reference
        All,
    };
    enum class Bound { AtMost, Below };
    enum class Unit {
        TimesReference,         // figure / reference
        TimesCount,             // figure / the client's count(*)
        Milliseconds,           // the figure alone
        MegabytesOverReference, // (figure - reference) in MB; both figures in kB
    };

    Measure measure;
    QString engine; // EngineName (SQLite: both journal modes); empty: every engine
    Cases cases;
    QString label;  // with Cases::Labelled
    Bound bound;
    double limit;
    Unit unit;

    bool holdsFor(Measure asked, const QString &caseEngine, const QString &caseLabel, bool isReference) const;
    // As the table prints it: "<= 1.2x", "< 50 ms", "<= 2x count(*)", "<= +20 MB".
    QString text() const;
    // "yes" or "NO"; empty when the figure or the reference it needs was not measured.
    QString met(double figure, double reference) const;

private:
    bool within(double value) const;
};
