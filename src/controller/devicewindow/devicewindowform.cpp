/*
 * Builds the widget tree of the device settings view in code. The helpers in the unnamed namespace
 * turn a row number into pixel positions and create one label, field, combo box or button each, so
 * a panel row is described by its row index alone. setupUi creates the widgets, places them
 * unscaled and ends by filling in the texts through retranslateUi. That method can run again after
 * a language change, and layoutAddressRows restacks the address panel once rows have been shown or
 * hidden. Both dereference the widget pointers, so setupUi has to come first.
 */
#include "devicewindowform.h"

#include "devicewindow/devicewindowresources.h"
#include "shell/managerbt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Columns of the device and address panels: labels end where the fields start, side buttons
// follow the fields.
constexpr int kLabelX = 280;
// Labels end at 280 + 225 = 505, which leaves 15 px before the fields at 520.
constexpr int kLabelW = 225;
constexpr int kFieldX = 520;
constexpr int kFieldW = 241;
// Fields end at 520 + 241 = 761, so side buttons start 9 px further right.
constexpr int kSideX = 770;
constexpr int kSideW = 140;
constexpr int kRowH = 36;
// Distance from one row's top to the next; with 36 px rows, 10 px stay free between them.
constexpr int kPitch = 46;
constexpr int kFirstRow = 20;

// Top of a zero-based row inside a panel: row 0 is at 20, row 2 at 20 + 2 * 46 = 112. The result
// is unscaled.
int rowY(int row)
{
    return kFirstRow + row * kPitch;
}

// Sets no family, so the application's default font family applies.
QFont pointFont(int points, bool bold = false)
{
    QFont f;
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

const char kLabelStyle[] = "color:rgba(169,169,183,1);background:transparent;";
// Both states have a 1 px border, transparent when read-only and blue when editable, so switching
// between them does not shift the text.
const char kEditStyle[] =
    "QLineEdit{background-color:rgba(27,28,33,1);color:white;border:1px solid transparent;"
    "border-radius:4px;padding-left:10px;}"
    "QLineEdit:!read-only{border:1px solid rgba(50,89,182,1);}";
// The %1 takes the panel's object name. The id selector keeps the background and rounded corners
// on the panel itself instead of passing them on to the widgets inside. A renamed panel needs the
// same name passed here, or it loses its background.
const char kPanelStyle[] = "#%1{background-color:rgba(33,34,39,1);border-radius:10px;}";
const char kButtonStyle[] =
    "QPushButton {background-color:rgba(50,89,182,0.8); color:white;border-radius:15px;}"
    "QPushButton:hover  {background-color: rgba(50,89,182,1);color: white;}";
const char kIconButtonStyle[] = "QPushButton{background:transparent;border:none;}";

// The label is created without text; retranslateUi supplies it. The parent owns the widget, as
// with the other helpers here.
QLabel *rowLabel(QWidget *parent, const char *name, int y)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(kLabelX, y, kLabelW, kRowH);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QLatin1String(kLabelStyle));
    l->setFont(pointFont(12));
    return l;
}

QLineEdit *rowEdit(QWidget *parent, const char *name, int y)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(kFieldX, y, kFieldW, kRowH);
    e->setStyleSheet(QLatin1String(kEditStyle));
    e->setFont(pointFont(12));
    return e;
}

// Shares the field column and row height with rowEdit, so combo boxes and edits line up in one
// panel. No style sheet of its own is set, unlike on the edits.
QComboBox *rowCombo(QWidget *parent, const char *name, int y)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(kFieldX, y, kFieldW, kRowH);
    c->setFont(pointFont(12));
    return c;
}

