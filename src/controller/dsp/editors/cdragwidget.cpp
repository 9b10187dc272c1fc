/*
 * Wraps an editor widget in a floating frame with a title bar, a close button and two lock
 * overlays, and lets the user drag it about within its parent. The constructor takes over the
 * content, lays everything out in unscaled units, scales the whole tree once and then repairs
 * texts that no longer fit. The overlays are made last, from the final size. Lock codes of the
 * device are turned into states that show one overlay or the other, and closing removes the
 * content together with the frame.
 */
#include "dsp/editors/cdragwidget.h"

#include "app/appglobals.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "shell/modalscope.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QThread>

#include <cmath>

CDragWidget::CDragWidget(QWidget *parent, QWidget *content, QPoint pos, QString title)
    : QWidget(parent)
    , m_content(content)
{
    qDebug() << "CDragWidget" << QThread::currentThreadId() << parent << pos;
    const double s = newAdjScale;
    const int w = content ? content->width() : 0;
    const int h = content ? content->height() : 0;
    // Must come before scaleChildren(), which finds the content and its controls as children of
    // this frame.
    if (content)
        content->setParent(this);
    setGeometry(pos.x(), pos.y(), w, h);
    // Opaque, so the rows under a floating editor never show through its empty parts.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("CDragWidget{background-color:rgb(26,26,33);border:1px solid #555555;}"));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title123"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(12);
    m_title->setFont(font);
    // Title and button are placed in unscaled units; scaleChildren() enlarges them with the rest,
    // so the 20 high title becomes 26 at scale 1.
    m_title->setGeometry(0, 0, w, 20);
    m_title->setText(QStringLiteral(" ") + title);
    m_title->setStyleSheet(QStringLiteral("background-color: rgb(199,199,199);color: rgb(10,10,10);"));

    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setGeometry(w - 20, 1, 20, 20);
    m_close->setIcon(QIcon(QStringLiteral(":/offline/offlinePic/close.png")));
    // Scaled by hand, since scaleChildren() changes only geometry and fonts, not icon sizes.
    m_close->setIconSize(QSize(int(s * 15), int(s * 15)));
    m_close->setStyleSheet(QStringLiteral("background-color:transparent;"));
    QFont closeFont = m_close->font();
    closeFont.setPixelSize(14);
    m_close->setFont(closeFont);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QPushButton::clicked, this, &CDragWidget::slot_closeall);

    const int pw = parent ? parent->width() : 0;
    const int ph = parent ? parent->height() : 0;
    // Drag limits in the parent's coordinates, which keep a strip of the frame in sight. At scale
    // 1 with content 400 wide and a parent 1000 wide, the frame is 520 wide and x runs from -494
    // to 974, leaving 26px visible at either end. The parent's size is read only here.
    minX = int(-w * s * 1.3 + 20 * s * 1.3);
    minY = int(-h * s * 1.3 + 20 * s * 1.3);
    maxX = int(pw - 20 * s * 1.3);
    maxY = int(ph - 20 * s * 1.3);

    // The order matters: the overlays made by initLocks() are children too and would be scaled a
    // second time if they existed already, and they are sized from the scaled frame.
    scaleChildren(w, h);
    initLocks();
    installEventFilter(this);
}

CDragWidget::~CDragWidget()
{
    delete translucentLock;
    delete transparentLock;
}

