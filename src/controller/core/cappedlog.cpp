#include "cappedlog.h"

#include <QtGlobal>

CappedLog::CappedLog(int cap)
    : m_cap(qMax(1, cap))
{
}

QString CappedLog::plainLine(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        const ushort c = line.at(i).unicode();
        switch (c) {
        case '\r':
            if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out.append(QLatin1Char('\n'));
            break;
        case 0x2028: // line separator
        case 0x2029: // paragraph separator
        case 0xfdd0: // frame markers of a text document
        case 0xfdd1:
            out.append(QLatin1Char('\n'));
            break;
        case 0x00a0: // no-break space
            out.append(QLatin1Char(' '));
            break;
        default:
            out.append(line.at(i));
        }
    }
    return out;
}

void CappedLog::appendLine(const QString &line)
{
    const QString text = plainLine(line);
    if (m_end > m_start)
        m_buf.append(QLatin1Char('\n'));
    m_buf.append(text);
    m_end = m_base + m_buf.size();
    if (m_end - m_start > m_cap)
        m_start = m_end - m_cap;
    compact();
}

// Drops what lies before the log once it outweighs the log, so a line costs its own length.
void CappedLog::compact()
{
    const qint64 dead = m_start - m_base;
    if (dead > qMax<qint64>(m_cap, 4096)) {
        m_buf.remove(0, int(dead));
        m_base = m_start;
    }
}

void CappedLog::clear()
{
    m_buf.clear();
    m_base = m_start = m_end = m_viewStart = m_viewEnd = 0;
}

void CappedLog::viewEdited(const QString &viewText)
{
    QString pending = m_buf.mid(int(qMax(m_viewEnd, m_start) - m_base));
    // The separator of a line that waits belonged to a view that is now empty.
    if (viewText.isEmpty() && pending.startsWith(QLatin1Char('\n')))
        pending.remove(0, 1);
    m_buf = viewText + pending;
    m_base = m_start = m_viewStart = 0;
    m_viewEnd = viewText.size();
    m_end = m_buf.size();
    // Typed text counts towards the cap and goes with the next line's trim.
    if (!pending.isEmpty() && m_end > m_cap)
        m_start = m_end - m_cap;
}

CappedLog::Step CappedLog::take()
{
    Step step;
    if (m_start >= m_viewEnd) {
        // Nothing the view holds stays.
        step.replaceAll = m_viewEnd > m_viewStart;
        step.append = text();
    } else {
        step.dropFront = int(m_start - m_viewStart);
        step.append = m_buf.mid(int(m_viewEnd - m_base));
    }
    m_viewStart = m_start;
    m_viewEnd = m_end;
    return step;
}

QString CappedLog::text() const
{
    return m_buf.mid(int(m_start - m_base));
}
