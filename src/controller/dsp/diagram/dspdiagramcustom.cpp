// The custom editor: the working copy, its load estimate, the add menu, block and channel edits
// in it, saving and revoking.
#include "dsp/diagram/dspdiagramform.h"

#include "dsp/diagram/customeditsquestion.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"

#include "app/accesscodes.h"
#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "dsp/diagram/core/diagramcustom.h"
#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/model/cbasechannel.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/window/core/dspcpuusage.h"
#include "offline/offlinedevice.h"
#include "offline/projectbusy.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/myverticalscrollbar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// Turns a drawn size into pixels on this screen, cutting off the fraction.
int px(double v)
{
    return int(v * newAdjScale);
}

// A device that does not answer a save within this time keeps its configuration.
constexpr int kSaveTimeoutMs = 15000;

// Stands in for m_cpuUsage when there is none, so addFromMenu can pass a reference in either case.
// It is built at the first call and lives until the program ends.
const DspCpuUsage &restUsage()
{
    static const DspCpuUsage rest;
    return rest;
}

} // namespace

// Must run once, before the editor is used: on_save_bt_clicked and endSaveWait use m_saveTimer
// without testing it, and a second run would connect the buttons twice, so that one click would
// act twice.
void DspDiagramForm::setupCustomConnections()
{
    connect(diy_bt, &QPushButton::clicked, this, &DspDiagramForm::on_diy_bt_clicked);
    connect(diy_rb_forceadd, &QRadioButton::toggled, this, &DspDiagramForm::on_diy_rb_forceadd_toggled);
    connect(save_bt, &QPushButton::clicked, this, &DspDiagramForm::on_save_bt_clicked);
    connect(revoke_bt, &QPushButton::clicked, this, &DspDiagramForm::on_revoke_bt_clicked);
    connect(addAec_bt, &QPushButton::clicked, this, &DspDiagramForm::on_addAec_bt_clicked);
    connect(addAuto_bt, &QPushButton::clicked, this, &DspDiagramForm::on_addAuto_bt_clicked);
    connect(aec_config_bt, &QPushButton::clicked, this, &DspDiagramForm::on_aec_config_bt_clicked);
    connect(autoMixer_config_bt, &QPushButton::clicked, this,
            &DspDiagramForm::on_autoMixer_config_bt_clicked);
    if (auto *del = channel_menu->findChild<QPushButton *>(QStringLiteral("del_channel_bt")))
        connect(del, &QPushButton::clicked, this, &DspDiagramForm::on_del_channel_bt_clicked);
    if (auto *del = block_menu->findChild<QPushButton *>(QStringLiteral("del_block_bt")))
        connect(del, &QPushButton::clicked, this, &DspDiagramForm::on_del_block_bt_clicked);
    // The three entries left out only open a submenu, which addMenuHover does when the pointer
    // enters them. The name of each other button tells addFromMenu what to add.
    for (QPushButton *b : addWidget->findChildren<QPushButton *>()) {
        const QString name = b->objectName();
        if (name != QLatin1String("eq_bt") && name != QLatin1String("delay_bt") &&
            name != QLatin1String("fir_bt"))
            connect(b, &QPushButton::clicked, this, &DspDiagramForm::on_menu_clicked);
    }
    // Connects each button inside a submenu panel to that panel's slot. A panel that does not
    // exist is skipped.
    const auto bindPanel = [this](const char *panelName, void (DspDiagramForm::*slot)()) {
        if (auto *panel = findChild<QWidget *>(QLatin1String(panelName)))
            for (QPushButton *b : panel->findChildren<QPushButton *>())
                connect(b, &QPushButton::clicked, this, slot);
    };
    bindPanel("eq_widget", &DspDiagramForm::on_eq_menu_clicked);
    bindPanel("fir_widget", &DspDiagramForm::on_fir_menu_clicked);
    bindPanel("delay_widget", &DspDiagramForm::on_delay_menu_clicked);
    fir_bt = addWidget->findChild<QPushButton *>(QStringLiteral("fir_bt"));
    // The indicator must stand out on the dark tool bar.
    diy_rb_forceadd->setStyleSheet(
        QStringLiteral(
            "QRadioButton{color:white;}QRadioButton::indicator{width:%1px;height:%1px;border-radius:%2px;"
            "border:1px solid #888888;background-color:rgb(27,28,33);}"
            "QRadioButton::indicator:checked{background-color:rgb(94,57,254);}")
            .arg(px(12))
            .arg(px(12) / 2));
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveTimeoutMs);
    // Has no fixed interval, since it is started with 0 for a fresh reply and with 300 ms while
    // the user is busy.
    m_carryTimer = new QTimer(this);
    m_carryTimer->setSingleShot(true);
    connect(m_carryTimer, &QTimer::timeout, this, &DspDiagramForm::liveCarry);
    connect(m_saveTimer, &QTimer::timeout, this, [this] {
        qWarning() << "DspDiagramForm: no answer to the saved configuration";
        endSaveWait();
    });
}

