// Live control from the diagram: block editors and their frames, the block and channel menus,
// links, groups, names and the strips' mute, inverse and gain buttons.
#include "dsp/diagram/dspdiagramform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/editors/blockeditorfactory.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/core/blockeditorrules.h"
#include "dsp/editors/dspblockbaseform.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/blockmessages.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/channelmessages.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "offline/offlinedevice.h"
#include "pageindex.h"
#include "shell/widgethelpers.h"

#include <QClipboard>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace {

// Scales a design length by newAdjScale and cuts off the fraction: at a scale of 1.25, px(18) is
// 22.5 and gives 22.
int px(double v)
{
    return int(v * newAdjScale);
}

} // namespace

// Call it once, after the menus, the group list and the gain box exist: they are used here without
// a null test, and a second run would connect each button twice, so one click would run its slot
// twice.
void DspDiagramForm::setupLiveConnections()
{
    m_clickTimer = new QTimer(this);
    m_clickTimer->setSingleShot(true);
    m_clickTimer->setInterval(500);
    connect(m_clickTimer, &QTimer::timeout, this, &DspDiagramForm::openClickedBlock);

    // Buttons are found by object name, and a name that is not found is skipped silently. Renaming
    // a button in the menu therefore drops its connection without any error.
    const auto bind = [this](QWidget *menu, const char *name, void (DspDiagramForm::*slot)()) {
        if (auto *b = menu->findChild<QPushButton *>(QLatin1String(name)))
            connect(b, &QPushButton::clicked, this, slot);
    };
    bind(block_menu, "bypass_bt", &DspDiagramForm::on_bypass_bt_clicked);
    bind(block_menu, "copy_block_bt", &DspDiagramForm::on_copy_block_bt_clicked);
    bind(block_menu, "pause_block_bt", &DspDiagramForm::on_pause_block_bt_clicked);
    bind(channel_menu, "copy_channel_bt", &DspDiagramForm::on_copy_channel_bt_clicked);
    bind(channel_menu, "pause_channel_bt", &DspDiagramForm::on_pause_channel_bt_clicked);
    bind(channel_menu, "show_all_dsp_bt", &DspDiagramForm::on_show_all_dsp_bt_clicked);
    bind(channel_menu, "close_all_dsp_bt", &DspDiagramForm::on_close_all_dsp_bt_clicked);
    bind(channel_menu, "remove_group_bt", &DspDiagramForm::on_group_menu_clicked);
    // Takes the buttons that group_widget holds at this moment; one added to it later has to be
    // connected separately.
    for (QPushButton *b : group_widget->findChildren<QPushButton *>())
        connect(b, &QPushButton::clicked, this, &DspDiagramForm::on_group_menu_clicked);
    // The group list opens beside the menu when "加入组" is hovered or pressed.
    if (auto *add = channel_menu->findChild<QPushButton *>(QStringLiteral("add_group_bt"))) {
        add->installEventFilter(this);
        connect(add, &QPushButton::clicked, this, [this, add] {
            group_widget->setObjectName(QStringLiteral("addGroup"));
            group_widget->adjustSize();
            int x = channel_menu->x() + channel_menu->width();
            int y = channel_menu->y() + add->y();
            // Near the lower edge the list moves up until it ends px(18) above it. With a page
            // height of 800, a list height of 200, y at 700 and a scale of 1, y becomes 582.
            if (y + group_widget->height() > height())
                y = height() - group_widget->height() - px(18);
            // With no room on the right, the list flips to the left side of the menu.
            if (x + group_widget->width() > width())
                x = channel_menu->x() - group_widget->width();
            group_widget->move(x, y);
            group_widget->show();
            group_widget->raise();
        });
    }
    gain_spinBox->setDecimals(1);
    gain_spinBox->setRange(-60.0, 12.0);
    gain_spinBox->setSingleStep(0.1);
    // Without this, valueChanged would fire while the number is still being typed: entering -12
    // would pass through -1 and apply that gain first.
    gain_spinBox->setKeyboardTracking(false);
    // The slot takes the box's text rather than its number, so the lambda drops the value and
    // passes text() on.
    connect(gain_spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double) { on_gain_spinBox_valueChanged(gain_spinBox->text()); });
}

