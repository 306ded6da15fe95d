#pragma once

#include "Target.h"

// The benchmark's targets, one row of data each (Targets.cpp), and the one
// that holds for a measure of a case.
class Targets
{
public:
    // The first target that holds for the case, or nullptr: no target.
    static const Target *find(Target::Measure measure, const QString &engine, const QString &label,
                              bool isReference = false);
    // The target's text, or "-" when there is none.
    static QString textOf(const Target *target);
    // Whether the figure met the target; empty when there is none.
    static QString metOf(const Target *target, double figure, double reference);
};
