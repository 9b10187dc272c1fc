/*
 * Builds a header row for a group of items: a fold arrow, an icon, a title and a select-all button
 * over a bordered background. A click on the arrow or on select-all flips a flag held here and
 * emits it with the group number; the row itself changes no items. The number is read back from
 * the arrow button's object name, so that name carries data as well as identifying the button.
 */
#include "offline/titlewidgetform.h"

#include "app/appglobals.h"
#include "offline/offlineguiresources.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

TitleWidgetForm::TitleWidgetForm(QWidget *parent)
    : QWidget(parent)
{
    initOfflineGuiResources();
    setObjectName(QStringLiteral("TitleWidgetForm"));
    resize(530, 30);
    // A plain QWidget subclass paints its style sheet background only with this attribute. The
    // sheet has no selector, so it also reaches the children, which is why they set their own
    // borders.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("background-color: rgb(93,56,253);border:1px solid rgb(10,10,10);color:white;"));

    // Created first so that it stays beneath its later siblings.
    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("background_lab"));
    m_background->setGeometry(0, 0, 530, 30);
    m_background->setStyleSheet(QStringLiteral("border:1px solid #333333;"));

    m_showHide = new QPushButton(this);
    m_showHide->setObjectName(QStringLiteral("show_hide_bt"));
    m_showHide->setGeometry(2, 3, 25, 25);
    m_showHide->setStyleSheet(QStringLiteral("border:none;"));
    m_showHide->setCursor(Qt::PointingHandCursor);
    m_showHide->setFocusPolicy(Qt::NoFocus);

    m_icon = new QPushButton(this);
    m_icon->setObjectName(QStringLiteral("icon_bt"));
    m_icon->setGeometry(27, 6, 20, 20);
    m_icon->setIcon(QIcon(QStringLiteral(":/pic/clock.png")));
    m_icon->setStyleSheet(QStringLiteral("border:none;"));
    m_icon->setFocusPolicy(Qt::NoFocus);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("name_le"));
    m_name->setGeometry(48, 1, 271, 28);
    m_name->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    m_name->setStyleSheet(QStringLiteral("color:white;border:none;padding-left:5px;"));

    m_all = new QPushButton(this);
    m_all->setObjectName(QStringLiteral("all_bt"));
    m_all->setGeometry(467, 6, 40, 20);
    m_all->setStyleSheet(QStringLiteral("border:1px solid #999999;"));
    m_all->setCursor(Qt::PointingHandCursor);
    m_all->setFocusPolicy(Qt::NoFocus);
    m_all->setText(tr("全选"));
    // Matches the on_..._clicked slots to children by object name, so it must run after the
    // buttons are named.
    QMetaObject::connectSlotsByName(this);

    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));
    m_showHide->setFixedSize(int(25 * newAdjScale), int(25 * newAdjScale));
    setArrow();
    m_icon->setFixedSize(int(20 * newAdjScale), int(20 * newAdjScale));
    m_icon->setIconSize(QSize(int(16 * newAdjScale), int(16 * newAdjScale)));
    m_all->setFixedSize(int(40 * newAdjScale), int(20 * newAdjScale));
}

void TitleWidgetForm::changeEvent(QEvent *event)
{
    // Only the button text is retranslated; the title belongs to the caller, who must set it
    // again.
    if (event->type() == QEvent::LanguageChange)
        m_all->setText(tr("全选"));
    QWidget::changeEvent(event);
}

int TitleWidgetForm::groupNumber() const
{
    // Takes the text before the first colon: "3:x" gives 3, while the constructor's name has no
    // leading number and gives 0.
    return m_showHide->objectName().section(QLatin1Char(':'), 0, 0).toInt();
}

void TitleWidgetForm::setArrow()
{
    m_showHide->setIcon(QIcon(m_shown ? QStringLiteral(":/pic/down.png") : QStringLiteral(":/pic/left.png")));
    const int side = int(12 * newAdjScale);
    m_showHide->setIconSize(QSize(side, side));
}

// Sets the state without emitting signal_showChild, unlike a click.
void TitleWidgetForm::setShowState(bool shown)
{
    m_shown = shown;
    setArrow();
}

void TitleWidgetForm::setTitle(const QString &title)
{
    m_name->setText(title);
}

QString TitleWidgetForm::title() const
{
    return m_name->text();
}

void TitleWidgetForm::setIconButtonVisible(bool visible)
{
    // isHidden(): the row itself may not be shown yet.
    if (visible == !m_icon->isHidden())
        return;
    // At scale 1 the shift is 20 + 5 = 25, so hiding moves the title from x 48 to 23. The early
    // return keeps a repeated call from shifting it twice.
    const int shift = m_icon->width() + int(5 * newAdjScale);
    m_name->move(m_name->x() + (visible ? shift : -shift), m_name->y());
    m_icon->setVisible(visible);
}

void TitleWidgetForm::useCompactLayout()
{
    // The button starts exactly at the new right edge, so it is clipped out of view.
    m_all->move(int(180 * newAdjScale), m_all->y());
    resize(int(180 * newAdjScale), height());
}

void TitleWidgetForm::on_show_hide_bt_clicked()
{
    // Flipped first, so the arrow and the signal both carry the new state.
    m_shown = !m_shown;
    setArrow();
    emit signal_showChild(m_shown, groupNumber());
}

void TitleWidgetForm::on_all_bt_clicked()
{
    m_allChecked = !m_allChecked;
    emit signal_selectAllChild(m_allChecked, groupNumber());
}

void TitleWidgetForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
}
