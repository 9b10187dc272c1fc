/*
 * Hosts one McastWidget and remembers the address text of the stream last shown, which is handed
 * out on closing.
 */
#include "mcastwin.h"

#include "routing/mcastwidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QVBoxLayout>

McastWin::McastWin(QWidget *parent)
    : QWidget(parent)
{
    m_widget = new McastWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_widget);
    setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icon.ico")));
}

McastWin::~McastWin()
{
    // Detaching the view first keeps the QWidget destructor from deleting it at once as a child;
    // it goes later, from the event loop.
    if (m_widget) {
        m_widget->setParent(nullptr);
        m_widget->deleteLater();
    }
}

McastWidget *McastWin::mcastWidget() const
{
    return m_widget;
}

void McastWin::showStream(uint32_t dstIp)
{
    m_key = QString::asprintf("%u.%u.%u.%u", dstIp >> 24, (dstIp >> 16) & 0xffu, (dstIp >> 8) & 0xffu,
                              dstIp & 0xffu);
    m_widget->setMcast(dstIp);
    m_widget->show();
}

void McastWin::showOfflineStream(const QString &dstIp)
{
    m_key = dstIp;
    m_widget->setOfflineMcast(dstIp);
    m_widget->show();
}

void McastWin::closeEvent(QCloseEvent *event)
{
    emit mcastWinClosed(m_key);
    QWidget::closeEvent(event);
}
