#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One server_client process (see server_client.cpp) on the alias "haksa".
// The password reaches it on its standard input; neither its command line
// nor its environment holds it.
class ClientProcess
{
public:
    ClientProcess(const QString &configPath, const QString &mode, const QString &table, int rounds,
                  const QString &password);
    ~ClientProcess();
    ClientProcess(const ClientProcess &) = delete;
    ClientProcess &operator=(const ClientProcess &) = delete;

    QString table() const { return m_table; }
    qint64 processId() const { return m_process.processId(); }

    // Waits for a line starting with `prefix`; false when the client ended or the time ran out.
    bool waitForLine(const QString &prefix, int milliseconds);
    // The start signal the client waits for after READY.
    void go() { m_process.write("GO\n"); }
    // Waits for the client's end; false when it did not end normally in time.
    bool finish(int milliseconds);
    int exitCode() const { return m_process.exitCode(); }
    QStringList lines() const { return m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // What the client reported after the start signal.
    QStringList results() const;
    QString describe() const;

private:
    void collect();
    bool hasLine(const QString &prefix) const;

    QString m_table;
    QProcess m_process;
    QString m_output;
    QString m_errors;
};
