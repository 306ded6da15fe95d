/*
 * Keeps the benchmark's targets as one ordered table of data and looks them up by measure, engine
 * and case label. A lookup walks the rows from the top and leaves the actual matching to
 * Target::holdsFor. What it hands back may be null, and textOf and metOf take that null as it is,
 * so a caller can pass the result straight on without testing it.
 */
#include "Targets.h"

#include "EngineName.h"

#include <vector>

namespace {

using Measure = Target::Measure;
using Cases = Target::Cases;
using Bound = Target::Bound;
using Unit = Target::Unit;

const QString SQLite = EngineName::SQLite;
const QString PostgreSQL = EngineName::PostgreSQL;
const QString MariaDB = EngineName::MariaDB;
const QString AnyEngine;
const QString Label1M = QStringLiteral("1M");
const QString Label10M = QStringLiteral("10M");
const QString Label100M = QStringLiteral("100M");
const QString AnyLabel;

// The first row that holds for a case is its target: a labelled row before
// a wider one of the same measure and engine. An SQLite row holds for both
// journal modes.
const std::vector<Target> &table()
{
    // Built on the first lookup and kept until the program ends, so pointers to its rows stay
    // valid. The vector is const: adding a target means adding a row here, with labelled rows
    // above wider ones.
    static const std::vector<Target> rows = {
        // measure                 engine      cases               label      bound          limit unit
        {Measure::FirstRows,       SQLite,     Cases::Labelled,    Label1M,   Bound::AtMost, 1.2,  Unit::TimesReference},
        {Measure::FirstRows,       SQLite,     Cases::Labelled,    Label10M,  Bound::AtMost, 1.5,  Unit::TimesReference},
        {Measure::FirstRows,       PostgreSQL, Cases::Labelled,    Label1M,   Bound::AtMost, 1.5,  Unit::TimesReference},
        {Measure::FirstRows,       MariaDB,    Cases::LargeTables, AnyLabel,  Bound::AtMost, 1.2,  Unit::TimesReference},
        {Measure::Memory,          AnyEngine,  Cases::LargeTables, AnyLabel,  Bound::AtMost, 20,   Unit::MegabytesOverReference},
        {Measure::Last,            SQLite,     Cases::Labelled,    Label1M,   Bound::Below,  50,   Unit::Milliseconds},
        {Measure::Last,            SQLite,     Cases::Labelled,    Label10M,  Bound::AtMost, 2,    Unit::TimesCount},
        {Measure::Last,            PostgreSQL, Cases::LargeTables, AnyLabel,  Bound::AtMost, 1.2,  Unit::TimesCount},
        {Measure::Last,            MariaDB,    Cases::LargeTables, AnyLabel,  Bound::AtMost, 1.2,  Unit::TimesCount},
        {Measure::FirstFarJump,    SQLite,     Cases::Labelled,    Label10M,  Bound::AtMost, 1.5,  Unit::TimesReference},
        {Measure::FirstFarJump,    SQLite,     Cases::Labelled,    Label100M, Bound::AtMost, 1.5,  Unit::TimesReference},
        {Measure::FirstFarJump,    PostgreSQL, Cases::LargeTables, AnyLabel,  Bound::AtMost, 2,    Unit::TimesCount},
        {Measure::FirstFarJump,    MariaDB,    Cases::LargeTables, AnyLabel,  Bound::AtMost, 2,    Unit::TimesCount},
        {Measure::SlowestNewPlace, AnyEngine,  Cases::All,         AnyLabel,  Bound::AtMost, 1.5,  Unit::TimesReference},
        {Measure::CreateFill,      AnyEngine,  Cases::All,         AnyLabel,  Bound::AtMost, 1.1,  Unit::TimesReference},
    };
    return rows;
}

} // namespace

// The result points into the static table, so the caller must not delete it. First rows on SQLite
// with label 100M has no row, for example, and gives nullptr.
const Target *Targets::find(Target::Measure measure, const QString &engine, const QString &label, bool isReference)
{
    // The loop takes a reference; a copy would leave the returned pointer dangling.
    for (const Target &target : table())
        if (target.holdsFor(measure, engine, label, isReference))
            return &target;
    return nullptr;
}

QString Targets::textOf(const Target *target)
{
    return target ? target->text() : QStringLiteral("-");
}

QString Targets::metOf(const Target *target, double figure, double reference)
{
    // An empty string stands for "no verdict", which keeps a case without a target apart from
    // "yes" and "NO".
    return target ? target->met(figure, reference) : QString();
}
