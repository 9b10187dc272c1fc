/*
 * Builds a dialog with three labelled spin boxes, one of which is shown at a time, and keeps what
 * was entered for the caller to read after the dialog closes. The constructor creates the frame,
 * then the rows, then the texts and sizes. A caller picks a row and sets its value; each setter
 * also clears that box's edited flag, which a later change of the box raises again. The OK, cancel
 * and close handlers record the outcome in m_accepted before closing, and the values stay readable
 * afterwards because the boxes live as long as the dialog.
 */
#include "formdevtest.h"

#include "app/appglobals.h"
#include "shell/dialogchrome.h"
#include "tools/core/maintenancerules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One drag state serves every instance of the dialog.
DialogChrome::DragState g_drag;

} // namespace

FormDevtest::FormDevtest(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDevtest"));
    // Comes first because the layout and all rows are parented to m_parts.content.
    m_parts = SmallDialog::build(this, "title_widget", "horizontalWidget");
    auto *layout = new QVBoxLayout(m_parts.content);
    layout->setContentsMargins(0, 0, 0, 0);
    using MaintenanceRules::maxSettingValue;
    m_domainRow = addRow("domain_widget", "lb_domain", "domain_spinbox",
                         maxSettingValue(QStringLiteral("setPtpDomain")), &m_domainLabel, &m_domain);
    m_ptpRow = addRow("ptp_widget", "label", "spinBox", maxSettingValue(QStringLiteral("setPtpDscp")),
                      &m_ptpLabel, &m_ptpDscp);
    m_dscpRow = addRow("dscp_widget", "label_5", "dscp_spinbox", maxSettingValue(QStringLiteral("setDscp")),
                       &m_dscpLabel, &m_dscp);
    // The flags follow this list: 0 domain, 1 PTP DSCP, 2 stream DSCP. The setters and the edited
    // getters rely on the same order, which differs from the numbers showRow() takes. Connecting
    // after addRow() keeps its initial setRange() and setValue() from counting as edits.
    int i = 0;
    for (QSpinBox *spin : {m_domain, m_ptpDscp, m_dscp}) {
        bool *edited = &m_edited[i++];
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [edited] { *edited = true; });
    }
    for (QWidget *row : {m_domainRow, m_ptpRow, m_dscpRow})
        layout->addWidget(row);

    installEventFilter(this);
    retranslate();
    applyLook();
    // Matches slots such as on_ok_bt_clicked to children by object name, so it has to run once the
    // named children exist.
    QMetaObject::connectSlotsByName(this);
}

QWidget *FormDevtest::addRow(const char *rowName, const char *labelName, const char *spinName, int maximum,
                             QLabel **label, QSpinBox **spin)
{
    auto *row = new QWidget(m_parts.content);
    row->setObjectName(QLatin1String(rowName));
    auto *rowLayout = new QHBoxLayout(row);
    *label = new QLabel(row);
    (*label)->setObjectName(QLatin1String(labelName));
    *spin = new QSpinBox(row);
    (*spin)->setObjectName(QLatin1String(spinName));
    (*spin)->setRange(0, maximum);
    (*spin)->setValue(0);
    // The stretches on both sides keep the label and box centred in the row.
    rowLayout->addStretch();
    rowLayout->addWidget(*label);
    rowLayout->addWidget(*spin);
    rowLayout->addStretch();
    return row;
}