// Run once for each strip, as its connections are not unique and would otherwise add up.
void DspDiagramForm::connectStrip(DiagramStripBase *strip)
{
    for (QPushButton *b : {strip->mute_bt, strip->reverse_bt, strip->gain_bt})
        connect(b, &QPushButton::clicked, this, &DspDiagramForm::on_fix_widget_clicked);
    connect(strip, &DiagramStripBase::signals_hasFocus, this, &DspDiagramForm::slot_hasFocus);
    connect(strip, &DiagramStripBase::signals_link, this, &DspDiagramForm::slot_ifLinkSucc);
    // Qt emits this signal only for a widget whose context menu policy is Qt::CustomContextMenu;
    // the policy is not set here.
    connect(strip->num_label, &QWidget::customContextMenuRequested, this,
            &DspDiagramForm::on_channel_customContextMenuRequested);
    connect(strip->name_le, &QWidget::customContextMenuRequested, this,
            &DspDiagramForm::on_channel_customContextMenuRequested);
}

// chIndex counts the channels of the whole device, not the rows of the page. An index out of range
// gives nullptr, so callers test the result before using it.
CBaseChannel *DspDiagramForm::channelAt(bool isInput, int chIndex) const
{
    if (chIndex < 0)
        return nullptr;
    if (isInput)
        return chIndex < inputs.size() ? inputs.at(chIndex) : nullptr;
    return chIndex < outputs.size() ? outputs.at(chIndex) : nullptr;
}

// The list has the order of inputs or outputs, so a channel index is valid in both. It holds the
// same channel objects, not copies: a change made through it changes the model.
QList<CBaseChannel *> DspDiagramForm::channelList(bool isInput) const
{
    QList<CBaseChannel *> list;
    if (isInput)
        for (CInputChannel *c : inputs)
            list.append(c);
    else
        for (COutputChannel *c : outputs)
            list.append(c);
    return list;
}

void DspDiagramForm::redrawChannelRow(bool isInput, int chIndex)
{
    // Turns the device-wide index into a row of the current page. A negative row means the channel
    // is not on this page, and there is nothing to redraw.
    const int row = positionInPage(chIndex, m_idStart, isInput ? inputForms.size() : outputForms.size());
    if (row < 0)
        return;
    refreshBlockData(isInput, row, chIndex);
    setBlockButtonNames(isInput ? 0 : 1, row);
}

// known tells whether the returned code can be relied on. It must point to a bool, since it is
// written on both paths.
int DspDiagramForm::storedLockCode(bool *known) const
{
    // Offline there is no device that could be locked, so the code is 0 and counts as known.
    if (!online()) {
        *known = true;
        return 0;
    }
    const s_dev_detail record = getDevDetail(m_devId, "DspDiagramForm::storedLockCode", __LINE__);
    *known = !record.devId.isEmpty();
    return record.dspLock;
}

// True means the caller must stop. It is asked before a change is sent to the device.
bool DspDiagramForm::refuseLocked()
{
    bool known = false;
    const int code = storedLockCode(&known);
    // With no device record the lock state is unknown, and the change is refused as if locked, but
    // without a message.
    if (!known)
        return true;
    if (DiagramLive::requestsLocked(code)) {
        slot_showTips(QStringLiteral("控制功能已上锁"), false);
        return true;
    }
    return false;
}

// ---- Block editors -------------------------------------------------------------------------

void DspDiagramForm::on_block_bt_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    // Opens 500 ms after the last click, for the button clicked last; no nested event loop, so
    // nothing can be destroyed under a waiting slot.
    ++clickCount;
    // The count runs on across buttons: a click on one block and 300 ms later on another gives a
    // count of 2, and the second block is the one that opens.
    m_clickedBlock = button;
    m_clickTimer->start();
}

