/*
 * Ties a server's outage to an object's life: the destructor starts it again only if the stop
 * succeeded, warning on failure.
 */
#include "ServerStopped.h"

#include "TestServer.h"

ServerStopped::ServerStopped(const TestServer &server)
    : m_server(server)
{
    m_stopped = m_server.control(QStringLiteral("stop"), &m_error);
}

ServerStopped::~ServerStopped()
{
    QString error;
    if (m_stopped && !m_server.control(QStringLiteral("start"), &error))
        qWarning("the test server could not be started again: %s", qPrintable(error));
}
