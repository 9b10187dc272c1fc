/*
 * Shows one microphone channel's processing settings and turns each change the user makes into a
 * command for the processor. setMicInfo loads a MicInfo into the controls without setting off
 * their handlers. After that, a user change runs a slot that writes the value back into the same
 * MicInfo and passes it to send, which marks the settings unsaved and emits the command text.
 * Saving is a separate step: on_pb_save_clicked emits the store command once its notice is closed,
 * and either a matching answer or the timer ends the wait in saveFinished. The slots are connected
 * by object name, so those names must match the slot names.
 */
#include "dsp/diagram/miccontroldialog.h"

#include "app/appglobals.h"
#include "dsp/diagram/core/micchain.h"
#include "dsp/model/micinfo.h"
#include "shell/modalscope.h"
#include "shell/widgethelpers.h"

#include <QComboBox>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// How long the processor has to confirm a store.
constexpr int kSaveWaitMs = 2000;

const char kMuteStyle[] = "QPushButton{background-color:#ededed;color:black;border:1px solid black;}"
                          "QPushButton:checked{background-color:#3f51b5;color:white;}";

QFont yahei()
{
    QFont f(QStringLiteral("Microsoft YaHei"));
    f.setPointSize(10);
    return f;
}

// Used when the model drives the selector. With signals blocked the change handler does not run,
// so loading values neither sends commands to the processor nor marks the settings as unsaved.
void setIndexQuietly(QComboBox *c, int index)
{
    const QSignalBlocker b(c);
    // A value outside the list leaves the selector without a current item.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

// Any non-zero value shows as pressed, while the toggle handlers write back only 1 or 0. Signals
// are blocked for the same reason as in setIndexQuietly.
void setCheckedQuietly(QPushButton *p, int value)
{
    const QSignalBlocker b(p);
    p->setChecked(value != 0);
}

} // namespace

MicControlDialog::MicControlDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MicControlDialog"));
    resize(740, 400);
    setWindowTitle(tr("话筒参数控制"));
    // Drops the "?" button from the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAttribute(Qt::WA_StyledBackground);
    // The selector names the dialog's own object name, so the white background stays off its child
    // widgets. Renaming the dialog means changing this rule too.
    setStyleSheet(QStringLiteral("QDialog#MicControlDialog{background-color:white;}"
                                 "QLabel{color:black;}"));
    // The controls must exist and carry their object names before connectSlotsByName looks for
    // them. Filling a selector also moves its index from -1 to 0, and as no slot is connected yet,
    // that sends nothing.
    initControls();
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveWaitMs);
    // Running out of time counts as a failed store.
    connect(m_saveTimer, &QTimer::timeout, this, [this] { saveFinished(false); });
    // Connects each on_<object name>_<signal> slot to the child of that name. A renamed control
    // would lose its handler with no compile error, only a runtime warning.
    QMetaObject::connectSlotsByName(this);
    // Comes last so that every widget already has its unscaled geometry and font. A control added
    // after this call would keep its unscaled size.
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));
}