void DspDiagramForm::openClickedBlock()
{
    const int clicks = clickCount;
    // Count and button are reset before any return, so an ignored click is not added to the next
    // series.
    clickCount = 0;
    QPushButton *button = m_clickedBlock.data();
    m_clickedBlock.clear();
    // A single click opens nothing; two or more within the running timer do.
    if (clicks < 2 || isDiyMode || !button)
        return;
    // A read takes every block anew and closes the editors open: with one open, the next opens
    // on the window's copy as it is.
    bool editorOpen = false;
    // showBlockDialog makes the frames direct children of this page, so a direct search finds
    // them. isHidden() looks at the frame's own state: an editor left open still counts while the
    // page itself is not on screen.
    for (const CDragWidget *frame : findChildren<CDragWidget *>(QString(), Qt::FindDirectChildrenOnly))
        editorOpen = editorOpen || !frame->isHidden();
    if (online() && !editorOpen) {
        // The device's values, not the window's older copy of them: the editor opens once the
        // configuration read now is in (refreshUI).
        const bool asked = !m_openAfterRead.isEmpty();
        // The name is kept instead of the pointer, and openBlockNamed looks the button up again
        // after the read. If a read is already awaited, only the name is replaced: the last block
        // asked for opens, and no second request goes out.
        m_openAfterRead = button->objectName();
        if (!asked)
            emit signal_sendTcpMsg(DiagramRequests::makeGetConfigRequest());
        return;
    }
    openBlockNamed(button->objectName());
}

void DspDiagramForm::openBlockNamed(const QString &name)
{
    QPushButton *button = nullptr;
    // The channel rows are searched first; the search over all children below also finds buttons
    // that stand outside them.
    for (const QList<QList<QPushButton *>> *rows : {&inputBlockBts, &outputBlockBts}) {
        for (const QList<QPushButton *> &row : *rows) {
            for (QPushButton *b : row) {
                if (b && b->objectName() == name)
                    button = b;
            }
        }
    }
    if (!button)
        button = findChild<QPushButton *>(name);
    if (!button || isDiyMode)
        return;
    // These two are not addressed by channel and block index, so they leave before the name is
    // split.
    if (button->objectName().startsWith(QLatin1String("AEC:")) ||
        button->objectName().startsWith(QLatin1String("AutoMixer:"))) {
        openNodeEditor(button);
        return;
    }
    // Four parts are expected: a first word, In or Out, the channel and the block. With m_idStart
    // at 8, a name ending in In:9:2 means input channel 9, block 2, on row 1 of the page.
    const QStringList parts = button->objectName().split(QLatin1Char(':'));
    if (parts.size() < 4)
        return;
    const bool isInput = parts.at(1) == QLatin1String("In");
    const int ch = parts.at(2).toInt();
    const int block = parts.at(3).toInt();
    showBlockDialog(ch, block, isInput, blockButtonPos(button, isInput, ch - m_idStart));
}

// Gives the point where an editor or menu opens, in page coordinates: the left edge of the button
// and the top of the strip's bottom bar. A strip at y 100 with a height of 60 and a bar of 10
// gives y 150.
QPoint DspDiagramForm::blockButtonPos(QPushButton *button, bool isInput, int row) const
{
    const QList<DiagramStripBase *> strips =
        isInput ? QList<DiagramStripBase *>(inputForms.begin(), inputForms.end())
                : QList<DiagramStripBase *>(outputForms.begin(), outputForms.end());
    const int x = button->mapTo(const_cast<DspDiagramForm *>(this), QPoint(0, 0)).x();
    // For a row without a strip, the top of the scroll area serves as y.
    if (row < 0 || row >= strips.size())
        return QPoint(x, scrollArea->y());
    DiagramStripBase *strip = strips.at(row);
    const int y = strip->mapTo(const_cast<DspDiagramForm *>(this), QPoint(0, strip->height())).y() -
                  strip->bottomBarHeight();
    return QPoint(x, y);
}

