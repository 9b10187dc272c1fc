/*
 * Shows a window of channel strips over a longer channel list and turns edits on them into device
 * messages or, offline, into direct changes of the shared CDeviceDspData. A load enters through
 * refreshData, which attaches the configuration at once but draws only when the page shows;
 * replies enter through handleMessage, where MixerReplies decides which levels and redraws follow.
 * The scroll bar's value is the channel of the first strip, so strip s stands for channel value +
 * s, and button handlers recover the channel from the button's object name. An online edit does
 * not write the configuration here: it is sent, and the strip falls back to the stored values when
 * it cannot go out.
 */
#include "dspchannelpage.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/devdetail.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "core/userchange.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dsp/mixer/core/mixerchannels.h"
#include "dsp/mixer/core/mixertext.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/channelmessages.h"
#include "dsp/window/core/dspwindowrules.h"
#include "formchannel.h"
#include "pvo_lib/libhooks.h"
#include "shell/myhorizontalscrollbar.h"
#include "shell/myslider.h"
#include "shell/mysnackbar.h"
#include "shell/widgethelpers.h"
#include "showninwindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QReadLocker>
#include <QTimer>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcDspMixer)

namespace {

constexpr quint16 kDspPort = 8999;
constexpr int kReadMs = 5000;

// Scales design pixels for widgets made after the constructor's scaling pass and drops the
// fraction: at a scale of 0.75, 90 becomes 67.
int pagePx(double v)
{
    return int(v * newAdjScale);
}

} // namespace

// Lays out the page in 1920 x 840 design coordinates and scales the result once at the end. No
// strip is made here; the row stays empty until the first draw.
DspChannelPage::DspChannelPage(int inOrOut, QWidget *parent)
    : QWidget(parent)
    , m_inOrOut(inOrOut)
    , m_replies(inOrOut)
{
    resize(1920, 840);
    m_vertical = new QWidget(this);
    m_vertical->setObjectName(QStringLiteral("verticalWidget"));
    m_vertical->setGeometry(150, 40, 1641, 790);
    auto *column = new QVBoxLayout(m_vertical);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_row = new QWidget(m_vertical);
    m_row->setObjectName(QStringLiteral("horizontalWidget"));
    auto *rowLayout = new QHBoxLayout(m_row);
    rowLayout->setObjectName(QStringLiteral("horizontalLayout"));
    rowLayout->setSpacing(20);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_row);
    column->addStretch(1);

    m_scroll = new MyHorizontalScrollBar(this);
    m_scroll->setObjectName(QStringLiteral("horScrollBar"));
    m_scroll->setOrientation(Qt::Horizontal);
    m_scroll->setGeometry(150, 700, 1600, 12);
    m_scroll->setCursor(Qt::PointingHandCursor);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(MixerChannels::kStripCount);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->setMouseTracking(true);
    // A range of 0 to 0 counts as "not paged" in draw(); attach sets the real maximum once the
    // channel count is known.
    m_scroll->setMaximum(0);

    m_jumpLab = new QLabel(this);
    m_jumpLab->setObjectName(QStringLiteral("jump_lab"));
    m_jumpLab->setGeometry(152, 5, 91, 25);
    m_jumpLab->setAlignment(Qt::AlignCenter);
    m_jumpLab->setStyleSheet(QStringLiteral("color:white;"));
    m_jumpLe = new QLineEdit(this);
    m_jumpLe->setObjectName(QStringLiteral("jump_le"));
    m_jumpLe->setGeometry(243, 5, 70, 25);
    m_jumpLe->setStyleSheet(QStringLiteral("border:1px solid #999999;color:white;"));
    m_jumpLe->setFocusPolicy(Qt::ClickFocus);
    for (QWidget *w : {static_cast<QWidget *>(m_jumpLab), static_cast<QWidget *>(m_jumpLe)})
        w->setFont(QFont(QStringLiteral("微软雅黑"), 12));

    // Has to follow the geometry and font calls above, because it works on the design values they
    // set. Strips are not part of this pass and size themselves through pagePx.
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));
    // Paging controls stay hidden until draw() finds more channels than the strips can hold.
    m_jumpLab->hide();
    m_jumpLe->hide();
    m_scroll->hide();
    connect(m_jumpLe, &QLineEdit::returnPressed, this, &DspChannelPage::on_jump_le_returnPressed);
    // Connected before any strip: a load resets the window start while the page is hidden too.
    connect(m_scroll, &QScrollBar::valueChanged, this, &DspChannelPage::on_horScrollBar_valueChanged);
    retranslate();
}

