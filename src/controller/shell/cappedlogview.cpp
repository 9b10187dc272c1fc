/*
 * Collects lines in m_log and moves them into the view in steps: appendLine starts a one-shot
 * timer, its timeout runs flush, and flush hands the pending step to apply. Edits made to the
 * document by others come back through onContentsChange and go to the log. m_applying is set
 * around the class's own edits so that these are not reported as typed text.
 */
#include "cappedlogview.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

CappedLogView::CappedLogView(QPlainTextEdit *view, int cap)
    : QObject(view)
    , m_view(view)
    , m_log(cap)
{
    // The log's own edits would pile up in the undo history for as long as the view lives.
    m_view->document()->setUndoRedoEnabled(false);
    m_log.viewEdited(m_view->toPlainText());
    m_frame.setSingleShot(true);
    m_frame.setInterval(FrameMs);
    connect(&m_frame, &QTimer::timeout, this, &CappedLogView::flush);
    connect(m_view->document(), &QTextDocument::contentsChange, this, &CappedLogView::onContentsChange);
    m_view->installEventFilter(this);
}

void CappedLogView::appendLine(const QString &line)
{
    m_log.appendLine(line);
    // A running timer is not restarted, so steady input cannot keep pushing the flush back. Lines
    // for a hidden view wait in the log until its Show event.
    if (m_view->isVisible() && !m_frame.isActive())
        m_frame.start();
}

void CappedLogView::clear()
{
    m_frame.stop();
    m_log.clear();
    m_applying = true;
    m_view->clear();
    m_applying = false;
}

void CappedLogView::flush()
{
    m_frame.stop();
    if (!m_view->isVisible() || !m_log.hasPending())
        return;
    apply(m_log.take());
}

bool CappedLogView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        flush();
    return QObject::eventFilter(watched, event);
}

// Text typed into an editable view is part of the log from then on.
void CappedLogView::onContentsChange(int, int, int)
{
    if (!m_applying)
        m_log.viewEdited(m_view->toPlainText());
}

void CappedLogView::apply(const CappedLog::Step &step)
{
    QTextDocument *doc = m_view->document();
    QScrollBar *bar = m_view->verticalScrollBar();
    // Read before the edits, which change the bar's maximum.
    const bool atBottom = bar->value() >= bar->maximum();
    m_applying = true;
    if (step.replaceAll) {
        m_view->setPlainText(step.append);
    } else {
        // Scrolled up: the line at the top of the view keeps its place while lines above it go
        // (the scroll bar counts lines).
        int topPosition = -1;
        int topOffset = 0;
        if (!atBottom && step.dropFront > 0) {
            const QTextBlock top = m_view->cursorForPosition(QPoint(0, 0)).block();
            topPosition = top.position();
            // A wrapped block spans several lines: with its first line at 40 and the bar at 42,
            // the offset to restore is 2.
            topOffset = bar->value() - top.firstLineNumber();
        }
        QTextCursor cursor(doc);
        if (step.dropFront > 0) {
            cursor.setPosition(step.dropFront, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        if (!step.append.isEmpty()) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(step.append, QTextCharFormat());
        }
        if (topPosition >= 0) {
            // Positions move down by the characters dropped: a block at 500 is found at 300 after
            // 200 are gone. Below zero, its start was dropped and the view goes to the top.
            const int kept = topPosition - step.dropFront;
            const QTextBlock top = doc->findBlock(qMax(0, kept));
            bar->setValue(kept < 0 ? 0 : top.firstLineNumber() + topOffset);
        }
    }
    if (atBottom) {
        if (step.replaceAll || step.dropFront > 0)
            m_view->moveCursor(QTextCursor::End);
        bar->setValue(bar->maximum());
    }
    m_applying = false;
}
