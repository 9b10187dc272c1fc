// The channel volume page: drawing rows into strips, and the strips' controls.

#include "app/appglobals.h"
#include "channelvoice.h"
#include "core/appmode.h"
#include "devicewindow/core/pmodel.h"
#include "devicewindow/core/reasontomessage.h"
#include "offline/offlinedevice.h"
#include "shell/myslider.h"
#include "shell/mysnackbar.h"
#include "shell/restyle.h"
#include "shell/widgethelpers.h"
#include "truncint.h"
#include "volume/core/volumerules.h"
#include "volume/formchannelvoice.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

// Draws the volume page's rows into the strip widgets and turns clicks, drags and picks on a strip
// into requests or offline edits. Rows flow from the input and output lists through refreshData,
// which picks a window by scroll position, into drawStrip. drawStrip also writes each row's keys
// into the controls' object names, and rowOfControl later parses the sender's key back into a tab,
// channel and row. Offline, an edit goes to the row and the offline device; online, mute and power
// only mark the row unknown until the reply comes. When a change is not taken, changeNotTaken
// refills mutes, gains and names from m_devRecord.
Q_LOGGING_CATEGORY(lcVolumeCtl, "tl.volume")

QString compact(const QJsonObject &o)
{
    // QJsonObject keeps its keys sorted, so the text comes out in key order, whatever order the
    // caller lists them in.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Offline preamp and phantom lists are often empty: they grow to hold the edited channel.
void setEntry(QList<int> &list, int index, int value)
{
    // With an empty list, index 2 and value 1, three zeros are added and the last replaced, giving
    // 0, 0, 1. A negative index would skip the loop and then index out of the list; callers pass a
    // channel that rowOfControl has already checked.
    while (list.size() <= index)
        list << 0;
    list[index] = value;
}

} // namespace

// Both tabs are asked to draw, but refreshData only marks a list out of sight as stale, so the
// hidden one costs almost nothing.
void channelVoice::refreshLists()
{
    refreshData(m_listIn, m_inputItems, m_scrollIn);
    refreshData(m_listOut, m_outputItems, m_scrollOut);
}

void channelVoice::refreshTab(bool output)
{
    if (output)
        refreshData(m_listOut, m_outputItems, m_scrollOut);
    else
        refreshData(m_listIn, m_inputItems, m_scrollIn);
}

// The strips stay where they are and the rows slide under them: strip i shows row offset + i. With
// 10 rows and the scroll bar at 8, strips 0 and 1 show rows 8 and 9 and the others are hidden. The
// list is passed by value but holds pointers, so the strips are drawn from the page's own rows.
void channelVoice::refreshData(QListWidget *listWidget, QList<DataItem *> dataList, QScrollBar *scrollBar)
{
    // A tab out of sight (another tab, another page, a hidden window) is drawn from the rows as they
    // are when it comes into view: meter replies for it cost no widget work meanwhile.
    bool &stale = listWidget == m_listOut ? m_staleOut : m_staleIn;
    if (!listWidget->isVisible()) {
        stale = true;
        return;
    }
    stale = false;
    // Clamped to 0 so that index cannot be negative; the loop then has to check only the upper end
    // before dataList.at().
    const int offset = qMax(0, scrollBar->value());
    for (int i = 0; i < listWidget->count(); ++i) {
        auto *strip = qobject_cast<FormChannelVoice *>(listWidget->itemWidget(listWidget->item(i)));
        if (!strip)
            continue;
        const int index = offset + i;
        if (index >= dataList.size()) {
            strip->hide();
            continue;
        }
        strip->show();
        drawStrip(strip, *dataList.at(index));
    }
    // drawStrip has just named the first strip after its row, so that name tells which row is now
    // at the top, as kind and number.
    auto *first = listWidget->count() > 0
                      ? qobject_cast<FormChannelVoice *>(listWidget->itemWidget(listWidget->item(0)))
                      : nullptr;
    if (!first || !first->objectName().contains(QLatin1Char(':')))
        return;
    const QStringList parts = first->objectName().split(QLatin1Char(':'));
    const QString kind = parts.at(0);
    const int index = parts.value(1).toInt();
    // With "In:4" on top, 4 goes out for "In" and 0 for "netIn"; with "netIn:2" on top, only 2 for
    // "netIn" does. The match is case sensitive, and the keys mix "In" with a lower case "out".
    if (kind == QLatin1String("In")) {
        emit sendNetBeginNum(index, QStringLiteral("In"));
        emit sendNetBeginNum(0, QStringLiteral("netIn"));
    } else if (kind == QLatin1String("out")) {
        emit sendNetBeginNum(index, QStringLiteral("out"));
        emit sendNetBeginNum(0, QStringLiteral("netOut"));
    } else if (kind == QLatin1String("netIn") || kind == QLatin1String("netOut")) {
        emit sendNetBeginNum(index, kind);
    }
}

