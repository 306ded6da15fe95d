#include "TApplication.h"

#include "ConnectionRegistry.h"
#include "EngineHooks.h"
#include "ErrorText.h"
#include "EventGuard.h"
#include "TMessageBox.h"

#include <QLibraryInfo>
#include <QLocale>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    EngineHooks::Install();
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
    TMessageBox::ApplicationError(ErrorText::KindOf(error), ErrorText::MessageOf(error));
}

int TApplication::Run()
{
    if (m_startFailed || !m_mainForm)
        return 1;
    m_mainForm->show();
    exec();
    return 0;
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    EventGuard::Run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