DspChannelPage::~DspChannelPage()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

void DspChannelPage::retranslate()
{
    setWindowTitle(QStringLiteral("Form"));
    m_jumpLab->setText(tr("Jump To:"));
    m_jumpLe->setPlaceholderText(QString());
}

// Reacts to a language change and to becoming visible, then passes the event on to QWidget in
// either case. The label test covers a language change that comes before the constructor has made
// the label.
bool DspChannelPage::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_jumpLab) {
        retranslate();
        refresh();
    }
    // ShowToParent: made the current page of a stack whose window is not shown (yet).
    if (event->type() == QEvent::Show || event->type() == QEvent::ShowToParent)
        drawIfDue();
    return QWidget::event(event);
}

// Work mode 3 is the offline mode, in which edits go into the configuration instead of to a
// device.
bool DspChannelPage::online() const
{
    return g_workMode != 3;
}

// Depends on m_model, so the answer is meaningful only after setDevId has found a record. It is
// handed to m_replies there and picks the branch in syncIdStart.
bool DspChannelPage::windowed() const
{
    return DevModelLists::contains(11, m_model);
}

// Timed reads are dropped while offline, not kept for later; the next tick asks again anyway.
void DspChannelPage::sendText(const QString &text)
{
    if (!online())
        return;
    PageReads::send(target(), kDspPort, text, &m_unsentLogged, "DspChannelPage");
}

// Sends one edit, with two ways back if it cannot go out. When the device runs another layout, the
// change is refused before any message leaves; otherwise UserChange receives one callback for the
// notice and one that restores the strip.
void DspChannelPage::sendChange(const QString &text, int dataIndex)
{
    if (m_dspData && m_dspData->deviceRunsOther()) {
        // Its channels are not the device's now: the change would reach another channel.
        if (m_snackbar)
            m_snackbar->showMessage(DspLayoutHold::notSentMessage(), false, 0);
        showDeviceValue(dataIndex);
        return;
    }
    // The restore callback keeps the channel index and not the strip pointer: if the user has
    // paged on by the time it runs, showDeviceValue finds the strip that shows the channel now, or
    // none.
    UserChange change({[this](const QString &notice) {
                           if (m_snackbar)
                               m_snackbar->showMessage(notice, false, 0);
                       },
                       [this, dataIndex] { showDeviceValue(dataIndex); }, this});
    change.send(target(), kDspPort, text);
}

void DspChannelPage::slot_changeNotSent(QString devId)
{
    Q_UNUSED(devId)
    // Given up by the send path after it waited: no answer will end the buttons' pending look.
    refreshUI();
}

void DspChannelPage::slot_changeNotAnswered(QString devId, QString ops)
{
    Q_UNUSED(devId)
    Q_UNUSED(ops)
    if (m_snackbar)
        m_snackbar->showMessage(notAnsweredMessage(), false, 0);
    // No answer will end the buttons' pending look: they show what the page holds again.
    refreshUI();
}

// Only a late success is told, since it contradicts the earlier "not answered" notice; a late
// refusal adds no toast here.
void DspChannelPage::slot_changeAnsweredLate(QString devId, QString ops, bool succ)
{
    Q_UNUSED(devId)
    Q_UNUSED(ops)
    // Told as not answered, then taken: the answer itself has set the buttons.
    if (succ && m_snackbar)
        m_snackbar->showMessage(reasonToMessage(QStringLiteral("设置成功")), true, 0);
}

