#pragma once

#include "AliasDatabase.h"
#include "DbError.h"
#include "ModalBoxAnswerer.h"
#include "PromptRecorder.h"

#include <QStringList>

#include <memory>
#include <optional>

class Tfrmtblcreate;

// One test case on the alias of one kind of database (see AliasDatabase), as
// a case of the server tests needs it: the login prompt answered with the
// right password (answerLogin() changes the answers), modal boxes answered
// and recorded, the window started as the program starts it, and every text
// the program showed or raised kept, so that the case checks at its end that
// no password of the run is in any of them.
//
// OPEN_SERVER_CASE opens one in a line, skipping the case where the run has
// no such database (failing it where the run requires every server) and
// failing it when the scratch database cannot be made.
class ServerCase : public AliasDatabase
{
public:
    explicit ServerCase(const QString &kind, const QString &options = {}, int port = -1);
    ~ServerCase();

    // Whether the case can go on; when not, it has been skipped or failed at `file`:`line`.
    bool opened(const char *file, int line);

    // Answers the login prompt with these passwords from now on, one per
    // call (see PromptRecorder); none cancels.
    void answerLogin(const QStringList &passwords);
    // Who the login prompt was asked for since the last answerLogin().
    const QList<PromptRecorder::Call> &loginPrompts() const { return m_prompt->calls(); }

    ModalBoxAnswerer &boxAnswerer() { return m_boxes; }
    const QList<RecordedBox> &boxes() const { return m_boxes.boxes(); }

    // The window on the alias, started as the program starts it; null after
    // a failed start, which it reports as a warning.
    std::unique_ptr<Tfrmtblcreate> startWindow();
    // Clicks a command button and returns the boxes the command showed.
    QList<RecordedBox> click(QWidget *button);

    // Keeps a text that was shown or raised, for the check at the end.
    void seen(const QString &text) { m_seenTexts << text; }
    void seen(const QList<RecordedBox> &boxes);
    void seen(const std::optional<DbError> &error);
    // Also checks the texts for this secret (e.g. a password of the case's own).
    void keepSecret(const QString &secret) { m_secrets << secret; }

private:
    std::optional<PromptRecorder> m_prompt;
    ModalBoxAnswerer m_boxes;
    QStringList m_seenTexts;
    QStringList m_secrets;
    const char *m_file = nullptr;
    int m_line = 0;
};

// In a test function: `ServerCase name(kind, ...)`, and the test function
// ends here when the case cannot be opened (see ServerCase::opened).
#define OPEN_SERVER_CASE(name, ...)                                                                                    \
    ServerCase name(__VA_ARGS__);                                                                                      \
    if (!name.opened(__FILE__, __LINE__))                                                                              \
    return
