/*
 * Takes the description of the run's servers from the environment and starts their control command
 * for the tests. The constructor reads all variables into one shared object, and unless the set is
 * complete the object counts as unavailable. The tests ask for that before they use ports, login
 * or control.
 */
#include "FailoverServers.h"

#include <QProcess>
#include <QStringList>

namespace {
QString variable(const char *name)
{
    return qEnvironmentVariable(name);
}
} // namespace

const FailoverServers &FailoverServers::ofThisRun()
{
    // Built at the first call and kept, so variables changed after that are not seen.
    static const FailoverServers servers;
    return servers;
}

FailoverServers::FailoverServers()
{
    const QString control = variable("TBLCREATE_TEST_FAILOVER_CTL");
    // toInt() gives 0 for missing or non-numeric text, which the check for ports above 0 below
    // turns down.
    m_primaryPort = variable("TBLCREATE_TEST_FAILOVER_PRIMARY_PORT").toInt();
    m_standbyPort = variable("TBLCREATE_TEST_FAILOVER_STANDBY_PORT").toInt();
    m_tlsPort = variable("TBLCREATE_TEST_FAILOVER_TLS_PORT").toInt();
    m_user = variable("TBLCREATE_TEST_FAILOVER_USER");
    m_password = variable("TBLCREATE_TEST_FAILOVER_PASSWORD");
    m_database = variable("TBLCREATE_TEST_FAILOVER_DATABASE");
    m_tlsDatabase = variable("TBLCREATE_TEST_FAILOVER_TLS_DATABASE");
    m_caDirectory = variable("TBLCREATE_TEST_FAILOVER_CA_DIR");
    const bool complete = m_primaryPort > 0 && m_standbyPort > 0 && m_tlsPort > 0 && !m_user.isEmpty()
        && !m_password.isEmpty() && !m_database.isEmpty() && !m_tlsDatabase.isEmpty() && !m_caDirectory.isEmpty();
    // isAvailable() looks at m_control alone, so one missing value leaves it empty and the whole
    // set unavailable.
    if (complete)
        m_control = control;
}

QString FailoverServers::unavailableReason() const
{
    return isAvailable() ? QString()
                         : QStringLiteral("no failover servers: the TBLCREATE_TEST_FAILOVER_* variables "
                                          "(scripts/pg-failover-test-servers, started by scripts/test) are missing");
}

QString FailoverServers::caFile(const QString &name) const
{
    return m_caDirectory + QLatin1Char('/') + name + QStringLiteral(".crt");
}

bool FailoverServers::control(const QString &server, const QString &action, QString *error) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // No shell is involved: "tls" with "certificate other-host" arrives as three arguments.
    process.start(m_control, QStringList{server} + action.split(QLatin1Char(' ')));
    // Also false when the command could not start, which is then reported as "no answer".
    const bool finished = process.waitForFinished(120000);
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error)
        *error = QStringLiteral("'%1 %2 %3' failed: %4")
                     .arg(m_control, server, action,
                          finished ? QString::fromLocal8Bit(process.readAll()).trimmed() : QStringLiteral("no answer"));
    if (!finished)
        process.kill();
    return ok;
}
