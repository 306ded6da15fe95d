/*
 * Swaps descriptor 2 for a temporary file and back, flushing stderr before each switch so buffered
 * text lands on its own side.
 */
#include "StandardErrorCapture.h"

#include <cstdio>
#include <unistd.h>

StandardErrorCapture::StandardErrorCapture()
{
    std::fflush(stderr);
    if (m_file.open()) {
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    } else {
        m_written = QByteArrayLiteral("cannot capture standard error");
    }
}

StandardErrorCapture::~StandardErrorCapture()
{
    finish();
}

QByteArray StandardErrorCapture::finish()
{
    if (m_saved < 0)
        return m_written;
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    // Marks the capture as ended: a later finish(), the destructor's included, only returns the
    // stored bytes.
    m_saved = -1;
    m_file.seek(0);
    m_written = m_file.readAll();
    std::fwrite(m_written.constData(), 1, size_t(m_written.size()), stderr);
    return m_written;
}
