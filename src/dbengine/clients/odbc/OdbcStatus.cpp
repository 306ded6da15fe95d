/*
 * Asks the driver manager for the dead attribute, and counts a null handle or failed query as
 * alive.
 */
#include "OdbcStatus.h"

#include <sql.h>
#include <sqlext.h>

bool OdbcStatus::isConnectionAlive(void *hdbc)
{
    if (!hdbc)
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN result = SQLGetConnectAttr(static_cast<SQLHDBC>(hdbc), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return !(SQL_SUCCEEDED(result) && dead == SQL_CD_TRUE);
}