// Strips are reused for other rows as the list scrolls, so keys are rewritten together with
// values; a control left with an old key would change the wrong channel. The row's kind decides
// how far the drawing goes: network rows end after the meter, fader rows after the fader, and
// preamp rows go on to gain and power.
void channelVoice::drawStrip(FormChannelVoice *strip, const DataItem &row)
{
    strip->setObjectName(row.key);
    QLineEdit *name = strip->nameEdit();
    // A name being typed is left alone, key included, so the text stays paired with the channel it
    // was typed for. The key is compared as well as the text because two channels can bear the
    // same name.
    if (!name->hasFocus() && (name->text() != row.name || name->objectName() != row.nameKey)) {
        const QSignalBlocker blocker(name);
        name->setText(row.name);
        name->setToolTip(plainToolTip(row.name));
        name->setObjectName(row.nameKey);
    }
    if (strip->fixedNameLabel()->text() != row.fixedName) {
        strip->fixedNameLabel()->setText(row.fixedName);
        strip->fixedNameLabel()->setToolTip(row.fixedName);
    }

    // Offline mode without an offline device falls back to m_devRecord for the model and its
    // options.
    const bool off = offline() && m_offlineDevice;
    const QString announced = off ? m_offlineDevice->oemModel : m_devRecord.devModel;
    const QString model = off ? m_offlineDevice->model : m_devRecord.model;
    // Despite its name, the option hides the controls of preamp rows as well as those of fader
    // rows. It has no effect while an offline device is shown.
    const bool hideGain = !off && m_devRecord.customStrList.contains(QStringLiteral("hideOutGain"));
    if (row.kind == VolumeRules::PreampRow) {
        hideGain ? strip->hideControls() : strip->showInputControls();
        // This comes after the general choice and so has the last word: on a preamp-only model the
        // preamp controls are asked for even when hideOutGain has just hidden everything.
        if (VolumeRules::preampOnly(announced, model))
            strip->showPreampControlsOnly();
    } else if (row.kind == VolumeRules::FaderRow) {
        hideGain ? strip->hideControls() : strip->showOutputControls();
        if (VolumeRules::preampOnly(announced, model))
            strip->hideControls();
    } else {
        strip->hideControls();
    }

    // A level below -1 gets the normal style, and -1 or higher the over style: -2 is normal, -1 is
    // over.
    MySlider *meter = strip->meter();
    meter->setObjectName(row.meterKey);
    // Style sheets only when they change: each one set is parsed again, at every meter reply.
    setStyleSheetIfChanged(meter, row.meterLevel < -1 ? m_meterStyleNormal : m_meterStyleOver);
    meter->setValue(row.meterLevel);
    strip->levelLabel()->setText(QString::number(row.levelValue, 'f', 1));
    // Network rows have a meter and a name but no fader, mute or preamp, so the controls below
    // keep their former keys and values, and hideControls above has to keep them from use.
    if (row.kind == VolumeRules::NetRow)
        return;

    // Text being typed is not overwritten by a refresh that arrives in the middle of it.
    if (!strip->dbEdit()->hasFocus()) {
        const QSignalBlocker blocker(strip->dbEdit());
        strip->dbEdit()->setText(row.dbText);
    }
    QPushButton *mute = strip->muteButton();
    mute->setObjectName(row.muteKey);
    // Unknown is tested first, so a mute that waits for its answer stays yellow through redraws,
    // whatever the last known state was.
    setStyleSheetIfChanged(mute, !row.muteKnown ? m_styleYellow : row.muted ? m_styleRed : m_styleGrey);
    strip->zeroButton()->setObjectName(row.zeroKey);
    {
        // Without the blocker, setValue would emit valueChanged, and a mere redraw could reach
        // slot_valueChange as if the user had dragged the fader. The fader counts tenths of a dB:
        // -125 stands for -12.5 dB.
        const QSignalBlocker blocker(strip->fader());
        strip->fader()->setObjectName(row.faderKey);
        strip->fader()->setValue(truncToInt(row.faderValue));
    }
    if (row.kind != VolumeRules::PreampRow)
        return;
    {
        QComboBox *gain = strip->gainList();
        // Blocked for the same reason as the fader: a redraw must not come back as a gain change.
        // gainIndex is kept as text, and an empty one converts to 0, the first entry.
        const QSignalBlocker blocker(gain);
        gain->setObjectName(row.gainKey);
        gain->setCurrentIndex(row.gainIndex.toInt());
    }
    QPushButton *power = strip->powerButton();
    power->setObjectName(row.powerKey);
    // Yellow changes only the colour; the ON or OFF text is left as it stands until the state is
    // known.
    if (!row.powerKnown) {
        setStyleSheetIfChanged(power, m_styleYellow);
    } else if (row.powerOn) {
        setStyleSheetIfChanged(power, m_styleBlue);
        power->setText(g_isChinese ? QStringLiteral("开启") : QStringLiteral("ON"));
    } else {
        setStyleSheetIfChanged(power, m_styleGrey);
        power->setText(g_isChinese ? QStringLiteral("关闭") : QStringLiteral("OFF"));
    }
}

