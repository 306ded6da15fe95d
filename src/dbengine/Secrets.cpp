/*
 * clear() alone would release the characters without overwriting them, so zeros go in first.
 */
#include "Secrets.h"

void Secrets::wipe(QString &secret)
{
    secret.fill(QLatin1Char('\0'));
    secret.clear();
}

void Secrets::wipe(QByteArray &secret)
{
    secret.fill('\0');
    secret.clear();
}
