// The maintenance page's GPIO panel: the read and save chains, the output test and the editor.
#include "devtest.h"

#include "core/appmode.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/reasontomessage.h"
#include "offline/offlinedevice.h"
#include "pvo_lib/libhooks.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QReadLocker>
#include <QTimer>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcDevtest)

namespace {
// Limit for the whole read-back before a save, in milliseconds: on_pb_save_clicked starts the
// timer once and the replies in between do not restart it.
constexpr int kGpioCheckMs = 5000;
} // namespace

// Picks the way out from what the registry knows about the device: gpioRoute weighs the kind of
// request, both model names and three addresses, and the ready-made text then leaves by the
// sendChangeData signal, by UDP or not at all.
void devtest::sendGpio(GpioRequestKind kind, const QString &text)
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::sendGpio", __LINE__);
    // An empty devId is how a lookup that found nothing shows itself.
    if (record.devId.isEmpty()) {
        qCWarning(lcDevtest) << "devtest:" << m_devId << "is not on the network; GPIO request not sent";
        return;
    }
    GpioRouteInput in;
    in.devId = m_devId;
    in.model = record.model;
    in.announcedModel = record.devModel;
    in.ownIp = record.ip;
    {
        // value() gives a default entry for an unknown device and inserts nothing, so a read lock
        // is enough. It covers this lookup alone and is released before routing and sending.
        QReadLocker lock(&g_deviceRegistry->lock);
        in.unitIp = g_deviceRegistry->qhbUnitMap.value(m_devId).ip;
    }
    in.secondIp = DeviceAddress::currentCompanion(m_devId);
    const GpioTarget target = gpioRoute(kind, in);
    if (target.via == GpioTarget::ChangeData) {
        emit sendChangeData(text);
    } else if (target.via == GpioTarget::Udp) {
        // Addressed as it leaves: a board that went, moved away or is in question gets nothing.
        if (!DeviceSend::send({m_devId, target.board}, target.port, text.toUtf8())) {
            qCWarning(lcDevtest) << "devtest:" << m_devId << "has no address now; GPIO request not sent";
            // A failed read is only logged. When that read belongs to a save, the user still hears
            // of it through the check timer.
            if (kind != GpioRequestKind::Get)
                emit signal_info(refusedMessage(m_devId), false);
        }
    } else {
        qCDebug(lcDevtest) << "no address for the GPIO request of" << m_devId;
    }
}

void devtest::fillGpioCombos(int lines, int rxCount, int txCount)
{
    const auto fill = [](QComboBox *c, const QStringList &items) {
        // Without the blocker, clear() and addItems() would change the current index, and the
        // index slots further down would write that into the line being edited.
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(items);
    };
    QStringList io, rx, tx;
    for (int i = 1; i <= lines; ++i)
        io << QStringLiteral("GPIO_%1").arg(i);
    for (int i = 1; i <= rxCount; ++i)
        rx << QString::number(i);
    for (int i = 1; i <= txCount; ++i)
        tx << QString::number(i);
    fill(cb_io_num, io);
    fill(cb_input, rx);
    fill(cb_output, tx);
    // Kept for later: the channel list is rebuilt from these counts when the direction changes,
    // and the check before a save refills the boxes with them.
    m_gpioRxCount = rxCount;
    m_gpioTxCount = txCount;
    fillGpioChannelIds(0);
}

// A gain or mute line's channel is one of the side it names: inputs or outputs.
void devtest::fillGpioChannelIds(int channelDirection)
{
    // Direction 1 takes the outputs, any other value the inputs. With 8 inputs and 2 outputs,
    // direction 1 lists 1 and 2. The texts count from 1, while channelId holds the item's index,
    // counted from 0.
    const int count = channelDirection == 1 ? m_gpioTxCount : m_gpioRxCount;
    const QSignalBlocker block(cb_channel_id);
    cb_channel_id->clear();
    for (int i = 1; i <= count; ++i)
        cb_channel_id->addItem(QString::number(i));
}