// Scales each descendant once. Child positions are relative to their parents, so nested widgets
// keep their arrangement. Running it twice would enlarge everything twice.
void CDragWidget::scaleChildren(int w, int h)
{
    const double s = newAdjScale;
    const double f = newAdjFontScale;
    for (QWidget *child : findChildren<QWidget *>()) {
        const QRect g = child->geometry();
        child->setGeometry(int(g.x() * s * 1.3), int(g.y() * s * 1.3), int(g.width() * s * 1.3),
                           int(g.height() * s * 1.3));
        // The line edit inside a spin box takes its font from the spin box, which is scaled in its
        // own turn; only its geometry is changed here.
        if (child->objectName() == QLatin1String("qt_spinbox_lineedit"))
            continue;
        QFont font = child->font();
        // A QFont holds either a pixel or a point size and reports -1 for the other, so one of the
        // two branches applies. Sizes round up: 8 points at font scale 1 give 9.6, hence 10.
        if (font.pixelSize() > 0)
            font.setPixelSize(int(std::ceil(font.pixelSize() * s * 1.2)));
        if (font.pointSize() > 0)
            font.setPointSize(int(std::ceil(font.pointSize() * f * 1.2)));
        // Keeps the point as decimal separator whatever the system's locale is.
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(child))
            spin->setLocale(QLocale(QLocale::English, QLocale::AnyCountry));
        child->setFont(font);
    }
    resize(int(w * s * 1.3), int(h * s * 1.3));
    // These passes measure text, so they have to follow the font and size changes above.
    widenCutLabels();
    clearGroupTitles();
    widenCutLists();
}

void CDragWidget::widenCutLabels()
{
    // Fonts shrink less than sizes on small screens: a centred label whose text no longer fits
    // grows about its middle, kept inside its parent.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (!(label->alignment() & Qt::AlignHCenter) || label->text().isEmpty() || label->wordWrap() ||
            !label->parentWidget())
            continue;
        const int need = label->fontMetrics().horizontalAdvance(label->text()) + 2;
        if (need <= label->width())
            continue;
        const int room = label->parentWidget()->width();
        const int width = qMin(need, room);
        // Half of the growth goes to the left: a label at x 50, 40 wide, that needs 60 in a parent
        // 200 wide moves to x 40. If the parent is narrower than the text, the label fills it from
        // 0.
        const int x = qBound(0, label->x() - (width - label->width()) / 2, room - width);
        label->setGeometry(x, label->y(), width, label->height());
    }
}

void CDragWidget::clearGroupTitles()
{
    // The same for a group box's title: what the box holds moves down below the title (the box
    // grows when it must), so the title shows whole.
    for (QGroupBox *box : findChildren<QGroupBox *>()) {
        if (box->title().isEmpty())
            continue;
        // The style is asked where it would draw the title, with an option filled in by hand
        // because the group box's own initStyleOption() is protected.
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const int below =
            box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box).bottom() + 1;
        int bottom = box->height();
        // Only direct children are moved; deeper ones travel with them. With the title ending at
        // 18, a child at y 10 and 30 high moves to 18 and ends at 48, so a box 40 high grows to
        // 48.
        for (QWidget *inside : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (inside->y() < below)
                inside->move(inside->x(), below);
            bottom = qMax(bottom, inside->geometry().bottom() + 1);
        }
        if (bottom > box->height())
            box->resize(box->width(), bottom);
    }
}

void CDragWidget::widenCutLists()
{
    // And for a list: it grows to the right to show its longest choice whole (to the left as
    // well where its parent ends).
    for (QComboBox *list : findChildren<QComboBox *>()) {
        if (!list->parentWidget() || list->count() == 0)
            continue;
        QStyleOptionComboBox opt;
        opt.initFrom(list);
        opt.editable = list->isEditable();
        // Width left for the text once the style has taken off the arrow and borders.
        const int room =
            list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list).width();
        int longest = 0;
        // Only choices present now are measured, so an editor should fill its lists before it is
        // framed.
        for (int i = 0; i < list->count(); ++i)
            longest = qMax(longest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
        if (longest <= room)
            continue;
        const int parentWidth = list->parentWidget()->width();
        // With a list 60 wide, 40 of it for text, and a longest choice of 70, the new width is 92;
        // in a parent 100 wide a list at x 30 then moves left to 8.
        const int width = qMin(list->width() + longest - room + 2, parentWidth);
        const int x = qBound(0, list->x(), parentWidth - width);
        list->setGeometry(x, list->y(), width, list->height());
    }
}

