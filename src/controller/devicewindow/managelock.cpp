/*
 * Lets the user pick one lock mode for each of three sections and hands the choice on by signal.
 * setLockModes() stores the codes, execCentered() checks the matching boxes, and OK reads the
 * boxes back into m_modes before it emits signal_lockMode. The id of each box in its button group
 * is the lock code itself, so no table translates between them. Cancel and close leave m_modes
 * untouched.
 */
#include "managelock.h"

#include "app/appglobals.h"
#include "devicewindow/core/reasontomessage.h"
#include "shell/dialogchrome.h"
#include "shell/modalscope.h"
#include "shell/widgethelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

DialogChrome::DragState g_drag;

const char kRouteLabel[] = "devRoute_lab";
const char kDevLabel[] = "dev_lab";
const char kDspLabel[] = "dsp_lab";

} // namespace

// Rows are built before retranslate() and applyLook(), which use the groups and widgets without
// null tests. connectSlotsByName() comes last, as it can only connect children that already exist
// under their names.
ManageLock::ManageLock(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ManageLock"));
    m_parts = SmallDialog::build(this, "title_widget", "bottom_widget");

    m_grid = new QGridLayout(m_parts.content);
    m_grid->setSpacing(0);
    m_heading = new QLabel(m_parts.content);
    m_heading->setObjectName(QStringLiteral("label_4"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_grid->addWidget(m_heading, 0, 0, 1, 5);
    // The number beside each name is the lock code the box stands for; changing one changes what
    // OK reports.
    m_routeGroup = addRow(1, kRouteLabel, {{0, "devRoute_normal_cb"}, {1, "devRoute_readOnly_cb"}});
    m_devGroup =
        addRow(2, kDevLabel, {{0, "dev_normal_cb"}, {1, "dev_readOnly_cb"}, {2, "dev_unvisable_cb"}});
    // Each name in this row, the label's included, must contain "dsp" in lower case:
    // execCentered() finds the widgets to show or hide by that text.
    m_dspGroup = addRow(
        4, kDspLabel,
        {{0, "dsp_normal_cb"}, {1, "dsp_readOnly_cb"}, {2, "dspD_readOnly_cb"}, {3, "dsp_unvisable_cb"}});

    m_parts.titleBar->installEventFilter(this);
    retranslate();
    applyLook();
    QMetaObject::connectSlotsByName(this);
    hide();
}

// The label takes column 0 and the boxes follow from column 1, so the four DSP boxes fill columns
// 1 to 4 and match the heading's span of 5. The exclusive group makes the check boxes behave like
// radio buttons: checking one clears the others.
QButtonGroup *ManageLock::addRow(int row, const char *labelName, const QList<QPair<int, const char *>> &boxes)
{
    auto *label = new QLabel(m_parts.content);
    label->setObjectName(QLatin1String(labelName));
    m_grid->addWidget(label, row, 0);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    int column = 1;
    for (const auto &box : boxes) {
        auto *cb = new QCheckBox(m_parts.content);
        cb->setObjectName(QLatin1String(box.second));
        cb->setCursor(Qt::PointingHandCursor);
        group->addButton(cb, box.first);
        m_grid->addWidget(cb, row, column++);
    }
    return group;
}

// The width is left alone here, since execCentered() sets it from the language and the longest
// row. At a scale of 1.5 the indicators are 30 px and the rows at least 60 px high.
void ManageLock::applyLook()
{
    SmallDialog::Look look;
    SmallDialog::applyLook(this, m_parts, look);
    const double s = newAdjScale;
    m_parts.content->setStyleSheet(
        QStringLiteral("QWidget{background:transparent;color:white;}"
                       "QCheckBox::indicator{width:%1px;height:%1px;}"
                       "QCheckBox::indicator:unchecked{image:url(:/new/prefix1/pic/unclicked.png);}"
                       "QCheckBox::indicator:checked{image:url(:/new/prefix1/pic/clicked1.png);}")
            .arg(int(20 * s)));
    m_grid->setContentsMargins(int(40 * s), int(10 * s), int(20 * s), int(10 * s));
    m_grid->setHorizontalSpacing(int(16 * s));
    SmallDialog::setScaledFont(m_heading, 14);
    m_heading->setMinimumHeight(int(50 * s));
    const auto widgets = m_parts.content->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // The heading already has its larger font and height, which the loop would overwrite.
        if (w == m_heading)
            continue;
        SmallDialog::setScaledFont(w, 13);
        w->setMinimumHeight(int(40 * s));
    }
    resize(width(), int(330 * s));
}

// Labels are found by the same name constants addRow() was given, and boxes by their codes; a code
// without a box here would be a null dereference.
void ManageLock::retranslate()
{
    m_heading->setText(tr("管理设备锁"));
    findChild<QLabel *>(QLatin1String(kRouteLabel))->setText(tr("设备路由"));
    findChild<QLabel *>(QLatin1String(kDevLabel))->setText(tr("设备详情"));
    findChild<QLabel *>(QLatin1String(kDspLabel))->setText(tr("音频处理详情"));
    for (QButtonGroup *group : {m_routeGroup, m_devGroup, m_dspGroup}) {
        group->button(0)->setText(tr("正常"));
        group->button(1)->setText(tr("只读"));
    }
    m_devGroup->button(2)->setText(tr("不可见"));
    m_dspGroup->button(2)->setText(tr("详情只读"));
    m_dspGroup->button(3)->setText(tr("不可见"));
    m_parts.ok->setText(tr("确定"));
    m_parts.cancel->setText(tr("取消"));
}

void ManageLock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Only stores the codes. The boxes follow at the next refreshChecks(), which execCentered() calls
// on each opening.
void ManageLock::setLockModes(int devLock, int routeLock, int dspLock)
{
    m_modes.devLock = devLock;
    m_modes.routeLock = routeLock;
    m_modes.dspLock = dspLock;
}

void ManageLock::refreshChecks()
{
    const QPair<QButtonGroup *, int> groups[] = {
        {m_routeGroup, m_modes.routeLock}, {m_devGroup, m_modes.devLock}, {m_dspGroup, m_modes.dspLock}};
    for (const auto &g : groups) {
        // button() returns null for a code without a box, such as 2 for the route; that group then
        // keeps the check it had.
        if (QAbstractButton *b = g.first->button(g.second))
            b->setChecked(true);
    }
}

void ManageLock::execCentered(QWidget *over)
{
    // Already open (the window's buttons stay usable beside it): keep what the user has typed.
    if (isVisible())
        return;
    // The owner may have scaled the form with its own widgets: set the look again.
    applyLook();
    const double s = newAdjScale;
    // Never narrower than the longest row, whatever the language and scale.
    resize(qMax(int((g_isChinese ? 680 : 820) * s), minimumSizeHint().width()), height());
    if (over)
        centreOverVisiblePart(this, over);
    refreshChecks();
    // Runs on each opening, so a change made through setShowDsp() while the dialog is open shows
    // the next time.
    const auto children = m_parts.content->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (w->objectName().contains(QLatin1String("dsp")))
            w->setVisible(m_showDsp);
    }
    m_parts.bottomBar->setFocus();
    raise();
    ModalScope::exec(this, this);
}