// Serves two chains with one handler: the read that opens the panel and the check that precedes a
// save. The state kept in m_gpio decides which step a reply completes.
void devtest::onGetGpio(const QJsonObject &o)
{
    const GpioChain::Step step = m_gpio.onGetReply(o);
    if (step == GpioChain::Step::Ignored) {
        // An ignored reply without an error text is passed over silently; only one that m_gpio
        // faulted is logged.
        if (!m_gpio.lastError().isEmpty())
            qCWarning(lcDevtest).noquote() << "dropped:" << m_gpio.lastError();
        return;
    }
    if (step == GpioChain::Step::Next) {
        // The next line is asked for only once the previous reply has been taken, so the chain
        // moves one request at a time.
        sendGpio(GpioRequestKind::Get, GpioChain::getRequest(m_devId, m_gpio.nextIndex()));
        return;
    }
    if (step == GpioChain::Step::Checked) {
        // The timer exists only after a first save, hence the null test. It is stopped here
        // because the check is complete and must not be reported as unanswered.
        if (m_gpioCheckTimer)
            m_gpioCheckTimer->stop();
        // The device may now report another number of lines than the boxes were filled for. The
        // channel counts are not read again, so the stored ones are passed back in.
        if (cb_io_num->count() != m_gpio.lines().size())
            fillGpioCombos(m_gpio.lines().size(), m_gpioRxCount, m_gpioTxCount);
        // Shows the line the user was on again, since its values or the boxes may have changed
        // with the check.
        updateGpioTab(m_gpio.current());
        // Only the first line is sent here; onSetGpio sends each following one when the reply to
        // the line before has come.
        if (m_gpio.startSave())
            sendGpio(GpioRequestKind::Set, m_gpio.setRequest(m_devId, 0));
        return;
    }
    const s_dev_detail record = getDevDetail(m_devId, "devtest::onGetGpio", __LINE__);
    // What remains is the end of the opening read. Each side's count is the sum of two name lists:
    // 8 names in rxChNameList and 4 in phyRxChNameList give inputs 1 to 12.
    fillGpioCombos(m_gpio.lines().size(), record.rxChNameList.size() + record.phyRxChNameList.size(),
                   record.txChNameList.size() + record.phyTxChNameList.size());
    wid_gpio->show();
    updateGpioTab(1);
}

void devtest::loadOfflineGpio()
{
    const Device_t *d = offlineDevice();
    if (!d || d->canGpio < 1)
        return;
    // canGpio limits how many entries are taken; mid() returns fewer if the list is shorter, and
    // the boxes are then filled from the number really loaded.
    m_gpio.setLines(d->gpioInfoList.mid(0, d->canGpio));
    fillGpioCombos(m_gpio.lines().size(), d->phyRxChNameList.size() + d->rxChNameList.size(),
                   d->phyTxChNameList.size() + d->txChNameList.size());
    updateGpioTab(1);
    wid_gpio->show();
}

void devtest::on_pb_save_clicked()
{
    if (m_offline) {
        Device_t *d = offlineDevice();
        if (!d)
            return;
        const QList<GpioInfo> &lines = m_gpio.lines();
        // Both sizes bound the loop. Entries past the loaded lines, such as those beyond canGpio,
        // keep their values.
        for (int k = 0; k < lines.size() && k < d->gpioInfoList.size(); ++k)
            d->gpioInfoList[k] = lines.at(k);
        emit signal_info(tr("设置成功"), true);
        return;
    }
    // The lines are read again first; the save writes the user's edits onto what the device
    // holds then.
    if (!m_gpio.startCheck())
        return;
    // Made at the first save and reused afterwards; the page is its parent and deletes it.
    if (!m_gpioCheckTimer) {
        m_gpioCheckTimer = new QTimer(this);
        m_gpioCheckTimer->setSingleShot(true);
        connect(m_gpioCheckTimer, &QTimer::timeout, this, [this] {
            // Leaves a timeout without effect when no check is running any more.
            if (!m_gpio.checking())
                return;
            // No line has been written at this point, because the first Set request goes out only
            // after the Checked step.
            m_gpio.cancelCheck();
            qCWarning(lcDevtest) << "devtest: the GPIO lines were not read again; nothing saved";
            emit signal_info(notAnsweredMessage(), false);
        });
    }
    // Started before the request leaves, so a check whose request could not be sent ends by the
    // timeout as well.
    m_gpioCheckTimer->start(kGpioCheckMs);
    sendGpio(GpioRequestKind::Get, GpioChain::getRequest(m_devId, 0));
}

