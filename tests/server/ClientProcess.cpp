/*
 * Starts a client process, hands it the password and gathers what it prints. A caller waits for
 * READY with waitForLine(), calls go(), then finish(), and reads results() and the exit code
 * afterwards. Output enters m_output and m_errors only through collect(), so lines() shows what
 * had arrived by the last waitForLine() or finish().
 */
#include "ClientProcess.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>

ClientProcess::ClientProcess(const QString &configPath, const QString &mode, const QString &table, int rounds,
                             const QString &password)
    : m_table(table)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Must happen before start(), which is when the child gets its environment.
    environment.remove(QStringLiteral("TBLCREATE_TEST_PGPASSWORD"));
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral(SERVER_CLIENT_PROGRAM),
                    {configPath, QStringLiteral("haksa"), mode, table, QString::number(rounds)});
    m_process.write(password.toUtf8() + '\n');
}

ClientProcess::~ClientProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ClientProcess::waitForLine(const QString &prefix, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!hasLine(prefix)) {
        if (m_process.state() == QProcess::NotRunning || timer.hasExpired(milliseconds))
            return hasLine(prefix);
        // Short waits let the loop notice the deadline and the client's end.
        m_process.waitForReadyRead(100);
        collect();
    }
    return true;
}

bool ClientProcess::finish(int milliseconds)
{
    // The state is asked first because waitForFinished() returns false for a process that has
    // already ended. An exit code such as 2 still counts as a normal end.
    const bool finished = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(milliseconds);
    collect();
    return finished && m_process.exitStatus() == QProcess::NormalExit;
}

QStringList ClientProcess::results() const
{
    QStringList found = lines();
    found.removeAll(QStringLiteral("READY"));
    return found;
}

QString ClientProcess::describe() const
{
    return QStringLiteral("client %1 (exit %2):\n%3\nerrors:\n%4")
        .arg(m_table)
        .arg(m_process.exitCode())
        .arg(m_output, m_errors);
}

void ClientProcess::collect()
{
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
}

bool ClientProcess::hasLine(const QString &prefix) const
{
    for (const QString &line : lines())
        if (line.startsWith(prefix))
            return true;
    return false;
}