// Enter on an add-menu entry: the three submenus open beside it, the plain entries close them.
bool DspDiagramForm::addMenuHover(QObject *watched, QEvent *e)
{
    // Each path returns false, so the button still gets its Enter event and can show its own hover
    // look.
    if (e->type() != QEvent::Enter || !addWidget->isAncestorOf(qobject_cast<QWidget *>(watched)))
        return false;
    auto *entry = qobject_cast<QPushButton *>(watched);
    if (!entry)
        return false;
    const QString name = entry->objectName();
    // The part before the underscore links an entry to its panel: eq_bt opens eq_widget.
    const QString prefix = name.section(QLatin1Char('_'), 0, 0);
    if (name == QLatin1String("eq_bt") || name == QLatin1String("delay_bt") ||
        name == QLatin1String("fir_bt")) {
        QWidget *sub = findChild<QWidget *>(prefix + QStringLiteral("_widget"));
        if (!sub)
            return false;
        // An online device without FIR does not get the submenu opened. on_diy_bt_clicked greys
        // the entry under the same condition.
        if (online() && prefix == QLatin1String("fir") && !(m_dspData && m_dspData->hasFir()))
            return false;
        for (const char *other : {"eq_widget", "delay_widget", "fir_widget"})
            if (auto *w = findChild<QWidget *>(QLatin1String(other)); w && w != sub)
                w->hide();
        sub->adjustSize();
        // The submenu stands right of the add menu, level with its entry. If it would pass the
        // lower edge it is moved up to leave px(18) free, and if it would pass the right edge it
        // goes to the left side of the add menu.
        int x = addWidget->x() + addWidget->width();
        int y = addWidget->y() + entry->y();
        if (sub->height() + y > height())
            y = height() - px(18) - sub->height();
        if (sub->width() + x > width())
            x = addWidget->x() - sub->width();
        sub->move(x, y);
        sub->show();
        sub->raise();
        return false;
    }
    // Entering either of these two entries leaves an open submenu as it is; the other plain
    // entries close it.
    if (name != QLatin1String("noisegate_bt") && name != QLatin1String("ducker_bt"))
        for (const char *other : {"eq_widget", "delay_widget", "fir_widget"})
            if (auto *w = findChild<QWidget *>(QLatin1String(other)))
                w->hide();
    return false;
}

// Points the rows at one configuration, the device's or the working copy. The form then works on
// the channels and nodes of data itself, so it has to be called again after they are replaced or
// deleted. Null keeps the present binding.
void DspDiagramForm::bindData(CDeviceDspData *data)
{
    if (!data)
        return;
    i2sInNum = data->getI2sChInNum();
    i2sOutNum = data->getI2sChOutNum();
    netInNum = data->getNetChInNum();
    netOutNum = data->getNetChOutNum();
    // The stated node count is limited to the nodes present, so row loops can index the list: a
    // count of 2 with one node gives 1.
    aecChNum = qBound(0, data->getAecChNum(), int(data->aecNodes()->size()));
    autoMixerChNum = qBound(0, data->getAutoMixerChNum(), int(data->automixNodes()->size()));
    inputs = data->getInputChannels();
    outputs = data->getOutputChannels();
    aecNodes = data->aecNodes();
    automixNodes = data->automixNodes();
    // Null stands for the normal state, rows showing m_dspData. Comparing it with diyData tells
    // the carry methods whether the working copy is on screen.
    m_bound = data == m_dspData ? nullptr : data;
    m_links.collect(data);
}

