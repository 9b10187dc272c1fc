#pragma once

#include "core/cappedlog.h"

#include <QObject>
#include <QTimer>

class QPlainTextEdit;

// Feeds a text view from a CappedLog: the lines of a frame go in as one step, the oldest
// characters leave from the front of the document (no rewrite of the whole text), and a view that
// is not on screen is left alone until it is shown. A plain text view lays out only the lines in
// sight, so a step costs the same however long the log is. The view follows the end while it stands at
// the end; scrolled up, the lines in sight stay where they are. Device text goes in as plain text.
class CappedLogView : public QObject
{
    Q_OBJECT

public:
    static constexpr int FrameMs = 20;

    explicit CappedLogView(QPlainTextEdit *view, int cap = CappedLog::DefaultCap);

    void appendLine(const QString &line);
    void clear();
    // Brings the view up to date at once, when it is on screen.
    void flush();
    const CappedLog &log() const { return m_log; }
    QPlainTextEdit *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const CappedLog::Step &step);
    void onContentsChange(int position, int removed, int added);

    QPlainTextEdit *m_view;
    CappedLog m_log;
    QTimer m_frame;
    bool m_applying = false;
};
