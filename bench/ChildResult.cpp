/*
 * Runs a process to its end, or to a time limit, and turns what it printed into a result. The
 * environment is built first, then the process is started, given its input and waited for, and
 * only then is its output parsed. A process that could not be started, or did not finish in time,
 * comes back with an error and with nothing read from it.
 */
#include "ChildResult.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

constexpr int StartTimeoutMs = 30000;
// A child that hangs does not hold the whole run for ever.
constexpr int FinishTimeoutMs = 900000;
constexpr int KillTimeoutMs = 5000;

QProcessEnvironment childEnvironment(const QStringList &changes)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Applied last, so a change wins over both the inherited value and the offscreen default. Only
    // the first '=' splits: "A=b=c" sets A to "b=c".
    for (const QString &change : changes)
        environment.insert(change.section(QLatin1Char('='), 0, 0), change.section(QLatin1Char('='), 1));
    return environment;
}

} // namespace

ChildResult ChildResult::run(const QString &program, const QStringList &arguments, const QByteArray &input,
                             const QStringList &environment)
{
    ChildResult result;
    QProcess process;
    process.setProcessEnvironment(childEnvironment(environment));
    process.start(program, arguments);
    if (!process.waitForStarted(StartTimeoutMs)) {
        result.error = QStringLiteral("could not start %1").arg(program);
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // Sends end of file; a child that reads its input to the end would otherwise wait until the
    // time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(FinishTimeoutMs)) {
        process.kill();
        process.waitForFinished(KillTimeoutMs);
        result.error = QStringLiteral("%1 did not finish in %2 s").arg(program, QString::number(FinishTimeoutMs / 1000));
        return result;
    }
    const QString errorOutput = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // Has to come before ok is worked out, since an "error=" line sets the error that ok depends
    // on.
    result.readOutput(QString::fromUtf8(process.readAllStandardOutput()));
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && result.error.isEmpty();
    // An error the child named itself is kept; otherwise the end of its standard error explains
    // the failure.
    if (!result.ok && result.error.isEmpty())
        result.error = QStringLiteral("exit %1: %2").arg(QString::number(process.exitCode()), errorOutput.right(300));
    return result;
}

ChildResult ChildResult::runChild(const QStringList &arguments, const QStringList &environment)
{
    return run(QCoreApplication::applicationFilePath(), arguments, {}, environment);
}

void ChildResult::readOutput(const QString &output)
{
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without '=' (-1) and lines with an empty key (0).
        if (equals <= 0)
            continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (key == QLatin1String("error"))
            error = value;
        else if (isNumber)
            values[key] = number;
    }
    out = output;
}