void DspDiagramForm::fitEditorFrame(QWidget *frame) const
{
    // A restored window may show only part of the page: the frame goes where it is seen, its
    // title bar and close button first when it is larger than that part.
    QRect view = visiblePartOf(this);
    // No part of the page is seen, so the whole page is used as the limit.
    if (view.isEmpty())
        view = rect();
    // The order of the limits decides what stays in view when the frame is too large. For x the
    // right edge is applied last: a frame 1000 wide in a view from 0 to 800 goes to -200, which
    // keeps its right end visible. For y the top is applied last.
    int x = qMax(frame->x(), view.left());
    // QRect::right() is the last column inside the rectangle, hence the 1 added for the true edge.
    x = qMin(x, view.right() + 1 - frame->width());
    int y = qMin(frame->y(), view.bottom() + 1 - frame->height());
    y = qMax(y, view.top());
    frame->move(x, y);
}

// The id links an open frame to its block for signal_close. The EQ blocks of a channel share one
// editor, so their id is built from the positions of the EQ blocks and is the same whichever of
// them is asked for. If the positions change, so does the id.
QString DspDiagramForm::blockEditorIdOf(int chIndex, int blockIndex, bool isInput) const
{
    const CBaseItem *item = BlockEditorRules::blockAt(m_dspData, isInput, chIndex, blockIndex);
    if (item && BlockEditorRules::isEqKind(item->getType())) {
        int e = -1;
        int h = -1;
        int l = -1;
        const CBaseChannel *channel =
            isInput ? static_cast<const CBaseChannel *>(m_dspData->getInputChannels().at(chIndex))
                    : static_cast<const CBaseChannel *>(m_dspData->getOutputChannels().at(chIndex));
        BlockEditorRules::eqPositions(channel, &e, &h, &l);
        return BlockEditorRules::eqEditorId(chIndex, e, h, l, isInput);
    }
    return BlockEditorRules::editorId(chIndex, blockIndex, isInput);
}

// Opens the editor for one block. The names and the block are checked before anything is closed,
// so a failure there leaves an editor that is already open untouched.
void DspDiagramForm::showBlockDialog(int chIndex, int blockIndex, bool isInput, QPoint pos)
{
    if (!m_dspData)
        return;
    QStringList analog;
    QStringList network;
    QString model;
    int sampleRate = 0;
    if (!readNames(isInput, &analog, &network, &model, &sampleRate))
        return;
    if (!BlockEditorRules::blockAt(m_dspData, isInput, chIndex, blockIndex))
        return;
    // Closes the editor already open for this block first, so that a block does not get two.
    emit signal_close(blockEditorIdOf(chIndex, blockIndex, isInput));
    const char *suffix = "";
    // The offline data is handed over only when there is no device. suffix is filled in by the
    // factory and becomes the end of the title.
    DspBlockBaseForm *editor = makeBlockEditor(m_dspData, m_devId, online() ? nullptr : offlineData, chIndex,
                                               blockIndex, isInput, &suffix);
    if (!editor)
        return;
    editor->setCpuUsage(m_cpuUsage);
    editor->setProperty("devId", m_devId); // editors read the device's stored DSP lock
    const QString title =
        BlockEditorRules::channelTitleName(m_dspData, isInput, chIndex, analog, network) + tr(suffix);
    // On this page, so that the page's own messages (raised when shown) stay above it.
    auto *frame = new CDragWidget(this, editor, pos, title);

    // These signals go to all open editors at once. No disconnect is needed, because Qt drops a
    // connection when either end is destroyed.
    connect(this, &DspDiagramForm::signal_unLock, frame, &CDragWidget::setLocked);
    connect(this, &DspDiagramForm::signal_recvMsg, editor, &DspBlockBaseForm::handleMessage);
    connect(this, &DspDiagramForm::signal_getVolumeTimeout, editor, &DspBlockBaseForm::slot_getVolumeTimeout);
    // signal_sendMsg is overloaded, so the QString form has to be named.
    connect(editor, &DspBlockBaseForm::signal_sendMsg, this,
            QOverload<QString>::of(&DspDiagramForm::signal_sendMsg));
    connect(editor, &DspBlockBaseForm::signal_sendTcpMsg, this, &DspDiagramForm::signal_sendTcpMsg);
    connect(editor, &DspBlockBaseForm::signal_showTips, this, &DspDiagramForm::slot_showTips);
    connect(editor, &DspBlockBaseForm::signal_syncLinkChannel, this, &DspDiagramForm::slot_syncLinkChannel);
    connect(this, &DspDiagramForm::signal_closeall, frame, &CDragWidget::slot_closeall);
    connect(this, &DspDiagramForm::signal_close, frame, &CDragWidget::slot_close);
    connect(this, &DspDiagramForm::signal_updateUI, editor, &DspBlockBaseForm::slot_updateUI);
    connect(this, &DspDiagramForm::signal_changesNotAnswered, editor, &DspBlockBaseForm::slot_changesNotAnswered);

    fitEditorFrame(frame);

    bool known = false;
    const int code = storedLockCode(&known);
    // Without a device record the lock cannot be applied, so the frame is discarded before it has
    // been shown.
    if (!known) {
        frame->deleteLater();
        return;
    }
    // Applied before show(), so a locked editor does not appear unlocked for a moment.
    if (online())
        frame->applyDeviceLock(code);
    frame->show();
    frame->raise();
}

