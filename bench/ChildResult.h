#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

// What a process the parent ran gave back: a child of this program, a
// reference shell, or the server's restart command. A child prints
// "key=value" lines; the numbers among them are kept by key, and a line
// "error=TEXT" makes the run a failed one.
struct ChildResult
{
    bool ok = false;
    std::map<QString, double> values;
    QString error;
    QString out; // everything printed on standard output

    // Runs `program` with `input` on its standard input and waits for it (15 minutes at most);
    // `environment` ("NAME=VALUE" each) is set for it on top of this process's own.
    static ChildResult run(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                           const QStringList &environment = {});
    // Runs this program again, as a child.
    static ChildResult runChild(const QStringList &arguments, const QStringList &environment = {});

private:
    void readOutput(const QString &output);
};
