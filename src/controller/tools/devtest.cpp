// The maintenance page's frame: filling from the device record, work modes and access codes,
// lock overlays, the language change and the reply table.
#include "devtest.h"

#include "app/accesscodes.h"
#include "app/appconfig.h"
#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "devicewindow/formdevtest.h"
#include "devicewindow/lockoverlays.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "offline/offlinedata.h"
#include "overview/comboboxeventfilter.h"
#include "pvo_lib/DevManager.h"
#include "shell/modalscope.h"
#include "tools/core/maintenancerules.h"
#include "tools/showmemorydialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHideEvent>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPushButton>
#include <QTimer>

// Fills the maintenance page from a device record or, in work mode 3, from the offline project,
// and routes device replies to handlers by their "ops" name. copyData binds the page to a device
// and comes first, because the later refreshes look their record up by m_devId. updateData,
// refreshLock and a language change each start from a fresh lookup, and followVersion redoes the
// version-dependent rows when the version or model changes. Access codes switch the panels through
// applyMode. Hiding the window cancels a factory reset still running, through the shared
// m_resetCancel.
Q_LOGGING_CATEGORY(lcDevtest, "tl.devtest")

namespace {

QString dottedQuad(uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xff)
        .arg((ip >> 8) & 0xff)
        .arg(ip & 0xff);
}

QString noNewlines(QString text)
{
    return text.remove(QLatin1Char('\n'));
}

} // namespace

devtest::devtest(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("devtest"));
    // refreshOemData assigns m_baseValues by index, so the entries must exist beforehand and
    // BaseConfigText::kKeyCount must not exceed ten.
    for (int k = 0; k < 10; ++k)
        m_baseValues << QString();
    buildForm();
    initUi();
    buildReplyTable();
    // Qt pairs the on_name_signal slots with child widgets by object name, so this has to run
    // after buildForm has created and named them.
    QMetaObject::connectSlotsByName(this);
}

devtest::~devtest()
{
    // A running reset holds its own copy of this pointer, so the cancel still reaches it after the
    // page is gone.
    if (m_resetCancel)
        m_resetCancel->cancel();
    delete m_blinkTimer;
}

void devtest::buildReplyTable()
{
    // Turns a member function into the plain callable the table stores. The table is a member
    // itself, so the captured this stays valid as long as the table does.
    const auto to = [this](void (devtest::*handler)(const QJsonObject &)) {
        return [this, handler](const QJsonObject &o) { (this->*handler)(o); };
    };
    // A name missing here is dropped by handleMessage before any device lookup. Where two names
    // share a handler, as "setCfg" and "setFactoryConfig" do, the handler still sees the name in
    // the reply: ownAnswer looks for the pending request under it.
    m_replies = OpsTable{
        {"getDebugInfo", to(&devtest::onDebugInfo)}, {"getVersion", to(&devtest::onVersion)},
        {"getOemData", to(&devtest::onGetOemData)},  {"setOemData", to(&devtest::onSetOemData)},
        {"setPtpDscp", to(&devtest::onSetting)},     {"setDscp", to(&devtest::onSetting)},
        {"setPtpDomain", to(&devtest::onSetting)},   {"getCfg", to(&devtest::onGetCfg)},
        {"setCfg", to(&devtest::onSetCfg)},          {"setFactoryConfig", to(&devtest::onSetCfg)},
        {"getGpioInfo", to(&devtest::onGetGpio)},    {"setGpioInfo", to(&devtest::onSetGpio)},
        {"testGpio", to(&devtest::onTestGpio)},
    };
}

Device_t *devtest::offlineDevice() const
{
    // The page's flag and the global mode must agree. A page filled offline gets null here once
    // g_workMode is no longer 3, so callers check the result.
    if (!m_offline || g_workMode != 3)
        return nullptr;
    OfflineData *project = OfflineData::instance();
    for (Device_t *d : qAsConst(*project->deviceList())) {
        if (d->devId == m_devId)
            return d;
    }
    return nullptr;
}

QString devtest::address() const
{
    return sb_udpip->text().trimmed();
}

void devtest::setDscpLabels(int ptpDscp, int dscp)
{
    lab_ptpdscppriority->setText(
        (g_isChinese ? QStringLiteral("PTP DSCP 优先级: ") : QStringLiteral("PTP DSCP Priority: ")) +
        QString::number(ptpDscp));
    lab_dscppriority->setText(
        (g_isChinese ? QStringLiteral("流 DSCP 优先级: ") : QStringLiteral("Stream DSCP Priority: ")) +
        QString::number(dscp));
}

void devtest::setDomainLabel(int domain)
{
    lab_ptpdomain->setText((g_isChinese ? QStringLiteral("PTP 域: ") : QStringLiteral("PTP Domain: ")) +
                           QString::number(domain));
}

