/*
 * Turns an alias's option text into a flag for the current thread, and that flag into TLS options
 * on a connection handle. MariaDbClient reads the text twice: to drop the verify key before Qt's
 * driver sees it, and to set the flag through a Login. applyTo then reads the flag inside
 * mysql_real_connect, so the Login must still live, on the same thread, when the connection opens.
 */
#include "MariaDbServerCheck.h"

#include <QStringList>
#include <mysql.h>

namespace {
const QString verifyKey = QStringLiteral("MYSQL_OPT_SSL_VERIFY_SERVER_CERT");
const QStringList caKeys = {QStringLiteral("SSL_CA"), QStringLiteral("SSL_CAPATH")};

thread_local bool checkThisLogin = false;

QString keyOf(const QString &option)
{
    return option.section(QLatin1Char('='), 0, 0).trimmed();
}

// A bare key counts as set, as Qt's driver reads its own flags.
bool valueIsTrue(const QString &option)
{
    if (!option.contains(QLatin1Char('=')))
        return true;
    // "KEY=" has the sign but no value, so it counts as false.
    const QString value = option.section(QLatin1Char('='), 1).trimmed().toLower();
    return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("on")
        || value == QLatin1String("yes");
}
} // namespace

QString MariaDbServerCheck::optionsForDriver(const QString &options)
{
    QStringList kept;
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (keyOf(option).compare(verifyKey, Qt::CaseInsensitive) != 0)
            kept << option;
    return kept.join(QLatin1Char(';'));
}

bool MariaDbServerCheck::asked(const QString &options)
{
    bool asked = false;
    // A CA with a value settles it at once, even against a verify key set to 0 before or after it.
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = keyOf(option);
        if (key.compare(verifyKey, Qt::CaseInsensitive) == 0)
            asked = valueIsTrue(option); // the last one wins
        else if (caKeys.contains(key.toUpper()) && !option.section(QLatin1Char('='), 1).trimmed().isEmpty())
            return true;
    }
    return asked;
}

MariaDbServerCheck::Login::Login(bool check)
    : m_before(checkThisLogin)
{
    checkThisLogin = check;
}

MariaDbServerCheck::Login::~Login()
{
    // Putting back the earlier value, not false, keeps an enclosing Login's choice.
    checkThisLogin = m_before;
}

void MariaDbServerCheck::applyTo(MYSQL *handle)
{
    if (!handle || !checkThisLogin)
        return;
    const my_bool on = 1;
    mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &on);
    mysql_optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
}
