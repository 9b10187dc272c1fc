/*
 * Shows the local adapters as rows of which one is checked, and carries the chosen address into
 * the device registry. recv_changeLanguage_signal() refreshes the registry's adapter list and
 * rebuilds the rows when the set has changed. Until OK is pressed a clicked row lives in
 * m_selectedIp alone; OK writes it to curIp and then emits the signal. checkNetChange() compares
 * the adapter list before and after such a refresh and either selects by itself or brings the
 * dialog up, at once or when the program becomes active. The helpers below hold the registry's
 * lock for one read or write only.
 */
#include "selectnetdialog.h"

#include "app/appglobals.h"
#include "core/adapterlist.h"
#include "core/deviceregistry.h"
#include "shell/dialogchrome.h"
#include "shell/netitemform.h"
#include "shell/widgethelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

// One drag state for the whole file; eventFilter() hands it to the chrome code between mouse
// events.
DialogChrome::DragState g_drag;

QString registryCurIp()
{
    // The returned string is a copy made under the lock, so the caller works on it with no lock
    // held.
    QReadLocker locker(&g_deviceRegistry->lock);
    return g_deviceRegistry->curIp;
}

void setRegistryCurIp(const QString &ip)
{
    QWriteLocker locker(&g_deviceRegistry->lock);
    g_deviceRegistry->curIp = ip;
}

QList<s_local_adapter> registryAdapters()
{
    // Returns a copy for the same reason: the loops over it may run long, while a refresh needs
    // the write lock.
    QReadLocker locker(&g_deviceRegistry->lock);
    return g_deviceRegistry->localAdapterList;
}

} // namespace

// Lays everything out in unscaled design coordinates, scales the finished form, and only then
// builds the adapter rows.
SelectNetDialog::SelectNetDialog(QWidget *parent)
    : QDialog(parent)
{
    resize(580, 429);
    const DialogChrome::Parts parts = DialogChrome::build(this, 559, 419, 514);
    m_titleBar = parts.titleBar;
    m_titleBar->setGeometry(0, 0, 514, 30);
    parts.closeButton->setGeometry(514, 0, 45, 30);
    parts.closeButton->setIcon(QIcon(QStringLiteral(":/new/prefix1/pic/close.png")));
    connect(parts.closeButton, &QPushButton::clicked, this, &SelectNetDialog::on_close_bt_clicked);

    m_title = DialogChrome::addTitleLabel(m_titleBar);

    m_listArea = new QScrollArea(parts.panel);
    m_listArea->setObjectName(QStringLiteral("scrollArea"));
    m_listArea->setGeometry(59, 45, 441, 301);
    m_listArea->setWidgetResizable(false);
    m_listArea->setStyleSheet(QStringLiteral("QScrollArea{background-color:rgb(24,25,27);border:none;}"
                                             "QWidget#netListContents{background-color:rgb(24,25,27);}"
                                             "QLabel{color:white;}"));
    // No parent is needed here, since setWidget() below makes the scroll area the owner.
    m_listContents = new QWidget;
    m_listContents->setObjectName(QStringLiteral("netListContents"));
    m_listContents->resize(441, 301);
    m_listArea->setWidget(m_listContents);

    QHBoxLayout *rowLayout = DialogChrome::addButtonRow(parts.panel, 362, 40);
    m_ok = new QPushButton(rowLayout->parentWidget());
    m_ok->setObjectName(QStringLiteral("ok_bt"));
    m_cancel = new QPushButton(rowLayout->parentWidget());
    m_cancel->setObjectName(QStringLiteral("cancel_bt"));
    rowLayout->addStretch();
    rowLayout->addWidget(m_ok);
    rowLayout->addSpacing(60);
    rowLayout->addWidget(m_cancel);
    rowLayout->addStretch();
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setFixedSize(90, 25);
        b->setCursor(Qt::PointingHandCursor);
        // An auto-default button would take Enter as its own click when focused, so Cancel could
        // swallow it; this way the key reaches keyPressEvent(), which confirms.
        b->setAutoDefault(false);
        b->setStyleSheet(DialogChrome::commonButtonStyle(false));
    }
    connect(m_ok, &QPushButton::clicked, this, &SelectNetDialog::on_ok_bt_clicked);
    connect(m_cancel, &QPushButton::clicked, this, &SelectNetDialog::on_cancel_bt_clicked);

    setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icon.ico")));
    m_titleBar->installEventFilter(this);
    retranslate();

    // Scaled once; rows built later are placed at scaled positions.
    scaleDialogForm(this, adjScale, adjFontScale);
    // setFixedSize() above pinned the buttons at 90 by 25, so the limits are set anew: with
    // adjScale 1.5 they become 135 by 37, as int() drops the fraction.
    for (QPushButton *b : {m_ok, m_cancel})
        b->setFixedSize(int(90 * adjScale), int(25 * adjScale));
    // The scroll area does not resize its contents, so this is their starting size; later rows can
    // only make it taller.
    m_listContents->resize(int(441 * adjScale), int(301 * adjScale));

    recv_changeLanguage_signal(false);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &SelectNetDialog::onApplicationStateChanged);
}

