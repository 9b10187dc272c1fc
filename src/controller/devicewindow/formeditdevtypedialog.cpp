/*
 * Drives the change of a device's type code from entry to restart. OK checks the stored id,
 * address and MAC with the typed code, looks up the current address, runs the external tool twice
 * and, if both runs succeed at an unchanged address, sends a restart and closes. The wait for the
 * tool keeps handling events, so the dialog may be destroyed while its own methods are still
 * running; QPointer guards catch that. m_running blocks a second start meanwhile. setDevInfo() has
 * to come before OK, which works on the values stored there.
 */
#include "formeditdevtypedialog.h"

#include "app/appglobals.h"
#include "app/delaymsec.h"
#include "core/deviceaddress.h"
#include "core/deviceports.h"
#include "core/devicesend.h"
#include "core/mainrequestbuilders.h"
#include "devicewindow/core/devtyperules.h"
#include "platform/childprocessguard.h"
#include "pvo_lib/libhooks.h"
#include "shell/dialogchrome.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/widgethelpers.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcDevType, "tl.devwin.devtype")

DialogChrome::DragState g_drag;

// Up to 30 checks 300 ms apart (about 9 s) for the tool to end.
constexpr int kWaitSteps = 30;
constexpr int kWaitStepMs = 300;

} // namespace

// The object names matter: connectSlotsByName() at the end pairs on_pb_ok_clicked with a child
// named pb_ok, and the other slots likewise. Renaming a child, or making that call before the
// names are set, would leave its button unconnected.
FormEditDevTypeDialog::FormEditDevTypeDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEditDevTypeDialog"));
    m_parts = SmallDialog::build(this, "title_widget", "bottom_widget");
    m_parts.ok->setObjectName(QStringLiteral("pb_ok"));
    m_parts.cancel->setObjectName(QStringLiteral("pb_cancel"));

    auto *contentLayout = new QVBoxLayout(m_parts.content);
    auto *row = new QWidget(m_parts.content);
    row->setObjectName(QStringLiteral("type_row"));
    auto *rowLayout = new QHBoxLayout(row);
    m_typeLabel = new QLabel(row);
    m_typeLabel->setObjectName(QStringLiteral("lab_type"));
    m_type = new QLineEdit(row);
    m_type->setObjectName(QStringLiteral("le_type"));
    m_type->setMaxLength(DevTypeRules::kMaxTypeLength);
    // Restricts typing only. The OK handler trims and checks the text again, since Return confirms
    // without asking the validator. The field is the validator's parent and deletes it.
    m_type->setValidator(
        new QRegularExpressionValidator(QRegularExpression(DevTypeRules::typePattern()), m_type));
    rowLayout->addStretch();
    rowLayout->addWidget(m_typeLabel);
    rowLayout->addWidget(m_type);
    rowLayout->addStretch();
    m_result = new QLabel(m_parts.content);
    m_result->setObjectName(QStringLiteral("lab_result"));
    m_result->setAlignment(Qt::AlignCenter);
    m_result->setWordWrap(true);
    contentLayout->addWidget(row);
    contentLayout->addWidget(m_result);

    // A press on a free area of the dialog drags it.
    installEventFilter(this);
    // Both calls need the widgets created above.
    retranslate();
    applyLook();
    QMetaObject::connectSlotsByName(this);
}

// kill() returns before the process has ended, so up to 1 second is given for it to go before
// m_process itself is destroyed.
FormEditDevTypeDialog::~FormEditDevTypeDialog()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

