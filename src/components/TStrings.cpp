/*
 * The changing methods run the callback, when there is one, before they touch the lines, so it
 * still sees the old text and an exception from it leaves them unchanged.
 */
#include "TStrings.h"

TStrings::TStrings(std::function<void()> beforeChange)
    : m_beforeChange(std::move(beforeChange))
{
}

void TStrings::Clear()
{
    if (m_beforeChange)
        m_beforeChange();
    m_lines.clear();
}

void TStrings::Add(const QString &line)
{
    if (m_beforeChange)
        m_beforeChange();
    m_lines.append(line);
}

void TStrings::setLines(const QStringList &lines)
{
    if (m_beforeChange)
        m_beforeChange();
    m_lines = lines;
}

QString TStrings::Text() const
{
    return m_lines.join(QLatin1Char('\n'));
}