// Built anew for each request from the id and model stored by setDevId, so a later setDevId takes
// effect with the next send.
DeviceTarget DspChannelPage::target() const
{
    return DspModels::target(m_devId, m_devModel);
}

uint32_t DspChannelPage::dspAddress() const
{
    return m_devId.isEmpty() ? 0 : DeviceSend::addressOf(target());
}

// Starting a running QTimer begins its interval again, so the next read comes a full 5 s from now.
// Before attach has made the timer this does nothing.
void DspChannelPage::restartTimer()
{
    if (m_refreshTimer)
        m_refreshTimer->start(kReadMs);
}

// Pairs with changeEnds to move the next timed read away from an edit: a change made 4 s into the
// interval puts the read 5 s ahead instead of 1 s. Callers run their refusal checks first, so a
// path that returns early never leaves the timer stopped.
void DspChannelPage::changeStarts()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

void DspChannelPage::changeEnds()
{
    restartTimer();
}

// Makes both lock overlays hidden and as large as the page is at this moment. Nothing in this
// class resizes them later, so the page needs its final size before the call; until then
// refreshLock returns without effect.
void DspChannelPage::initLock()
{
    m_translucent = new TranslucentLock(this);
    m_transparent = new TransparentLock(this);
    for (QLabel *l : {static_cast<QLabel *>(m_translucent), static_cast<QLabel *>(m_transparent)}) {
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->hide();
        l->resize(size());
    }
    m_translucent->updateLockFont();
    m_transparent->updateLockFont();
}

// Makes the strips once; later calls return at the first test. The connections last for the life
// of a strip, while the channel it stands for changes with each page, which is why redrawStrip
// renames its controls.
void DspChannelPage::initStrips()
{
    if (!m_strips.isEmpty())
        return;
    // The toast exists only from the first draw on, so code that may run earlier has to test the
    // pointer before using it.
    m_snackbar = new MySnackbar(this);
    auto *rowLayout = static_cast<QHBoxLayout *>(m_row->layout());
    const QString placeholder = m_inOrOut == 0 ? QStringLiteral("输入") : QStringLiteral("输出");
    for (int i = 0; i < MixerChannels::kStripCount; ++i) {
        // Made in the row it goes to: moving a styled strip there would restyle all of it.
        auto *strip = new FormChannel(m_row);
        connect(strip, &FormChannel::sendSliderDbValueSingal, this, &DspChannelPage::sendSliderDbValue_slot);
        connect(strip, &FormChannel::sendEditDbValueSingal, this, &DspChannelPage::sendEditDbValue_slot);
        connect(strip->getBt0(), &QPushButton::clicked, this, &DspChannelPage::on_bt0_clicked);
        connect(strip->getMuteBt(), &QPushButton::clicked, this, &DspChannelPage::on_muteBt_clicked);
        connect(strip->getInverseBt(), &QPushButton::clicked, this, &DspChannelPage::on_inverseBt_clicked);
        // Strips start hidden; refreshUI shows those that have a channel.
        strip->hide();
        strip->setFixedSize(pagePx(80), pagePx(600));
        strip->getChannelFixNameLab()->setText(placeholder + QString::number(i));
        m_strips.append(strip);
        rowLayout->addWidget(strip);
    }
    // Takes up the free width, so a short row of strips stays at the left instead of spreading
    // out.
    rowLayout->addStretch(1);
    rowLayout->setSpacing(pagePx(20));
}