void devtest::onSetGpio(const QJsonObject &o)
{
    // Each reply moves the save on by one line, and the messages for success or failure appear
    // only when the chain ends.
    switch (m_gpio.onSetReply(o)) {
    case GpioChain::Step::Next:
        sendGpio(GpioRequestKind::Set, m_gpio.setRequest(m_devId, m_gpio.nextIndex()));
        break;
    case GpioChain::Step::Saved:
        emit signal_info(tr("保存成功"), true);
        break;
    case GpioChain::Step::Failed:
        emit signal_info(tr("保存失败"), false);
        break;
    default:
        if (!m_gpio.lastError().isEmpty())
            qCWarning(lcDevtest).noquote() << "dropped:" << m_gpio.lastError();
        break;
    }
}

void devtest::on_pb_gpiosethl_clicked()
{
    if (refusedWhileGone(getDevDetail(m_devId, "devtest::on_pb_gpiosethl_clicked", __LINE__)))
        return;
    // The button's label carries the state: it names the level the next click asks for, and is
    // swapped after each request without waiting for the reply.
    const bool high = pb_gpiosethl->text().trimmed() == tr("GPIO输出高电平");
    // Noted before sending, so that onTestGpio can tell the reply to this page's request from
    // others.
    m_pending.sent(QStringLiteral("testGpio"));
    sendGpio(GpioRequestKind::Test, GpioChain::testRequest(m_devId, high));
    pb_gpiosethl->setText(high ? tr("GPIO输出低电平") : tr("GPIO输出高电平"));
}

void devtest::onTestGpio(const QJsonObject &o)
{
    if (answersOwnRequest(o) && o.value(QLatin1String("result")).toString() == QLatin1String("succ"))
        emit signal_info(tr("设置成功"), true);
}

// Shows line n, counted from 1, and makes it the current line, which the editing slots then write
// to. If select() refuses the number, the form stays as it is.
void devtest::updateGpioTab(int n)
{
    if (!m_gpio.select(n))
        return;
    const GpioInfo g = *m_gpio.currentLine();
    // Filling a box must not look like an edit: unblocked, each setCurrentIndex could run a slot
    // that writes to the line.
    const auto set = [](QComboBox *c, int index) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(index);
    };
    set(cb_io_num, n - 1);
    set(cb_direction, g.direction);
    set(cb_type, g.type);
    set(cb_trigger, g.triggerType);
    set(cb_channel_direction, g.channelDirection);
    // The channel list depends on the direction, so it is rebuilt before the channel is selected;
    // the other way round, the rebuild would drop the selection.
    fillGpioChannelIds(g.channelDirection);
    set(cb_channel_id, g.channelId);
    set(cb_program, g.programId);
    set(cb_input, g.inputChId);
    set(cb_output, g.outputChId);
    {
        const QSignalBlocker block(pb_enable);
        pb_enable->setChecked(g.enable == 1);
        pb_enable->setText(g.enable == 1 ? tr("已生效") : tr("未生效"));
    }
    {
        const QSignalBlocker block(ds_step);
        // The line holds tenths: 15 is shown as 1.5. Dividing by 10.0 keeps the fraction that
        // integer division would lose.
        ds_step->setValue(g.gainStepIndex / 10.0);
    }
    {
        const QSignalBlocker block(te_cmd);
        te_cmd->setPlainText(g.customCmd);
    }
    showGpioTypeFields(g.type);
}

void devtest::showGpioTypeFields(int type)
{
    // The type is the index in cb_type. A value outside 0 to 4 matches none of these and hides
    // every field group.
    const bool program = type == 0, route = type == 1, gain = type == 2, mute = type == 3,
               command = type == 4;
    // The casts give the braced list a single element type, which the range-for needs in order to
    // deduce it.
    for (QWidget *w : {static_cast<QWidget *>(lab_program), static_cast<QWidget *>(cb_program)})
        w->setVisible(program);
    for (QWidget *w : {static_cast<QWidget *>(lab_input), static_cast<QWidget *>(cb_input),
                       static_cast<QWidget *>(lab_output), static_cast<QWidget *>(cb_output)})
        w->setVisible(route);
    for (QWidget *w : {static_cast<QWidget *>(lab_channel), static_cast<QWidget *>(cb_channel_direction),
                       static_cast<QWidget *>(cb_channel_id)})
        w->setVisible(gain || mute);
    for (QWidget *w : {static_cast<QWidget *>(lab_step), static_cast<QWidget *>(ds_step)})
        w->setVisible(gain);
    for (QWidget *w : {static_cast<QWidget *>(lab_cmd), static_cast<QWidget *>(te_cmd)})
        w->setVisible(command);
}