// Opens the editors of one channel in a cascade. The channel has to be on the current page, since
// each position comes from a block button.
void DspDiagramForm::showChannelEditors(int chIndex, bool isInput)
{
    CBaseChannel *channel = channelAt(isInput, chIndex);
    const QList<QList<QPushButton *>> &rows = isInput ? inputBlockBts : outputBlockBts;
    const int row = positionInPage(chIndex, m_idStart, rows.size());
    if (!channel || row < 0)
        return;
    makeWholeChain(isInput, row); // each editor opens under its block
    const QList<CBaseItem *> items = channel->getItems();
    const int n = items.size();
    bool eqOpened = false;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        // Output rows are drawn right to left: block i is button n - 1 - i.
        const int b = isInput ? i : n - 1 - i;
        QPushButton *button = rows.at(row).value(b);
        // value() gives nullptr for an index outside the row, so a block without a button is
        // skipped like one with a hidden button.
        if (!button || button->isHidden())
            continue;
        // The EQ blocks share one editor. Opening it again for the next EQ block would close and
        // rebuild it, so the first one with a visible button stands for the rest.
        if (BlockEditorRules::isEqKind(items.at(i)->getType())) {
            if (eqOpened)
                continue;
            eqOpened = true;
        }
        QPoint pos = blockButtonPos(button, isInput, row);
        if (isInput)
            pos.setX(int(pos.x() + 15 * newAdjScale));
        // k counts the dialogs asked for, not the blocks passed, so skipped blocks leave no gap.
        // At a scale of 1.5 the third dialog lies 60 pixels lower than its block's normal place.
        pos.setY(int(pos.y() + 20 * newAdjScale * k));
        showBlockDialog(chIndex, i, isInput, pos);
        ++k;
    }
}

void DspDiagramForm::on_show_all_dsp_bt_clicked()
{
    // curChannelText holds the side and the device-wide channel index, such as input:9, unlike
    // curBlockText, which holds a row of the page.
    const QStringList parts = curChannelText.split(QLatin1Char(':'));
    if (parts.size() >= 2)
        showChannelEditors(parts.at(1).toInt(), parts.at(0) == QLatin1String("input"));
    hidePopups();
}

void DspDiagramForm::on_close_all_dsp_bt_clicked()
{
    const QStringList parts = curChannelText.split(QLatin1Char(':'));
    if (parts.size() >= 2) {
        const bool isInput = parts.at(0) == QLatin1String("input");
        const int ch = parts.at(1).toInt();
        // Runs over the model's blocks, not the buttons, so it does not matter whether the channel
        // is on the current page. EQ blocks just repeat the same id.
        if (CBaseChannel *channel = channelAt(isInput, ch))
            for (int b = 0; b < channel->itemCount(); ++b)
                closeBlockEditor(ch, b, isInput);
    }
    hidePopups();
}

void DspDiagramForm::closeBlockEditor(int chIndex, int blockIndex, bool isInput)
{
    if (!m_dspData)
        return;
    emit signal_close(blockEditorIdOf(chIndex, blockIndex, isInput));
}

