#include "notsentnotice.h"

#include "core/changeanswerwatch.h"
#include "core/coreevents.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "core/unansweredchanges.h"
#include "shell/dialogchrome.h"
#include "shell/informationdialog.h"
#include "shell/messagedialogs.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// A bound on the names in one box; the log has every one.
constexpr int kMaxNamed = 8;
// A bound on the device reports waiting for the next turn of the event loop.
constexpr int kMaxPendingDevices = 64;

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

QString deviceLabel(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    const QString name = d.name.isEmpty() ? devId : d.name;
    return d.ip ? QStringLiteral("%1 (%2)").arg(name, QHostAddress(d.ip).toString()) : name;
}

} // namespace

NotSentNotice::NotSentNotice(QObject *parent)
    : QObject(parent)
{
}

void NotSentNotice::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &NotSentNotice::show);
}

void NotSentNotice::add(uint32_t ip)
{
    if (m_pending.contains(ip))
        return;
    schedule();
    if (m_pending.size() < kMaxNamed + 1)
        m_pending.append(ip);
    else
        m_overflow = true;
}

void NotSentNotice::listen(CoreEvents *events)
{
    connect(events, &CoreEvents::signal_changeNotSent, this, &NotSentNotice::add, Qt::QueuedConnection);
    connect(events, &CoreEvents::signal_deviceChangeNotSent, this, &NotSentNotice::addDevice, Qt::QueuedConnection);
    connect(ChangeAnswerWatch::instance(), &ChangeAnswerWatch::signal_notAnswered, this,
            &NotSentNotice::addUnanswered, Qt::QueuedConnection);
}

void NotSentNotice::addDevice(const QString &devId, QPointer<QObject> page, bool gone, bool moved, const QString &ops,
                              bool tell)
{
    moved = gone && moved;
    // Told as not sent: it is not told again as not answered.
    UnansweredChanges::withdraw(devId, page.data());
    for (DeviceEntry &e : m_pendingDevices) {
        if (e.devId == devId && e.page == page && e.gone == gone && e.moved == moved && !e.unanswered &&
            e.ops == ops) {
            e.tell = e.tell || tell;
            return;
        }
    }
    schedule();
    if (m_pendingDevices.size() < kMaxPendingDevices)
        m_pendingDevices.append(DeviceEntry{devId, page, gone, moved, false, ops, tell});
    else
        m_overflow = true;
}

void NotSentNotice::addUnanswered(QString devId, QPointer<QObject> page)
{
    for (const DeviceEntry &e : qAsConst(m_pendingDevices)) {
        if (e.devId == devId && e.page == page && e.unanswered)
            return;
    }
    schedule();
    if (m_pendingDevices.size() < kMaxPendingDevices)
        m_pendingDevices.append(DeviceEntry{devId, page, true, false, true, QString(), true});
    else
        m_overflow = true;
}