void channelVoice::stopRefreshTimer()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

// QTimer::start on a running timer begins the interval anew, so each edit puts the next refresh a
// full 5 seconds off.
void channelVoice::restartRefreshTimer()
{
    if (m_refreshTimer)
        m_refreshTimer->start(5000);
}

// Without byKind the key is word:channel and always means an input, so "gainIn:3" gives "0" and 3.
// With byKind it is word:kind:channel, and a key ending in ":out:5" gives "1" and 5. The channel
// must also lie below the physical channel count, which keeps network rows out. A non-null result
// therefore promises a valid index; on null the out parameters may have been written already and
// mean nothing.
DataItem *channelVoice::rowOfControl(QObject *sender, bool byKind, QString *inOrOut, int *index)
{
    if (!sender || !sender->objectName().contains(QLatin1Char(':')))
        return nullptr;
    const QStringList parts = sender->objectName().split(QLatin1Char(':'));
    // toInt gives 0 for missing or bad text, which would pass for channel 0; ok tells the two
    // apart.
    bool ok = false;
    if (!byKind) {
        *index = parts.value(1).toInt(&ok);
        *inOrOut = QStringLiteral("0");
        if (!ok || *index < 0 || *index >= m_inputItems.size() || *index >= m_phyChNumRx)
            return nullptr;
        return m_inputItems.at(*index);
    }
    *index = parts.value(2).toInt(&ok);
    const QString kind = parts.value(1);
    bool output = false;
    if (kind.contains(QLatin1String("In")))
        output = false;
    else if (kind.contains(QLatin1String("out")))
        output = true;
    else
        return nullptr;
    *inOrOut = output ? QStringLiteral("1") : QStringLiteral("0");
    const QList<DataItem *> &rows = items(output);
    if (!ok || *index < 0 || *index >= rows.size() || *index >= phyCount(output))
        return nullptr;
    return rows.at(*index);
}

// Offline, the row and the stored list flip at once. Online, the opposite of the last known state
// is requested, "1" if the row was not muted, while row->muted stays as it was until onSetPhyMute
// writes the answer. A second click before that asks for the same value again.
void channelVoice::slot_mute_bt_clicked()
{
    stopRefreshTimer();
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button || !button->objectName().contains(QLatin1Char(':')))
        return;
    QString inOrOut;
    int index = 0;
    if (DataItem *row = rowOfControl(button, true, &inOrOut, &index)) {
        if (offline()) {
            row->muted = !row->muted;
            if (m_offlineDevice)
                setEntry(inOrOut == QLatin1String("1") ? m_offlineDevice->txPhyMuteArray
                                                       : m_offlineDevice->rxPhyMuteArray,
                         index, row->muted ? 1 : 0);
            button->setStyleSheet(row->muted ? m_styleRed : m_styleGrey);
        } else if (!refusedWhileGone(inOrOut == QLatin1String("1"))) {
            button->setStyleSheet(m_styleYellow);
            row->muteKnown = false;
            const QString val = row->muted ? QStringLiteral("0") : QStringLiteral("1");
            // Noted before the signal goes out, so that an answer finds its entry;
            // answersOwnRequest drops replies that have none. Input 3 is filed as
            // "setPhyMute/0/3".
            m_pending.sent(setterKind(QStringLiteral("setPhyMute"), inOrOut, QString::number(index)), val);
            emit sendChangeData(compact({{QStringLiteral("devId"), m_devId},
                                         {QStringLiteral("id"), QString::number(index)},
                                         {QStringLiteral("inOrOut"), inOrOut},
                                         {QStringLiteral("ops"), QStringLiteral("setPhyMute")},
                                         {QStringLiteral("val"), val}}));
        }
    }
    restartRefreshTimer();
}