// Needs m_versionPrefix and m_tempPrefix set in the current language: copyData, updateData and
// event assign both before they call this.
void devtest::fillLabels(const s_dev_detail &record)
{
    // The field follows the device while it holds what was filled in; a typed address stays.
    const QString shown = dottedQuad(record.ip);
    const QString now = sb_udpip->text().trimmed();
    if (now.isEmpty() || now == m_filledAddress)
        sb_udpip->setText(shown);
    // Updated even when a typed address stays in the field, because consoleTarget and
    // consoleDevice compare the two: equal text means the page's device, other text a typed host.
    m_filledAddress = shown;
    lab_version->setText(m_versionPrefix + (record.model == QLatin1String("vPcmDock")
                                                ? QStringLiteral("NA")
                                                : noNewlines(record.version)));
    lab_subversion->setText(record.subVersion);
    lab_oemcode->setText(noNewlines(record.oemCode));
    lab_model->setText(record.model);
    lab_temp->setText(m_tempPrefix + MaintenanceRules::temperatureText(record.temperature) +
                      QStringLiteral("℃"));
    setDscpLabels(record.ptpDscp, streamDscp(record));
}

int devtest::streamDscp(const s_dev_detail &record) const
{
    // The record's value is the fallback when the library has no entry for this id.
    if (const s_lib_dev *lib = userCallLib_getDevById(m_devId.toUtf8().constData()))
        return lib->dscp;
    return record.dscp;
}

// Work mode 3 fills the page from the project and returns before the online requests. Otherwise
// the record fills it first, and the requests at the end ask the device for the rest. An online id
// without a record leaves the page as it was.
void devtest::copyData(const QString &devId)
{
    if (g_workMode == 3) {
        // offlineDevice tests the flag and the id, so both are set before the lookup. An id the
        // project does not hold takes the flag back.
        m_offline = true;
        m_devId = devId;
        Device_t *d = offlineDevice();
        if (!d) {
            m_offline = false;
            return;
        }
        pb_reboot->hide();
        pb_resetfactory->hide();
        lab_time->setText(tr("运行时间:") + QStringLiteral(" -"));
        lab_macaddr->setText(tr("Mac地址:") + QStringLiteral(" -"));
        lab_version->setText(tr("版本:") + QStringLiteral(" -"));
        setDscpLabels(d->ptpDscp, d->dscp);
        lab_ptpdomain->hide();
        pb_modify_ptpdomain->hide();
        lab_subversion->setText(d->subVersion);
        lab_oemcode->setText(QStringLiteral(" -"));
        lab_model->setText(d->model);
        lab_temp->setText(tr("温度:") + QStringLiteral(" -"));
        if (!DevModelLists::contains(4, d->model)) {
            lab_ptpdscppriority->hide();
            pb_modify_ptpdscp->hide();
        }
        global_cover->setVisible(d->model == QLatin1String("vPcmDock"));
        // With online false, applyMode does not hide the stream DSCP row because of the version.
        applyMode(g_workMode, d->version, false);
        initCtrlWidget();
        loadOfflineGpio();
        styleButtons();
        return;
    }

    const s_dev_detail record = getDevDetail(devId, "devtest::copyData", __LINE__);
    if (record.devId.isEmpty())
        return;
    m_offline = false;
    if (!CanResetFactory)
        pb_resetfactory->hide();
    lab_time->setText(tr("运行时间:"));
    m_devId = devId;
    m_devModel = record.devModel;
    lab_macaddr->setText(tr("Mac地址：") + record.macAddr.trimmed());
    sb_udpport->setText(QStringLiteral("1000"));
    m_versionPrefix = tr("版本：");
    m_tempPrefix = tr("温度：");
    fillLabels(record);
    setDomainLabel(record.ptpDomain);
    // followVersion shows this row again if the device later turns out to be a listed model.
    if (!DevModelLists::contains(4, record.model)) {
        lab_ptpdscppriority->hide();
        pb_modify_ptpdscp->hide();
    }
    if (record.model == QLatin1String("vPcmDock")) {
        global_cover->raise();
        global_cover->show();
    } else {
        global_cover->hide();
    }
    applyMode(g_workMode, record.version, true);
    // Remembers what the rows were just set for, so that an updateData with the same version and
    // model leaves them alone.
    m_gatedVersion = record.version;
    m_gatedModel = record.model;
    // The boxes get their choices and are blanked before the text is asked for, so the reply
    // writes into prepared boxes.
    initCtrlWidget();
    sendGetDebugInfoReq();
    sendGetCfgReq();
    // Each direction adds both of its name lists: 4 rx names and 2 phyRx names give 6 receive
    // channels.
    m_gpio.setChannelCounts(int(record.rxChNameList.size() + record.phyRxChNameList.size()),
                            int(record.txChNameList.size() + record.phyTxChNameList.size()));
    sendGpio(GpioRequestKind::Get, GpioChain::getRequest(m_devId, 0));
    getCpuFreq();
    styleButtons();
}