void NotSentNotice::show()
{
    m_scheduled = false;
    QStringList busy;
    for (uint32_t ip : qAsConst(m_pending))
        busy << label(ip);
    m_pending.clear();

    // A device's changes dropped for its address: over the window of the page that made them,
    // one box per window and kind.
    struct Box
    {
        QPointer<QWidget> where;
        bool moved;
        bool unanswered;
        QStringList names;
    };
    QList<Box> boxes;
    // Devices a page's change was made for come first: however many others the busy network
    // cost a change, the user reads the ones they just changed.
    QStringList first;
    for (const DeviceEntry &e : qAsConst(m_pendingDevices)) {
        if (!e.tell)
            continue;
        const QString name = deviceLabel(e.devId);
        if (!e.gone) {
            if (e.page) {
                busy.removeAll(name);
                if (!first.contains(name))
                    first << name;
            } else if (!first.contains(name) && !busy.contains(name)) {
                busy << name;
            }
            continue;
        }
        auto *pageWidget = qobject_cast<QWidget *>(e.page.data());
        QWidget *where = pageWidget && pageWidget->window()->isVisible() ? pageWidget->window() : nullptr;
        if (!where)
            where = QApplication::activeWindow();
        if (!where)
            where = qobject_cast<QWidget *>(parent());
        auto box = std::find_if(boxes.begin(), boxes.end(), [&](const Box &b) {
            return b.where == where && b.moved == e.moved && b.unanswered == e.unanswered;
        });
        if (box == boxes.end())
            box = boxes.insert(boxes.end(), Box{where, e.moved, e.unanswered, {}});
        if (!box->names.contains(name) && box->names.size() <= kMaxNamed)
            box->names << (box->names.size() == kMaxNamed ? QStringLiteral("…") : name);
    }
    // The page that made a change given up shows the device's values again, when it can.
    const QList<DeviceEntry> entries = m_pendingDevices;
    m_pendingDevices.clear();
    for (const DeviceEntry &e : entries) {
        QObject *page = e.page.data();
        if (!page)
            continue;
        if (page->metaObject()->indexOfSlot("slot_changeNotSent(QString,QString)") >= 0)
            QMetaObject::invokeMethod(page, "slot_changeNotSent", Q_ARG(QString, e.devId), Q_ARG(QString, e.ops));
        else if (page->metaObject()->indexOfSlot("slot_changeNotSent(QString)") >= 0)
            QMetaObject::invokeMethod(page, "slot_changeNotSent", Q_ARG(QString, e.devId));
    }
    for (const Box &b : qAsConst(boxes)) {
        // The change waited to be sent; meanwhile its device took another address, or left.
        // Or it was sent and its device fell silent before it answered.
        const QString text = b.unanswered ? QCoreApplication::translate("MyThread", "设备未应答，设置未生效：%1")
                             : b.moved    ? QCoreApplication::translate("MyThread", "设备地址已改变，设置未发送到 %1")
                                          : QCoreApplication::translate("MyThread", "连接已断开，设置未发送到 %1");
        showReplyInformation(b.where, text.arg(b.names.join(QStringLiteral(", "))));
    }

    const bool overflow = m_overflow;
    m_overflow = false;
    if (!first.isEmpty() || !busy.isEmpty() || overflow)
        showBusy(first, busy, overflow);
}

void NotSentNotice::showBusy(const QStringList &first, const QStringList &labels, bool overflow)
{
    // A box closed (and maybe not deleted yet) is no longer open.
    const bool open = m_box && m_box->isVisible();
    if (!open) {
        m_named.clear();
        m_namedFirst = 0;
        m_more = false;
    }
    m_more = m_more || overflow;
    // Ahead of the others named so far; one of those makes room when the box is full.
    for (const QString &name : first) {
        const int at = m_named.indexOf(name);
        if (at >= 0 && at < m_namedFirst)
            continue;
        if (at >= 0) {
            m_named.removeAt(at);
        } else if (m_namedFirst >= kMaxNamed) {
            m_more = true;
            continue;
        }
        m_named.insert(m_namedFirst++, name);
        if (m_named.size() > kMaxNamed) {
            m_named.removeLast();
            m_more = true;
        }
    }
    for (const QString &name : labels) {
        if (m_named.contains(name))
            continue;
        if (m_named.size() < kMaxNamed)
            m_named.append(name);
        else
            m_more = true;
    }
    QStringList names = m_named;
    if (m_more)
        names << QStringLiteral("…");
    const QString text =
        QCoreApplication::translate("MyThread", "网络繁忙，设置未发送到 %1").arg(names.join(QStringLiteral(", ")));
    if (open) {
        // The text again, not a second setText: that would enlarge an English text once more.
        m_box->label()->setText(text);
        DialogChrome::fitMessage(m_box->label());
        return;
    }
    // Modal without a loop of its own, as the boxes opened by replies.
    m_box = new InformationDialog(nullptr);
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    // Once the user closed it, a new loss to a device it named is news again.
    connect(m_box, &QDialog::finished, this, [] { g_myThread->notSentBoxClosed(); });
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
