/*
 * Drives a test case from login to the final password check. opened() must succeed first, since it
 * stores the place where failures are reported; startWindow() and click() then pass what the
 * program raised or showed to seen(), and the destructor searches those texts for passwords.
 */
#include "ServerCase.h"

#include "DbErrorCapture.h"
#include "MariaDbTestServer.h"
#include "PgTestServer.h"
#include "TestRequirements.h"
#include "Unit1.h"

#include <QTest>

ServerCase::ServerCase(const QString &kind, const QString &options, int port)
    : AliasDatabase(kind, options, port)
{
    m_prompt.emplace(QStringList{password()});
}

ServerCase::~ServerCase()
{
    // Still null when the case was skipped or failed in opened(), so no check runs then.
    if (!m_file)
        return;
    QStringList secrets = m_secrets;
    for (const TestServer *server : {static_cast<const TestServer *>(&PgTestServer::ofThisRun()),
                                     static_cast<const TestServer *>(&MariaDbTestServer::ofThisRun())})
        if (server->isAvailable())
            secrets << server->password();
    // Every text contains the empty string, so an empty password would fail the check at once.
    secrets.removeAll(QString());
    for (const QString &text : std::as_const(m_seenTexts))
        for (const QString &secret : std::as_const(secrets))
            if (!QTest::qVerify(!text.contains(secret), "!text.contains(password)", "a password appeared in a message",
                                m_file, m_line))
                return;
}

bool ServerCase::opened(const char *file, int line)
{
    if (!isAvailable()) {
        TestRequirements::skipOrFail(error(), file, line);
        return false;
    }
    if (!isValid()) {
        QTest::qFail(qPrintable(error()), file, line);
        return false;
    }
    m_file = file;
    m_line = line;
    return true;
}

void ServerCase::answerLogin(const QStringList &passwords)
{
    // The old recorder must go first: its destructor reinstates the login dialog, which would
    // otherwise replace the new prompt.
    m_prompt.reset();
    m_prompt.emplace(passwords);
}

std::unique_ptr<Tfrmtblcreate> ServerCase::startWindow()
{
    std::unique_ptr<Tfrmtblcreate> form;
    const auto startError = dbErrorFrom([&] { form = std::make_unique<Tfrmtblcreate>(); });
    seen(startError);
    if (startError) {
        qWarning("the window did not start: %s", qPrintable(describe(startError)));
        return nullptr;
    }
    return form;
}

QList<RecordedBox> ServerCase::click(QWidget *button)
{
    m_boxes.clear();
    // Returns only after the command has ended, including any modal boxes, which m_boxes answers
    // from its timer meanwhile.
    QTest::mouseClick(button, Qt::LeftButton);
    seen(m_boxes.boxes());
    return m_boxes.boxes();
}

void ServerCase::seen(const QList<RecordedBox> &boxes)
{
    for (const RecordedBox &box : boxes)
        seen(box.caption + QLatin1Char('\n') + box.text);
}

void ServerCase::seen(const std::optional<DbError> &error)
{
    if (error)
        seen(error->message() + QLatin1Char('\n') + error->statement());
}
