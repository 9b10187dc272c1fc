#pragma once

#include <QHash>
#include <QPair>
#include <QString>

// The message boxes open because of device replies, by window and text. A repeat while its box
// is open is not shown again, only counted, so a burst of replies leaves one box per text.
class ReplyBoxLedger
{
public:
    // True: no such box is open, show it (it is now open). False: a repeat, counted.
    bool open(quintptr window, const QString &text);
    // The box was closed; returns the repeats dropped while it was open.
    int close(quintptr window, const QString &text);
    bool isOpen(quintptr window, const QString &text) const;
    // Repeats dropped so far while the box is open.
    int repeats(quintptr window, const QString &text) const;
    int openCount() const { return m_open.size(); }

    // The one ledger of the program's reply boxes (GUI thread).
    static ReplyBoxLedger &instance();

private:
    QHash<QPair<quintptr, QString>, int> m_open; // -> repeats dropped
};
