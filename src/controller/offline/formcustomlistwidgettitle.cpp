/*
 * Builds the title row of a device type and turns its clicks into signals. The arrow button and
 * the type label share one path: both end in on_show_hide_bt_clicked, which flips the shown flag,
 * redraws the arrow and emits the new state. The type number has no field of its own; it is parsed
 * from the arrow button's object name at each emit, so that button must get its final name after
 * construction and before a click counts.
 */
#include "offline/formcustomlistwidgettitle.h"

#include "app/appglobals.h"
#include "offline/offlineguiresources.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

FormCustomListWidgetTitle::FormCustomListWidgetTitle(QWidget *parent)
    : QWidget(parent)
{
    initOfflineGuiResources();
    const double s = newAdjScale;
    resize(int(400 * s), int(35 * s));
    // Without this attribute a plain QWidget subclass does not paint the background of its style
    // sheet. The sheet below has no selector, so it reaches the children too, which is why each of
    // them sets border:none.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: rgb(52,52,62);border:1px solid #ffffff;outline:none;"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QSize buttonSize(int(25 * s), int(35 * s));

    m_showHide = new QPushButton(this);
    m_showHide->setObjectName(QStringLiteral("show_hide_bt"));
    m_showHide->setFixedSize(buttonSize);
    m_showHide->setFocusPolicy(Qt::NoFocus);
    m_showHide->setCursor(Qt::PointingHandCursor);
    m_showHide->setStyleSheet(QStringLiteral("border:none;"));

    m_pic = new QPushButton(this);
    m_pic->setObjectName(QStringLiteral("pic_lab"));
    m_pic->setFixedSize(buttonSize);
    m_pic->setFocusPolicy(Qt::NoFocus);
    m_pic->setStyleSheet(QStringLiteral("border:none;"));

    m_type = new QLabel(this);
    m_type->setObjectName(QStringLiteral("type_le"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(qMax(1, int(11 * newAdjFontScale)));
    m_type->setFont(font);
    m_type->setStyleSheet(QStringLiteral("color:white;border:none;padding-left:5px;"));
    m_type->setFixedHeight(int(35 * s));
    m_type->installEventFilter(this);

    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("add_bt"));
    m_add->setFixedSize(buttonSize);
    m_add->setFocusPolicy(Qt::NoFocus);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("border:none;"));
    m_add->setIcon(QIcon(QStringLiteral(":/offline/offlinePic/add,png.png")));
    m_add->setIconSize(QSize(int(15 * s), int(15 * s)));

    row->addWidget(m_showHide);
    row->addWidget(m_pic);
    row->addWidget(m_type, 1);
    row->addWidget(m_add);
    // Links the on_<name>_clicked slots by the object names set above, so it must run while the
    // buttons still bear them. Renaming the arrow button later does not undo the connection.
    QMetaObject::connectSlotsByName(this);
    setArrow();
}

// "3:bt" gives 3. A name without a leading number, such as the initial "show_hide_bt", gives 0.
int FormCustomListWidgetTitle::typeNumber() const
{
    return m_showHide->objectName().section(QLatin1Char(':'), 0, 0).toInt();
}

void FormCustomListWidgetTitle::setArrow()
{
    m_showHide->setIcon(
        QIcon(m_shown ? QStringLiteral(":/pic/down.png") : QStringLiteral(":/dspIcon/right.png")));
    const int side = int(12 * newAdjScale);
    m_showHide->setIconSize(QSize(side, side));
}

void FormCustomListWidgetTitle::setShowState(bool shown)
{
    m_shown = shown;
    setArrow();
}

void FormCustomListWidgetTitle::setTypeText(const QString &text)
{
    m_type->setText(text);
}

QString FormCustomListWidgetTitle::typeText() const
{
    return m_type->text();
}

void FormCustomListWidgetTitle::setCount(int count)
{
    const QString text = m_type->text();
    // "Amp  4" has its gap at 3, so setCount(5) gives "Amp  5" and repeated calls do not pile up
    // counts. A type name that itself holds two spaces in a row is cut there.
    const int gap = text.indexOf(QLatin1String("  "));
    const QString name = gap < 0 ? text : text.left(gap);
    m_type->setText(name + QStringLiteral("  ") + QString::number(count));
}

void FormCustomListWidgetTitle::setIconPath(const QString &path)
{
    const QPixmap picture(path);
    if (path.isEmpty() || picture.isNull()) {
        m_pic->setIcon(QIcon());
        return;
    }
    m_pic->setIcon(QIcon(picture));
    const int side = int(20 * newAdjScale);
    m_pic->setIconSize(QSize(side, side));
}

void FormCustomListWidgetTitle::on_show_hide_bt_clicked()
{
    m_shown = !m_shown;
    setArrow();
    emit signal_showChild(m_shown, typeNumber());
}

void FormCustomListWidgetTitle::on_add_bt_clicked()
{
    emit signal_showAddDetail(typeNumber());
}

bool FormCustomListWidgetTitle::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the type name folds or unfolds like the arrow; the event goes on.
    if (watched == m_type && event->type() == QEvent::MouseButtonRelease)
        on_show_hide_bt_clicked();
    return QWidget::eventFilter(watched, event);
}