// At each place in a chain a line and an add button share the spot, and the mode decides which is
// seen. The lists are walked only as far as both reach, in rows and in places.
void DspDiagramForm::applyDiyVisibility()
{
    for (int r = 0; r < inputLines.size() && r < inputAddBts.size(); ++r)
        for (int p = 0; p < inputLines.at(r).size() && p < inputAddBts.at(r).size(); ++p) {
            inputLines.at(r).at(p)->setVisible(!isDiyMode);
            inputAddBts.at(r).at(p)->setVisible(isDiyMode);
        }
    for (int r = 0; r < outputLines.size() && r < outputAddBts.size(); ++r)
        for (int p = 0; p < outputLines.at(r).size() && p < outputAddBts.at(r).size(); ++p) {
            outputLines.at(r).at(p)->setVisible(!isDiyMode);
            outputAddBts.at(r).at(p)->setVisible(isDiyMode);
        }
}

// Must follow each change of the working copy, since m_cpuUsage is also what the next add or paste
// is checked against. The label is resized to its text, and the tools behind it are then moved
// clear of it.
void DspDiagramForm::estimateLoad()
{
    if (!diyData || !m_cpuUsage)
        return;
    DiagramLoad::estimate(diyData, m_cpuUsage);
    diy_cpu->setText(DiagramLoad::cpuText(*m_cpuUsage));
    diy_cpu->resize(diy_cpu->sizeHint().width(), diy_cpu->height());
    fitToolBar();
}

void DspDiagramForm::resetLoad()
{
    if (m_cpuUsage)
        m_cpuUsage->resetEstimate();
}

void DspDiagramForm::on_diy_rb_forceadd_toggled(bool checked)
{
    isForceAdd = checked;
}

