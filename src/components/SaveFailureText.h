#pragma once

#include <QString>

// The Korean sentence a box shows when a file could not be saved: it names
// the file and says why in the user's words where the cause can be told
// (the folder is not there, it may not be written to, the disk is full),
// and otherwise gives the system's own words.
class SaveFailureText
{
public:
    // `errorNumber` is errno right after the failure, 0 when not known.
    static QString of(const QString &path, const QString &systemMessage, int errorNumber);
};
