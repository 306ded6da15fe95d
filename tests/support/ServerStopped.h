#pragma once

#include <QString>

class TestServer;

// Stops a test server for as long as it lives; it is always started again,
// also when the test fails half-way.
class ServerStopped
{
public:
    explicit ServerStopped(const TestServer &server);
    ~ServerStopped();
    ServerStopped(const ServerStopped &) = delete;
    ServerStopped &operator=(const ServerStopped &) = delete;

    bool stopped() const { return m_stopped; }
    QString error() const { return m_error; }

private:
    const TestServer &m_server;
    bool m_stopped = false;
    QString m_error;
};