void MicControlDialog::initControls()
{
    // The parent may be null, which means the dialog itself. The rectangle is relative to
    // whichever parent is used.
    auto label = [this](QWidget *parent, const char *name, const QString &text, const QRect &g) {
        auto *l = new QLabel(text, parent ? parent : this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(g);
        l->setFont(yahei());
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto combo = [this](QWidget *parent, const char *name, const QStringList &items, const QRect &g) {
        auto *c = new QComboBox(parent ? parent : this);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(g);
        c->addItems(items);
        c->setFont(yahei());
        c->setCursor(Qt::PointingHandCursor);
        return c;
    };
    auto mute = [this](const char *name, const QRect &g) {
        auto *p = new QPushButton(tr("静音"), this);
        p->setObjectName(QLatin1String(name));
        p->setGeometry(g);
        p->setCheckable(true);
        p->setFont(yahei());
        p->setStyleSheet(QLatin1String(kMuteStyle));
        p->setCursor(Qt::PointingHandCursor);
        return p;
    };
    // Both ends are included, so gains(-6, 6) gives 13 items and gains(-6, 52) gives 59. Index 0
    // is the lowest gain, which is why the handlers convert between index and dB with an offset.
    auto gains = [](int from, int to) {
        QStringList items;
        for (int v = from; v <= to; ++v)
            items << QString::number(v) + QStringLiteral("dB");
        return items;
    };
    const QStringList offOn{tr("关闭"), tr("开启")};

    label(nullptr, "lab_aec", tr("回声消除:"), QRect(10, 30, 200, 26));
    cb_aec = combo(nullptr, "cb_aec", {tr("关闭"), tr("1级"), tr("2级"), tr("3级")}, QRect(215, 30, 120, 26));
    label(nullptr, "lab_afc", tr("自适应反馈抑制:"), QRect(10, 70, 200, 26));
    cb_afc = combo(nullptr, "cb_afc", offOn, QRect(215, 70, 120, 26));
    // "Off" comes first, so an item's index equals its level: index 3 is level 3, and the last
    // index is 12.
    QStringList levels{tr("关闭")};
    for (int i = 1; i <= 12; ++i)
        levels << tr("%1级").arg(i);
    label(nullptr, "ans", tr("AI降噪:"), QRect(10, 110, 200, 26));
    cb_ans = combo(nullptr, "cb_ans", levels, QRect(215, 110, 120, 26));
    lab_agc = label(nullptr, "lab_agc", tr("自动增益:"), QRect(10, 150, 200, 26));
    cb_agc = combo(nullptr, "cb_agc", offOn, QRect(215, 150, 120, 26));
    // Hidden but still part of the dialog: setMicInfo keeps filling the selector, so it cannot be
    // removed on its own.
    lab_agc->hide();
    cb_agc->hide();

    widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    // Children are placed relative to this widget: a selector at x 205 lands at 370 + 205 = 575 in
    // the dialog, in line with the right-hand gain column below.
    widget_2->setGeometry(370, 20, 360, 100);
    label(widget_2, "lab_micgain", tr("麦克风输入增益:"), QRect(0, 10, 200, 26));
    cb_micgain = combo(widget_2, "cb_micgain", gains(-6, 52), QRect(205, 10, 130, 26));
    label(widget_2, "lab_earphone", tr("耳机信号源:"), QRect(0, 50, 200, 26));
    cb_earphone = combo(widget_2, "cb_earphone", {tr("远端信号"), tr("本地监听")}, QRect(205, 50, 130, 26));

    const QStringList line = gains(-6, 6);
    const int rows[] = {190, 230, 270};
    label(nullptr, "lab_localrefgain", tr("本地参考信号增益:"), QRect(0, rows[0], 200, 26));
    cb_localrefgain = combo(nullptr, "cb_localrefgain", line, QRect(205, rows[0], 80, 26));
    pb_localrefmute = mute("pb_localrefmute", QRect(290, rows[0], 60, 26));
    label(nullptr, "lab_remoterefgain", tr("远程参考信号增益:"), QRect(0, rows[1], 200, 26));
    cb_remoterefgain = combo(nullptr, "cb_remoterefgain", line, QRect(205, rows[1], 80, 26));
    pb_remoterefmute = mute("pb_remoterefmute", QRect(290, rows[1], 60, 26));
    label(nullptr, "lab_liveingain", tr("实时传译输入增益:"), QRect(0, rows[2], 200, 26));
    cb_liveingain = combo(nullptr, "cb_liveingain", line, QRect(205, rows[2], 80, 26));
    pb_liveinmute = mute("pb_liveinmute", QRect(290, rows[2], 60, 26));
    label(nullptr, "lab_aecoutgain", tr("回声消除输出增益:"), QRect(370, rows[0], 200, 26));
    cb_aecoutgain = combo(nullptr, "cb_aecoutgain", line, QRect(575, rows[0], 80, 26));
    pb_aecoutmute = mute("pb_aecoutmute", QRect(660, rows[0], 60, 26));
    label(nullptr, "lab_afcoutgain", tr("反馈抑制输出增益:"), QRect(370, rows[1], 200, 26));
    cb_afcoutgain = combo(nullptr, "cb_afcoutgain", line, QRect(575, rows[1], 80, 26));
    pb_afcoutmute = mute("pb_afcoutmute", QRect(660, rows[1], 60, 26));
    label(nullptr, "lab_liveoutgain", tr("实时传译输出增益:"), QRect(370, rows[2], 200, 26));
    cb_liveoutgain = combo(nullptr, "cb_liveoutgain", line, QRect(575, rows[2], 80, 26));
    pb_liveoutmute = mute("pb_liveoutmute", QRect(660, rows[2], 60, 26));

    // Raised over the six gain and mute rows until Ctrl+F10.
    hide_cover = new QWidget(this);
    hide_cover->setObjectName(QStringLiteral("hide_cover"));
    // Spans y 180 to 305, which takes in the gain rows from 190 to 270 + 26 = 296 and leaves free
    // the row ending at 176 and the save button at 340. Moving a gain row means adjusting this
    // too.
    hide_cover->setGeometry(0, 180, 740, 125);
    hide_cover->setAttribute(Qt::WA_StyledBackground);
    hide_cover->setStyleSheet(QStringLiteral("background-color:white;"));
    hide_cover->raise();

    pb_save = new QPushButton(tr("保存参数"), this);
    pb_save->setObjectName(QStringLiteral("pb_save"));
    pb_save->setGeometry(310, 340, 120, 32);
    pb_save->setFont(yahei());
    pb_save->setCursor(Qt::PointingHandCursor);
}

// Keeps the pointer, and the handlers write through it later, so the object must stay alive until
// another one or null is set. With null the controls keep what they last showed, and later changes
// are still sent but stored nowhere.
void MicControlDialog::setMicInfo(MicInfo *info)
{
    micInfo = info;
    if (!info)
        return;
    setIndexQuietly(cb_aec, info->aecLev);
    setIndexQuietly(cb_afc, info->afcLev);
    setIndexQuietly(cb_agc, info->agcLev);
    setIndexQuietly(cb_ans, info->ancLev);
    setIndexQuietly(cb_earphone, info->earphoneSrc);
    // Gains are held in dB and the selectors need an index. The offset has to match the -6dB that
    // starts the lists: with 6, a gain of 0 dB gives index 6, and 60 dB would give 66, past the
    // last index 58, leaving no current item.
    setIndexQuietly(cb_micgain, info->inChGain[0] + MicChain::kMicGainOffset);
    setIndexQuietly(cb_localrefgain, info->inChGain[1] + MicChain::kLineGainOffset);
    setIndexQuietly(cb_remoterefgain, info->inChGain[2] + MicChain::kLineGainOffset);
    setIndexQuietly(cb_liveingain, info->inChGain[3] + MicChain::kLineGainOffset);
    setIndexQuietly(cb_aecoutgain, info->outChGain[0] + MicChain::kLineGainOffset);
    setIndexQuietly(cb_afcoutgain, info->outChGain[1] + MicChain::kLineGainOffset);
    setIndexQuietly(cb_liveoutgain, info->outChGain[2] + MicChain::kLineGainOffset);
    setCheckedQuietly(pb_localrefmute, info->inChMute[1]);
    setCheckedQuietly(pb_remoterefmute, info->inChMute[2]);
    setCheckedQuietly(pb_liveinmute, info->inChMute[3]);
    setCheckedQuietly(pb_aecoutmute, info->outChMute[0]);
    setCheckedQuietly(pb_afcoutmute, info->outChMute[1]);
    setCheckedQuietly(pb_liveoutmute, info->outChMute[2]);
    qDebug() << "MicInfo: => " << info->aecLev << info->afcLev << info->ancLev << info->agcLev
             << info->earphoneSrc << info->inChGain[0] << info->inChGain[1] << info->inChGain[2]
             << info->inChGain[3] << info->inChMute[1] << info->inChMute[2] << info->inChMute[3]
             << info->outChGain[0] << info->outChGain[1] << info->outChGain[2] << info->outChMute[0]
             << info->outChMute[1] << info->outChMute[2];
}

// The single way out for control changes. Setting the flag here is what makes the next save send a
// store command.
void MicControlDialog::send(const char *code, int channel, int value)
{
    m_isChanged = true;
    emit signal_sendToUartMsg(MicChain::setCommand(code, channel, value));
}

// As in the handlers below, the model is written before the command is emitted, so a slot called
// directly by the signal already sees the new value.
void MicControlDialog::on_cb_aec_currentIndexChanged(int index)
{
    if (micInfo)
        micInfo->aecLev = index;
    send("IE", 1, index);
}

void MicControlDialog::on_cb_afc_currentIndexChanged(int index)
{
    if (micInfo)
        micInfo->afcLev = index;
    send("IF", 1, index);
}

void MicControlDialog::on_cb_agc_currentIndexChanged(int index)
{
    if (micInfo)
        micInfo->agcLev = index;
    send("IA", 1, index);
}

void MicControlDialog::on_cb_ans_currentIndexChanged(int index)
{
    if (micInfo)
        micInfo->ancLev = index;
    send("IN", 1, index);
}

// Sends the plain list index, 0 for the far-end signal and 1 for local monitoring. The channel is
// always 3 here, not 1 as for the other mode selectors.
void MicControlDialog::on_cb_earphone_currentIndexChanged(int index)
{
    if (micInfo)
        micInfo->earphoneSrc = index;
    send("IT", 3, index);
}

// Reverses the conversion in setMicInfo: with an offset of 6, index 10 becomes 4 dB. The
// microphone has its own offset constant, separate from the line gains.
void MicControlDialog::on_cb_micgain_currentIndexChanged(int index)
{
    const int db = index - MicChain::kMicGainOffset;
    if (micInfo)
        micInfo->inChGain[0] = db;
    send("IG", 1, db);
}

// Channels in commands count from 1 and the arrays from 0, so inChGain[1] goes out as channel 2.
// The other gain and mute handlers follow the same shift.
void MicControlDialog::on_cb_localrefgain_currentIndexChanged(int index)
{
    const int db = index - MicChain::kLineGainOffset;
    if (micInfo)
        micInfo->inChGain[1] = db;
    send("IG", 2, db);
}

void MicControlDialog::on_cb_remoterefgain_currentIndexChanged(int index)
{
    const int db = index - MicChain::kLineGainOffset;
    if (micInfo)
        micInfo->inChGain[2] = db;
    send("IG", 3, db);
}

void MicControlDialog::on_cb_liveingain_currentIndexChanged(int index)
{
    const int db = index - MicChain::kLineGainOffset;
    if (micInfo)
        micInfo->inChGain[3] = db;
    send("IG", 4, db);
}

// Outputs have their own arrays and command codes, with numbering that starts again: outChGain[0]
// is channel 1 under "OV".
void MicControlDialog::on_cb_aecoutgain_currentIndexChanged(int index)
{
    const int db = index - MicChain::kLineGainOffset;
    if (micInfo)
        micInfo->outChGain[0] = db;
    send("OV", 1, db);
}

void MicControlDialog::on_cb_afcoutgain_currentIndexChanged(int index)
{
    const int db = index - MicChain::kLineGainOffset;
    if (micInfo)
        micInfo->outChGain[1] = db;
    send("OV", 2, db);
}

void MicControlDialog::on_cb_liveoutgain_currentIndexChanged(int index)
{
    const int db = index - MicChain::kLineGainOffset;
    if (micInfo)
        micInfo->outChGain[2] = db;
    send("OV", 3, db);
}

// Input mutes start at array index 1, channel 2; the microphone input at index 0 has no mute
// button in this dialog.
void MicControlDialog::on_pb_localrefmute_toggled(bool checked)
{
    if (micInfo)
        micInfo->inChMute[1] = checked ? 1 : 0;
    send("IM", 2, checked ? 1 : 0);
}

void MicControlDialog::on_pb_remoterefmute_toggled(bool checked)
{
    if (micInfo)
        micInfo->inChMute[2] = checked ? 1 : 0;
    send("IM", 3, checked ? 1 : 0);
}

void MicControlDialog::on_pb_liveinmute_toggled(bool checked)
{
    if (micInfo)
        micInfo->inChMute[3] = checked ? 1 : 0;
    send("IM", 4, checked ? 1 : 0);
}

void MicControlDialog::on_pb_aecoutmute_toggled(bool checked)
{
    if (micInfo)
        micInfo->outChMute[0] = checked ? 1 : 0;
    send("OM", 1, checked ? 1 : 0);
}

void MicControlDialog::on_pb_afcoutmute_toggled(bool checked)
{
    if (micInfo)
        micInfo->outChMute[1] = checked ? 1 : 0;
    send("OM", 2, checked ? 1 : 0);
}

void MicControlDialog::on_pb_liveoutmute_toggled(bool checked)
{
    if (micInfo)
        micInfo->outChMute[2] = checked ? 1 : 0;
    send("OM", 3, checked ? 1 : 0);
}

// True only while an answer is awaited. It is still false while the save notice is open, because
// the timer starts when that box closes.
bool MicControlDialog::isSaving() const
{
    return m_saveTimer->isActive();
}

void MicControlDialog::on_pb_save_clicked()
{
    // The two tests cover different stretches: the button is disabled from the click onwards, the
    // timer runs only after the notice is closed.
    if (isSaving() || !pb_save->isEnabled())
        return;
    QMessageBox *box = showNotice(tr("保存成功"));
    // With nothing changed since the last store, the notice is all that happens and no command is
    // sent.
    if (!m_isChanged)
        return;
    // The store goes once the box is closed; a store the processor does not confirm is told then.
    m_isChanged = false;
    // Stays disabled until saveFinished, which both the answer and the timeout reach.
    pb_save->setEnabled(false);
    connect(box, &QDialog::finished, this, [this] {
        // Started before the command is emitted, so that an answer delivered during the emit
        // already finds isSaving() true.
        m_saveTimer->start();
        emit signal_sendToUartMsg(MicChain::storeCommand());
    });
}

// Answers outside the wait are ignored, so a confirmation arriving after the timeout does not undo
// the reported failure.
void MicControlDialog::slot_uartAnswer(QString answer)
{
    if (isSaving() && MicChain::confirmsStore(answer))
        saveFinished(true);
}

void MicControlDialog::saveFinished(bool ok)
{
    // On a confirmed store this keeps the timeout from reporting a failure afterwards.
    m_saveTimer->stop();
    pb_save->setEnabled(true);
    qDebug() << "MicControlDialog save" << (ok ? "confirmed" : "not confirmed");
    // The changed flag is left alone: a setting altered during the wait has set it again, and the
    // next save must store that one.
    if (ok)
        return;
    m_isChanged = true; // still unsaved: the next save sends the store again
    showNotice(tr("保存失败"));
}

// Returns at once with the box still open, which lets the caller connect to its finished signal.
// The box deletes itself when closed, so the pointer must not be kept beyond that.
QMessageBox *MicControlDialog::showNotice(const QString &text)
{
    // Modal for the user, but the replies keep flowing meanwhile.
    auto *box = new QMessageBox(QMessageBox::Information, tr("提示"), text, QMessageBox::Ok);
    ModalScope::placeOverOwner(box, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}

// Ctrl+F10 uncovers the gain and mute rows, and no key covers them again. As events are not passed
// on to QDialog, its default-button handling of Enter is off as well.
void MicControlDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ControlModifier))
        hide_cover->hide();
    // Every other key is swallowed: Escape does not close the dialog.
}
