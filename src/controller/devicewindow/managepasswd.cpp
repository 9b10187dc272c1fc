/*
 * Asks for a password and sends either a new password or new lock words to the device, then
 * matches the replies to what was sent. m_mode decides which fields show and what OK does: 0 sets
 * a first password, 1 confirms a lock change, 2 replaces the password. Each change is recorded in
 * m_changes together with the number of the opening it came from, before it is sent. handleReply()
 * asks m_changes whose answer a reply is, updates the device record and reports the outcome. With
 * a DSP, the device word waits until the DSP word has been accepted.
 */
#include "managepasswd.h"

#include "app/appglobals.h"
#include "core/devicesend.h"
#include "core/deviceports.h"
#include "core/deviceregistry.h"
#include "core/logtext.h"
#include "core/mainrequestbuilders.h"
#include "devicewindow/core/lockwords.h"
#include "devicewindow/core/reasontomessage.h"
#include "shell/dialogchrome.h"
#include "shell/modalscope.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcLock, "tl.devwin.lock")

DialogChrome::DragState g_drag;

// A missing key or a value that is not a string gives an empty string, so a reply without "ops"
// matches no operation.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

} // namespace

// The three rows are created for every mode, and prepareMode() chooses which of them show.
// retranslate() and applyLook() reach into the rows, so they have to follow addRow().
ManagePasswd::ManagePasswd(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ManagePasswd"));
    m_parts = SmallDialog::build(this, "title_widget", "bottom_widget");

    m_grid = new QGridLayout(m_parts.content);
    m_tips = new QLabel(m_parts.content);
    m_tips->setObjectName(QStringLiteral("tips_lab"));
    m_tips->setAlignment(Qt::AlignCenter);
    m_grid->addWidget(m_tips, 1, 0, 1, 3);
    m_oldRow = addRow(2, "old_passwd_lab", "old_passwd_le", "old_passwd_view");
    m_newRow = addRow(3, "passwd_lab", "passwd_le", "passwd_view");
    m_confirmRow = addRow(4, "comfirm_lab", "comfirm_le", "comfirm_view");
    m_oldEdit = m_oldRow.edit;
    m_newEdit = m_newRow.edit;
    m_confirmEdit = m_confirmRow.edit;

    m_parts.titleBar->installEventFilter(this);
    retranslate();
    applyLook();
    QMetaObject::connectSlotsByName(this);
    hide();
}

// Builds a label, a masked field and an eye label. The eye is a plain QLabel without a clicked
// signal, so its presses are caught through the event filter installed here; eventFilter() finds
// the field through the returned Row.
ManagePasswd::Row ManagePasswd::addRow(int row, const char *labelName, const char *editName,
                                       const char *viewName)
{
    Row r;
    r.label = new QLabel(m_parts.content);
    r.label->setObjectName(QLatin1String(labelName));
    r.edit = new QLineEdit(m_parts.content);
    r.edit->setObjectName(QLatin1String(editName));
    r.edit->setEchoMode(QLineEdit::Password);
    r.view = new QLabel(m_parts.content);
    r.view->setObjectName(QLatin1String(viewName));
    r.view->setCursor(Qt::PointingHandCursor);
    r.view->installEventFilter(this);
    m_grid->addWidget(r.label, row, 0);
    m_grid->addWidget(r.edit, row, 1);
    m_grid->addWidget(r.view, row, 2);
    return r;
}

// At a scale of 1.25 the fields are 40 px high, the eyes 30 px square and the dialog 412 px high.
// Its width is at least 650 px in Chinese or 750 px otherwise, and more when the layout's minimum
// asks for it.
void ManagePasswd::applyLook()
{
    SmallDialog::Look look;
    SmallDialog::applyLook(this, m_parts, look);
    const double s = newAdjScale;
    m_parts.content->setStyleSheet(
        QStringLiteral("QWidget{background:transparent;color:white;}"
                       "QLineEdit{background-color:rgb(24,25,27);color:white;border:1px solid #555555;"
                       "border-radius:%1px;padding-left:%2px;}"
                       "QLabel#old_passwd_view,QLabel#passwd_view,QLabel#comfirm_view{"
                       "image: url(:/new/prefix1/pic/view.png);}")
            .arg(6 * s)
            .arg(int(6 * s)));
    m_grid->setContentsMargins(int(30 * s), int(6 * s), int(30 * s), int(6 * s));
    m_grid->setHorizontalSpacing(int(10 * s));
    m_grid->setVerticalSpacing(int(10 * s));
    m_tips->setFixedHeight(int(40 * s));
    for (const Row *r : {&m_oldRow, &m_newRow, &m_confirmRow}) {
        r->edit->setFixedHeight(int(32 * s));
        r->view->setFixedSize(int(24 * s), int(24 * s));
    }
    const auto widgets = m_parts.content->findChildren<QWidget *>();
    for (QWidget *w : widgets)
        SmallDialog::setScaledFont(w, 13);
    resize(qMax(int((g_isChinese ? 520 : 600) * s), minimumSizeHint().width()), int(330 * s));
}