void CDragWidget::initLocks()
{
    const double s = newAdjScale;
    translucentLock = new TranslucentLock(this);
    transparentLock = new TransparentLock(this);
    for (QLabel *overlay : {static_cast<QLabel *>(translucentLock), static_cast<QLabel *>(transparentLock)}) {
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        overlay->hide();
        // The overlays begin below the title bar, so a locked editor can still be dragged and
        // closed.
        overlay->move(int(s * 2.6), int(s * 26));
        overlay->resize(int(width() - s * 3.9), int(height() - s * 26 - s * 2.0));
    }
    translucentLock->updateLockFont();
    transparentLock->updateLockFont();
}

// Turns the device's lock code into the states of setLockState(). Note that 2 and 3 change places:
// code 2 ends with the translucent overlay, code 3 with the transparent one.
int CDragWidget::mapLockState(int lockCode)
{
    switch (lockCode) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}

void CDragWidget::setLockState(int state)
{
    if (!translucentLock || !transparentLock)
        return;
    switch (state) {
    case 0:
        translucentLock->hide();
        transparentLock->hide();
        break;
    case 3:
        translucentLock->show();
        // An overlay blocks the editor only while it lies above its siblings, hence the raise
        // after each show.
        translucentLock->raise();
        transparentLock->hide();
        break;
    case 2:
        translucentLock->hide();
        transparentLock->show();
        transparentLock->raise();
        break;
    // State 1 lands here and leaves the overlays as they are; applyDeviceLock() covers it with
    // setLocked().
    default:
        break;
    }
}

void CDragWidget::applyDeviceLock(int lockCode)
{
    const int state = mapLockState(lockCode);
    setLockState(state);
    // Read-only must not leave a fresh editor usable until the next lock refresh.
    if (state == 1)
        setLocked(true);
}

// Locking always uses the translucent overlay, while unlocking hides both, whichever was shown.
void CDragWidget::setLocked(bool isLock)
{
    if (!translucentLock || !transparentLock)
        return;
    if (isLock) {
        translucentLock->show();
        translucentLock->raise();
    } else {
        translucentLock->hide();
        transparentLock->hide();
    }
}

void CDragWidget::closeContent()
{
    // An editor whose chooser or box still runs its loop is not deleted under it: the loop is
    // ended and the frame goes once it has returned. The editor says nothing meanwhile.
    if (ModalScope::deferDelete(this)) {
        if (m_content)
            m_content->blockSignals(true);
        return;
    }
    // The content goes at once, but the frame only through deleteLater(), because this can run
    // inside the clicked signal of the close button, a child of the frame.
    delete m_content.data();
    m_content = nullptr;
    deleteLater();
}

void CDragWidget::slot_closeall()
{
    closeContent();
}

// Several frames can listen to the same signal, as a frame reacts only when its content's object
// name equals the id.
void CDragWidget::slot_close(QString id)
{
    if (m_content && m_content->objectName() == id)
        closeContent();
}

// The frame filters its own events: entering it restores the arrow cursor. The event is not
// consumed.
bool CDragWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Enter)
        setCursor(Qt::ArrowCursor);
    return QWidget::eventFilter(watched, event);
}

// Any button brings the frame to the front, but only the left one starts a drag. The title label
// ignores mouse presses, so Qt passes them on to the frame.
void CDragWidget::mousePressEvent(QMouseEvent *event)
{
    raise();
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        pressPos = event->pos();
    }
}

void CDragWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
}

void CDragWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging)
        return;
    // Positions are relative to the frame, so pressPos stays fixed during a drag: pressed at 50
    // and now at 57, the frame moves 7 to the right and the pointer is over 50 again.
    const QPoint delta = event->pos() - pressPos;
    const int x = qMin(qMax(this->x() + delta.x(), minX), maxX);
    const int y = qMin(qMax(this->y() + delta.y(), minY), maxY);
    move(x, y);
}