// Keeps the id even when the registry has no record for it; the model fields and the windowed flag
// then stay as they were.
void DspChannelPage::setDevId(QString devId)
{
    m_devId = devId;
    const s_dev_detail record = getDevDetail(devId, "DspChannelPage::setDevId", __LINE__);
    if (record.devId.isEmpty())
        return;
    m_model = record.model;
    m_devModel = record.devModel;
    // Must come after m_model is set, because windowed() looks that model up.
    m_replies.setWindowed(windowed());
}

void DspChannelPage::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
}

// Styles the scroll bar with a handle that shrinks as the channel count grows. On a bar 1600 px
// wide, 32 channels give 1600 * 16 / 32 + 50 = 850 px and 64 channels give 450 px. The qMax keeps
// an empty side from dividing by zero.
void DspChannelPage::applyScrollStyle(int total)
{
    const float width = float(m_scroll->width()) * (16.0f / float(qMax(1, total))) + 50.0f;
    const QString indent = QStringLiteral("\n") + QString(29, QLatin1Char(' '));
    // The outer parentheses join all pieces before arg() runs, so the three values fill the whole
    // sheet: %1 is the height, %2 the corner radius at half of it, %3 the handle's minimum width.
    m_scroll->setStyleSheet(
        (indent +
         QStringLiteral("QScrollBar:horizontal {height: %1px;background: transparent;margin: 0px, 0px, 0px, "
                        "0px;padding-left: 0px;padding-right: 0px;}") +
         indent +
         QStringLiteral("QScrollBar::handle:horizontal{height: %1px;background:#FF484848;border-radius: "
                        "%2px;min-width: %3px;}") +
         indent +
         QStringLiteral(
             "QScrollBar::handle:horizontal:hover{height: %1px;background: #FF606060;border-radius: "
             "%2px;min-width: %3px;}") +
         indent +
         QStringLiteral(
             "QScrollBar::add-line:horizontal{width: 0px;height: %1px;subcontrol-position: right;}") +
         indent +
         QStringLiteral(
             "QScrollBar::sub-line:horizontal{width: 0px;height: %1px;subcontrol-position: left;}") +
         indent +
         QStringLiteral("QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal {background: "
                        "#50484848;border-radius:0px;}"))
            .arg(QString::number(adjScale * 8, 'g', 6), QString::number(adjScale * 4, 'g', 6),
                 QString::number(int(width))));
}

// Takes a new configuration, or with null keeps the one it has and only draws again.
void DspChannelPage::refreshData(CDeviceDspData *data)
{
    // Told of the load before attach, because attach can move the scroll bar and so reach
    // refreshUI, which asks m_draw whether the strips are current.
    const DeferredDraw::Action action = m_draw.load(shownInWindow(this));
    if (data)
        attach(data);
    if (action == DeferredDraw::Action::Full)
        draw();
}

// Runs for a hidden page too, so that reads and replies work on the new configuration before
// anything is drawn. The data pointers are set first because a change of the scroll value calls
// back into code that uses them.
void DspChannelPage::attach(CDeviceDspData *data)
{
    m_dspData = data;
    m_replies.setData(data);
    // The window goes back to the first channel: reads and levels follow it from now on.
    m_scroll->setMaximum(MixerChannels::scrollMaximum(MixerChannels::Side(data, m_inOrOut).total()));
    // Qt emits valueChanged only when the value really moves; on_horScrollBar_valueChanged then
    // carries the new start to m_idStart and to the signal's receivers.
    m_scroll->setValue(0);
    // Made by the first load that allows it and kept by later ones, so a second load does not
    // connect a second timer.
    if (!m_refreshTimer && (online() || timerOffline())) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setInterval(kReadMs);
        connect(m_refreshTimer, &QTimer::timeout, this, &DspChannelPage::onTimer);
        m_refreshTimer->start();
    }
}

