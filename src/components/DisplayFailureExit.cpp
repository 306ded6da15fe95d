#include "DisplayFailureExit.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
DisplayFailureExit *active = nullptr;
}

DisplayFailureExit::DisplayFailureExit(const char *programPath)
    : m_program(QFileInfo(QString::fromLocal8Bit(programPath)).fileName())
{
    active = this;
    m_previous = qInstallMessageHandler(&DisplayFailureExit::handle);
}

DisplayFailureExit::~DisplayFailureExit()
{
    qInstallMessageHandler(m_previous);
    active = nullptr;
    for (const HeldMessage &held : m_held) {
        const QMessageLogContext context(held.file.constData(), held.line, held.function.constData(),
                                         held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
}

QString DisplayFailureExit::MessageFor(const QString &program, const QString &reason)
{
    QString line = program + QStringLiteral(": no display to show the window on: ") + reason.simplified();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        line += QStringLiteral(" (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    return line;
}

void DisplayFailureExit::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        fail(text);
    active->m_held.push_back({type, context.category, context.file, context.function, context.line, text});
}

// The toolkit is half started and about to abort: nothing is left to clean
// up, so the program ends right here.
void DisplayFailureExit::fail(const QString &fatalText)
{
    // The platform's own warning says what went wrong ("could not connect to
    // display"); the fatal message only that no platform could be started.
    QString reason = fatalText.section(QLatin1Char('\n'), 0, 0);
    for (const HeldMessage &held : active->m_held) {
        if (held.category.startsWith("qt.qpa")) {
            reason = held.text;
            break;
        }
    }
    const QByteArray line = MessageFor(active->m_program, reason).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    _exit(1);
}