void devtest::slot_ioTabClicked()
{
    const QString name = sender() ? sender()->objectName() : QString();
    if (!name.startsWith(QLatin1String("pb_io_")))
        return;
    // The line number follows the six characters of the prefix: "pb_io_3" gives 3. A tail that is
    // not a number gives 0.
    updateGpioTab(name.mid(6).toInt());
}

void devtest::on_cb_io_num_currentIndexChanged(int index)
{
    updateGpioTab(index + 1);
}

void devtest::on_pb_enable_toggled(bool isChecked)
{
    // Changes only the line held in memory; the device learns of it with the next save.
    if (GpioInfo *g = m_gpio.currentLine())
        g->enable = isChecked ? 1 : 0;
    pb_enable->setText(isChecked ? tr("已生效") : tr("未生效"));
}

void devtest::on_te_cmd_textChanged()
{
    GpioInfo *g = m_gpio.currentLine();
    if (!g)
        return;
    const QString text = te_cmd->toPlainText();
    // A text over the limit is not stored, so the line keeps the last one that fitted.
    if (text.size() > GpioChain::kMaxCommand) {
        emit signal_info(tr("不能超过128字符"), false);
        return;
    }
    g->customCmd = text;
}

// Each of these slots stores the box's index, counted from 0, in one field of the current line:
// choosing "3" in cb_input sets inputChId to 2. Without a current line nothing is stored.
#define DEVTEST_GPIO_FIELD(slot, field)                                                                      \
    void devtest::slot(int index)                                                                            \
    {                                                                                                        \
        if (GpioInfo *g = m_gpio.currentLine())                                                              \
            g->field = index;                                                                                \
    }

DEVTEST_GPIO_FIELD(on_cb_direction_currentIndexChanged, direction)
DEVTEST_GPIO_FIELD(on_cb_trigger_currentIndexChanged, triggerType)
DEVTEST_GPIO_FIELD(on_cb_program_currentIndexChanged, programId)
DEVTEST_GPIO_FIELD(on_cb_input_currentIndexChanged, inputChId)
DEVTEST_GPIO_FIELD(on_cb_output_currentIndexChanged, outputChId)
DEVTEST_GPIO_FIELD(on_cb_channel_id_currentIndexChanged, channelId)

void devtest::on_cb_channel_direction_currentIndexChanged(int index)
{
    GpioInfo *g = m_gpio.currentLine();
    if (!g)
        return;
    // Set before the fit below, because fitLine is handed the whole line and needs its new
    // direction. With both counts at 0 there is nothing to fit to, and the channel stays.
    g->channelDirection = index;
    // The channel must exist on the new side.
    if (m_gpioRxCount > 0 || m_gpioTxCount > 0)
        g->channelId = GpioChain::fitLine(*g, m_gpioRxCount, m_gpioTxCount).channelId;
    fillGpioChannelIds(index);
    // Rebuilding the list lost the selection. It is restored from the line, blocked so that this
    // is not taken for a choice by the user.
    const QSignalBlocker block(cb_channel_id);
    cb_channel_id->setCurrentIndex(g->channelId);
}

void devtest::on_cb_type_currentIndexChanged(int index)
{
    if (GpioInfo *g = m_gpio.currentLine())
        g->type = index;
    showGpioTypeFields(index);
}

void devtest::on_ds_step_valueChanged(double value)
{
    // Rounded and not cut, so a double lying a hair under 3.5 still gives 35 and not 34.
    if (GpioInfo *g = m_gpio.currentLine())
        g->gainStepIndex = int(std::lround(value * 10)); // one decimal: -3.5 dB is -35
}
