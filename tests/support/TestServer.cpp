/*
 * Describes a test server from environment variables and runs its control program. take() reads a
 * variable and notes the name of a required one that is empty or unset; one such name makes
 * isAvailable() false and appears in unavailableReason().
 */
#include "TestServer.h"

#include <QProcess>

TestServer::TestServer(QString engine, QString variables)
    : m_engine(std::move(engine))
    , m_variables(std::move(variables))
{
}

QString TestServer::take(const char *variable, bool required)
{
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty() && required)
        m_missing << QString::fromLatin1(variable);
    return value;
}

QString TestServer::unavailableReason() const
{
    if (isAvailable())
        return {};
    // One missing name reads "A is", two read "A and B are", more give the common start; first()
    // relies on the early return above.
    const QString what = m_missing.size() > 2   ? QStringLiteral("the %1* variables are").arg(m_variables)
                         : m_missing.size() == 2 ? m_missing.join(QStringLiteral(" and ")) + QStringLiteral(" are")
                                                 : m_missing.first() + QStringLiteral(" is");
    return QStringLiteral("no %1 test server: %2 not set (scripts/test starts one and sets them)").arg(m_engine, what);
}

bool TestServer::control(const QString &action, QString *error) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_control, {action});
    const bool finished = process.waitForFinished(90000);
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // "no answer" covers both a timeout after 90 seconds and a program that did not start.
    if (!ok && error)
        *error = QStringLiteral("'%1 %2' failed: %3")
                     .arg(m_control, action,
                          finished ? QString::fromLocal8Bit(process.readAll()).trimmed() : QStringLiteral("no answer"));
    if (!finished)
        process.kill();
    return ok;
}
