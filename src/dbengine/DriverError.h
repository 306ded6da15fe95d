#pragma once

#include <QString>

// What a driver said when something failed, in the terms its client reads
// it: the message, and the codes a dialect tells failures apart by.
struct DriverError
{
    QString text;       // the server's or driver's own message, as it wrote it
    QString sqlState;   // the standard five-character code, where the client gives one
    QString nativeCode; // the server's or client library's own number
};
