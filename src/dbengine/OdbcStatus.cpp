#include "OdbcStatus.h"

#include <dlfcn.h>
#include <initializer_list>

namespace {
// From the ODBC headers (sql.h, sqlext.h) of unixODBC on LP64 systems.
using SqlReturn = short;
using SqlInteger = int;
using SqlUInteger = unsigned int;
using GetConnectAttr = SqlReturn (*)(void *connection, SqlInteger attribute, void *value, SqlInteger bufferLength,
                                     SqlInteger *stringLength);
constexpr SqlInteger sqlAttrConnectionDead = 1209;
constexpr SqlUInteger sqlCdTrue = 1;
constexpr SqlReturn sqlSuccess = 0;
constexpr SqlReturn sqlSuccessWithInfo = 1;

// SQLGetConnectAttr of the driver manager in the process; null while none is loaded.
GetConnectAttr getConnectAttr()
{
    static GetConnectAttr function = nullptr;
    if (function)
        return function;
    for (const char *library : {"libodbc.so.2", "libiodbc.so.2"}) {
        // RTLD_NOLOAD: only a library that is loaded already, never a new one.
        if (void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
            function = reinterpret_cast<GetConnectAttr>(dlsym(handle, "SQLGetConnectAttr"));
            if (function)
                break;
        }
    }
    return function;
}
} // namespace

bool OdbcStatus::isConnectionAlive(void *hdbc)
{
    const GetConnectAttr get = getConnectAttr();
    if (!hdbc || !get)
        return true;
    SqlUInteger dead = 0;
    const SqlReturn result = get(hdbc, sqlAttrConnectionDead, &dead, 0, nullptr);
    return !((result == sqlSuccess || result == sqlSuccessWithInfo) && dead == sqlCdTrue);
}
