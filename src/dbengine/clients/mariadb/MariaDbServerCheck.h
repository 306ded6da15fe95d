#pragma once

#include <QString>

struct st_mysql;

// Whether a MariaDB login checks the server it reaches: its certificate
// against the alias's CA, and the host name in it against the one the alias
// names, as the `mariadb` client does with --ssl-verify-server-cert. An alias
// asks for it by naming a CA (SSL_CA or SSL_CAPATH in its options) or with
// MYSQL_OPT_SSL_VERIFY_SERVER_CERT=TRUE (the system's CAs then); a check
// also requires TLS.
//
// Qt's driver (6.4) knows no such option and the client library does not
// check host names by default, so the option is set on the library's handle
// right before it connects (see MariaDbProgramName.cpp), for the logins
// made while a Login lives on this thread.
class MariaDbServerCheck
{
public:
    // The alias's options without the one Qt's driver does not know.
    static QString optionsForDriver(const QString &options);
    // Whether the alias's options ask for the check.
    static bool asked(const QString &options);

    // While it lives, a login on this thread checks the server when `check` is true.
    class Login
    {
    public:
        explicit Login(bool check);
        ~Login();
        Login(const Login &) = delete;
        Login &operator=(const Login &) = delete;

    private:
        bool m_before;
    };

    // Called with the handle of a login that is about to connect.
    static void applyTo(st_mysql *handle);
};
