#pragma once

#include <QLocale>

// The engine's own sentences (and its tool's) are written in English and
// translated by Qt's translation system from the catalogue built into the
// engine (translations/tblcreate_<language>.ts). The program always shows
// them in Korean, as all its texts are; the tool speaks the user's language.
class EngineTexts
{
public:
    // Installs the catalogue of `locale`'s language into the application,
    // once; false when there is none for it (the English source texts stay).
    static bool install(const QLocale &locale);
};
