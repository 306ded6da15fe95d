/*
 * Loads the catalogue for a locale and keeps it installed for the rest of the process.
 */
#include "EngineTexts.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>

bool EngineTexts::install(const QLocale &locale)
{
    // Qt doesn't take ownership of an installed translator, so this static keeps it alive. After a
    // success, later calls change nothing, even for another locale.
    static std::unique_ptr<QTranslator> installed;
    if (installed)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("tblcreate"), QStringLiteral("_"), QStringLiteral(":/i18n"))
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = std::move(translator);
    return true;
}
