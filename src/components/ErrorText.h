#pragma once

#include <QString>

#include <exception>

// The texts of the program's reports, without any widget: what an error says,
// what kind it is, the full stop a shown message ends in, and the
// application's title that captions the boxes.
class ErrorText
{
public:
    // The error's own message: the engine's, with its alias line, for a DbError.
    static QString MessageOf(const std::exception &error);
    // "DbError" for the engine's errors, "Exception" for any other.
    static QString KindOf(const std::exception &error);

    // A full stop is added when the last character's code is above that of the full stop.
    static QString WithFullStop(const QString &message);

    // The program file's name without folder and extension, letters after the first in lower case.
    static QString Title();
    static QString TitleOf(const QString &programPath);
};
