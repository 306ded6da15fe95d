/*
 * Gets a password either from /dev/tty with the echo off, when standard input is a terminal and
 * that device opens, or as one line of standard input. ask() leaves `user` as it came, decodes the
 * password from the local 8-bit encoding, and returns false when the input ended before any
 * character.
 */
#include "ConsoleLogin.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
// Turns the terminal's echo off while it lives.
class EchoOff
{
public:
    explicit EchoOff(int fd)
        : m_fd(fd)
    {
        if (tcgetattr(m_fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Set only when the change took, so the destructor restores the saved modes just when
        // there is something to undo. TCSAFLUSH also drops what was typed before the prompt.
        m_active = tcsetattr(m_fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

bool readLine(FILE *in, std::string &line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n')
        line.push_back(char(c));
    // An empty line counts as an answer, and so does a last line without a line break; only an end
    // of input with nothing read is a failure.
    return c != EOF || !line.empty();
}
} // namespace

bool ConsoleLogin::ask(const QString &alias, const QString &reason, QString &user, QString &password)
{
    std::string line;
    bool answered = false;
    FILE *terminal = isatty(STDIN_FILENO) ? std::fopen("/dev/tty", "r+") : nullptr;
    if (!reason.isEmpty()) // the server refused the password given before
        std::fprintf(terminal ? terminal : stderr, "%s\n", reason.toLocal8Bit().constData());
    if (terminal) {
        std::fputs(tr("Password for %1 on alias %2: ").arg(user, alias).toLocal8Bit().constData(), terminal);
        std::fflush(terminal);
        {
            // The inner block restores the echo before the terminal is closed, while the
            // descriptor the guard holds is still open.
            const EchoOff quiet(fileno(terminal));
            answered = readLine(terminal, line);
        }
        std::fputc('\n', terminal);
        std::fclose(terminal);
    } else {
        answered = readLine(stdin, line);
    }
    password = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return answered;
}
