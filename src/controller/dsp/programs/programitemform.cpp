/*
 * Draws one table row as two labels on a coloured background, with the row's kind taken from its
 * index: -1 for the header, 0 for the system default, above 0 for a named program. setItem stores
 * the index and version flag first, then derives texts and styles from them; setSelected recolours
 * the same labels. A left click on a row other than the header emits its number.
 */
#include "programitemform.h"

#include "app/appglobals.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Scales a design size, cutting the fraction and never going below 1: 25 at a scale of 0.5 gives
// 12.
int px(int v)
{
    return qMax(1, int(v * newAdjScale));
}

} // namespace

ProgramItemForm::ProgramItemForm(QWidget *parent)
    : QWidget(parent)
{
    resize(px(200), px(25));
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setGeometry(0, 0, px(200), px(25));
    auto *layout = new QHBoxLayout(m_background);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSizeF(11 * newAdjFontScale);
    m_no = new QLabel(m_background);
    m_no->setObjectName(QStringLiteral("lab_no"));
    m_no->setFixedWidth(px(30));
    m_name = new QLabel(m_background);
    m_name->setObjectName(QStringLiteral("lab_name"));
    for (QLabel *l : {m_no, m_name}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFont(font);
        l->setStyleSheet(QStringLiteral("border:none;"));
        layout->addWidget(l);
    }
}

void ProgramItemForm::setItem(int index, const QString &name, bool oldVersion)
{
    // Both fields are set before retranslate and nameStyle, which read them.
    m_index = index;
    m_oldVersion = oldVersion;
    QFont bold = m_no->font();
    bold.setBold(index == -1);
    m_no->setFont(bold);
    m_name->setFont(bold);
    // The given name is used only for indexes above 0. The header and row 0 get translated texts
    // from retranslate, which cannot restore a program name and so leaves it alone.
    if (index > 0)
        m_name->setText(name);
    retranslate();
    m_name->setStyleSheet(nameStyle());
}

QString ProgramItemForm::getName() const
{
    return m_name->text().trimmed();
}

void ProgramItemForm::setSelected(bool selected)
{
    m_selected = selected;
    if (selected) {
        m_background->setStyleSheet(
            QStringLiteral("background-color: rgb(85, 85, 255); color: rgb(255, 255, 255);"));
    } else {
        // The object name doubles as the row number for the striping: an odd number gets the
        // translucent shade, an even or non-numeric name the solid one. It has to be set before
        // this call to count.
        bool ok = false;
        const int n = objectName().toInt(&ok);
        m_background->setStyleSheet(
            ok && n % 2 == 1 ? QStringLiteral("background-color: rgba(38, 37, 46, 0.40); color: white;")
                             : QStringLiteral("background-color: rgba(27,28,33, 1); color: white;"));
    }
    // The colour of an old program's name depends on m_selected, so it is worked out again.
    m_name->setStyleSheet(nameStyle());
}

QString ProgramItemForm::nameStyle() const
{
    // Red marks an old program; on the selection's blue a light amber keeps it readable.
    if (!m_oldVersion)
        return QStringLiteral("border:none;");
    return m_selected ? QStringLiteral("color: rgb(255, 214, 102);border:none;")
                      : QStringLiteral("color: rgb(255, 0, 0);border:none;");
}

void ProgramItemForm::retranslate()
{
    if (m_index == -1) {
        m_no->setText(tr("序号"));
        m_name->setText(tr("程式名称"));
    } else if (m_index == 0) {
        m_no->setText(QStringLiteral("0"));
        m_name->setText(tr("系统默认"));
    } else {
        m_no->setText(QString::number(m_index));
    }
}

void ProgramItemForm::mousePressEvent(QMouseEvent *event)
{
    // The base class call follows the signal, so a directly connected slot must not delete this
    // row.
    if (event->button() == Qt::LeftButton && m_index >= 0)
        emit clicked(m_no->text().toInt());
    QWidget::mousePressEvent(event);
}

void ProgramItemForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The background is not in a layout of this widget, so it has to follow the size by hand.
    m_background->resize(size());
}

void ProgramItemForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
