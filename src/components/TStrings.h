#pragma once

#include <QStringList>
#include <functional>

// A list of text lines that tells its owner before it changes, so that a
// query can close itself before its statement is replaced.
class TStrings
{
public:
    explicit TStrings(std::function<void()> beforeChange = {});

    void Clear();
    void Add(const QString &line);
    void setLines(const QStringList &lines);

    int Count() const { return int(m_lines.size()); }
    const QString &operator[](int index) const { return m_lines[index]; }
    const QStringList &lines() const { return m_lines; }

    // The lines joined by line breaks.
    QString Text() const;

private:
    std::function<void()> m_beforeChange;
    QStringList m_lines;
};
