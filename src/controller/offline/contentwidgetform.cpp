/*
 * Builds a label with a check box beside it and turns changes of the box into signals that say
 * which row changed. The row keeps no identity of its own: it reads it from the check box's object
 * name, which the owner sets through checkBox() after construction. Until that name holds a colon,
 * changes stay inside the row.
 */
#include "offline/contentwidgetform.h"

#include "app/appglobals.h"
#include "offline/offlineguiresources.h"
#include "shell/widgethelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

ContentWidgetForm::ContentWidgetForm(QWidget *parent)
    : QWidget(parent)
{
    initOfflineGuiResources();
    setObjectName(QStringLiteral("ContentWidgetForm"));
    resize(445, 38);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("border:1px solid rgb(10,10,10);background-color:rgb(61,61,70);border-top:none;"));

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("horizontalWidget"));
    outer->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 2, 0);
    m_name = new QLabel(box);
    m_name->setObjectName(QStringLiteral("name_le"));
    m_name->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    m_name->setStyleSheet(QStringLiteral("padding-left:20px;color:white;border-right:none;"));
    row->addWidget(m_name, 1);
    m_checkBox = new QCheckBox(box);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->resize(50, 25);
    m_checkBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_checkBox->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_checkBox);
    // Connects on_checkBox_stateChanged, which needs the box to be called "checkBox" at this
    // moment; renaming it later leaves the connection in place.
    QMetaObject::connectSlotsByName(this);

    // Still named "checkBox": nothing leaves the row.
    m_checkBox->setChecked(true);
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));
    // Worked out from the unscaled 50 by 25 after the tree has been scaled, so this is the size
    // that holds.
    m_checkBox->setFixedSize(int(50 * newAdjScale), int(25 * newAdjScale));
    // At newAdjScale 1.5 the indicator is 27 pixels and the focus border 3; a very small scale
    // still leaves a border of 1.
    const QString indicator = QString::number(int(18 * newAdjScale));
    m_checkBox->setStyleSheet(
        QStringLiteral(" QCheckBox{border:none;background-color:rgb(61,61,70)}"
                       // Where Tab has put the focus shows: the box draws no focus frame of its own.
                       "QCheckBox:focus{border:%3px solid #FF5E39FE;}"
                       "QCheckBox::indicator {width: "
                       "%1px;height: %2px;}QCheckBox::indicator:unchecked {border-image: "
                       "url(:/offline/offlinePic/unchecked.png);}QCheckBox::indicator:checked "
                       "{border-image: url(:/offline/offlinePic/checked.png);}")
            .arg(indicator, indicator, QString::number(qMax(1, int(2 * newAdjScale)))));
}

void ContentWidgetForm::setText(const QString &text)
{
    m_name->setText(text);
}

QString ContentWidgetForm::text() const
{
    return m_name->text();
}

void ContentWidgetForm::on_checkBox_stateChanged(int state)
{
    // Partly checked counts as unchecked.
    const bool checked = state == Qt::Checked;
    const QString name = m_checkBox->objectName();
    if (!name.contains(QLatin1Char(':')))
        return;
    // A box named "A7:devWidget" reports "A7".
    if (name.contains(QLatin1String("devWidget"))) {
        emit signal_dev_checkBox_clicked(name.section(QLatin1Char(':'), 0, 0), checked);
        return;
    }
    // "3:12:checkBox" reports title type 3 and content type 12; a part that is no number becomes
    // 0.
    emit signal_checkBox_clicked(checked, name.section(QLatin1Char(':'), 0, 0).toInt(),
                                 name.section(QLatin1Char(':'), 1, 1).toInt());
}