// Shows and hides the panels, the OEM code and the model as modeView says. The two test buttons
// are only shown here; the normal-mode code in slot_customControl hides them.
void devtest::applyMode(int workMode, const QString &version, bool online)
{
    const MaintenanceRules::ModeView v = MaintenanceRules::modeView(workMode);
    managerWid->setVisible(v.consolePanel);
    if (v.consolePanel)
        managerWid->raise();
    oemWid->setVisible(v.configPanel);
    if (v.configPanel)
        oemWid->raise();
    lab_oemcode->setVisible(v.oemCode);
    lab_model->setVisible(v.model);
    if (v.testButtons) {
        pb_uartBlinking->show();
        pb_gpiosethl->show();
    }
    // A forced row ignores the version. Without force, a version lacking stream DSCP hides the row
    // online, and in the remaining cases the row keeps its state; followVersion is what shows it
    // for a version learned later.
    if (v.forceDscpRow) {
        lab_dscppriority->show();
        pb_modify_dscp->show();
        lab_dscppriority->raise();
        pb_modify_dscp->raise();
    } else if (online && !MaintenanceRules::showsStreamDscp(version)) {
        lab_dscppriority->hide();
        pb_modify_dscp->hide();
    }
}

void devtest::updateData()
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::updateData", __LINE__);
    if (record.devId.isEmpty() || m_offline)
        return;
    m_versionPrefix = tr("版本：");
    m_tempPrefix = tr("温度：");
    fillLabels(record);
    followVersion(record);
}

void devtest::followVersion(const s_dev_detail &record)
{
    // A page opened before the device answered learns its version and model only now.
    if (record.version == m_gatedVersion && record.model == m_gatedModel)
        return;
    m_gatedVersion = record.version;
    m_gatedModel = record.model;
    // Rows are only added here; hiding them is left to copyData, applyMode and the normal-mode
    // code.
    if (MaintenanceRules::showsStreamDscp(record.version) || MaintenanceRules::modeView(g_workMode).forceDscpRow) {
        lab_dscppriority->show();
        pb_modify_dscp->show();
    }
    if (DevModelLists::contains(4, record.model)) {
        lab_ptpdscppriority->show();
        pb_modify_ptpdscp->show();
    }
    global_cover->setVisible(record.model == QLatin1String("vPcmDock"));
    if (global_cover->isVisible())
        global_cover->raise();
    getCpuFreq();
}

// Reads the lock from a fresh record. Both overlays are handed over together, so nothing happens
// unless both exist.
void devtest::refreshLock()
{
    if (m_offline)
        return;
    const s_dev_detail record = getDevDetail(m_devId, "devtest::refreshLock", __LINE__);
    if (record.devId.isEmpty() || !m_translucentLock || !m_transparentLock)
        return;
    applyLockOverlays(record.devLock, m_translucentLock, m_transparentLock);
}

bool devtest::event(QEvent *e)
{
    if (e->type() != QEvent::LanguageChange)
        return QWidget::event(e);
    // Comes before the labels that carry values, so that those are written last and keep their
    // numbers in the new language.
    retranslateForm();
    if (m_offline) {
        if (Device_t *d = offlineDevice())
            setDscpLabels(d->ptpDscp, d->dscp);
        return QWidget::event(e);
    }
    const s_dev_detail record = getDevDetail(m_devId, "devtest::event", __LINE__);
    if (record.devId.isEmpty())
        return true;
    // The same prefixes as the first fill, so that a language switch changes only the language.
    m_versionPrefix = tr("版本：");
    m_tempPrefix = tr("温度：");
    fillLabels(record);
    setDomainLabel(record.ptpDomain);
    lab_time->setText(tr("运行时间：") + m_runTime);
    lab_macaddr->setText(tr("Mac地址：") + record.macAddr.trimmed());
    return QWidget::event(e);
}

// Minimising gives a spontaneous hide, and a page switch leaves window() visible, so neither
// passes the test below.
void devtest::hideEvent(QHideEvent *event)
{
    // The window closed (it may be deleted only later): a factory reset running sends no more.
    // Another page of the window shown, or the window minimised, is no close.
    if (!event->spontaneous() && !window()->isVisible() && m_resetCancel)
        m_resetCancel->cancel();
    QWidget::hideEvent(event);
}