// ---- Block menu ----------------------------------------------------------------------------

void DspDiagramForm::on_block_customContextMenuRequested(QPoint pos)
{
    // The mouse position is not used: the menu opens at the block's own point, like an editor.
    Q_UNUSED(pos)
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    hidePopups();
    auto *copy = block_menu->findChild<QPushButton *>(QStringLiteral("copy_block_bt"));
    auto *paste = block_menu->findChild<QPushButton *>(QStringLiteral("pause_block_bt"));
    auto *del = block_menu->findChild<QPushButton *>(QStringLiteral("del_block_bt"));
    // While the diagram is being edited the menu offers deletion; otherwise it offers copy and
    // paste.
    copy->setVisible(!isDiyMode);
    paste->setVisible(!isDiyMode);
    del->setVisible(isDiyMode);
    paste->setEnabled(hasCopiedBlock);
    // Must follow the visibility changes, because the size it sets is used below to keep the menu
    // on the page.
    block_menu->adjustSize();
    qDebug() << "block menu" << button->objectName();
    const QStringList parts = button->objectName().split(QLatin1Char(':'));
    if (parts.size() < 4)
        return;
    const bool isInput = parts.at(1) == QLatin1String("In");
    const int row = parts.at(2).toInt() - m_idStart;
    // Stores the row instead of the channel: with m_idStart at 8, channel 9 becomes row 1. The
    // menu's slots add m_idStart again, so the text is valid for the page it was taken on.
    curBlockText = parts.at(0) + QLatin1Char(':') + parts.at(1) + QLatin1Char(':') + QString::number(row) +
                   QLatin1Char(':') + parts.at(3);
    QPoint at = blockButtonPos(button, isInput, row);
    if (block_menu->height() + at.y() > height())
        at.setY(height() - px(18) - block_menu->height());
    if (block_menu->width() + at.x() > width())
        at.setX(width() - block_menu->width());
    block_menu->move(at);
    block_menu->show();
    block_menu->raise();
}

void DspDiagramForm::on_bypass_bt_clicked()
{
    const QStringList parts = curBlockText.split(QLatin1Char(':'));
    if (parts.size() < 4 || parts.at(0) == QLatin1String("AEC"))
        return;
    const bool isInput = parts.at(1) == QLatin1String("In");
    const int ch = m_idStart + parts.at(2).toInt();
    const int block = parts.at(3).toInt();
    CBaseChannel *channel = channelAt(isInput, ch);
    CBaseItem *item = channel ? channel->getItem(block) : nullptr;
    if (!item)
        return;
    const bool bypass = item->isBypass();
    // With a device, the new state is sent and the model is left alone here; the code below
    // changes the model directly.
    if (online() && !isDiyMode) {
        if (refuseLocked())
            return;
        emit signal_sendMsg(makeSetBorderProcBypassMsg(BlockEditorRules::nodeIdFor(m_dspData, isInput), ch,
                                                       block, !bypass, QString()));
        return;
    }
    item->setBypass(!bypass);
    // Comes after setBypass, since the linked channels are updated from this block as it stands in
    // the model.
    slot_syncLinkChannel(isInput, ch, block);
    isInput ? refreshInput() : refreshOutput();
    hidePopups();
}

void DspDiagramForm::on_copy_block_bt_clicked()
{
    const QStringList parts = curBlockText.split(QLatin1Char(':'));
    if (parts.size() < 4)
        return;
    const bool isInput = parts.at(1) == QLatin1String("In");
    copySrcIsOutput = isInput ? 0 : 1;
    // What is remembered is a place, not a copy of the block: pasting takes whatever stands there
    // at that time. The channel is device-wide, so the paste may be made on another page.
    copySrcChannel = m_idStart + parts.at(2).toInt();
    copySrcBlock = parts.at(3).toInt();
    hasCopiedBlock = true;
    if (auto *paste = block_menu->findChild<QPushButton *>(QStringLiteral("pause_block_bt")))
        paste->setEnabled(true);
    block_menu->hide();
    if (g_workMode == 1) {
        CBaseChannel *channel = channelAt(isInput, copySrcChannel);
        CBaseItem *item = channel ? channel->getItem(copySrcBlock) : nullptr;
        QGuiApplication::clipboard()->setText(item ? item->toJson(inputs.size()) : QString());
    }
    slot_showTips(tr("复制成功"), true);
}

