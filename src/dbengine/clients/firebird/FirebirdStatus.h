#pragma once

#include "DriverError.h"

#include <ibase.h>

// One call's status vector of Firebird's client library, read as the engine
// reads every failure: the message (every line of it), the SQLSTATE and the
// error code a dialect tells failures apart by.
class FirebirdStatus
{
public:
    ISC_STATUS *vector() { return m_status; }
    // Whether the call the vector belongs to failed.
    bool failed() const { return m_status[0] == 1 && m_status[1] != 0; }
    // Whether the failure holds `code` anywhere in its chain.
    bool holds(ISC_STATUS code) const;
    DriverError error() const;

private:
    ISC_STATUS_ARRAY m_status = {};
};
