#pragma once

#include <QString>

// The text of a log view, kept to the newest `cap` characters of its plain text (lines joined by
// "\n"), the oldest dropped first, whatever the lines' lengths. New lines wait here until the view
// takes them as one step (once a frame, and only while it is on screen), so a line costs the same
// however long the log is, and a view out of sight does no work; what waits is held to the cap too.
class CappedLog
{
public:
    static constexpr int DefaultCap = 100000;

    explicit CappedLog(int cap = DefaultCap);

    // What the view does to show text(): replace its whole text with text(), or drop `dropFront`
    // characters from its front and then add `append` at its end (either may be nothing).
    struct Step
    {
        bool replaceAll = false;
        int dropFront = 0;
        QString append;
    };

    int cap() const { return m_cap; }
    // Adds a line as a new paragraph (no separator before the first line of an empty log).
    void appendLine(const QString &line);
    void clear();
    // The user edited the view (an editable log): its text now, from which the log goes on.
    void viewEdited(const QString &viewText);
    // The step that brings the view up to date; afterwards the view holds text().
    Step take();
    bool hasPending() const { return m_viewEnd != m_end || m_viewStart != m_start; }
    // Exactly what the view shows once it has taken every step.
    QString text() const;
    int length() const { return int(m_end - m_start); }

    // A line as a text document holds it: its paragraph and line breaks read back as "\n" (a
    // "\r\n" as one), a no-break space as a space, so the counts here are the view's own.
    static QString plainLine(const QString &line);

private:
    void compact();

    int m_cap;
    QString m_buf;       // the text from m_base on
    qint64 m_base = 0;   // position of m_buf's first character in the whole stream
    qint64 m_start = 0;  // first character of the log
    qint64 m_end = 0;    // end of the log
    qint64 m_viewStart = 0; // what the view holds: [m_viewStart, m_viewEnd)
    qint64 m_viewEnd = 0;
};