void SelectNetDialog::retranslate()
{
    setWindowTitle(tr("Choose NetWorkCard"));
    m_title->setText(tr("Choose NetWorkCard"));
    m_ok->setText(tr("确定"));
    m_cancel->setText(tr("取消"));
}

void SelectNetDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void SelectNetDialog::recv_changeLanguage_signal(bool flag)
{
    Q_UNUSED(flag)
    const QString curIp = registryCurIp();
    // The registry's address is adopted only while nothing is selected here, so a row the user has
    // clicked but not yet confirmed survives a refresh.
    if (!curIp.trimmed().isEmpty() && m_selectedIp.trimmed().isEmpty())
        m_selectedIp = curIp;

    AdapterList::refresh();
    const QList<s_local_adapter> adapters = registryAdapters();
    // With the same set the rows stay as they are, so a repeated call does not disturb a choice
    // being made.
    if (AdapterList::sameAdapters(m_shownAdapters, adapters))
        return;

    // Deleting a row also takes it out of m_listContents; the list must be cleared at once because
    // its pointers no longer lead to anything.
    qDeleteAll(m_rows);
    m_rows.clear();
    m_shownAdapters = adapters;

    for (int i = 0; i < adapters.size(); ++i) {
        const s_local_adapter &a = adapters.at(i);
        auto *item = new NetItemForm(a.name, a.ip, m_listContents);
        // The row's own parts at their scaled places; the row itself is placed scaled below.
        for (QWidget *w : item->findChildren<QWidget *>()) {
            const QRect g = w->geometry();
            w->setGeometry(int(g.x() * adjScale), int(g.y() * adjScale), int(g.width() * adjScale),
                           int(g.height() * adjScale));
            QFont font = w->font();
            // pointSize() is -1 for a font set in pixels, which is then left alone. With
            // adjFontScale 1.5 a 9 point font becomes int(13.5), that is 13.
            if (font.pointSize() > 0) {
                font.setPointSize(int(font.pointSize() * adjFontScale));
                w->setFont(font);
            }
        }
        item->show();
        m_rows.append(item);
        if (a.ip == m_selectedIp)
            item->setChecked(true);
        // Rows are stacked by index without a layout: with adjScale 1.5 the row at i = 2 starts at
        // y = 90 and is 45 high.
        item->setGeometry(0, int(i * 30 * adjScale), int(400 * adjScale), int(30 * adjScale));
        // With nothing selected the first address is taken. The row is already in m_rows, so
        // on_check_changed() checks it, and it fills m_selectedIp.
        if (m_selectedIp.isEmpty() && i == 0)
            on_check_changed(a.ip);
        // Connected last, so the setChecked() calls made above on this row cannot come back
        // through on_check_changed().
        connect(item, &NetItemForm::netItemSelectedSignal, this, &SelectNetDialog::on_check_changed);
    }
    if (m_rows.size() == 1)
        m_rows.first()->setChecked(true);
    const int needed = int(m_rows.size() * 30 * adjScale);
    // At adjScale 1 the 301 pixels hold ten rows (300); an eleventh needs 330 and makes the area
    // scroll.
    if (needed > m_listContents->height())
        m_listContents->resize(m_listContents->width(), needed);
}

