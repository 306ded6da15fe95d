/*
 * Turns a missing server into a skip or a failure by one variable, which must hold a nonzero
 * integer to require the servers.
 */
#include "TestRequirements.h"

#include <QTest>

bool TestRequirements::serversRequired()
{
    return qEnvironmentVariableIntValue("TBLCREATE_TEST_SERVERS_REQUIRED") != 0;
}

void TestRequirements::skipOrFail(const QString &reason, const char *file, int line)
{
    if (serversRequired())
        QTest::qFail(qPrintable(reason + QStringLiteral(" (required: TBLCREATE_TEST_SERVERS_REQUIRED is set)")), file,
                     line);
    else
        QTest::qSkip(qPrintable(reason), file, line);
}
