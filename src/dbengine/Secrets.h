#pragma once

#include <QByteArray>
#include <QString>

// Passwords are overwritten in place before they are let go, so that no
// copy lingers in freed memory.
class Secrets
{
public:
    static void wipe(QString &secret);
    static void wipe(QByteArray &secret);
};