// Switches between the live view and the editor. Saving and revoking call it too, to leave the
// editor. Leaving neither deletes the working copy nor binds the rows elsewhere; the caller or the
// device's answer does that.
void DspDiagramForm::on_diy_bt_clicked()
{
    isDiyMode = !isDiyMode;
    channel_menu->hide();
    if (!m_dspData)
        return;
    // Nodes run at 48 kHz only.
    const bool at48k = m_dspData->getSampleRate() == 48000;
    // Offline, the sample rate alone decides; online the device must also have the feature.
    const bool canAec = at48k && (!online() || m_dspData->hasRtc());
    const bool canAuto = at48k && (!online() || m_dspData->hasAutomix());
    if (fir_bt) {
        const bool grey = online() && !m_dspData->hasFir();
        fir_bt->setStyleSheet(grey ? QStringLiteral("QPushButton{background-color:%1;color:rgb(100,100,100);"
                                                    "padding-left:%2px;padding-right: %2px;}")
                                         .arg(QStringLiteral("rgb(27,28,33)"))
                                         .arg(px(5))
                                   : QString());
        fir_bt->setCursor(grey ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    if (isDiyMode) {
        if (!diyData) {
            auto *copy = new CDeviceDspData;
            // If the configuration cannot be copied, the half-filled copy is deleted and the mode
            // goes back, so diyData is either null or complete.
            if (!DiagramCustom::copyConfig(m_dspData, copy, !online())) {
                delete copy;
                isDiyMode = false;
                slot_showTips(tr("读取配置失败"), false);
                return;
            }
            diyData = copy;
            // Records the starting point of the copy. carryIntoCopy and hasUnsavedCustomEdits
            // measure against it to tell the user's edits from changes made elsewhere.
            m_copyBase.take(*m_dspData, *diyData);
            m_copySaved = false;
        } else {
            // A copy kept from before (a save refused or unanswered) takes what changed since.
            carryIntoCopy(m_dspData);
        }
        bindData(diyData);
        estimateLoad();
        diy_bt->hide();
        diy_cpu->show();
        diy_rb_forceadd->setText(g_isChinese ? QStringLiteral("强制添加") : QStringLiteral("ForceAdd"));
        diy_rb_forceadd->adjustSize();
        // Each opening starts without force-add. The flag is also cleared directly, because
        // setChecked sends no signal when the button was already unchecked.
        diy_rb_forceadd->setChecked(false);
        isForceAdd = false;
        diy_rb_forceadd->show();
        save_bt->show();
        revoke_bt->show();
        addAec_bt->setVisible(canAec);
        addAuto_bt->setVisible(canAuto);
    } else {
        // The tools disappear while the rows may still show the working copy, for example until a
        // device answers a save.
        diy_bt->show();
        for (QWidget *w : {static_cast<QWidget *>(diy_cpu), static_cast<QWidget *>(diy_rb_forceadd),
                           static_cast<QWidget *>(save_bt), static_cast<QWidget *>(revoke_bt),
                           static_cast<QWidget *>(addAec_bt), static_cast<QWidget *>(addAuto_bt)})
            w->hide();
    }
    fitToolBar();
    applyDiyVisibility();
    refreshChannels();
    if (m_bound)
        syncRowsToBound(false); // a kept working copy may hold more node rows
}

void DspDiagramForm::fitToolBar()
{
    // The tool bar's places are drawn for 1920 x 1080 and English; where a text needs more room
    // (small screens, where fonts shrink less than sizes, or longer texts) a tool moves right of
    // the one before it instead of covering it. Each pass starts from the drawn places.
    const QList<QWidget *> order = {addAec_bt, addAuto_bt, diy_bt,  save_bt, revoke_bt,           diy_cpu,
                                    diy_rb_forceadd, pb_mic, autoMixer_config_bt, aec_config_bt};
    const int gap = px(8);
    int right = -1;
    for (QWidget *w : order) {
        if (!w)
            continue;
        // The drawn position is stored at the first pass. Without it, each further pass would
        // start from places already shifted and the tools would drift to the right.
        if (!w->property("toolX").isValid())
            w->setProperty("toolX", w->x());
        int x = w->property("toolX").toInt();
        // With a gap of 8, a tool drawn at 290 behind one ending at 300 moves to 308. Hidden tools
        // take no room. isHidden is used because it tells whether the tool itself was hidden, even
        // while the form is not on screen.
        if (!w->isHidden() && right >= 0 && x < right + gap)
            x = right + gap;
        w->move(x, w->y());
        if (!w->isHidden())
            right = x + w->width();
    }
    // The force-add choice sits on the buttons' middle line.
    diy_rb_forceadd->move(diy_rb_forceadd->x(), diy_cpu->y() + (diy_cpu->height() - diy_rb_forceadd->height()) / 2);
}

void DspDiagramForm::on_save_bt_clicked()
{
    if (!showConfirmDialog(this, tr("是否确定保存？")))
        return;
    hidePopups();
    if (online()) {
        if (!diyData)
            return;
        // Changes the other pages made meanwhile go out with the user's structure, not the
        // copy's old values of them.
        if (!carryIntoCopy(m_dspData)) {
            slot_showTips(tr("设备的配置已改变，请撤回后重新编辑"), false);
            return;
        }
        // Only the config object inside the copy's JSON is sent. A missing one yields an empty
        // object here.
        const QJsonObject config = QJsonDocument::fromJson(diyData->toJson().toUtf8())
                                       .object()
                                       .value(QLatin1String("config"))
                                       .toObject();
        emit signal_sendTcpMsg(DiagramRequests::makeSetConfigRequest(config));
        // The two flags end at different times. m_saveWaiting ends with the timeout or a revoke
        // and tells whether the rows still wait; m_saveOutstanding ends only with the answer, so
        // that one arriving late is still recognised by takeSaveReply.
        m_saveWaiting = true;
        m_saveOutstanding = true;
        m_saveTimer->start();
        // Leaves the editor but keeps diyData, so the rows go on showing the user's structure
        // until the device answers.
        if (isDiyMode)
            on_diy_bt_clicked();
        return;
    }
    // Offline without a working copy there is nothing to write, and the save counts as done.
    if (!diyData) {
        slot_showTips(tr("保存配置成功"), true);
        if (isDiyMode)
            on_diy_bt_clicked();
        return;
    }
    if (!offlineData) {
        slot_showTips(tr("保存配置失败"), false);
        return;
    }
    // The autosave reads the project from the pool: write only while no save runs.
    ProjectBusy::whenFree(this, [this] {
        // Checked again because this may run later than the click, when the copy or the project
        // may be gone.
        if (!diyData || !offlineData)
            return;
        // A project can hold several configurations; the one matching its sample rate is written.
        // A negative position means that there is none.
        const int at = DiagramCustom::findCurConfig(offlineData->dspConfigList, int(offlineData->sampleRate));
        CDeviceDspData *cur = at < 0 ? nullptr : offlineData->dspConfigList.at(at);
        if (!cur) {
            slot_showTips(tr("保存配置失败"), false);
            return;
        }
        // The project's own changes since the copy was taken stay.
        if (!carryIntoCopy(cur)) {
            slot_showTips(tr("设备的配置已改变，请撤回后重新编辑"), false);
            return;
        }
        if (!DiagramCustom::copyConfig(diyData, cur, true)) {
            slot_showTips(tr("保存配置失败"), false);
            return;
        }
        slot_showTips(tr("保存配置成功"), true);
        emit signal_closeall();
        // Deletes the blocks the rows still refer to. bindData(cur) must therefore come before
        // on_diy_bt_clicked and refreshChannels, which draw the rows again.
        dropWorkingCopy();
        if (cur != m_dspData)
            m_dspData = cur;
        emit signal_refreshOfflineData(cur);
        bindData(cur);
        if (isDiyMode)
            on_diy_bt_clicked();
        updatePaging();
        refreshChannels();
        applyColumnWidths();
    });
}

void DspDiagramForm::on_revoke_bt_clicked()
{
    if (!showConfirmDialog(this, tr("是否确定撤回？")))
        return;
    hidePopups();
    // The editor is left while the copy still exists, because leaving redraws the rows from it.
    // Only then is the copy dropped and the device's configuration bound.
    if (isDiyMode)
        on_diy_bt_clicked();
    // Ends the wait but leaves m_saveOutstanding set: a configuration already sent cannot be
    // called back, and its answer is still taken.
    m_saveWaiting = false;
    if (m_saveTimer)
        m_saveTimer->stop();
    if (diyData) {
        dropWorkingCopy();
        bindData(m_dspData);
        refreshUI(m_dspData);
    }
}

// Deletes the working copy together with its base and its load estimate. The rows are not touched,
// so a caller that had the copy on screen must bind other data before the next redraw.
void DspDiagramForm::dropWorkingCopy()
{
    const bool had = diyData != nullptr;
    m_bound = nullptr;
    delete diyData;
    diyData = nullptr;
    m_copyBase.clear();
    m_copySaved = false;
    if (had)
        resetLoad();
}

// Brings changes made in current since the copy was taken into the copy, keeping the user's edits.
// False means that there is no copy, no current data, or that the two could not be joined; saving
// then stops and asks for a revoke.
bool DspDiagramForm::carryIntoCopy(const CDeviceDspData *current)
{
    if (!diyData || !current)
        return false;
    const bool shown = m_bound == diyData;
    if (shown)
        hidePopups(); // their blocks may be read anew
    if (!m_copyBase.rebase(diyData, *current))
        return false;
    // The copy's channels and nodes were read anew: the rows follow them.
    if (shown) {
        bindData(diyData);
        refreshChannels();
    }
    return true;
}

void DspDiagramForm::scheduleLiveCarry(const QJsonObject &reply)
{
    // Lets only confirmed settings through, and only while the copy is on screen: a setMute with
    // result succ schedules a carry, a setConfig does not. The timer runs with 0 ms, that is,
    // after the present event is handled, and replies arriving before it fires share one carry.
    const QString ops = reply.value(QLatin1String("ops")).toString();
    if (!diyData || m_bound != diyData || !m_carryTimer || !ops.startsWith(QLatin1String("set")) ||
        ops == QLatin1String("setConfig") || reply.value(QLatin1String("result")).toString() != QLatin1String("succ"))
        return;
    // After this reply has reached the pages that store it.
    if (!m_carryTimer->isActive())
        m_carryTimer->start(0);
}

// The counterpart of carryIntoCopy for changes arriving during editing. It waits for menus to
// close instead of closing them. The conditions are tested again because the copy may have been
// dropped since the timer was started.
void DspDiagramForm::liveCarry()
{
    if (!diyData || m_bound != diyData || !m_dspData)
        return;
    // An open modal dialog or any visible popup counts as busy. The timer then tries again every
    // 300 ms until the user is done.
    bool busy = QApplication::activeModalWidget() != nullptr;
    for (QWidget *w : qAsConst(m_popups))
        busy = busy || w->isVisible();
    if (busy) {
        m_carryTimer->start(300); // the user is choosing: the rows stay put meanwhile
        return;
    }
    // If the change cannot be joined, the rows stay as they are, without a message; a later save
    // makes the same attempt and reports it.
    if (!m_copyBase.rebase(diyData, *m_dspData))
        return;
    bindData(diyData);
    refreshInput();
    refreshOutput();
}

bool DspDiagramForm::hasUnsavedCustomEdits() const
{
    // After a confirmed save the copy exists until the configuration has been read back, but it no
    // longer holds anything that could be lost.
    if (!diyData || m_copySaved)
        return false;
    // Offline, the copy is compared with the project's configuration for the current sample rate,
    // the same one a save writes to; m_dspData serves if there is none.
    const CDeviceDspData *current = m_dspData;
    if (!online() && offlineData) {
        const int at = DiagramCustom::findCurConfig(offlineData->dspConfigList, int(offlineData->sampleRate));
        if (at >= 0)
            current = offlineData->dspConfigList.at(at);
    }
    // With nothing to compare against, the copy counts as edited, so the user is asked rather than
    // losing it silently.
    return !current || m_copyBase.hasEdits(*diyData, *current);
}

// Ends the wait for the device's answer to a save that failed, was refused or got no answer:
// the rows show the device's configuration again (the device kept it) and the working copy stays
// for the next opening of the editor.
void DspDiagramForm::endSaveWait()
{
    m_saveTimer->stop();
    if (!m_saveWaiting)
        return;
    m_saveWaiting = false;
    slot_showTips(tr("保存配置失败"), false);
    // If the user has opened the editor again meanwhile, the rows rightly show the working copy
    // and are left alone.
    if (isDiyMode || !m_dspData)
        return;
    emit signal_closeall();
    bindData(m_dspData);
    updatePaging();
    // The columns may have been widened for the user's longer chains. Their minimum is released
    // before the redraw, and applyColumnWidths follows once the rows are back.
    output_widget->setMinimumWidth(0);
    input_widget->setMinimumWidth(0);
    refreshChannels();
    applyColumnWidths();
}

// Returns true if the reply belongs to a save sent from here, whether it succeeded or not, and
// false for all other replies.
bool DspDiagramForm::takeSaveReply(const QJsonObject &reply)
{
    if (!m_saveOutstanding || reply.value(QLatin1String("ops")).toString() != QLatin1String("setConfig"))
        return false;
    m_saveOutstanding = false;
    if (reply.value(QLatin1String("result")).toString() == QLatin1String("succ")) {
        m_saveWaiting = false;
        m_saveTimer->stop();
        // Stops the question about unsaved edits during the time until the configuration is read
        // back.
        m_copySaved = true;
        slot_showTips(tr("保存配置成功"), true);
        // The DSP window reads the saved configuration back; taking it drops the working copy.
        emit signal_sendMsg(DiagramRequests::makeGetVersionRequest());
        return true;
    }
    qWarning() << "DspDiagramForm: the device refused the configuration:"
               << reply.value(QLatin1String("reason")).toString();
    // After a timeout or a revoke the rows have already been dealt with, so a late refusal only
    // shows the message.
    if (m_saveWaiting)
        endSaveWait();
    else
        slot_showTips(tr("保存配置失败"), false);
    return true;
}

void DspDiagramForm::slot_customControl(QString text)
{
    Q_UNUSED(text)
    if (!DiagramCustom::supportsCustom(netInNum + i2sInNum, netOutNum + i2sOutNum)) {
        ModalScope::message(this, QMessageBox::Information, tr("提示"), tr("该设备不支持自定义功能!"));
        return;
    }
    QInputDialog dialog;
    dialog.setOkButtonText(tr("确定"));
    dialog.setCancelButtonText(tr("取消"));
    dialog.setWindowTitle(tr("密码"));
    dialog.setLabelText(tr("输入管理密码:"));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setModal(true);
    if (ModalScope::exec(this, &dialog) != QDialog::Accepted)
        return;
    // The right code only makes diy_bt visible; the editor opens when that button is clicked.
    if (AccessCodes().accepts(SettingsKeys::AccessDspCustom, dialog.textValue())) {
        diy_bt->show();
        return;
    }
    ModalScope::message(this, QMessageBox::Information, tr("提示"), tr("密码错误!"));
}

// ---- Adding blocks -------------------------------------------------------------------------

void DspDiagramForm::on_addButton_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    hidePopups();
    const QStringList parts = button->objectName().split(QLatin1Char(':'));
    if (parts.size() < 4)
        return;
    const bool isInput = parts.at(1) == QLatin1String("In");
    // Add buttons carry the channel number, while the strips are counted per page: with m_idStart
    // 8, channel 10 is strip 2. The range check below covers a button whose channel is not on this
    // page.
    const int row = parts.at(2).toInt() - m_idStart;
    const QList<DiagramStripBase *> strips =
        isInput ? QList<DiagramStripBase *>(inputForms.begin(), inputForms.end())
                : QList<DiagramStripBase *>(outputForms.begin(), outputForms.end());
    if (row < 0 || row >= strips.size())
        return;
    // Kept as the insert position, which addFromMenu hands on when an entry is chosen.
    addPosText = button->objectName();
    addWidget->adjustSize();
    const QPoint at = button->mapTo(this, QPoint(button->width(), 0));
    DiagramStripBase *strip = strips.at(row);
    int x = at.x();
    // The menu opens at the top edge of the strip's bottom bar, one scaled pixel lower. Where it
    // does not fit below, it is moved up to leave px(18) free at the lower edge of the form.
    int y = strip->mapTo(this, QPoint(0, strip->height())).y() - int(strip->bottomBarHeight() - newAdjScale);
    if (addWidget->height() + y > height())
        y = height() - px(18) - addWidget->height();
    if (addWidget->width() + x > width())
        x = width() - addWidget->width();
    addWidget->move(x, y);
    addWidget->show();
    addWidget->raise();
}

// Gives the project's rate offline and the registry's rate online. On false, *rate is left
// untouched, so callers must test the result.
bool DspDiagramForm::deviceSampleRate(int *rate) const
{
    if (!online()) {
        if (!offlineData)
            return false;
        *rate = int(offlineData->sampleRate);
        return true;
    }
    const s_dev_detail record = getDevDetail(m_devId, "DspDiagramForm::deviceSampleRate", __LINE__);
    if (record.devId.isEmpty())
        return false;
    *rate = record.sampleRate;
    return true;
}

// menuOnly is true for entries of the add menu itself, which then closes alone; entries of a
// submenu close every popup.
void DspDiagramForm::addFromMenu(const QString &entry, bool menuOnly)
{
    int rate = 0;
    if (!diyData || !deviceSampleRate(&rate))
        return;
    // Works on the working copy. A toast in the result means refusal, and its text is translated
    // here; otherwise the two redraw flags name the sides to draw again.
    const DiagramAdd::Result r = DiagramAdd::addBlock(
        diyData, m_dspData, m_cpuUsage ? *m_cpuUsage : restUsage(), isForceAdd, addPosText, entry, rate);
    const bool isDelay = DiagramAdd::delaySeconds(entry) > 0;
    if (r.toast) {
        slot_showTips(tr(r.toast), false);
        // A refused delay closes the menus; other refusals leave them open.
        if (isDelay) {
            hidePopups();
            estimateLoad();
        }
        return;
    }
    if (r.redrawInput)
        redrawSide(true);
    if (r.redrawOutput)
        redrawSide(false);
    if (menuOnly)
        addWidget->hide();
    else
        hidePopups();
    estimateLoad();
}

// Redraws one column after its chains changed. For models in the list the minimum width is left
// alone. For others it is released first, so the column can shrink after a deletion, and then
// computed from the new rows.
void DspDiagramForm::redrawSide(bool isInput)
{
    bool known = false;
    const QString model = modelText(&known);
    QWidget *column = isInput ? input_widget : output_widget;
    if (DevModelLists::contains(11, model)) {
        isInput ? refreshInput() : refreshOutput();
    } else {
        column->setMinimumWidth(0);
        isInput ? refreshInput() : refreshOutput();
        column->setMinimumWidth(isInput ? getMinInputWidth() : getMinOutputWidth());
    }
    column->adjustSize();
}

void DspDiagramForm::on_menu_clicked()
{
    if (QObject *s = sender())
        addFromMenu(s->objectName(), true);
}

void DspDiagramForm::on_eq_menu_clicked()
{
    if (QObject *s = sender())
        addFromMenu(s->objectName(), false);
}

void DspDiagramForm::on_fir_menu_clicked()
{
    if (QObject *s = sender())
        addFromMenu(s->objectName(), false);
}

void DspDiagramForm::on_delay_menu_clicked()
{
    if (!m_dspData)
        return;
    if (QObject *s = sender())
        addFromMenu(s->objectName(), false);
}

void DspDiagramForm::on_del_block_bt_clicked()
{
    block_menu->hide();
    if (!isDiyMode)
        return;
    // Only the flag matters here: while the device's model is unknown, no block is deleted.
    bool known = false;
    modelText(&known);
    if (!known)
        return;
    const QStringList parts = curBlockText.split(QLatin1Char(':'));
    if (parts.size() < 4)
        return;
    const bool isInput = parts.at(1) == QLatin1String("In");
    if (!isInput && parts.at(1) != QLatin1String("Out"))
        return;
    // Unlike add buttons, block names count the strip within the page, so m_idStart is added:
    // strip 2 with m_idStart 8 is channel 10.
    if (CBaseChannel *channel = channelAt(isInput, m_idStart + parts.at(2).toInt())) {
        // The editor's id is made from channel and position, so the close signal goes out before
        // removeItem, while the position still means this block.
        emit signal_close(blockEditorIdOf(m_idStart + parts.at(2).toInt(), parts.at(3).toInt(), isInput));
        channel->removeItem(parts.at(3).toInt());
    }
    redrawSide(isInput);
    estimateLoad();
}

// The custom editor's channel paste: any structure, the whole chain replaced, nothing sent.
void DspDiagramForm::pasteChannelCustom(bool isInput, int index)
{
    // The sample rate is needed for judging the load of the new chain, so without one nothing is
    // pasted.
    int rate = 0;
    if (!diyData || !m_cpuUsage || !deviceSampleRate(&rate))
        return;
    const CBaseChannel *source = channelAt(isInput, isInput ? copiedInputIndex : copiedOutputIndex);
    CBaseChannel *target = channelAt(isInput, index);
    if (!source || !target)
        return;
    const DiagramCustom::PasteResult r =
        DiagramCustom::pasteChain(diyData, m_dspData, m_cpuUsage, isForceAdd, source, target, rate);
    // Runs before the result is looked at, so the load shown is right after a refused paste too.
    // Message and change are judged separately: r.succ only sets the look of the message, and
    // r.changed decides about the redraw.
    estimateLoad();
    if (r.toast)
        slot_showTips(tr(r.toast), r.succ);
    if (!r.changed)
        return; // the menu stays open
    redrawSide(isInput);
    channel_menu->hide();
}

// ---- Closing with unsaved edits ------------------------------------------------------------

namespace CustomEditsQuestion {

// The diagram is reached through several windows, each of which may not exist yet. A missing one
// means that nothing was edited.
bool pending(const DevWin *win)
{
    const DeviceWindow *dw = win ? win->deviceWindow() : nullptr;
    DevDspDialog *dsp = dw ? dw->dspWindow() : nullptr;
    return dsp && dsp->form().pg_diagram && dsp->form().pg_diagram->hasUnsavedCustomEdits();
}

QString questionText(Closing what)
{
    // The macro only marks the texts for the translation files. The lookup happens in the
    // translate call below each time the question is asked, so it follows the language in use
    // then.
    const char *text =
        what == Closing::Program
            ? QT_TRANSLATE_NOOP("CustomEditsQuestion",
                                "DSP自定义编辑的修改尚未保存，退出软件将丢弃这些修改。是否退出？")
        : what == Closing::OfflineMode
            ? QT_TRANSLATE_NOOP(
                  "CustomEditsQuestion",
                  "DSP自定义编辑的修改尚未保存，退出离线模式将关闭设备窗口并丢弃这些修改。是否退出离线模式？")
            : QT_TRANSLATE_NOOP("CustomEditsQuestion",
                                "DSP自定义编辑的修改尚未保存，关闭窗口将丢弃这些修改。是否关闭？");
    return QCoreApplication::translate("CustomEditsQuestion", text);
}

bool askDiscard(QWidget *owner, Closing what)
{
    // The program's own Yes/No: no answer is the default or holds the focus, so neither Enter
    // nor a stray Space decides; Escape is No.
    return askYesNo(owner, QCoreApplication::translate("CustomEditsQuestion", "提示"), questionText(what));
}

bool mayClose(QWidget *owner, const QList<DevWin *> &wins, Closing what)
{
    // The first window with unsaved edits triggers the question, and its answer holds for the
    // whole list, so the user is asked at most once. An empty list may close at once.
    for (const DevWin *win : wins)
        if (pending(win))
            return askDiscard(owner, what);
    return true;
}

} // namespace CustomEditsQuestion