void FormEditDevTypeDialog::applyLook()
{
    SmallDialog::Look look;
    look.panelRadius = 30;
    look.titleRadius = 30;
    look.bottomRadius = 30;
    look.titleHeight = 37;
    look.titleLabelWidth = 200;
    look.closeButton = QSize(58, 37);
    look.closeIcon = 20;
    look.closeIconPath = QStringLiteral(":/new/prefix1/pic/close.png");
    look.shadowColor = QColor(QStringLiteral("#666666"));
    look.shadowBlur = 6;
    look.buttonRadius = 15;
    look.button = QSize(80, 30);
    SmallDialog::applyLook(this, m_parts, look);
    const double s = newAdjScale;
    m_parts.content->setStyleSheet(
        QStringLiteral("QWidget{background:transparent;color:white;}"
                       "QLineEdit{background-color:rgb(24,25,27);color:white;border:1px solid #555555;"
                       "border-radius:%1px;padding-left:%2px;}")
            .arg(6 * s)
            .arg(int(6 * s)));
    // The result is used without a null test, so the constructor must have named the row type_row
    // before this runs.
    m_parts.content->findChild<QWidget *>(QStringLiteral("type_row"))->setMinimumHeight(int(130 * s));
    m_typeLabel->setMaximumWidth(int(140 * s));
    m_type->setMinimumHeight(int(24 * s));
    m_type->setMaximumWidth(int(160 * s));
    m_type->setMinimumWidth(int(160 * s));
    m_result->setMinimumHeight(int(40 * s));
    for (QWidget *w : {static_cast<QWidget *>(m_typeLabel), static_cast<QWidget *>(m_type),
                       static_cast<QWidget *>(m_result)})
        SmallDialog::setScaledFont(w, 11);
    for (QPushButton *b : {m_parts.ok, m_parts.cancel})
        b->setCursor(Qt::PointingHandCursor);
    resize(int((g_isChinese ? 420 : 480) * s), int(300 * s));
}

// The input hint is set again only until the first attempt; after that the label holds a result,
// which a language change must not replace with the hint.
void FormEditDevTypeDialog::retranslate()
{
    m_typeLabel->setText(tr("输入设备类型："));
    if (m_hintShown)
        m_result->setText(tr("只能包含数字、字符、-、_，长度不能超过12"));
    m_parts.ok->setText(tr("确定"));
    m_parts.cancel->setText(tr("取消"));
}

void FormEditDevTypeDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Stores the values unchecked; OK checks them. m_ip serves that check alone, as the tool gets its
// address from addressNow().
void FormEditDevTypeDialog::setDevInfo(const QString &devId, const QString &ip, const QString &mac)
{
    m_devId = devId;
    m_ip = ip;
    m_mac = mac;
    qCDebug(lcDevType).noquote() << "FormEditDevTypeDialog setDevInfo " << devId << ip << mac;
}

// The scale or language may have changed since the constructor, so the look is set again, and
// before centring, which depends on the final size.
void FormEditDevTypeDialog::execCentered(QWidget *over)
{
    applyLook();
    if (over)
        centreOverVisiblePart(this, over);
    raise();
    ModalScope::exec(this, this);
}

// The leading :: selects the free function; without it the method would call itself.
QString FormEditDevTypeDialog::makeRebootRequest()
{
    return ::makeRebootRequest();
}

// Runs the tool to its end or to the time limit and judges it by what it printed, not by its exit
// code. False also stands for a tool that did not start and for a wait cut short.
bool FormEditDevTypeDialog::runTool(const QStringList &arguments)
{
    const QString program = ChildProcessGuard::programPath(QStringLiteral("tools/qorvex"));
    qCInfo(lcDevType).noquote() << "run" << program << arguments.join(QLatin1Char(' '));
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, arguments, QIODevice::ReadWrite);
    if (!m_process.waitForStarted(3000)) {
        qCWarning(lcDevType).noquote() << "the tool did not start:" << m_process.errorString();
        return false;
    }
    QPointer<FormEditDevTypeDialog> alive(this);
    // The state is tested before each pause, so a tool that ends after 1 s is noticed at about 1.2
    // s, on the fifth test.
    for (int i = 0; i < kWaitSteps; ++i) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        // Events are handled meanwhile: the window may be closed under this wait.
        ModalScope wait(this);
        delayMsec(kWaitStepMs);
        // Once the dialog is gone no member may be touched, hence the return before the output is
        // read.
        if (!alive || wait.abandoned())
            return false;
    }
    // Also reached when the checks run out: what was printed so far is then judged, and kill()
    // ends the process. After a normal end kill() has nothing to do.
    const QByteArray output = m_process.readAllStandardOutput();
    m_process.kill();
    m_process.waitForFinished(1000);
    qCInfo(lcDevType).noquote() << "tool output:" << QString::fromLocal8Bit(output.left(512)).trimmed();
    return DevTypeRules::runSucceeded(output);
}

// Malformed values give false before anything is started, the same answer as a failed run.
bool FormEditDevTypeDialog::enableControl(const QString &devId, const QString &ip)
{
    if (!DevTypeRules::isValidDevId(devId) || !DevTypeRules::isDottedQuad(ip))
        return false;
    return runTool(DevTypeRules::enableControlArguments(devId, ip));
}

