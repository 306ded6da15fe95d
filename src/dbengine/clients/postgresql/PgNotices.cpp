#include "PgNotices.h"

#include <libpq-fe.h>

namespace {
// A flood of notices (one per row of a long statement) must not fill the memory.
const int keptNotices = 20;
} // namespace

void PgNotices::listenTo(void *pgconn)
{
    if (!pgconn)
        return;
    PQsetNoticeReceiver(static_cast<PGconn *>(pgconn),
                        [](void *self, const PGresult *result) { receive(self, result); }, this);
}

void PgNotices::receive(void *self, const void *result)
{
    auto *notices = static_cast<PgNotices *>(self);
    if (notices->m_notices.size() >= keptNotices)
        return;
    const auto *pgresult = static_cast<const PGresult *>(result);
    const QString text = QString::fromUtf8(PQresultErrorMessage(pgresult)).trimmed();
    if (!text.isEmpty())
        notices->m_notices << text;
}

QString PgNotices::withNotices(const QString &error) const
{
    return m_notices.isEmpty() ? error : error + QLatin1Char('\n') + text();
}