void DspDiagramForm::on_pause_block_bt_clicked()
{
    const QStringList parts = curBlockText.split(QLatin1Char(':'));
    if (parts.size() < 4)
        return;
    CBaseChannel *srcChannel = channelAt(copySrcIsOutput == 0, copySrcChannel);
    CBaseItem *source = srcChannel ? srcChannel->getItem(copySrcBlock) : nullptr;
    const bool isInput = parts.at(1) == QLatin1String("In");
    const int ch = m_idStart + parts.at(2).toInt();
    const int block = parts.at(3).toInt();
    // isInput alone would treat any word other than In as an output, so both sides are tested by
    // name before a target is looked up.
    CBaseChannel *channel = (parts.at(1) == QLatin1String("In") || parts.at(1) == QLatin1String("Out"))
                                ? channelAt(isInput, ch)
                                : nullptr;
    CBaseItem *target = channel ? channel->getItem(block) : nullptr;
    if (source && target) {
        if (!CBaseItem::sameKind(source, target)) {
            slot_showTips(tr("类型不同无法粘贴"), false);
            block_menu->hide();
            return;
        }
        // Both pointers come from the model, so equal pointers mean the very same block. Two
        // blocks with equal settings still pass.
        if (source == target) {
            slot_showTips(tr("不能粘贴给同一功能块"), false);
            block_menu->hide();
            return;
        }
        if (online() && !isDiyMode && refuseLocked())
            return;
        CBaseItem *copy = source->clone();
        // The clone brings the source's group id; the pasted block must keep the group of the
        // place it goes to.
        copy->setGroupId(target->getGroupId());
        if (online() && !isDiyMode) {
            // The model takes the block when the device confirms it.
            sendPastedBlock(isInput, ch, block, copy);
        } else {
            // Removing first and inserting at the same index keeps the chain's length and the
            // positions of the other blocks.
            channel->removeItem(block);
            channel->insertItem(copy, block);
            // Offline this updates the linked channels and closes the editor. It has to follow the
            // insertion, because the linked channels copy from the block in the model.
            sendPastedBlock(isInput, ch, block, copy);
            isInput ? refreshInput() : refreshOutput();
        }
    }
    hidePopups();
    // Online the outcome is still open at this point, so success is not announced.
    if (!online())
        slot_showTips(tr("粘贴成功"), true);
}

// With a device, the block passes to m_pendingPastes, which holds it until takePasteReply puts it
// into the model or deletes it. Offline the channel already holds it, and it is not kept here.
void DspDiagramForm::sendPastedBlock(bool isInput, int chIndex, int blockIndex, CBaseItem *block)
{
    if (!m_dspData || !block)
        return;
    const QString editorId = blockEditorIdOf(chIndex, blockIndex, isInput);
    if (online() && !isDiyMode) {
        PendingPaste p;
        p.key.nodeId = BlockEditorRules::nodeIdFor(m_dspData, isInput);
        p.key.portIndex = chIndex;
        p.key.procIndex = blockIndex;
        p.isInput = isInput;
        p.block = block;
        // A newer paste onto the same block replaces the older one.
        for (int i = m_pendingPastes.size() - 1; i >= 0; --i) {
            const PendingPaste &old = m_pendingPastes.at(i);
            if (old.key.nodeId == p.key.nodeId && old.key.portIndex == chIndex &&
                old.key.procIndex == blockIndex) {
                // The waiting list owns its blocks, so one that is replaced before its reply has
                // to be deleted here.
                delete old.block;
                m_pendingPastes.removeAt(i);
            }
        }
        // Queued before the message is emitted, so that the reply finds its entry.
        m_pendingPastes.append(p);
        const QString msg = block->makeSetBorderProcMsg(p.key.nodeId, chIndex, blockIndex,
                                                        QStringLiteral("dsp"), inputs.size());
        // FIR blocks go out through the TCP signal, the other kinds through the ordinary one.
        if (block->getType() == CBaseItem::Fir)
            emit signal_sendTcpMsg(msg);
        else
            emit signal_sendMsg(msg);
    } else {
        slot_syncLinkChannel(isInput, chIndex, blockIndex);
    }
    emit signal_close(editorId);
}

