#include "notsentnotice.h"

#include "core/deviceregistry.h"
#include "shell/informationdialog.h"

#include <QApplication>
#include <QHostAddress>
#include <QTimer>
#include <QWidget>

namespace {

// A bound on the names in one box; the log has every one.
constexpr int kMaxNamed = 8;

QString label(uint32_t ip)
{
    const QString address = QHostAddress(ip).toString();
    QReadLocker locker(&g_deviceRegistry->lock);
    for (const s_dev_detail &d : g_deviceRegistry->devDetailList) {
        if (d.ip == ip && !d.name.isEmpty())
            return QStringLiteral("%1 (%2)").arg(d.name, address);
    }
    return address;
}

} // namespace

NotSentNotice::NotSentNotice(QObject *parent)
    : QObject(parent)
{
}

void NotSentNotice::add(uint32_t ip)
{
    if (m_pending.contains(ip))
        return;
    if (m_pending.isEmpty())
        QTimer::singleShot(0, this, &NotSentNotice::show);
    if (m_pending.size() < kMaxNamed + 1)
        m_pending.append(ip);
    else
        m_overflow = true;
}

void NotSentNotice::show()
{
    if (m_pending.isEmpty())
        return;
    // A box closed (and maybe not deleted yet) is no longer open.
    const bool open = m_box && m_box->isVisible();
    if (!open) {
        m_named.clear();
        m_more = false;
    }
    m_more = m_more || m_overflow;
    m_overflow = false;
    for (uint32_t ip : qAsConst(m_pending)) {
        if (m_named.contains(ip))
            continue;
        if (m_named.size() < kMaxNamed)
            m_named.append(ip);
        else
            m_more = true;
    }
    m_pending.clear();
    QStringList names;
    for (uint32_t ip : qAsConst(m_named))
        names << label(ip);
    if (m_more)
        names << QStringLiteral("…");
    const QString text =
        QCoreApplication::translate("MyThread", "网络繁忙，设置未发送到 %1").arg(names.join(QStringLiteral(", ")));
    if (open) {
        m_box->setText(text);
        return;
    }
    // Modal without a loop of its own, as the boxes opened by replies.
    m_box = new InformationDialog(nullptr);
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->setWindowModality(Qt::ApplicationModal);
    m_box->setText(text);
    // Where the user is: the window they work in, or the main window when none of ours is active.
    QWidget *where = QApplication::activeWindow();
    if (!where)
        where = qobject_cast<QWidget *>(parent());
    if (where && where->isVisible()) {
        m_box->adjustSize();
        m_box->move(where->frameGeometry().center() - m_box->rect().center());
    }
    m_box->show();
    m_box->raise();
    m_box->activateWindow();
}