// Runs at each reset start and moves the filter if the page now sits in another top-level window,
// so one window at a time is watched.
void devtest::watchResetWindow()
{
    // This page hidden behind another page of its window gets no hide event when the window
    // hides: the window's own hide ends the run. Switching pages hides no window.
    QWidget *top = window();
    // A page that is its own window is covered by hideEvent, and a window already watched needs no
    // second install.
    if (top == this || top == m_resetWindow)
        return;
    // The QPointer turns null when the old window is destroyed, so no filter is removed from a
    // dead object.
    if (m_resetWindow)
        m_resetWindow->removeEventFilter(this);
    m_resetWindow = top;
    top->installEventFilter(this);
}

bool devtest::eventFilter(QObject *watched, QEvent *e)
{
    // Must come before the wheel rule below, which would otherwise swallow wheel events of the
    // whole window.
    if (watched == m_resetWindow) {
        if (e->type() == QEvent::Hide && !e->spontaneous() && m_resetCancel)
            m_resetCancel->cancel();
        return QWidget::eventFilter(watched, e);
    }
    if (comboBoxEventFilter(watched, e))
        return true;
    // Wheel events of the other watched widgets stop here, so scrolling over one does not change
    // its value.
    if (e->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, e);
}

// Text that is not a JSON object parses to an empty one and is dropped. The table is asked before
// the registry, so messages meant for others cost no device lookup.
void devtest::handleMessage(QString str)
{
    const QJsonObject o = QJsonDocument::fromJson(str.toUtf8()).object();
    if (o.isEmpty() || !m_replies.handles(o.value(QLatin1String("ops")).toString()))
        return;
    if (m_offline || getDevDetail(m_devId, "devtest::handleMessage", __LINE__).devId.isEmpty())
        return;
    m_replies.dispatch(o);
}

// Returns an empty string only when the box was cancelled. A blank entry comes back as one space,
// so callers can test isEmpty for "cancelled" and still judge a blank entry as a code.
QString devtest::askCode(const QString &title, const QString &label)
{
    QInputDialog box;
    box.setObjectName(QStringLiteral("devtestCodeBox"));
    box.setWindowTitle(title);
    box.setLabelText(label);
    box.setOkButtonText(tr("确定"));
    box.setCancelButtonText(tr("取消"));
    box.setTextEchoMode(QLineEdit::Password);
    box.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    if (ModalScope::exec(this, &box) != QDialog::Accepted)
        return QString();
    const QString entered = box.textValue().trimmed();
    return entered.isEmpty() ? QStringLiteral(" ") : entered; // a blank entry is still an answer
}

void devtest::slot_customControl(QString text)
{
    if (!text.isEmpty())
        return;
    const QString entered = askCode(tr("密码"), tr("输入管理密码:"));
    if (entered.isEmpty())
        return;
    switch (MaintenanceRules::accessAction(AccessCodes(), entered)) {
    case MaintenanceRules::AccessAction::UserMode1:
        // Offline mode stays: the project's state depends on it.
        if (g_workMode != 3)
            g_workMode = 1;
        // Called with 1 even when g_workMode stays 3: the panels open while the page keeps working
        // on the project.
        applyMode(1, QString(), !m_offline);
        emit signal_userModeChanged();
        break;
    case MaintenanceRules::AccessAction::UserMode2:
        // Offline mode stays: the project's state depends on it.
        if (g_workMode != 3)
            g_workMode = 2;
        applyMode(2, QString(), !m_offline);
        emit signal_userModeChanged();
        break;
    case MaintenanceRules::AccessAction::NormalMode: {
        for (QWidget *w : {static_cast<QWidget *>(managerWid), static_cast<QWidget *>(oemWid),
                           static_cast<QWidget *>(pb_uartBlinking), static_cast<QWidget *>(pb_gpiosethl),
                           static_cast<QWidget *>(lab_oemcode), static_cast<QWidget *>(lab_model)})
            w->hide();
        const s_dev_detail record = getDevDetail(m_devId, "devtest::slot_customControl", __LINE__);
        // The panels above are closed whatever the lookup gives; the mode and the hidden-feature
        // flag are reset only with a record in hand.
        if (record.devId.isEmpty())
            break;
        if (!MaintenanceRules::showsStreamDscp(record.version)) {
            lab_dscppriority->hide();
            pb_modify_dscp->hide();
        }
        g_workMode = 0;
        g_hiddenFeatureFlag = 0;
        break;
    }
    case MaintenanceRules::AccessAction::HiddenFeature:
        g_hiddenFeatureFlag = 1;
        break;
    case MaintenanceRules::AccessAction::Wrong:
        emit signal_info(tr("密码错误!"), false);
        break;
    }
}
