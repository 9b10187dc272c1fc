/*
 * Builds one row of the channel chooser: a name that fills the width and a check box at its right
 * end. The constructor does all the work; the row reacts to nothing itself, and callers set the
 * name and read the check state through the header's accessors.
 */
#include "formstream.h"

#include "app/appglobals.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>

FormStream::FormStream(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormStream"));
    setStyleSheet(
        QStringLiteral("background-color:transparent;border:none;border-bottom:1px solid #333333; "));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(newAdjScale * 10), 0, int(newAdjScale * 10), 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("channel_name_le"));
    // Disabled, so the user can't edit the name, while setText() from code still works.
    m_name->setEnabled(false);
    m_name->setFocusPolicy(Qt::NoFocus);
    m_name->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Truncation can give 0 at a small scale, and Qt refuses point sizes below 1.
    font.setPointSize(std::max(1, int(11 * newAdjFontScale)));
    m_name->setFont(font);
    m_name->setStyleSheet(QStringLiteral("color:white;border:none;"));
    m_second = new QLineEdit(this);
    m_second->setObjectName(QStringLiteral("le_2"));
    m_second->setEnabled(false);
    m_second->hide();
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("checkBox"));
    m_check->setFocusPolicy(Qt::NoFocus);
    m_check->setCursor(Qt::PointingHandCursor);
    m_check->setStyleSheet(
        QStringLiteral(" QCheckBox{border:none;}QCheckBox::indicator {width: %1px;height: %2px;}"
                       "QCheckBox::indicator:unchecked {border-image: url(:/new/prefix1/pic/unclicked.png);}"
                       "QCheckBox::indicator:checked {border-image: url(:/new/prefix1/pic/clicked1.png);}")
            .arg(int(newAdjScale * 18))
            .arg(int(adjScale * 12)));
    // Only the name has a stretch factor, so it takes all the width the check box leaves.
    row->addWidget(m_name, 1);
    row->addWidget(m_check);
}
