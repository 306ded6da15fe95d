/*
 * Composes an engine error's text from the engine's trimmed words and, where an alias is given, a
 * second line naming it; what() and message() carry the same text.
 */
#include "DbError.h"

#include <QCoreApplication>

namespace {
QString composeMessage(const QString &engineMessage, const QString &alias)
{
    const QString text = engineMessage.trimmed().isEmpty() ? QCoreApplication::translate("DbError", "unknown database error")
                                                           : engineMessage.trimmed();
    return alias.isEmpty() ? text : text + QStringLiteral("\n별칭: ") + alias;
}
} // namespace

// The substitute for a blank message goes only into what() and message(); engineMessage() stays
// empty then.
DbError::DbError(const QString &engineMessage, const QString &alias, const QString &statement)
    : std::runtime_error(composeMessage(engineMessage, alias).toStdString())
    , m_engineMessage(engineMessage.trimmed())
    , m_alias(alias)
    , m_statement(statement)
    , m_message(composeMessage(engineMessage, alias))
{
}