// The tip depends on the mode and is set in prepareMode(), which also moves the focus. It is
// therefore repeated only for a visible dialog; a hidden one gets it when it opens.
void ManagePasswd::retranslate()
{
    m_oldRow.label->setText(tr("请输入密码"));
    m_newRow.label->setText(tr("新密码"));
    m_confirmRow.label->setText(tr("确认密码"));
    m_parts.ok->setText(tr("确定"));
    m_parts.cancel->setText(tr("取消"));
    if (isVisible())
        prepareMode();
}

void ManagePasswd::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Route comes first here, while ManageLock::setLockModes() takes the device code first. All three
// are plain ints, so a swap would compile unnoticed.
void ManagePasswd::setLockModes(int routeLock, int devLock, int dspLock)
{
    m_routeLock = routeLock;
    m_devLock = devLock;
    m_dspLock = dspLock;
}

// Shows the fields m_mode needs, sets the tip and focuses the first field to fill in. The texts
// are not cleared, so a change of mode or language while the dialog is open keeps what was typed.
void ManagePasswd::prepareMode()
{
    const auto children = m_parts.content->findChildren<QWidget *>();
    const QList<QWidget *> oldRow = {m_oldRow.label, m_oldRow.edit, m_oldRow.view};
    switch (m_mode) {
    case 0:
        // Mode 0 has no earlier password to ask for: everything but the old row is shown.
        for (QWidget *w : children)
            w->setVisible(!oldRow.contains(w));
        m_tips->setText(tr("设置密码"));
        m_newEdit->setFocus();
        break;
    case 1:
        // Mode 1 needs only the current password, typed into the old row.
        for (QWidget *w : children)
            w->setVisible(w == m_tips || oldRow.contains(w));
        m_tips->setText(tr("输入密码"));
        m_oldEdit->setFocus();
        break;
    case 2:
        for (QWidget *w : children)
            w->setVisible(true);
        m_tips->setText(tr("修改密码"));
        m_oldEdit->setFocus();
        break;
    default:
        break;
    }
    // The panel's three parts share its height 1:7:2, that is 10, 70 and 20 percent as far as
    // their minimum sizes allow.
    m_parts.panelLayout->setStretch(0, 1);
    m_parts.panelLayout->setStretch(1, 7);
    m_parts.panelLayout->setStretch(2, 2);
}

// An unchanged mode returns early, so that repeated calls do not pull the focus away from the
// field being typed in.
void ManagePasswd::followMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (isVisible())
        prepareMode();
}

void ManagePasswd::execCentered(QWidget *over)
{
    // Already open (the window's buttons stay usable beside it): keep what the user has typed.
    if (isVisible())
        return;
    // The owner may have scaled the form with its own widgets: set the look again.
    applyLook();
    if (over)
        centreOverVisiblePart(this, over);
    m_accepted = false;
    // Starts a new opening. Changes sent from now on carry its number, which lets handleReply()
    // tell them from those of an earlier showing.
    m_opening = m_changes->open();
    // Passwords typed in an earlier showing must not reappear.
    m_newEdit->clear();
    m_confirmEdit->clear();
    m_oldEdit->clear();
    raise();
    // Shown before prepareMode(), since setFocus() on a hidden widget does not take effect until
    // it is shown.
    show();
    prepareMode();
    ModalScope::exec(this, this);
}