// Makes the strips if needed, then sets everything that depends on the channel count: scroll bar,
// its style, the "1-total" hint and the jump field. Without a configuration the strips are made
// but stay hidden.
void DspChannelPage::draw()
{
    // The first time, the strips are made and filled out of sight and then shown together: one
    // layout pass instead of one for each strip.
    const bool making = m_strips.isEmpty();
    if (making)
        m_row->hide();
    // Needed before refreshUI, which returns at once while there are no strips.
    initStrips();
    if (m_dspData) {
        const int total = MixerChannels::Side(m_dspData, m_inOrOut).total();
        const bool paged = m_scroll->maximum() > 0;
        m_scroll->setVisible(paged);
        applyScrollStyle(total);
        m_jumpLe->setPlaceholderText(QStringLiteral("1-") + QString::number(total));
        m_jumpLe->setVisible(paged);
        m_jumpLab->setVisible(paged);
        refreshUI();
    }
    if (making)
        m_row->show();
}

// A full draw covers the paging controls as well; a mere change touches only the strips, because
// the channel count is taken to be the same.
void DspChannelPage::refresh()
{
    switch (m_draw.redraw(shownInWindow(this))) {
    case DeferredDraw::Action::Full:
        draw();
        break;
    case DeferredDraw::Action::Changed:
        refreshUI();
        break;
    case DeferredDraw::Action::None:
        break;
    }
}

// The order of the test matters: m_draw.shown() is asked only when the page really shows, so a
// Show event inside a hidden window does not use up the draw still owed.
void DspChannelPage::drawIfDue()
{
    if (shownInWindow(this) && m_draw.shown() == DeferredDraw::Action::Full)
        draw();
}

// Notes the window start right after the reads leave, so that m_replies holds the start that was
// in force when they were sent.
void DspChannelPage::onTimer()
{
    sendReads();
    m_replies.readsSent(m_idStart);
}

// Redraws each strip for the channel it stands for now and hides those past the end. The device
// record is looked up once for the whole pass and is empty offline.
void DspChannelPage::refreshUI()
{
    if (!m_dspData || m_strips.isEmpty() || !m_draw.current())
        return;
    const int total = MixerChannels::Side(m_dspData, m_inOrOut).total();
    const s_dev_detail record =
        online() ? getDevDetail(m_devId, "DspChannelPage::refreshUI", __LINE__) : s_dev_detail();
    for (int s = 0; s < m_strips.size(); ++s) {
        FormChannel *strip = m_strips.at(s);
        // With 20 channels and the bar at 4, the last of 16 strips shows index 19; were the bar at
        // 10, strips 10 to 15 would have no channel and be hidden.
        const int index = m_scroll->value() + s;
        if (s >= total || index >= total) {
            strip->hide();
            continue;
        }
        redrawStrip(strip, index, record);
        strip->show();
    }
}

// Binds a strip to a channel and fills it from the configuration. The handlers read the channel as
// the third part of the object name, "mute:...:17" giving 17, so each name must keep that shape
// and be renewed whenever the strip changes channel.
void DspChannelPage::redrawStrip(FormChannel *strip, int index, const s_dev_detail &record)
{
    const MixerChannels::Side side(m_dspData, m_inOrOut);
    const QString i = QString::number(index);
    const QString kind = side.kindWord(index);
    const QString sideWord = m_inOrOut == 0 ? QStringLiteral("In") : QStringLiteral("Out");
    strip->getShowValLe()->setObjectName(QStringLiteral("le:") + sideWord + QLatin1Char(':') + i);
    strip->getBt0()->setObjectName(QStringLiteral("bt0:") + sideWord + QLatin1Char(':') + i);
    strip->getChangeValSlider()->setObjectName(QStringLiteral("slider:") + sideWord + QLatin1Char(':') + i);
    strip->getMuteBt()->setObjectName(QStringLiteral("mute:") + kind + QLatin1Char(':') + i);
    strip->getInverseBt()->setObjectName(QStringLiteral("inverse:") + kind + QLatin1Char(':') + i);

    // False means the device record has gone: mute and inverse keep their look, and the gain is
    // redrawn only if this side of the mixer asks for it.
    const bool labelled = fillLabels(strip, index, record);
    MixerChannels::Values v;
    if (!side.read(index, &v))
        return;
    if (labelled) {
        strip->getMuteBt()->setStyleSheet(v.mute ? MixerStrip::mutedLook() : MixerStrip::offLook());
        strip->getInverseBt()->setStyleSheet(v.inverse ? MixerStrip::onLook() : MixerStrip::offLook());
    }
    if (!labelled && !redrawGainWithoutRecord())
        return;
    // Rounded once for both controls so that fader and text agree: -6.46 becomes -6.5, which is
    // position -65 and "-6.5". Truncating the raw value would put the fader at -64.
    const double r = MixerText::roundTenth(double(v.gainDb));
    {
        // Without the blocker this setValue would emit valueChanged just as a move by the user
        // does.
        const QSignalBlocker blocker(strip->getChangeValSlider());
        strip->getChangeValSlider()->setValue(MixerText::faderPos(r));
    }
    // A field with the focus may hold half-typed text, which a redraw must not replace.
    if (!strip->getShowValLe()->hasFocus())
        strip->getShowValLe()->setText(MixerText::shortText(r));
}