// The blank cover laid over a combo box while it cannot be changed.
QLabel *coverLabel(QWidget *parent, const char *name, QComboBox *combo)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Copied once, at creation: the combo box needs its final geometry before this call, and
    // moving or resizing it later means doing the same to the cover.
    l->setGeometry(combo->geometry());
    l->setStyleSheet(QStringLiteral("background-color:rgba(70,71,78,0.55);border-radius:4px;"));
    l->hide();
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QRect &geometry, bool styled = true)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setFont(pointFont(11));
    // Without focus, a click on the button does not take the keyboard away from a field being
    // edited, and Tab skips the button.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    // Plain icon buttons pass styled = false and get no background; the others get the blue
    // rounded look with its hover colour.
    b->setStyleSheet(QLatin1String(styled ? kButtonStyle : kIconButtonStyle));
    return b;
}

// The stack numbers its pages in the order of these calls and becomes the parent of the new page,
// which is why the page is created without one.
QWidget *page(QStackedWidget *stack, const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    stack->addWidget(w);
    return w;
}

} // namespace

// Expects an owner that has no layout yet. Positions inside the two panels are absolute and
// unscaled, so a different display scale has to be applied to the geometries afterwards.
void DeviceWindowForm::setupUi(QWidget *owner)
{
    // Registers the pictures before the icons further down refer to their ":/new/prefix1/pic"
    // paths; an unregistered path would give an empty icon.
    initDeviceWindowResources();
    owner->setObjectName(QStringLiteral("DeviceWindow"));
    owner->resize(1245, 900);
    // The green is covered by centralwidget, which fills the owner without margins and sets its
    // own dark background. The text colour is still inherited by children that set none
    // themselves.
    owner->setStyleSheet(QStringLiteral("background-color: rgb(0, 255, 127);color:rgba(245, 245, 255, 1);"));
    horizontalLayout_3 = new QHBoxLayout(owner);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_3->setSpacing(0);

    centralwidget = new QWidget(owner);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    centralwidget->setStyleSheet(QStringLiteral("background-color: rgba(24, 25, 27, 1);\n\n"));
    horizontalLayout_3->addWidget(centralwidget);
    verticalLayout = new QVBoxLayout(centralwidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setSpacing(0);

    title_le = new QLabel(centralwidget);
    title_le->setObjectName(QStringLiteral("title_le"));
    title_le->setMinimumSize(801, 50);
    title_le->setFont(pointFont(16));
    title_le->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(title_le);

    title_widget = new QWidget(centralwidget);
    title_widget->setObjectName(QStringLiteral("title_widget"));
    title_widget->setMaximumHeight(80);
    auto *titleLayout = new QHBoxLayout(title_widget);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one after the button bar share the free width equally, which keeps the
    // bar centred.
    titleLayout->addStretch();
    title_bt_widget = new QWidget(title_widget);
    title_bt_widget->setObjectName(QStringLiteral("title_bt_widget"));
    title_bt_widget->setFixedHeight(42);
    title_bt_widget->setStyleSheet(
        QStringLiteral("background-color: rgba(33, 34, 39, 1);border-radius:21px;"));
    auto *buttonsLayout = new QHBoxLayout(title_bt_widget);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->setSpacing(0);
    // Each call appends to the bar, so the order of the calls below is the order from left to
    // right. Minimum and maximum size are equal, which fixes the width: eight buttons of 145 px
    // make a bar of 1160 px.
    const auto pageButton = [this, buttonsLayout](const char *name) {
        auto *b = new managerbt(title_bt_widget);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(145, 42);
        b->setMaximumSize(145, 42);
        b->setFont(pointFont(13));
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(
            QStringLiteral("QPushButton{background-color: rgba(33, 34, 39, 1);border-radius:0px;}"));
        buttonsLayout->addWidget(b);
        return b;
    };
    devinit_bt = pageButton("devinit_bt");
    transferrate_bt = pageButton("transferrate_bt");
    audio_bt = pageButton("audio_bt");
    dsp_bt = pageButton("dsp_bt");
    channel_bt = pageButton("channel_bt");
    delay_bt = pageButton("delay_bt");
    clock_bt = pageButton("clock_bt");
    test_bt = pageButton("test_bt");
    titleLayout->addWidget(title_bt_widget);
    titleLayout->addStretch();
    verticalLayout->addWidget(title_widget);

    stackedWidget = new QStackedWidget(centralwidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setFont(pointFont(11));
    stackedWidget->setFocusPolicy(Qt::NoFocus);
    verticalLayout->addWidget(stackedWidget);

    // The order of the page calls from here on fixes the stack indexes: devic_page is 0,
    // stream_page 1, dsp_page 2, newDsp_page 3, voice_page 4, delayCounter_page 5, clock_page 6
    // and devtest_page 7. Inserting a page in between shifts the later ones and breaks code that
    // selects by number, such as setCurrentIndex(2) at the end of this method.
    devic_page = page(stackedWidget, "devic_page");
    devic_page->setMinimumSize(800, 473);
    stream_page = page(stackedWidget, "stream_page");
    dsp_page = page(stackedWidget, "dsp_page");
    label_2 = new QLabel(dsp_page);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignCenter);
    label_2->setWordWrap(true);
    label_2->setFont(pointFont(16));
    label_2->setStyleSheet(QStringLiteral("color:rgba(169,169,183,1);"));
    (new QVBoxLayout(dsp_page))->addWidget(label_2);
    newDsp_page = page(stackedWidget, "newDsp_page");
    label = new QLabel(newDsp_page);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(pointFont(16));
    label->setStyleSheet(QStringLiteral("color:rgba(169,169,183,1);"));
    (new QHBoxLayout(newDsp_page))->addWidget(label);
    voice_page = page(stackedWidget, "voice_page");
    delayCounter_page = page(stackedWidget, "delayCounter_page");
    clock_page = page(stackedWidget, "clock_page");
    devtest_page = page(stackedWidget, "devtest_page");

    // The device page: two panels laid out by position, centred in the page.
    auto *pageLayout = new QHBoxLayout(devic_page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    device_widget = new QWidget(devic_page);
    device_widget->setObjectName(QStringLiteral("device_widget"));
    // Minimum and maximum width are both 1245, so the width is fixed and the stretches on either
    // side take the rest. The 880 px of height hold both panels, the second of which ends at 495 +
    // 344 = 839.
    device_widget->setMinimumSize(1245, 880);
    device_widget->setMaximumWidth(1245);
    pageLayout->addStretch();
    pageLayout->addWidget(device_widget, 0, Qt::AlignTop);
    pageLayout->addStretch();

    devInfo_lab = new QLabel(device_widget);
    devInfo_lab->setObjectName(QStringLiteral("devInfo_lab"));
    devInfo_lab->setGeometry(40, 8, 400, 36);
    devInfo_lab->setFont(pointFont(14, true));
    devInfo_lab->setStyleSheet(QStringLiteral("color:white;"));

    widget = new QWidget(device_widget);
    widget->setObjectName(QStringLiteral("widget"));
    // Room for eight rows: rowY(8) + 2 is 20 + 368 + 2 = 390. The last row starts at 342 and ends
    // at 378, leaving 12 px below it.
    widget->setGeometry(20, 50, 1205, rowY(8) + 2);
    widget->setStyleSheet(QString::fromLatin1(kPanelStyle).arg(QStringLiteral("widget")));

    devname_lab = rowLabel(widget, "devname_lab", rowY(0));
    devname_le = rowEdit(widget, "devname_le", rowY(0));
    // The edit and error marks share one rectangle beside the name field. Neither is hidden here,
    // so the code using the form decides which one shows. The offset of 6 centres 24 px in a 36 px
    // row.
    edit_bt = button(widget, "edit_bt", QRect(kSideX, rowY(0) + 6, 24, 24), false);
    edit_bt->setIcon(QIcon(QStringLiteral(":/new/prefix1/pic/edit.png")));
    error_bt = button(widget, "error_bt", QRect(kSideX, rowY(0) + 6, 24, 24), false);
    error_bt->setIcon(QIcon(QStringLiteral(":/new/prefix1/pic/error.png")));
    error_lab = new QLabel(widget);
    error_lab->setObjectName(QStringLiteral("error_lab"));
    error_lab->setGeometry(kSideX + 32, rowY(0), 400, kRowH);
    error_lab->setFont(pointFont(10));
    error_lab->setStyleSheet(QStringLiteral("color:rgb(255,90,90);background:transparent;"));

    devid_lab = rowLabel(widget, "devid_lab", rowY(1));
    devid_le = rowEdit(widget, "devid_le", rowY(1));
    dev_type_lab = rowLabel(widget, "dev_type_lab", rowY(2));
    dev_type_le = rowEdit(widget, "dev_type_le", rowY(2));
    // Read-only also drops the blue border, since the edit style draws it for editable fields
    // alone.
    dev_type_le->setReadOnly(true);
    pb_edit_type = button(widget, "pb_edit_type", QRect(kSideX, rowY(2) + 1, kSideW, 34));
    samplerate_lab = rowLabel(widget, "samplerate_lab", rowY(3));
    samplerate_comb = rowCombo(widget, "samplerate_comb", rowY(3));
    // Created after its combo box, whose geometry it copies.
    comb_lab = coverLabel(widget, "comb_lab", samplerate_comb);
    packettime_lab = rowLabel(widget, "packettime_lab", rowY(4));
    PacketTimeDiv_comb = rowCombo(widget, "PacketTimeDiv_comb", rowY(4));
    pack_lab = coverLabel(widget, "pack_lab", PacketTimeDiv_comb);
    netdelay_lab = rowLabel(widget, "netdelay_lab", rowY(5));
    netdelay_comb = rowCombo(widget, "netdelay_comb", rowY(5));
    // The index follows this order: 0 is 6ms, 1 is 5ms, 2 is 2ms and 3 is 1ms, so reordering the
    // items changes what an index means. The other combo boxes are left empty here.
    netdelay_comb->addItems(
        {QStringLiteral("6ms"), QStringLiteral("5ms"), QStringLiteral("2ms"), QStringLiteral("1ms")});
    sampleByteNum_lab = rowLabel(widget, "sampleByteNum_lab", rowY(6));
    combo_sampleByteNum = rowCombo(widget, "combo_sampleByteNum", rowY(6));
    pb_manage = button(widget, "pb_manage", QRect(kFieldX, rowY(7) + 1, 150, 34));
    // Starts 160 px into the field column, 10 px after the 150 px wide button before it.
    pb_edit = button(widget, "pb_edit", QRect(kFieldX + 160, rowY(7) + 1, 150, 34));

    devInfo_lab_2 = new QLabel(device_widget);
    devInfo_lab_2->setObjectName(QStringLiteral("devInfo_lab_2"));
    // Follows the first panel's height: 50 + 390 + 14 = 454. A row added to that panel moves this
    // heading and the address panel with it.
    devInfo_lab_2->setGeometry(40, 50 + widget->height() + 14, 400, 36);
    devInfo_lab_2->setFont(pointFont(14, true));
    devInfo_lab_2->setStyleSheet(QStringLiteral("color:white;"));

    address_widget = new QWidget(device_widget);
    address_widget->setObjectName(QStringLiteral("address_widget"));
    // QRect::bottom() is top + height - 1, here 454 + 36 - 1 = 489, so the panel starts at 495.
    address_widget->setGeometry(20, devInfo_lab_2->geometry().bottom() + 6, 1205, rowY(7) + 2);
    address_widget->setStyleSheet(QString::fromLatin1(kPanelStyle).arg(QStringLiteral("address_widget")));

    ip_lab = rowLabel(address_widget, "ip_lab", rowY(0));
    ip_le = rowEdit(address_widget, "ip_le", rowY(0));
    // Keeps a long address from running under the copy mark, which lies inside the field from x =
    // 729 to 757.
    ip_le->setTextMargins(0, 0, 30, 0);
    copy_bt = button(address_widget, "copy_bt", QRect(kFieldX + kFieldW - 32, rowY(0) + 4, 28, 28), false);
    copy_bt->setIcon(QIcon(QStringLiteral(":/new/prefix1/pic/copy.png")));
    pb_setLocalFixIp = button(address_widget, "pb_setLocalFixIp", QRect(kSideX, rowY(0) + 1, kSideW, 34));
    dhcp_lab = rowLabel(address_widget, "dhcp_lab", rowY(1));
    choose_ip_comb = rowCombo(address_widget, "choose_ip_comb", rowY(1));
    pb_resetip = button(address_widget, "pb_resetip", QRect(kSideX, rowY(1) + 1, kSideW, 34));

    netWidget = new QWidget(address_widget);
    netWidget->setObjectName(QStringLiteral("netWidget"));
    // Groups three rows so that they can be hidden and moved as one. It starts at x = 0, so the
    // column constants hold inside it unchanged, while its rows count from 0 without the panel's
    // top gap. It ends at 112 + 138 = 250, which is rowY(5), where the next row begins.
    netWidget->setGeometry(0, rowY(2), 1205, 3 * kPitch);
    netWidget->setStyleSheet(QStringLiteral("#netWidget{background:transparent;}"));
    netmask_lab = rowLabel(netWidget, "netmask_lab", 0);
    netmask_le = rowEdit(netWidget, "netmask_le", 0);
    changeIp_bt = button(netWidget, "changeIp_bt", QRect(kSideX, 1, kSideW, 34));
    dns_lab = rowLabel(netWidget, "dns_lab", kPitch);
    dns_le = rowEdit(netWidget, "dns_le", kPitch);
    gateway_lab = rowLabel(netWidget, "gateway_lab", 2 * kPitch);
    gateway_le = rowEdit(netWidget, "gateway_le", 2 * kPitch);

    lab_ip2 = rowLabel(address_widget, "lab_ip2", rowY(5));
    le_ip2 = rowEdit(address_widget, "le_ip2", rowY(5));
    lab_ip3 = rowLabel(address_widget, "lab_ip3", rowY(6));
    le_ip3 = rowEdit(address_widget, "le_ip3", rowY(6));

    // Covers above their combo boxes, the copy mark above the address field.
    comb_lab->raise();
    pack_lab->raise();
    copy_bt->raise();

    // Starts on dsp_page, which shows just the "Not Support DSP" text, until another page is
    // chosen.
    stackedWidget->setCurrentIndex(2);
    // Comes last because it sets texts on widgets created throughout this method.
    retranslateUi(owner);
}

// Call it after changing which rows are hidden. Rows 0 and 1 stay put and filling starts at row 2.
// At s = 1 with everything shown, netWidget goes to 112, IP2 to 250 and IP3 to 296, and the panel
// becomes 296 + 36 + 20 = 352 high. With nothing optional shown, the height is 66 + 56 = 122.
void DeviceWindowForm::layoutAddressRows(double s)
{
    int row = 2;
    // Only y is computed from the unscaled grid; x is kept as it is, since the widget already
    // carries the scale there.
    const auto place = [s](QWidget *w, int y) { w->move(w->x(), int(y * s)); };
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false while
    // the window or page is not on screen, and the rows would then collapse.
    if (!netWidget->isHidden()) {
        place(netWidget, rowY(row));
        row += 3;
    }
    // The field's state decides for the whole row, so the label has to be shown and hidden
    // together with it.
    if (!le_ip2->isHidden()) {
        place(lab_ip2, rowY(row));
        place(le_ip2, rowY(row));
        ++row;
    }
    if (!le_ip3->isHidden()) {
        place(lab_ip3, rowY(row));
        place(le_ip3, rowY(row));
        ++row;
    }
    // After the last placement, row is one past the last used row, hence row - 1. The bottom gap
    // equals the top gap.
    address_widget->resize(address_widget->width(), int((rowY(row - 1) + kRowH + kFirstRow) * s));
}

// The Chinese and English source texts are the lookup keys in the "DeviceWindow" context, so
// changing one here without changing the translations makes its lookup fail and the source text
// appear. Fields and combo boxes are not touched, so user input survives a language change.
void DeviceWindowForm::retranslateUi(QWidget *owner)
{
    Q_UNUSED(owner)
    devinit_bt->setText(QCoreApplication::translate("DeviceWindow", "设备配置"));
    transferrate_bt->setText(QCoreApplication::translate("DeviceWindow", "传输流"));
    audio_bt->setText(QCoreApplication::translate("DeviceWindow", "音频处理"));
    dsp_bt->setText(QCoreApplication::translate("DeviceWindow", "DSP"));
    channel_bt->setText(QCoreApplication::translate("DeviceWindow", "通道音量"));
    delay_bt->setText(QCoreApplication::translate("DeviceWindow", "延迟统计"));
    clock_bt->setText(QCoreApplication::translate("DeviceWindow", "时钟日志"));
    test_bt->setText(QCoreApplication::translate("DeviceWindow", "其他"));
    label_2->setText(QCoreApplication::translate("DeviceWindow", "Not Support DSP"));
    label->setText(QCoreApplication::translate("DeviceWindow", "Not Support"));

    devInfo_lab->setText(QCoreApplication::translate("DeviceWindow", "设备信息"));
    devname_lab->setText(QCoreApplication::translate("DeviceWindow", "设备名称"));
    error_lab->setText(
        QCoreApplication::translate("DeviceWindow", "Tips：The name cannot contain special characters."));
    devid_lab->setText(QCoreApplication::translate("DeviceWindow", "设备ID"));
    dev_type_lab->setText(QCoreApplication::translate("DeviceWindow", "设备类型"));
    pb_edit_type->setText(QCoreApplication::translate("DeviceWindow", "修改类型"));
    samplerate_lab->setText(QCoreApplication::translate("DeviceWindow", "采样率"));
    packettime_lab->setText(QCoreApplication::translate("DeviceWindow", "包时间"));
    netdelay_lab->setText(QCoreApplication::translate("DeviceWindow", "网络延迟"));
    sampleByteNum_lab->setText(QCoreApplication::translate("DeviceWindow", "Sample Bit Depth"));
    pb_manage->setText(QCoreApplication::translate("DeviceWindow", "管理设备锁"));
    pb_edit->setText(QCoreApplication::translate("DeviceWindow", "修改密码"));

    devInfo_lab_2->setText(QCoreApplication::translate("DeviceWindow", "设备地址"));
    ip_lab->setText(QCoreApplication::translate("DeviceWindow", "IP地址:"));
    pb_setLocalFixIp->setText(QCoreApplication::translate("DeviceWindow", "固定本地IP"));
    dhcp_lab->setText(QCoreApplication::translate("DeviceWindow", "DHCP设置:"));
    pb_resetip->setText(QCoreApplication::translate("DeviceWindow", "重置IP设置"));
    netmask_lab->setText(QCoreApplication::translate("DeviceWindow", "子网掩码:"));
    dns_lab->setText(QCoreApplication::translate("DeviceWindow", "DNS服务器:"));
    gateway_lab->setText(QCoreApplication::translate("DeviceWindow", "网关:"));
    changeIp_bt->setText(QCoreApplication::translate("DeviceWindow", "修改"));
    lab_ip2->setText(QCoreApplication::translate("DeviceWindow", "IP2:"));
    lab_ip3->setText(QCoreApplication::translate("DeviceWindow", "IP3:"));
}
