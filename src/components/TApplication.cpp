#include "TApplication.h"

#include "ConnectionRegistry.h"
#include "DbError.h"
#include "TLoginDialog.h"
#include "TMessageBox.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    ConnectionRegistry::setLoginPrompt(&TLoginDialog::Ask);
    // A long statement keeps the window painted; the user's input waits until it ends.
    ConnectionRegistry::setStatementProgress([] { processEvents(QEventLoop::ExcludeUserInputEvents); });
    loadToolkitTranslation();
}

// The toolkit's own texts (the boxes' buttons, the edits' context menu) in
// the desktop's language, from the translations Qt ships; the program's own
// texts are not translated.
void TApplication::loadToolkitTranslation()
{
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && installTranslator(translator.get()))
        m_toolkitTranslation = std::move(translator);
}

TApplication::~TApplication()
{
    m_forms.clear(); // the forms close their queries before the connections go
    ConnectionRegistry::shutDown();
}

void TApplication::Initialize()
{
    setQuitOnLastWindowClosed(true);
}

void TApplication::adoptForm(std::unique_ptr<QWidget> form)
{
    if (!m_mainForm)
        m_mainForm = form.get();
    m_forms.push_back(std::move(form));
}

void TApplication::reportStartFailure(const std::exception &error)
{
    m_startFailed = true;
    TMessageBox::ApplicationError(KindOf(error), MessageOf(error));
}

int TApplication::Run()
{
    if (m_startFailed || !m_mainForm)
        return 1;
    m_mainForm->show();
    exec();
    return 0;
}

QString TApplication::TitleOf(const QString &programPath)
{
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::Title()
{
    return TitleOf(QCoreApplication::applicationFilePath());
}

QString TApplication::WithFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString TApplication::MessageOf(const std::exception &error)
{
    if (const auto *dbError = dynamic_cast<const DbError *>(&error))
        return dbError->message();
    return QString::fromUtf8(error.what());
}

QString TApplication::KindOf(const std::exception &error)
{
    if (dynamic_cast<const DbError *>(&error))
        return QStringLiteral("DbError");
    return QStringLiteral("Exception");
}

void TApplication::ShowException(const QString &message)
{
    TMessageBox::ErrorReport(Title(), WithFullStop(message));
}

void TApplication::HandleException(const std::exception &error)
{
    ShowException(MessageOf(error));
}

bool TApplication::Guard(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        HandleException(error);
    } catch (...) {
        ShowException(QStringLiteral("unknown error"));
    }
    return false;
}

// The last line of defence: nothing thrown inside an event may cross the loop.
bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    Guard([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
