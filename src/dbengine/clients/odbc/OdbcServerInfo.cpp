/*
 * Asks the ODBC driver manager directly, through raw handles, for names and error records. Lengths
 * reported by a driver are never used to cut a text: buffers are filled with zeros first, and a
 * text ends at its first zero. A null handle or a refused call gives empty results instead of an
 * error.
 */
#include "OdbcServerInfo.h"

#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <sql.h>
#include <sqlext.h>

namespace {
// unixODBC's SQLWCHAR holds UTF-16.
QString fromWide(const SQLWCHAR *text, qsizetype capacity)
{
    // The capacity bounds the search, so a buffer without a terminating zero is read to its end
    // and no further.
    qsizetype length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}
} // namespace

namespace {
QString connectionInfo(void *hdbc, SQLUSMALLINT what)
{
    if (!hdbc)
        return {};
    QVarLengthArray<SQLWCHAR, 256> text(256);
    std::fill(text.begin(), text.end(), SQLWCHAR(0));
    SQLSMALLINT bytes = 0;
    // SQLGetInfoW takes the buffer size in bytes, not characters. One unit is held back, so the
    // driver may fill 255 of the 256 and the last stays zero.
    const SQLRETURN result = SQLGetInfoW(static_cast<SQLHDBC>(hdbc), what, text.data(),
                                         SQLSMALLINT((text.size() - 1) * sizeof(SQLWCHAR)), &bytes);
    if (!SQL_SUCCEEDED(result))
        return {};
    return fromWide(text.constData(), text.size() - 1).trimmed();
}
} // namespace

QString OdbcServerInfo::dbmsName(void *hdbc)
{
    return connectionInfo(hdbc, SQL_DBMS_NAME);
}

QString OdbcServerInfo::driverName(void *hdbc)
{
    return connectionInfo(hdbc, SQL_DRIVER_NAME);
}

OdbcServerInfo::Diagnostics OdbcServerInfo::statementDiagnostics(void *hstmt)
{
    Diagnostics diagnostics;
    if (!hstmt)
        return diagnostics;
    QStringList messages;
    // Records are numbered from 1, and the driver ends the loop by failing the call for the first
    // number it has no record for. With no records the text stays empty, and OdbcClient::failureOf
    // then falls back on Qt's own error.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        // Asked first for the length, which some drivers give in bytes: room
        // for that many characters is always enough, and zeros fill the rest.
        SQLRETURN result = SQLGetDiagRecW(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(hstmt), record, state, &nativeError,
                                          nullptr, 0, &length);
        if (!SQL_SUCCEEDED(result))
            break;
        // For a message of 20 characters, a driver that answers 40 bytes gets room for 41 units
        // and one that answers 20 gets 21. A negative length counts as zero, leaving room for the
        // terminator alone.
        QVarLengthArray<SQLWCHAR, 1024> text(qMax<qsizetype>(length, 0) + 1);
        std::fill(text.begin(), text.end(), SQLWCHAR(0));
        // Unlike SQLGetInfoW, this call takes the buffer size in characters.
        result = SQLGetDiagRecW(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(hstmt), record, state, &nativeError,
                                text.data(), SQLSMALLINT(text.size()), &length);
        if (!SQL_SUCCEEDED(result))
            break;
        messages << fromWide(text.constData(), text.size());
        if (record == 1) {
            diagnostics.sqlState = fromWide(state, 5);
            diagnostics.nativeError = QString::number(nativeError);
        }
    }
    diagnostics.text = messages.join(QLatin1Char('\n'));
    return diagnostics;
}

QString OdbcServerInfo::withoutTrailingGarbage(const QString &message)
{
    // A message without a zero in it is returned unchanged.
    const qsizetype end = message.indexOf(QChar(0));
    return end < 0 ? message : message.left(end);
}