// Undoes an edit on one strip. Unlike redrawStrip it overwrites the gain field even with the
// focus, because the typed value did not take effect. With the bar at 10, channel 12 is strip 2,
// while channel 5 gives -5, for which QList::value returns null and nothing is drawn.
void DspChannelPage::showDeviceValue(int dataIndex)
{
    FormChannel *strip = m_strips.value(dataIndex - m_scroll->value(), nullptr);
    MixerChannels::Values v;
    if (!strip || !m_dspData || !MixerChannels::Side(m_dspData, m_inOrOut).read(dataIndex, &v))
        return;
    strip->getMuteBt()->setStyleSheet(v.mute ? MixerStrip::mutedLook() : MixerStrip::offLook());
    strip->getInverseBt()->setStyleSheet(v.inverse ? MixerStrip::onLook() : MixerStrip::offLook());
    const double r = MixerText::roundTenth(double(v.gainDb));
    {
        const QSignalBlocker blocker(strip->getChangeValSlider());
        strip->getChangeValSlider()->setValue(MixerText::faderPos(r));
    }
    strip->getShowValLe()->setText(MixerText::shortText(r));
}

// The text keeps one decimal and the bar takes whole dB: -12.5 shows as "-12.5" with the bar at
// -13. A slot without a strip is ignored.
void DspChannelPage::showLevel(int slot, double db)
{
    if (slot < 0 || slot >= m_strips.size())
        return;
    FormChannel *strip = m_strips.at(slot);
    strip->getValLab()->setText(QString::number(db, 'f', 1));
    strip->getShowColorSlider()->setValue(MixerText::levelBarValue(db));
}

// Text that is not a JSON object becomes an empty object and is left to m_replies to reject.
// Signal states are emitted even while the page is hidden, since their receivers do not depend on
// its strips; only the drawing waits.
void DspChannelPage::handleMessage(QString msg)
{
    if (!m_dspData)
        return;
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    const MixerReplies::Result r = m_replies.handle(reply, m_idStart);
    if (!r.handled)
        return;
    // Marks the strips that get a level from this reply, so the rest can be set to the bottom of
    // the scale below. It is empty when no strips exist.
    QVector<bool> given(m_strips.size(), false);
    for (const MixerReplies::Level &l : r.levels) {
        emit haveSignal(l.index, m_inOrOut, l.signal);
        if (m_draw.current())
            showLevel(l.slot, l.db);
        if (l.slot >= 0 && l.slot < given.size())
            given[l.slot] = true;
    }
    // Channels the device meters not (its AutoMixer and AEC nodes) read as no signal, not as
    // the form's placeholder or the level of the channel the strip showed before.
    if (r.levelsRead && m_draw.current()) {
        for (int s = 0; s < given.size(); ++s) {
            if (!given.at(s))
                showLevel(s, MixerText::kMinDb);
        }
    }
    // Goes through refresh and not refreshUI, so a hidden page remembers that it owes a redraw.
    if (r.redraw)
        refresh();
}

