/*
 * Lays out one row at fixed places and reports its address when it is clicked. A state change of
 * the box and a left release on either label both end in select(), which ticks the box and emits
 * the address.
 */
#include "netitemform.h"

#include "app/appglobals.h"
#include "shell/shellresources.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>

NetItemForm::NetItemForm(const QString &name, const QString &ip, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_ip(ip)
{
    initShellResources();
    setObjectName(QStringLiteral("NetItemForm"));
    resize(400, 30);

    m_checkBox = new QCheckBox(this);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setGeometry(11, 1, 28, 28);
    m_checkBox->setCursor(Qt::PointingHandCursor);

    const QFont font(QStringLiteral("微软雅黑"), 9);
    m_nameLabel = new QLabel(name, this);
    m_nameLabel->setObjectName(QStringLiteral("name_lab"));
    m_nameLabel->setGeometry(52, 1, 187, 28);
    m_nameLabel->setFont(font);
    m_ipLabel = new QLabel(ip, this);
    m_ipLabel->setObjectName(QStringLiteral("ip_lab"));
    // Starts at 207 while the name label runs to 239, so the two overlap by 32 pixels; right
    // alignment keeps the address at the far end.
    m_ipLabel->setGeometry(207, 1, 187, 28);
    m_ipLabel->setFont(font);
    m_ipLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *label : {m_nameLabel, m_ipLabel}) {
        label->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
        label->installEventFilter(this);
    }

    connect(m_checkBox, &QCheckBox::stateChanged, this, &NetItemForm::on_checkBox_stateChanged);
    adaptUI();
}

void NetItemForm::adaptUI()
{
    // A scale of 1.5 gives an indicator of 24 by 24 pixels.
    const int side = int(16 * adjScale);
    m_checkBox->setStyleSheet(
        QStringLiteral("QCheckBox{background:transparent;}"
                       "QCheckBox::indicator{width:%1px;height:%1px;}"
                       "QCheckBox::indicator:unchecked{image:url(:/new/prefix1/pic/unclicked.png);}"
                       "QCheckBox::indicator:checked{image:url(:/new/prefix1/pic/clicked1.png);}")
            .arg(side));
}

void NetItemForm::setChecked(bool checked)
{
    m_checked = checked;
    // Without the blocker, setChecked(false) would raise stateChanged and select() would tick the
    // box again, and one click on a label would emit twice.
    const QSignalBlocker blocker(m_checkBox);
    m_checkBox->setChecked(checked);
}

void NetItemForm::select()
{
    setChecked(true);
    emit netItemSelectedSignal(m_ip);
}

void NetItemForm::on_checkBox_stateChanged(int state)
{
    // Unchecking arrives here too, so the state is ignored and the box is ticked again.
    Q_UNUSED(state)
    select();
}

bool NetItemForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_nameLabel || watched == m_ipLabel) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        select();
    // The release is not consumed, so the label still gets it.
    return QWidget::eventFilter(watched, event);
}