void FormDevtest::applyLook()
{
    SmallDialog::Look look;
    look.panelRadius = 20 * adjScale / newAdjScale; // the panel's radius follows adjScale
    look.titleRadius = 30;
    look.bottomRadius = 30;
    look.titleHeight = 40;
    look.titleLabelWidth = 200;
    look.closeButton = QSize(58, 40);
    look.closeIcon = 20;
    look.closeIconPath = QStringLiteral(":/new/prefix1/pic/close.png");
    look.shadowColor = QColor(QStringLiteral("#666666"));
    look.shadowBlur = 6;
    look.button = QSize(80, 30);
    SmallDialog::applyLook(this, m_parts, look);
    const double s = newAdjScale;
    // The cast drops the fraction: at a scale of 1.5, 13 becomes 19.5 and then 19 pixels.
    const int arrow = int(13 * s);
    m_parts.content->setStyleSheet(
        QStringLiteral("QWidget{background:transparent;color:white;}"
                       "QSpinBox{background-color:rgb(24,25,27);color:white;border:1px solid #555555;}"
                       "QSpinBox::up-button,QSpinBox::down-button{width:%1px;border:none;}"
                       "QSpinBox#spinBox::up-arrow,QSpinBox#dscp_spinbox::up-arrow{"
                       "image:url(:/pic/up_blue.png);width:%1px;height:%1px;}"
                       "QSpinBox#spinBox::down-arrow,QSpinBox#dscp_spinbox::down-arrow{"
                       "image:url(:/pic/down_blue.png);width:%1px;height:%1px;}")
            .arg(arrow));
    for (QWidget *row : {m_domainRow, m_ptpRow, m_dscpRow})
        row->setMinimumHeight(int(70 * s));
    for (QSpinBox *spin : {m_domain, m_ptpDscp, m_dscp}) {
        spin->setFixedHeight(int(25 * s));
        spin->setMinimumWidth(int(90 * s));
        SmallDialog::setScaledFont(spin, 10);
    }
    for (QLabel *label : {m_domainLabel, m_ptpLabel, m_dscpLabel})
        SmallDialog::setScaledFont(label, 10);
    resize(int(400 * s), int(200 * s));
}

void FormDevtest::retranslate()
{
    m_domainLabel->setText(QStringLiteral("Ptp Domain"));
    m_ptpLabel->setText(tr("Ptp Dscp 优先级（0~63）"));
    m_dscpLabel->setText(tr("Stream Dscp 优先级（0~63）"));
    m_parts.ok->setText(tr("确定"));
    m_parts.cancel->setText(tr("取消"));
}

void FormDevtest::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Hiding all three first leaves exactly one row visible, whichever was shown before.
void FormDevtest::showRow(int row)
{
    for (QWidget *w : {m_domainRow, m_ptpRow, m_dscpRow})
        w->hide();
    if (row == 0)
        m_ptpRow->show();
    else if (row == 1)
        m_dscpRow->show();
    else
        m_domainRow->show();
}

void FormDevtest::showDscpRow(bool ptp)
{
    m_domainRow->hide();
    m_ptpRow->setVisible(ptp);
    m_dscpRow->setVisible(!ptp);
}

void FormDevtest::setDomainValue(int value)
{
    m_domain->setValue(value);
    // Must follow setValue(), whose valueChanged signal raises the flag. With a maximum of 63,
    // setting 200 stores 63 and still reads as not edited. The flag is also cleared when the value
    // is unchanged and no signal comes, so an edit from an earlier use does not linger.
    m_edited[0] = false;
}

void FormDevtest::setPtpDscpValue(int value)
{
    m_ptpDscp->setValue(value);
    m_edited[1] = false;
}

void FormDevtest::setDscpValue(int value)
{
    m_dscp->setValue(value);
    m_edited[2] = false;
}

int FormDevtest::domainValue() const
{
    return m_domain->value();
}

int FormDevtest::ptpDscpValue() const
{
    return m_ptpDscp->value();
}

int FormDevtest::dscpValue() const
{
    return m_dscp->value();
}

void FormDevtest::on_ok_bt_clicked()
{
    // close() ends exec() as rejected even here, so callers must ask isAccepted() rather than use
    // the result of exec().
    m_accepted = true;
    close();
}

void FormDevtest::on_cancel_bt_clicked()
{
    m_accepted = false;
    close();
}

void FormDevtest::on_close_bt_clicked()
{
    m_accepted = false;
    close();
}

void FormDevtest::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        on_ok_bt_clicked();
        event->accept();
        return;
    }
    // Handled here because the base class would only reject the dialog and leave m_accepted as it
    // was.
    if (event->key() == Qt::Key_Escape) {
        on_cancel_bt_clicked();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FormDevtest::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog filters its own events, and the drag helper's result does not stop them from
    // going on to normal handling.
    if (watched == this)
        DialogChrome::handleDrag(this, event, g_drag);
    return QDialog::eventFilter(watched, event);
}
