/*
 * Turns a device's clock messages into a text log and lays two lock overlays over it. A message
 * passes through clockEventLine together with the address from setDevIp, and only a non-empty
 * result reaches the capped log. The device id plays no part in the log: refreshLock uses it to
 * look up the lock state that the overlays show.
 */
#include "clock.h"

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "devicewindow/lockoverlays.h"
#include "devicewindow/pagejournal.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "overview/core/clockevents.h"
#include "shell/cappedlogview.h"

#include <QScrollBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

Clock::Clock(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Clock"));
    resize(1245, 835);
    setStyleSheet(QStringLiteral("background-color:transparent;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("textEdit_clock"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(13);
    m_text->setFont(font);
    layout->addWidget(m_text);
    // The bar's sizes are scaled and cut to whole pixels: at adjScale 1.5 the width is 9, the
    // radius 4 (from 4.5) and the minimum handle height 45.
    m_text->setStyleSheet(
        QStringLiteral("QPlainTextEdit{background-color:rgba(33, 34, 39, 1);border:none;color:white;}"
                       "QScrollBar:vertical{width:%1px;background:transparent;}"
                       "QScrollBar::handle:vertical{background:#FF484848;border-radius:%2px;min-height:%3px;}"
                       "QScrollBar::handle:vertical:hover{background:#FF606060;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:#50484848;}")
            .arg(int(6 * adjScale))
            .arg(int(3 * adjScale))
            .arg(int(30 * adjScale)));
    m_text->verticalScrollBar()->setCursor(Qt::PointingHandCursor);
    m_log = new CappedLogView(m_text, MaxLogLength);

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
    // Setting the same address again must keep the lines already logged, so the clear depends on a
    // real change.
    if (ip != m_devIp)
        m_log->clear();
    m_devIp = ip;
}

void Clock::refreshLock()
{
    // A record with an empty id counts as not found, and the overlays then stay as they are.
    const s_dev_detail record = getDevDetail(m_devId, "Clock::refreshLock", __LINE__);
    if (record.devId.isEmpty())
        return;
    applyLockOverlays(record.devLock, m_translucentLock, m_transparentLock);
}

void Clock::handleMessage(QString str)
{
    notePageMessage("Clock", str);
    // An empty line means there is nothing to log for this message.
    const QString line = clockEventLine(str, m_devIp);
    if (!line.isEmpty())
        m_log->appendLine(line);
}