void channelVoice::slot_bt0_clicked()
{
    stopRefreshTimer();
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button || !button->objectName().contains(QLatin1Char(':')))
        return;
    QString inOrOut;
    int index = 0;
    DataItem *row = rowOfControl(button, true, &inOrOut, &index);
    // Asked before the row is touched: a refusal redraws the tab from the rows, and that brings
    // back the old value only while the row still holds it.
    if (row && !refusedWhileGone(inOrOut == QLatin1String("1"))) {
        const bool output = inOrOut == QLatin1String("1");
        row->dbText = QStringLiteral("0");
        row->faderValue = 0;
        if (offline()) {
            if (m_offlineDevice) {
                QList<float> &gains =
                    output ? m_offlineDevice->txPhyGainList : m_offlineDevice->rxPhyGainList;
                // Channels added on the way to this one get 0 dB.
                while (gains.size() <= index)
                    gains << 0.0f;
                gains[index] = 0.0f;
            }
            refreshTab(output);
        } else {
            sendSetPhyGain(index, 0, inOrOut);
        }
    }
    restartRefreshTimer();
}

// The slider gives tenths of a dB: -125 is kept as it is in faderValue but stored offline, sent
// and shown as -12.5 dB. Unlike mute, gain has no unknown state, so the row takes the new value at
// once.
void channelVoice::slot_valueChange(int value)
{
    stopRefreshTimer();
    auto *slider = qobject_cast<QSlider *>(sender());
    if (!slider || !slider->objectName().contains(QLatin1Char(':')))
        return;
    QString inOrOut;
    int index = 0;
    DataItem *row = rowOfControl(slider, true, &inOrOut, &index);
    if (row && !refusedWhileGone(inOrOut == QLatin1String("1"))) {
        const bool output = inOrOut == QLatin1String("1");
        const double db = value / 10.0;
        row->faderValue = value;
        row->dbText = VolumeRules::dbText(db);
        if (offline()) {
            if (m_offlineDevice) {
                QList<float> &gains =
                    output ? m_offlineDevice->txPhyGainList : m_offlineDevice->rxPhyGainList;
                while (gains.size() <= index)
                    gains << 0.0f;
                gains[index] = float(db);
            }
            // Redraws the dB text next to the fader. drawStrip blocks the fader's signals, so this
            // does not call the slot again.
            refreshTab(output);
        } else {
            sendSetPhyGain(index, db, inOrOut);
        }
    }
    restartRefreshTimer();
}

// The position in the gain list is itself the value stored and sent. Preamp keys carry no
// direction, hence rowOfControl without byKind.
void channelVoice::slot_gainIndexChanged(int index)
{
    stopRefreshTimer();
    QObject *from = sender();
    if (!from || !from->objectName().contains(QLatin1Char(':')))
        return;
    QString inOrOut;
    int channel = 0;
    DataItem *row = rowOfControl(from, false, &inOrOut, &channel);
    if (row && !refusedWhileGone(false, true)) {
        row->gainIndex = QString::number(index);
        if (offline()) {
            if (m_offlineDevice)
                setEntry(m_offlineDevice->micGainList, channel, index);
        } else {
            sendPreamp(QStringLiteral("setGain"), QString::number(channel), QString::number(index));
        }
    }
    restartRefreshTimer();
}

