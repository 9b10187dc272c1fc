#include "notsentnotice.h"

#include "core/deviceregistry.h"
#include "shell/messagedialogs.h"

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
    m_pending.append(ip);
}

void NotSentNotice::show()
{
    QStringList names;
    for (int i = 0; i < m_pending.size() && i < kMaxNamed; ++i)
        names << label(m_pending.at(i));
    if (m_pending.size() > kMaxNamed)
        names << QStringLiteral("…");
    m_pending.clear();
    if (names.isEmpty())
        return;
    // Where the user is: the window they work in, or the main window when none of ours is active.
    QWidget *where = QApplication::activeWindow();
    if (!where)
        where = qobject_cast<QWidget *>(parent());
    showReplyInformation(where, QCoreApplication::translate("MyThread", "网络繁忙，设置未发送到 %1")
                                    .arg(names.join(QStringLiteral(", "))));
}