bool SelectNetDialog::autoSelectNet()
{
    if (!AdapterList::autoSelect())
        return false;
    // The selection went into the registry, so it is read back to keep m_selectedIp equal to
    // curIp. On failure m_selectedIp keeps its value.
    m_selectedIp = registryCurIp();
    return true;
}

void SelectNetDialog::checkNetChange()
{
    // Must be taken before the next call, which refreshes the registry's list in place.
    const QList<s_local_adapter> before = registryAdapters();
    recv_changeLanguage_signal(false);
    const QList<s_local_adapter> after = registryAdapters();
    if (AdapterList::sameAdapters(before, after))
        return;
    if (after.size() == 1) {
        // The address is settled without the user, so a chooser still waiting to open is called
        // off.
        m_waitingForUser = false;
        autoSelectNet();
        emit updateNetInterafceSignal();
    } else if (after.size() >= 2) {
        comeForward();
    } else {
        m_waitingForUser = false;
    }
}

bool SelectNetDialog::programActive() const
{
    if (m_programActive)
        return m_programActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void SelectNetDialog::comeForward()
{
    // While inactive only the flag is set; onApplicationStateChanged() calls this method again
    // when the program becomes active.
    if (!programActive()) {
        m_waitingForUser = true;
        return;
    }
    m_waitingForUser = false;
    show();
    raise();
    activateWindow();
}

void SelectNetDialog::onApplicationStateChanged(Qt::ApplicationState state)
{
    // comeForward() asks programActive() again, so a source set from outside that still says no
    // leaves the flag standing.
    if (state == Qt::ApplicationActive && m_waitingForUser)
        comeForward();
}

void SelectNetDialog::on_check_changed(QString ip)
{
    qDebug().noquote() << "check changed " << ip;
    m_selectedIp = ip;
    // Each row is compared with the address, which gives radio-button behaviour; an address that
    // matches no row leaves them all unchecked.
    for (NetItemForm *row : qAsConst(m_rows))
        row->setChecked(row->ip() == ip);
}

void SelectNetDialog::on_ok_bt_clicked()
{
    qDebug().noquote() << "curIP" << registryCurIp() << " selectIP " << m_selectedIp;
    // Written before the signal, so a directly connected slot already reads the new curIp.
    setRegistryCurIp(m_selectedIp);
    m_waitingForUser = false;
    qDebug().noquote() << "selectIp = " << m_selectedIp;
    emit updateNetInterafceSignal();
    hide();
}

void SelectNetDialog::on_cancel_bt_clicked()
{
    hide();
}

void SelectNetDialog::on_close_bt_clicked()
{
    hide();
}

void SelectNetDialog::setOfflineAddress()
{
    // As m_selectedIp is then not empty, a later rebuild neither adopts curIp nor falls back to
    // the first row.
    m_selectedIp = QStringLiteral("127.0.0.1");
    setRegistryCurIp(m_selectedIp);
    emit updateNetInterafceSignal();
    for (NetItemForm *row : qAsConst(m_rows))
        row->setChecked(false);
}

void SelectNetDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        // Handled here and not passed on, as QDialog would press its default button; other keys,
        // such as Escape, keep QDialog's behaviour.
        event->accept();
        on_ok_bt_clicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool SelectNetDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar)
        DialogChrome::handleDrag(this, event, g_drag);
    return QDialog::eventFilter(watched, event);
}