// Brings the read window in line with the scroll bar without a scroll. For windowed models the
// page only announces the start and leaves setting it to the receiver, which has setIdStart for
// that; for others it stores the start itself.
void DspChannelPage::syncIdStart()
{
    if (windowed())
        emit signal_changeIdStart(m_scroll->value(), m_inOrOut);
    else
        m_idStart = m_scroll->value();
}

// The new start is stored before the signal goes out, so a receiver that asks for idStart()
// already gets it.
void DspChannelPage::on_horScrollBar_valueChanged(int value)
{
    m_idStart = value;
    emit signal_changeIdStart(value, m_inOrOut);
    refreshUI();
}

// Answers true when the caller must drop the edit. The lock is read from the registry at each
// edit, so a lock set since the last draw counts, and the redraw puts back whatever the user has
// already moved.
bool DspChannelPage::lockRefuses()
{
    if (!online())
        return false;
    const s_dev_detail record = getDevDetail(m_devId, "DspChannelPage::lockRefuses", __LINE__);
    if (!MixerText::changeRefused(record.dspLock))
        return false;
    if (m_snackbar)
        m_snackbar->showMessage(tr("设备已加锁"), false, 0);
    refreshUI();
    return true;
}

// An empty device id marks a page of the offline project, which may be edited; with an id the edit
// is refused and the strips are redrawn.
bool DspChannelPage::offlineRefuses()
{
    // A live device's page still open in offline mode: its configuration is not the project's.
    if (online() || m_devId.isEmpty())
        return false;
    if (m_snackbar)
        m_snackbar->showMessage(tr("离线模式下不能改动在线设备"), false, 0);
    refreshUI();
    return true;
}

// Takes a fader position in tenths of a dB, so -65 means -6.5 dB. The fader already stands where
// the user put it; only the text has to follow.
void DspChannelPage::sendSliderDbValue_slot(int dataIndex, double gain)
{
    if (!m_dspData || offlineRefuses())
        return;
    const double db = gain / 10.0;
    if (!online()) {
        MixerChannels::Side(m_dspData, m_inOrOut).setGainDb(dataIndex, float(db));
        refreshUI();
        return;
    }
    // Asked before changeStarts, so a refused edit leaves the read timer alone.
    if (lockRefuses())
        return;
    changeStarts();
    if (FormChannel *strip = m_strips.value(dataIndex - m_scroll->value(), nullptr))
        strip->getShowValLe()->setText(MixerText::shortText(db));
    sendChange(makeSetGainDbMsg(m_inOrOut, dataIndex, db), dataIndex);
    changeEnds();
}

// Takes the gain in dB, not in fader steps as the slider's slot does. The fader follows with its
// signals blocked, otherwise the same change could come back through the slider.
void DspChannelPage::sendEditDbValue_slot(int inOrOut, int dataIndex, double gain)
{
    if (!m_dspData || offlineRefuses())
        return;
    if (!online()) {
        MixerChannels::Side(m_dspData, m_inOrOut).setGainDb(dataIndex, float(gain));
        refreshUI();
        return;
    }
    if (lockRefuses())
        return;
    changeStarts();
    if (FormChannel *strip = m_strips.value(dataIndex - m_scroll->value(), nullptr)) {
        if (!strip->getShowValLe()->hasFocus())
            strip->getShowValLe()->setText(MixerText::shortText(gain));
        const QSignalBlocker blocker(strip->getChangeValSlider());
        strip->getChangeValSlider()->setValue(MixerText::faderPos(gain));
    }
    sendChange(makeSetGainDbMsg(inOrOut, dataIndex, gain), dataIndex);
    changeEnds();
}

