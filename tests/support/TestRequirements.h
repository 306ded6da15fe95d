#pragma once

#include <QString>

// What a test run requires of the machine. scripts/test starts every server
// and data source the tests use and sets TBLCREATE_TEST_SERVERS_REQUIRED:
// there a test that finds one missing fails. A plain ctest run, without
// the variable, skips such a test instead.
class TestRequirements
{
public:
    static bool serversRequired();
    // Skips the current test with `reason`, or fails it where the run
    // requires what is missing; QSKIP's and QFAIL's place is `file`:`line`.
    static void skipOrFail(const QString &reason, const char *file, int line);
};

// In a test function: skips it for what the run lacks, or fails it where the
// run requires that (see TestRequirements).
#define SKIP_UNLESS_REQUIRED(reason)                                                                                   \
    do {                                                                                                               \
        TestRequirements::skipOrFail(reason, __FILE__, __LINE__);                                                      \
        return;                                                                                                        \
    } while (false)
