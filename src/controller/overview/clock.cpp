#include "clock.h"

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "devicewindow/lockoverlays.h"
#include "devicewindow/pagejournal.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "overview/core/clockevents.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

Clock::Clock(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Clock"));
    resize(1245, 835);
    setStyleSheet(QStringLiteral("background-color:transparent;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("textEdit_clock"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(13);
    m_text->setFont(font);
    layout->addWidget(m_text);
    m_text->setStyleSheet(
        QStringLiteral("QTextEdit{background-color:rgba(33, 34, 39, 1);border:none;color:white;}"
                       "QScrollBar:vertical{width:%1px;background:transparent;}"
                       "QScrollBar::handle:vertical{background:#FF484848;border-radius:%2px;min-height:%3px;}"
                       "QScrollBar::handle:vertical:hover{background:#FF606060;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:#50484848;}")
            .arg(int(6 * adjScale))
            .arg(int(3 * adjScale))
            .arg(int(30 * adjScale)));
    m_text->verticalScrollBar()->setCursor(Qt::PointingHandCursor);

    m_translucentLock = new TranslucentLock(this);
    m_transparentLock = new TransparentLock(this);
    for (QWidget *overlay :
         {static_cast<QWidget *>(m_translucentLock), static_cast<QWidget *>(m_transparentLock)}) {
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        overlay->hide();
        overlay->resize(1245, 900);
    }
}

void Clock::setDevId(const QString &devId)
{
    m_devId = devId;
}

void Clock::setDevIp(const QString &ip)
{
    if (ip != m_devIp)
        m_text->clear();
    m_devIp = ip;
}

void Clock::refreshLock()
{
    const s_dev_detail record = getDevDetail(m_devId, "Clock::refreshLock", __LINE__);
    if (record.devId.isEmpty())
        return;
    applyLockOverlays(record.devLock, m_translucentLock, m_transparentLock);
}

// Device text is shown as written: append() would take a line that looks like HTML as markup (and
// load the images it names).
void Clock::appendLine(const QString &line)
{
    QScrollBar *bar = m_text->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_text->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(line, QTextCharFormat());
    if (atBottom)
        bar->setValue(bar->maximum());
}

void Clock::handleMessage(QString str)
{
    notePageMessage("Clock", str);
    const QString line = clockEventLine(str, m_devIp);
    if (line.isEmpty())
        return;
    appendLine(line);
    const QString all = m_text->toPlainText();
    if (all.size() > MaxLogLength) {
        m_text->setPlainText(trimClockLog(all, MaxLogLength));
        QTextCursor cursor = m_text->textCursor();
        cursor.setPosition(MaxLogLength);
        m_text->setTextCursor(cursor);
    }
}
