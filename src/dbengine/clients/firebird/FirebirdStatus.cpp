#include "FirebirdStatus.h"

#include <QStringList>

namespace {
// Waits that gave up: the lock time-out is the cause, behind the conflict it ends.
const ISC_STATUS lockCauses[] = {isc_lock_timeout, isc_lock_conflict, isc_deadlock};
} // namespace

bool FirebirdStatus::holds(ISC_STATUS code) const
{
    // The vector is a chain of (argument kind, value) pairs; isc_arg_gds names an error code.
    for (int place = 0; place + 1 < ISC_STATUS_LENGTH && m_status[place] != isc_arg_end; place += 2) {
        const ISC_STATUS kind = m_status[place];
        if (kind == isc_arg_gds && m_status[place + 1] == code)
            return true;
        if (kind == isc_arg_cstring)
            ++place; // a length and a pointer
    }
    return false;
}

DriverError FirebirdStatus::error() const
{
    DriverError error;
    const ISC_STATUS *walk = m_status;
    QStringList lines;
    char line[1024];
    while (fb_interpret(line, sizeof line, &walk) > 0)
        lines << QString::fromUtf8(line);
    error.text = lines.join(QLatin1Char('\n'));
    char state[6] = {};
    fb_sqlstate(state, m_status);
    error.sqlState = QString::fromLatin1(state);
    error.nativeCode = QString::number(m_status[1]);
    for (const ISC_STATUS cause : lockCauses)
        if (holds(cause)) {
            error.nativeCode = QString::number(cause);
            break;
        }
    return error;
}
