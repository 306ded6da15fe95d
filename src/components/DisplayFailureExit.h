#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// Guards the start of the toolkit. Qt aborts the program (status 134, with
// advice to reinstall it) when its window system cannot be opened, for one
// when there is no X display. While a guard lives, that failure instead ends
// the program with status 1 and one line on standard error saying that there
// is no display and why. What the toolkit says meanwhile is held back: it is
// dropped with the failure, or passed on as usual when the guard ends.
//
//     std::optional<DisplayFailureExit> guard(std::in_place, argv[0]);
//     TApplication Application(argc, argv);
//     guard.reset();
class DisplayFailureExit
{
public:
    explicit DisplayFailureExit(const char *programPath);
    ~DisplayFailureExit();

    DisplayFailureExit(const DisplayFailureExit &) = delete;
    DisplayFailureExit &operator=(const DisplayFailureExit &) = delete;

    // The line written when the window system could not be opened.
    static QString MessageFor(const QString &program, const QString &reason);

private:
    struct HeldMessage
    {
        QtMsgType type;
        QByteArray category;
        QByteArray file;
        QByteArray function;
        int line;
        QString text;
    };

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
    [[noreturn]] static void fail(const QString &fatalText);

    QString m_program;
    QtMessageHandler m_previous = nullptr;
    std::vector<HeldMessage> m_held;
};