// The connection is tested first, so an unreachable device is reported before any fault in the
// entry. Local checks cover modes 0 and 2 and stop at the first failure: "a b" in both new fields
// passes the comparison and is then refused for its space. A refused entry leaves the dialog open
// with its texts.
void ManagePasswd::on_ok_bt_clicked()
{
    if (!reachable())
        return;
    const QString oldText = m_oldEdit->text();
    const QString newText = m_newEdit->text();
    const QString confirmText = m_confirmEdit->text();
    const QChar space(QLatin1Char(' '));
    switch (m_mode) {
    case 2:
        if (oldText.isEmpty())
            emit signal_information(tr("密码不能为空"), false);
        else if (newText != confirmText)
            emit signal_information(tr("两次密码输入不一致"), false);
        else if (newText.contains(space))
            emit signal_information(tr("密码中不能有空格"), false);
        else
            sendPassword(makeSetPasswordRequest(oldText, confirmText, true), confirmText);
        break;
    case 0:
        if (confirmText.isEmpty() || newText.isEmpty())
            emit signal_information(tr("密码不能为空"), false);
        else if (newText != confirmText)
            emit signal_information(tr("两次密码输入不一致"), false);
        else if (newText.contains(space))
            emit signal_information(tr("密码中不能有空格"), false);
        else
            sendPassword(makeSetPasswordRequest(QString(), confirmText, true), confirmText);
        break;
    case 1:
        // Nothing is checked locally in this mode: the device judges the password and
        // handleReply() shows its answer.
        if (m_hasDsp)
            sendDspRequest();
        else
            sendDevRequest();
        break;
    default:
        break;
    }
}

// The path for a device without a DSP: one word carries both the route and the device code.
void ManagePasswd::sendDevRequest()
{
    sendDevWord(m_oldEdit->text(), LockWords::devWord(m_routeLock, m_devLock), m_opening);
}

// Also called from handleReply(), well after OK was pressed, so reachability is tested again. The
// opening is a parameter because m_opening may have moved on by then.
void ManagePasswd::sendDevWord(const QString &password, const QString &word, int opening)
{
    if (!reachable())
        return;
    // Recorded before sending, so that the answer finds its change.
    m_changes->sentDevWord(word, opening);
    send(makeSetLockRequest(password, word), DevicePorts::kLock);
}

// The new password is recorded with the change, and before the request leaves. Passwords go to the
// settings port, the device word to the lock port.
void ManagePasswd::sendPassword(const QString &request, const QString &newPassword)
{
    m_changes->sentPassword(newPassword, m_opening);
    send(request, DevicePorts::kSettings);
}

// Besides answering, tells the user when the device is away, so callers just return on false.
bool ManagePasswd::reachable()
{
    if (DeviceSend::reachable(DeviceTarget{m_devId, DeviceBoard::Own}))
        return true;
    qCWarning(lcLock) << "ManagePasswd:" << m_devId << "is not on the network; nothing sent";
    emit signal_information(g_isChinese ? QStringLiteral("连接已断开，未发送") : QStringLiteral("Not connected, not sent"),
                            false);
    return false;
}

// Starts a change of two steps. With route 1, device 0 and DSP 2, dspWord(2) is sent now, while
// devWord(1, 0) and the password are kept in m_changes until the DSP's answer arrives.
void ManagePasswd::sendDspRequest()
{
    if (!reachable())
        return;
    const s_dev_detail record = getDevDetail(m_devId, "ManagePasswd::sendDspRequest", __LINE__);
    // An empty record means the device is not known; its model, which selects the port, is
    // missing, so nothing is sent.
    if (record.devId.isEmpty())
        return;
    const QString password = m_oldEdit->text();
    const QString word = LockWords::dspWord(m_dspLock);
    // The device word goes when the DSP word is taken, with the password typed now.
    m_changes->sentDspWord(word, password, LockWords::devWord(m_routeLock, m_devLock), m_opening);
    send(makeDspSetLockRequest(password, word), LockWords::dspSetLockPort(record.model));
}

void ManagePasswd::send(const QString &request, uint16_t port)
{
    qCDebug(lcLock).noquote() << "ManagePasswd send" << logSafeText(request) << "port" << port;
    // Addressed as it leaves: a change waiting for the socket goes only while the device is there.
    if (!DeviceSend::send(DeviceTarget{m_devId, DeviceBoard::Own}, port, request.toUtf8(), this))
        qCWarning(lcLock) << "ManagePasswd:" << m_devId << "is not on the network; not sent";
}

