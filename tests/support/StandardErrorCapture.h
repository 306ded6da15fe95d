#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Sends the process's standard error (file descriptor 2) to a temporary file
// while it lives; finish() puts it back, passes on what was written and
// returns it.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    QByteArray finish();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    QByteArray m_written;
};