// Offline, the power flips at once. Online, the row keeps its last known state, the opposite is
// requested, and onSetPower writes the result.
void channelVoice::slot_powerClicked()
{
    stopRefreshTimer();
    QObject *from = sender();
    if (!from || !from->objectName().contains(QLatin1Char(':')))
        return;
    QString inOrOut;
    int channel = 0;
    DataItem *row = rowOfControl(from, false, &inOrOut, &channel);
    if (!row) {
        restartRefreshTimer();
        return;
    }
    if (offline()) {
        row->powerOn = !row->powerOn;
        if (m_offlineDevice)
            setEntry(m_offlineDevice->powerList, channel, row->powerOn ? 1 : 0);
        refreshTab(false);
        restartRefreshTimer();
        return;
    }
    if (refusedWhileGone(false, true)) {
        restartRefreshTimer();
        return;
    }
    emit signal_showLoading(5, g_isChinese ? QStringLiteral("设置中...") : QStringLiteral("Setting..."));
    // A click while the last one is unanswered only shows the overlay.
    if (!row->powerKnown)
        return;
    if (auto *button = qobject_cast<QPushButton *>(from))
        button->setStyleSheet(m_styleYellow);
    // This keeps the button yellow through redraws and also makes the check above hold back
    // further clicks until a reply sets powerKnown again.
    row->powerKnown = false;
    sendPreamp(QStringLiteral("setPower"), QString::number(channel),
               row->powerOn ? QStringLiteral("0") : QStringLiteral("1"));
    restartRefreshTimer();
}

// A preamp change takes one of three routes: straight to the device's own board, to the companion
// board of a P model, or out through sendChangeData. It is noted as pending only on a route that
// really sends; with no companion address nothing goes out and nothing waits for an answer.
void channelVoice::sendPreamp(const QString &ops, const QString &id, const QString &val)
{
    const QString text = compact({{QStringLiteral("devId"), m_devId},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("ops"), ops},
                                  {QStringLiteral("val"), val}});
    const QByteArray bytes = text.toUtf8();
    // The direction is left empty, as answersOwnRequest does for every setter but setPhyMute; the
    // two sides must agree or the answer would not be matched. Input 3 gives "setGain//3".
    const QString kind = setterKind(ops, QString(), id);
    // This code is tested before the P model check, in the same order of precedence as
    // refusedWhileGone, so that the board checked is the board used.
    if (m_devRecord.oemCode == QLatin1String("R000052")) {
        m_pending.sent(kind, val);
        sendToBoard(DeviceBoard::Own, 12001, bytes);
    } else if (isPModel(m_devRecord.devModel)) {
        if (boardReachable(DeviceBoard::Companion)) {
            m_pending.sent(kind, val);
            sendToBoard(DeviceBoard::Companion, 12002, bytes);
        } else {
            qCDebug(lcVolumeCtl) << "no second address known for" << m_devId << "- nothing sent";
        }
    } else {
        if (ops == QLatin1String("setGain"))
            qCDebug(lcVolumeCtl).noquote() << "setGain" << text;
        m_pending.sent(kind, val);
        emit sendChangeData(text);
    }
}

// Reads are not noted in m_pending: the handlers for gain and mute pages accept them without
// looking for a request.
void channelVoice::sendPhyRequest(const QString &ops, const QString &idStart, const QString &inOrOut)
{
    emit sendChangeData(compact({{QStringLiteral("devId"), m_devId},
                                 {QStringLiteral("idStart"), idStart},
                                 {QStringLiteral("inOrOut"), inOrOut},
                                 {QStringLiteral("ops"), ops}}));
}

void channelVoice::sendSetPhyGain(int index, double dB, const QString &inOrOut)
{
    emit sendChangeData(compact({{QStringLiteral("devId"), m_devId},
                                 {QStringLiteral("id"), QString::number(index)},
                                 {QStringLiteral("inOrOut"), inOrOut},
                                 {QStringLiteral("ops"), QStringLiteral("setPhyGain")},
                                 {QStringLiteral("val"), QString::number(dB, 'g', 6)}}));
}

// True means the caller must drop the change; the user has then been told and the control redrawn.
// Offline edits are never refused, since they need no address. A preamp change on a P model needs
// both boards reachable, other changes only the device's own.
bool channelVoice::refusedWhileGone(bool output, bool preamp)
{
    if (offline())
        return false;
    bool gone = !boardReachable(DeviceBoard::Own);
    // The second board takes these models' preamp changes.
    if (!gone && preamp && m_devRecord.oemCode != QLatin1String("R000052") && isPModel(m_devRecord.devModel))
        gone = !boardReachable(DeviceBoard::Companion);
    if (!gone)
        return false;
    qCWarning(lcVolumeCtl) << "channelVoice:" << m_devId << "has no address now; the change is not sent";
    showTip(refusedMessage(m_devId), false);
    // The control shows again what the page last knew of the device.
    refreshTab(output);
    return true;
}