// Text that is not a JSON object parses to an empty one and is dropped at the "ops" test. Replies
// are handled whether or not the dialog is visible.
void ManagePasswd::handleReply(const QString &reply)
{
    const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
    const QString ops = text(o, "ops");
    if (ops != QLatin1String("setLock") && ops != QLatin1String("setPassword"))
        return;
    const s_dev_detail record = getDevDetail(m_devId, "ManagePasswd::handleReply", __LINE__);
    // The DSP lock code now in the record goes into the match along with the reply.
    const LockChanges::Answer answer = m_changes->take(o, record.dspLock);
    if (answer.kind == LockChanges::Kind::None) {
        // The main window's password probe carries no "isByself" and is no concern of the dialog.
        if (ops == QLatin1String("setLock") || o.contains(QLatin1String("isByself")))
            qCWarning(lcLock).noquote() << "ManagePasswd:" << ops << "reply to no request of ours dropped";
        return;
    }
    // A refusal ends the change here: if the DSP word is refused, the device word kept with it is
    // not sent.
    if (!answer.succ) {
        // A wrong password is "mismatch"; the dialog, if open, stays for another try.
        emit signal_information(reasonToMessage(answer.reason), false);
        return;
    }
    // Sent from the dialog as it is open now: the answer closes it. An answer to an earlier
    // opening (the user cancelled, and may have opened the dialog again since) is handled all the
    // same but leaves the dialog as it is.
    const bool live = isVisible() && answer.opening == m_changes->opening();
    switch (answer.kind) {
    case LockChanges::Kind::DspWord:
        // The record is updated before signal_lockChanged, so that listeners reading it find the
        // new code. No success is reported yet, and the dialog stays open until the device word is
        // answered too.
        updateDevDetail(m_devId, [&answer](s_dev_detail &d) { d.dspLock = answer.dspLock; });
        emit signal_lockChanged();
        // The device word follows the DSP word.
        sendDevWord(answer.password, answer.devWord, answer.opening);
        break;
    case LockChanges::Kind::DevWord:
        // Both codes come from one word and are stored in a single update.
        updateDevDetail(m_devId, [&answer](s_dev_detail &d) {
            d.routeLock = answer.codes.routeLock;
            d.devLock = answer.codes.devLock;
        });
        emit signal_lockChanged();
        report(reasonToMessage(QStringLiteral("设置成功")), live);
        break;
    case LockChanges::Kind::Password:
        // The reply dispatcher has set the record's password flag from the same answer.
        report(tr("修改密码成功"), live);
        break;
    case LockChanges::Kind::None:
        break;
    }
}

// With opening 4 on screen, an answer to a change sent from opening 3 is not live: the message
// appears but the dialog and its fields stay. An answer to opening 4 goes through succeeded() and
// hides it.
void ManagePasswd::report(const QString &message, bool live)
{
    if (live)
        succeeded(message);
    else
        emit signal_information(message, true);
}

// m_accepted is set before hide(), so code that runs once the dialog has hidden reads the final
// outcome.
void ManagePasswd::succeeded(const QString &message)
{
    emit signal_information(message, true);
    m_accepted = true;
    if (parentWidget())
        parentWidget()->setFocus();
    hide();
}

// Hides without success. An answer that arrives later still updates the record, but as the dialog
// is hidden it is only reported by message.
void ManagePasswd::leave()
{
    // The changes sent go on waiting for their answers.
    m_accepted = false;
    if (parentWidget())
        parentWidget()->setFocus();
    hide();
}

void ManagePasswd::on_cancel_bt_clicked()
{
    leave();
}

void ManagePasswd::on_close_bt_clicked()
{
    leave();
}

void ManagePasswd::keyPressEvent(QKeyEvent *event)
{
    // Enter confirms; Escape and every other key are ignored.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        on_ok_bt_clicked();
}

// Serves two kinds of watched widgets: the title bar, which drags the dialog, and the eyes, which
// reveal their own row's field. The base class result is returned in both cases, so the events
// still reach the widget.
bool ManagePasswd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parts.titleBar) {
        DialogChrome::handleDrag(this, event, g_drag);
        return QDialog::eventFilter(watched, event);
    }
    // Qt sends the release to the widget that took the press even if the pointer has left it, so
    // the field is masked again wherever the button is let go.
    for (const Row *r : {&m_oldRow, &m_newRow, &m_confirmRow}) {
        if (watched != r->view)
            continue;
        // The typed text shows only while a mouse button is held on the eye.
        if (event->type() == QEvent::MouseButtonPress)
            r->edit->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::MouseButtonRelease)
            r->edit->setEchoMode(QLineEdit::Password);
    }
    return QDialog::eventFilter(watched, event);
}
