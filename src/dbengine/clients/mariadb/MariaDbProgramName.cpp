// Names every MariaDB/MySQL session the program opens, so that a server's
// administrator sees which program holds what: the connection attribute
// program_name (performance_schema.session_connect_attrs), as the server's
// own command-line client sets it.
//
// Attributes can only be given before the login, and neither Qt's driver
// nor MariaDB's ODBC driver takes them. Both call the client library's
// mysql_real_connect(), though, and a program's own definition of a
// library function comes first when the dynamic linker resolves a
// plugin's calls: so the program defines it, adds the attribute and hands
// the call on to the library's own. The build exports the symbol from every
// program that links the engine (see CMakeLists.txt). The same place sets
// the check of the server's certificate that Qt's driver cannot
// (MariaDbServerCheck).

#include "MariaDbServerCheck.h"

#include <QCoreApplication>
#include <QByteArray>
#include <dlfcn.h>
#include <mysql.h>

namespace {
using RealConnect = MYSQL *(STDCALL *)(MYSQL *, const char *, const char *, const char *, const char *, unsigned int,
                                       const char *, unsigned long);

RealConnect libraryConnect()
{
    static const auto real = reinterpret_cast<RealConnect>(dlsym(RTLD_NEXT, "mysql_real_connect"));
    return real;
}
} // namespace

extern "C" MYSQL *STDCALL mysql_real_connect(MYSQL *mysql, const char *host, const char *user, const char *passwd,
                                             const char *db, unsigned int port, const char *unix_socket,
                                             unsigned long clientflag)
{
    const RealConnect real = libraryConnect();
    if (!real)
        return nullptr;
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    if (mysql && !name.isEmpty())
        mysql_optionsv(mysql, MYSQL_OPT_CONNECT_ATTR_ADD, "program_name", name.constData());
    MariaDbServerCheck::applyTo(mysql);
    return real(mysql, host, user, passwd, db, port, unix_socket, clientflag);
}