// The id must have exactly 6 characters; the OK handler derives it from the MAC with idFromMac().
bool FormEditDevTypeDialog::setDevType(const QString &ip, const QString &type, const QString &id)
{
    if (!DevTypeRules::isDottedQuad(ip) || !DevTypeRules::isValidType(type) || id.size() != 6)
        return false;
    return runTool(DevTypeRules::setTypeArguments(ip, type, id));
}

void FormEditDevTypeDialog::setInputsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(m_type), static_cast<QWidget *>(m_parts.ok),
                       static_cast<QWidget *>(m_parts.cancel), static_cast<QWidget *>(m_parts.closeButton)})
        w->setEnabled(enabled);
}

// Runs the whole change in one call that returns only after both tool runs. An empty entry or a
// run in progress is ignored without a message; each other refusal shows the failure text and
// leaves the fields usable for another try.
void FormEditDevTypeDialog::on_pb_ok_clicked()
{
    const QString type = m_type->text().trimmed();
    if (type.isEmpty() || m_running)
        return;
    // Cleared before any result is shown, so that retranslate() leaves the result text alone.
    m_hintShown = false;
    const DevTypeRules::Problem problem = DevTypeRules::check(m_devId, m_ip, type, m_mac);
    if (problem != DevTypeRules::NoProblem) {
        qCWarning(lcDevType).noquote()
            << "not run for" << m_devId.left(64) << ":" << DevTypeRules::describe(problem);
        m_result->setText(tr("修改失败"));
        return;
    }

    // The tool is given the device's address as each run starts, and a run counts only while the
    // device is still there when it ends: a device that went, moved or is in question meanwhile
    // gets nothing more.
    const QString devId = m_devId;
    const QString ip = addressNow();
    if (ip.isEmpty()) {
        qCWarning(lcDevType).noquote() << "not run for" << devId.left(64) << ": no address now";
        m_result->setText(tr("修改失败"));
        return;
    }
    m_result->setText(tr("设备类型修改中...(大概10秒)"));
    // Set before the first wait, because clicks and keys are still delivered while the tool runs.
    setInputsEnabled(false);
    m_running = true;
    QPointer<FormEditDevTypeDialog> alive(this);
    const QString id = DevTypeRules::idFromMac(m_mac);
    bool done = enableControl(devId, ip);
    if (!alive)
        return;
    // The && chain stops at the first failure: if the first run fails, or the address differs
    // after it, setDevType() is not called and the tool does not run a second time.
    done = done && addressNow() == ip && setDevType(ip, type, id);
    if (!alive)
        return;
    done = done && addressNow() == ip;
    if (done) {
        showConfirmDialog(this, tr("修改成功并重启，请刷新列表"));
        // Restart whichever button closed the question: the new type only counts after it.
        if (!DeviceSend::send({devId, DeviceBoard::Own}, DevicePorts::kSettings,
                              makeRebootRequest().toUtf8()))
            qCWarning(lcDevType).noquote() << devId.left(64) << "has no address now; the restart is not sent";
        // The dialog may have been destroyed while the confirmation was open, so this is tested
        // before the next member call.
        if (!alive)
            return;
        close();
    } else {
        m_result->setText(tr("修改失败"));
    }
    m_running = false;
    setInputsEnabled(true);
}

// An address of 0 becomes an empty string, which the OK handler refuses. Others become dotted
// text, so two lookups can be compared as strings.
QString FormEditDevTypeDialog::addressNow() const
{
    const uint32_t ip = DeviceAddress::current(m_devId);
    return ip == 0 ? QString() : QHostAddress(ip).toString();
}

void FormEditDevTypeDialog::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Accepted even during a run, so that QDialog does not get the key and click its default
    // button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!m_running)
            on_pb_ok_clicked();
        event->accept();
        return;
    }
    // QDialog would reject the dialog on Escape; swallowing the key keeps it open until the run is
    // over.
    if (key == Qt::Key_Escape && m_running) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormEditDevTypeDialog::on_pb_cancel_clicked()
{
    close();
}

void FormEditDevTypeDialog::on_close_bt_clicked()
{
    close();
}

// The filter is installed on the dialog itself, so it sees presses on the free area and those its
// children pass up unhandled. The events then continue as usual.
bool FormEditDevTypeDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this)
        DialogChrome::handleDrag(this, event, g_drag);
    return QDialog::eventFilter(watched, event);
}