// Returns true when the reply belonged to a waiting paste, whether it succeeded or failed; false
// leaves the reply to the caller.
bool DspDiagramForm::takePasteReply(const QJsonObject &reply)
{
    if (m_pendingPastes.isEmpty() ||
        reply.value(QLatin1String("blockFlag")).toString() != QLatin1String("dsp"))
        return false;
    for (int i = 0; i < m_pendingPastes.size(); ++i) {
        // A copy, not a reference: removeAt below takes the entry out of the list while p is still
        // needed.
        const PendingPaste p = m_pendingPastes.at(i);
        const DiagramLive::Match m = DiagramLive::matchBlockReply(reply, "setBorderProc", p.key);
        if (m == DiagramLive::Match::No)
            continue;
        m_pendingPastes.removeAt(i);
        CBaseChannel *channel = channelAt(p.isInput, p.key.portIndex);
        CBaseItem *old = channel ? channel->getItem(p.key.procIndex) : nullptr;
        // The model may have changed while the reply was on its way, so the place is checked
        // again. If the block there is gone or of another kind, the paste is dropped and its block
        // deleted.
        if (m == DiagramLive::Match::Fail || !old || !CBaseItem::sameKind(old, p.block)) {
            delete p.block;
            slot_showTips(tr("粘贴失败"), false);
            return true;
        }
        // Closed while the old block is still in the channel, before its removal.
        emit signal_close(blockEditorIdOf(p.key.portIndex, p.key.procIndex, p.isInput));
        // Taken again from the block there now, as its group may have changed since the paste was
        // asked for.
        p.block->setGroupId(old->getGroupId());
        channel->removeItem(p.key.procIndex);
        channel->insertItem(p.block, p.key.procIndex);
        // The bypass state is sent as a message of its own, once the device has confirmed the
        // block.
        emit signal_sendMsg(p.block->makeSetBypassMsg(p.key.nodeId, p.key.portIndex, p.key.procIndex,
                                                      p.block->isBypass(), QStringLiteral("dsp")));
        slot_syncLinkChannel(p.isInput, p.key.portIndex, p.key.procIndex);
        p.isInput ? refreshInput() : refreshOutput();
        return true;
    }
    return false;
}

// Carries one block's parameters to the same position in the linked channels and redraws them. If
// channels 0, 2 and 3 are linked and block 1 of channel 2 changed, block 1 of channels 0 and 3
// takes its values. The changed block must already be in the model.
void DspDiagramForm::slot_syncLinkChannel(bool isInput, int chIndex, int blockIndex)
{
    const QList<CBaseChannel *> list = channelList(isInput);
    const QList<int> set = DiagramLinks::linkedChannelSet(chIndex, list);
    // The channel is not linked, so its own row is the only one to redraw.
    if (set.isEmpty()) {
        redrawChannelRow(isInput, chIndex);
        return;
    }
    // Without a source nothing is copied, but the rows in the set are still redrawn.
    CBaseItem *source =
        chIndex >= 0 && chIndex < list.size() ? list.at(chIndex)->getItem(blockIndex) : nullptr;
    for (int c : set) {
        if (c != chIndex && source) {
            CBaseItem *item = list.at(c)->getItem(blockIndex);
            // Linked channels may hold another kind of block at this position; such a block keeps
            // its parameters.
            if (item && CBaseItem::sameKind(item, source)) {
                item->copyParamsFrom(*source);
                // Tells an editor open on the linked block to show the new values.
                emit signal_updateUI(isInput, c, blockIndex);
            }
        }
        // Runs for the source channel too if it is in the set; channels on other pages are skipped
        // by redrawChannelRow.
        redrawChannelRow(isInput, c);
    }
}