// Sets the channel to 0 dB through the same path as a typed gain. That slot makes the same
// changeStarts and changeEnds calls; nesting them only stops and restarts the timer once more.
void DspChannelPage::on_bt0_clicked()
{
    const int dataIndex = MixerText::namePart(sender() ? sender()->objectName() : QString(), 2);
    if (!online()) {
        sendEditDbValue_slot(m_inOrOut, dataIndex, 0.0);
        return;
    }
    changeStarts();
    sendEditDbValue_slot(m_inOrOut, dataIndex, 0.0);
    changeEnds();
}

void DspChannelPage::on_muteBt_clicked()
{
    sendFlag(true);
}

void DspChannelPage::on_inverseBt_clicked()
{
    sendFlag(false);
}

// Toggles mute (true) or inverse (false) from the stored value and not from the button's look,
// which may still be pending. It relies on sender(), so it must be called directly from a slot
// that the button triggered.
void DspChannelPage::sendFlag(bool mute)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!m_dspData || !button)
        return;
    bool ok = false;
    const int dataIndex = MixerText::namePart(button->objectName(), 2, &ok);
    MixerChannels::Side side(m_dspData, m_inOrOut);
    MixerChannels::Values v;
    if (!ok || !side.read(dataIndex, &v))
        return;
    const bool current = mute ? v.mute : v.inverse;
    if (offlineRefuses())
        return;
    if (!online()) {
        mute ? side.setMute(dataIndex, !current) : side.setInverse(dataIndex, !current);
        refreshUI();
        return;
    }
    if (lockRefuses())
        return;
    changeStarts();
    // Set before sendChange, because that call may fail at once and restore the button; in the
    // other order the pending look would cover the restored one.
    button->setStyleSheet(MixerStrip::pendingLook());
    const int val = current ? 0 : 1;
    sendChange(mute ? makeSetMuteMsg(m_inOrOut, dataIndex, val)
                    : makeSetInverseMsg(m_inOrOut, dataIndex, val),
               dataIndex);
    changeEnds();
}

// A negative target means the text names no channel in range; it then stays in the field to be
// corrected, and is cleared only after a valid jump.
void DspChannelPage::on_jump_le_returnPressed()
{
    if (!m_dspData)
        return;
    const int total = MixerChannels::Side(m_dspData, m_inOrOut).total();
    const int target = MixerChannels::jumpTarget(m_jumpLe->text(), total);
    if (target < 0) {
        if (m_snackbar)
            m_snackbar->showMessage(QStringLiteral("请输入正确的范围"), false, 0);
        return;
    }
    m_jumpLe->clear();
    // The bar limits the value to its maximum, so a jump to one of the last channels lands on the
    // last full page. Strips and read window follow through valueChanged.
    m_scroll->setValue(target);
}

// Shows at most one overlay: raw lock 1 gets the read-only veil, raw 3 the overlay that covers the
// paging controls too, and raw 0 and 2 none. An unknown device or a missing initLock leaves things
// as they are.
void DspChannelPage::refreshLock()
{
    const s_dev_detail record = getDevDetail(m_devId, "DspChannelPage::refreshLock", __LINE__);
    if (record.devId.isEmpty() || !m_translucent || !m_transparent)
        return;
    switch (MixerText::mapLock(record.dspLock)) {
    case 1:
        m_transparent->hide();
        m_translucent->show();
        // The veil goes up first; raising the paging controls afterwards is what puts them above
        // it.
        m_translucent->raise();
        // Paging stays usable over the read-only veil.
        m_jumpLe->raise();
        m_jumpLab->raise();
        m_scroll->raise();
        break;
    case 2:
        m_translucent->hide();
        m_transparent->show();
        m_transparent->raise();
        break;
    default:
        m_translucent->hide();
        m_transparent->hide();
        break;
    }
}