// The picks are written to m_modes before the signal, so a slot that calls getLockModes() gets the
// new values. The dialog is already hidden by then and does not stand in front of what the slot
// opens.
void ManageLock::on_ok_bt_clicked()
{
    hide();
    const QPair<QButtonGroup *, int *> groups[] = {
        {m_routeGroup, &m_modes.routeLock}, {m_devGroup, &m_modes.devLock}, {m_dspGroup, &m_modes.dspLock}};
    for (const auto &g : groups) {
        // checkedId() is -1 while nothing is checked in the group; the stored code is then kept.
        const int id = g.first->checkedId();
        if (id >= 0)
            *g.second = id;
    }
    emit signal_lockMode();
}

// Closes without taking over the picks: the next opening checks the boxes from m_modes again.
void ManageLock::leave()
{
    if (parentWidget())
        parentWidget()->setFocus();
    hide();
}

void ManageLock::on_cancel_bt_clicked()
{
    leave();
}

void ManageLock::on_close_bt_clicked()
{
    leave();
}

void ManageLock::onLockApplied()
{
    emit signal_information(reasonToMessage(QStringLiteral("设置成功")), true);
    leave();
}

void ManageLock::keyPressEvent(QKeyEvent *event)
{
    // Enter confirms; Escape and every other key are ignored, so the dialog only closes by a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        on_ok_bt_clicked();
}

// Only the title bar drags this dialog; its events still go on to the base class.
bool ManageLock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parts.titleBar)
        DialogChrome::handleDrag(this, event, g_drag);
    return QDialog::eventFilter(watched, event);
}