// The signal names its device, and the page reacts only when that is the one it shows.
void channelVoice::slot_changeNotAnswered(QString devId, QString ops)
{
    if (devId == m_devId)
        changeNotAnswered(ops);
}

void channelVoice::slot_changeAnsweredLate(QString devId, QString ops, bool succ)
{
    // Told as not answered, then taken: the answer itself has set the strip.
    if (devId == m_devId && succ && !offline()) {
        qCInfo(lcVolumeCtl).noquote() << "channelVoice:" << m_devId << "took" << ops << "after all";
        showTip(tr("设置成功"), true);
    }
}

// The false leaves out the tip about a missing answer; the rows are put back all the same.
void channelVoice::slot_changeNotSent(QString devId, QString ops)
{
    if (devId == m_devId)
        changeNotTaken(ops, false);
}

// ops names no channel, so every row of the tab is put back, not just the one that was changed.
// The source is m_devRecord, which the edit slots leave alone and the reply handlers fill, so it
// holds what the device last reported.
void channelVoice::changeNotTaken(const QString &ops, bool notAnswered)
{
    if (offline())
        return;
    qCWarning(lcVolumeCtl).noquote() << "channelVoice:" << m_devId << (notAnswered ? "did not answer" : "was not sent")
                                     << ops;
    // The preamp's changes are the inputs'.
    const bool output = ops.endsWith(QLatin1String("Tx"));
    // Only the beginning is compared, because the end carries the direction: "setPhyChNameTx" is a
    // name change on the output tab.
    const bool mute = ops.startsWith(QLatin1String("setPhyMute"));
    const bool gain = ops.startsWith(QLatin1String("setPhyGainDb"));
    const bool name = ops.startsWith(QLatin1String("setChName")) || ops.startsWith(QLatin1String("setPhyChName"));
    const QList<int> &mutes = output ? m_devRecord.txPhyMuteArray : m_devRecord.rxPhyMuteArray;
    const QList<float> &gains = output ? m_devRecord.txPhyGainList : m_devRecord.rxPhyGainList;
    const QStringList &phyNames = output ? m_devRecord.phyTxChNameList : m_devRecord.phyRxChNameList;
    const QStringList &netNames = output ? m_devRecord.txChNameList : m_devRecord.rxChNameList;
    const int analog = phyCount(output);
    QList<DataItem *> &rows = items(output);
    for (int i = 0; i < rows.size(); ++i) {
        DataItem *row = rows[i];
        // The record's list can be shorter than the rows; a row without an entry keeps what it
        // has.
        if (mute && i < analog && i < mutes.size()) {
            row->muted = mutes.at(i) != 0;
            row->muteKnown = true;
        }
        if (gain && i < analog && i < gains.size()) {
            row->faderValue = double(gains.at(i)) * 10;
            row->dbText = VolumeRules::dbText(double(gains.at(i)));
        }
        if (name) {
            // Network rows follow the physical ones but their names are counted from 0: with 8
            // physical channels, row 10 takes network name 2. Past the end, value() gives empty
            // text and the row keeps its name.
            const QString known = i < analog ? phyNames.value(i) : netNames.value(i - analog);
            if (!known.isEmpty())
                row->name = known;
        }
    }
    // A phantom power change waits under the loading veil for its answer.
    if (ops == QLatin1String("setPower"))
        emit signal_hideLoading();
    refreshTab(output);
    if (notAnswered)
        showTip(notAnsweredMessage(), false);
}

// The style is set before the message, so the colour fits the outcome. At a scale of 1.25 the
// radius is 10 pixels and the font 22, cut from 22.5.
void channelVoice::showTip(const QString &text, bool success)
{
    m_snackbar->setButtonStyle(
        QStringLiteral("QPushButton{background-color:%1;color:white;border-radius:%2px;font-family:Microsoft "
                       "YaHei;font:bold %3px;}")
            .arg(success ? QStringLiteral("rgb(85,188,179)") : QStringLiteral("rgb(255,0,0)"))
            .arg(int(8 * newAdjScale))
            .arg(int(18 * newAdjScale))); // whole pixels: a fractional size is dropped
    m_snackbar->showMessage(text, 0);
}
