// The maintenance page's widgets: positions of the frame, the three panels and their texts.
#include "devtest.h"

#include "app/appglobals.h"
#include "devicewindow/devicewindowresources.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "shell/modalscope.h"
#include "shell/widgethelpers.h"
#include "tools/core/baseconfigtext.h"
#include "tools/showmemorydialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The page places its widgets at fixed positions; below three quarters the texts no longer fit
// them, and a small screen still has the room for the page at that size.
int px(double v)
{
    // The cast cuts off the fraction, so positions and sizes are each rounded down on their own.
    // With newAdjScale at 0.5 the factor is 0.75, and px(30) gives 22 from 22.5.
    return int(v * qMax(newAdjScale, 0.75));
}

// Creates a child that its parent owns and gives it an object name, which the style sheets use in
// their # selectors. Leaving out x keeps the -1 and skips the geometry; that is the form for
// widgets that a layout will place. A real position must therefore not be negative.
template<typename W> W *make(QWidget *parent, const char *name, int x = -1, int y = 0, int w = 0, int h = 0)
{
    // The name is copied into a QString below, so callers may pass the short-lived buffer of
    // qPrintable.
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    if (x >= 0)
        widget->setGeometry(px(x), px(y), px(w), px(h));
    return widget;
}

// Where the panels start in the settings area: below the line of the clock and PTP domain rows.
constexpr int kPanelTop = 115;

// Takes three values in this order: corner radius, font size and side padding, all in pixels. The
// blue sheet below has no padding, so it takes only two.
const char kDarkButton[] = "QPushButton{background-color:rgba(53,54,59,1);color:white;border:none;"
                           "border-radius:%1px;font:%2px \"Microsoft YaHei\";padding:0 %3px;}"
                           "QPushButton:hover{background-color:rgba(73,74,79,1);}"
                           "QPushButton:disabled{color:rgb(120,120,120);}";
const char kBlueButton[] = "QPushButton{background-color:rgba(0,110,255,1);color:white;border:none;"
                           "border-radius:%1px;font:%2px \"Microsoft YaHei\";}"
                           "QPushButton:hover{background-color:rgba(40,140,255,1);}";
// Bare declarations without a selector, to be put inside a rule of buildForm's sheet. The closing
// semicolon is needed because a font declaration follows directly after it there.
const char kField[] = "background-color:rgba(27,28,33,1);color:white;border:1px solid rgba(60,61,66,1);";

} // namespace

// Gives the same size that buildForm resizes the page to; change the two together, along with the
// maximum width.
QSize devtest::sizeHint() const
{
    return QSize(px(1245), px(880));
}

// Creates every widget the other methods use, so it has to run before initUi, styleButtons,
// fitButtons and retranslateForm, which use the pointers unchecked. The upper blocks sit at fixed
// positions, while the three panels fill themselves through layouts.
void devtest::buildForm()
{
    // Comes before the sheet below, which refers to arrow pictures under :/pic.
    initDeviceWindowResources();
    resize(px(1245), px(880));
    // Never wider than drawn: a wider window shows it in its middle.
    setMaximumWidth(px(1245));
    // Each arg call replaces every occurrence of the lowest numbered marker left, so the order of
    // the calls is fixed: label font, field colours, field font, arrow button width, arrow size.
    // The inserted kField text holds no percent sign, so it cannot disturb the later replacements.
    setStyleSheet(QStringLiteral("QLabel{background:transparent;color:white;font:%1px \"Microsoft YaHei\";}"
                                 "QWidget#widget,QWidget#widget_2{background:transparent;}"
                                 "QLineEdit,QPlainTextEdit,QTextEdit{%2font:%3px;}"
                                 "QComboBox{background-color:rgba(53,54,59,1);color:white;font:%3px;}"
                                 "QDoubleSpinBox{%2font:%3px;}"
                                 // Drawn arrows: the style's own are dark on the dark field.
                                 "QDoubleSpinBox::up-button,QDoubleSpinBox::down-button{width:%4px;"
                                 "border:none;background:transparent;}"
                                 "QDoubleSpinBox::up-arrow{image:url(:/pic/up_blue.png);width:%5px;height:%5px;}"
                                 "QDoubleSpinBox::down-arrow{image:url(:/pic/down_blue.png);width:%5px;"
                                 "height:%5px;}")
                      .arg(px(16))
                      .arg(QLatin1String(kField))
                      .arg(px(15))
                      .arg(px(22))
                      .arg(px(14)));

    // The blocks follow one another without a gap: this heading ends at 48, the first block at
    // 257, the second heading at 300 and the second block at 815. Making one taller means moving
    // all that follow, down to the reboot button at 831.
    label_3 = make<QLabel>(this, "label_3", 20, 5, 1165, 43);
    label_3->setStyleSheet(QStringLiteral("font:bold %1px;").arg(px(20)));
    widget = make<QWidget>(this, "widget", 20, 48, 1165, 209);
    lab_version = make<QLabel>(widget, "lab_version", 20, 10, 400, 35);
    lab_temp = make<QLabel>(widget, "lab_temp", 20, 60, 400, 35);
    lab_time = make<QLabel>(widget, "lab_time", 20, 110, 400, 35);
    lab_macaddr = make<QLabel>(widget, "lab_macaddr", 20, 160, 400, 35);
    // Taller than the form's 16 px so that the scaled font is not cut.
    lab_subversion = make<QLabel>(widget, "lab_subversion", 910, 14, 241, 26);
    // All three labels on the right end at x 1151 (910 + 241 and 940 + 211), so their
    // right-aligned texts share one edge.
    lab_oemcode = make<QLabel>(widget, "lab_oemcode", 940, 46, 211, 26);
    lab_model = make<QLabel>(widget, "lab_model", 940, 76, 211, 26);
    for (QLabel *l : {lab_subversion, lab_oemcode, lab_model})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    label_7 = make<QLabel>(this, "label_7", 20, 257, 1166, 43);
    label_7->setStyleSheet(label_3->styleSheet());
    // The widgets created in this block have positions relative to widget_2, not to the page.
    widget_2 = make<QWidget>(this, "widget_2", 20, 300, 1165, 515);
    // Wider than the form's labels: the English texts and small screens need the room.
    lab_ptpdscppriority = make<QLabel>(widget_2, "lab_ptpdscppriority", 20, 15, 210, 40);
    pb_modify_ptpdscp = make<QPushButton>(widget_2, "pb_modify_ptpdscp", 230, 21, 30, 30);
    lab_dscppriority = make<QLabel>(widget_2, "lab_dscppriority", 275, 15, 255, 40);
    pb_modify_dscp = make<QPushButton>(widget_2, "pb_modify_dscp", 535, 21, 30, 30);
    // The clock and PTP domain rows share one line above the panels (console, configuration,
    // GPIO table), which would otherwise hide them.
    lab_curCpuFreq = make<QLabel>(widget_2, "lab_curCpuFreq", 20, 70, 210, 40);
    lab_cpuFreq = make<QLabel>(widget_2, "lab_cpuFreq", 240, 70, 91, 40);
    // The row must end above kPanelTop: the labels reach 110 and this box 106, against a panel top
    // of 115.
    cb_cpuFreq = make<QComboBox>(widget_2, "cb_cpuFreq", 335, 75, 121, 31);
    // These texts do not go through tr, and retranslateForm leaves the box alone, so the items are
    // the same in every language.
    cb_cpuFreq->addItems({QStringLiteral("Default"), QStringLiteral("408000"), QStringLiteral("600000"),
                          QStringLiteral("816000"), QStringLiteral("1008000"), QStringLiteral("1200000")});
    lab_ptpdomain = make<QLabel>(widget_2, "lab_ptpdomain", 475, 70, 190, 40);
    pb_modify_ptpdomain = make<QPushButton>(widget_2, "pb_modify_ptpdomain", 671, 76, 30, 30);
    initDeviceWindowResources(); // the edit picture
    for (QPushButton *b : {pb_modify_ptpdscp, pb_modify_dscp, pb_modify_ptpdomain}) {
        b->setIcon(QIcon(QStringLiteral(":/pic/edit_blue.png")));
        b->setIconSize(QSize(px(22), px(22)));
        b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    }
    // The three buttons end at 776, 1022 and 1150, inside the block's width of 1165. Their widths
    // are fixed here and fitButtons does not touch them, so a longer translation needs new
    // numbers.
    pb_gpiosethl = make<QPushButton>(widget_2, "pb_gpiosethl", 576, 21, 200, 30);
    pb_uartBlinking = make<QPushButton>(widget_2, "pb_uartBlinking", 782, 21, 240, 30);
    pb_resetfactory = make<QPushButton>(widget_2, "pb_resetfactory", 1030, 21, 120, 30);

    // The three panels lie on the same spot, and a later sibling is stacked above an earlier one.
    // If several were visible, oemWid would cover the other two; initUi starts with all of them
    // hidden. This one is the tallest and just fits: 115 + 400 is the 515 of widget_2.
    wid_gpio = make<QWidget>(widget_2, "wid_gpio", 0, kPanelTop, 1165, 400);
    buildGpioPanel(wid_gpio);
    managerWid = make<QWidget>(widget_2, "managerWid", 0, kPanelTop, 1165, 373);
    buildConsolePanel(managerWid);
    oemWid = make<QWidget>(widget_2, "oemWid", 0, kPanelTop, 1165, 373);
    buildConfigPanel(oemWid);
    // The selector names the panel itself, so the background is not passed on to the labels and
    // fields inside it.
    for (QWidget *panel : {managerWid, oemWid, wid_gpio})
        panel->setStyleSheet(
            QStringLiteral("QWidget#%1{background-color:rgba(33,34,39,1);}").arg(panel->objectName()));
    // Has the background from the style sheet painted for these container widgets.
    for (QWidget *panel : {managerWid, oemWid, wid_gpio})
        panel->setAttribute(Qt::WA_StyledBackground);

    pb_reboot = make<QPushButton>(this, "pb_reboot", 522, 831, 200, 40);
    // Created as a child of the page, next to the headings and blocks it is meant to lie over, and
    // sized to reach the page's bottom edge at 880.
    global_cover = make<QLabel>(this, "global_cover", 20, 5, 1191, 875);
    global_cover->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    global_cover->setStyleSheet(QStringLiteral("QLabel{color:white;background-color:rgba(33,34,39,1);"
                                               "padding-top:50px;font:%1px;}")
                                    .arg(px(20)));
    // A new child starts on top of its siblings; this puts the cover below them all. Calling show
    // alone would leave it behind the blocks, so it also has to be raised to cover them.
    global_cover->lower();
    global_cover->hide();
    // Has to stay last: it sets texts on the widgets of all the panels, fills the combo boxes with
    // fixed items and then measures the buttons.
    retranslateForm();
}

// Lays out two columns, sending on the left and receiving on the right, with a caption, a text
// field and a row of controls in each. The widgets get no geometry because the grid places them.
void devtest::buildConsolePanel(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(px(20), px(10), px(20), px(10));
    grid->setHorizontalSpacing(px(16));
    grid->setVerticalSpacing(px(8));
    lab_udpsend = make<QLabel>(panel, "lab_udpsend");
    lab_udprecv = make<QLabel>(panel, "lab_udprecv");
    te_udpmsgsend = make<QPlainTextEdit>(panel, "te_udpmsgsend");
    te_udpmsgshow = make<QTextEdit>(panel, "te_udpmsgshow");
    te_udpmsgshow->setReadOnly(true);
    grid->addWidget(lab_udpsend, 0, 0);
    grid->addWidget(lab_udprecv, 0, 1);
    grid->addWidget(te_udpmsgsend, 1, 0);
    grid->addWidget(te_udpmsgshow, 1, 1);

    auto *row = new QHBoxLayout;
    row->setSpacing(px(10));
    lab_udpip = make<QLabel>(panel, "lab_udpip");
    sb_udpip = make<QLineEdit>(panel, "sb_udpip");
    sb_udpip->setFixedWidth(px(150));
    lab_udpport = make<QLabel>(panel, "lab_udpport");
    sb_udpport = make<QLineEdit>(panel, "sb_udpport");
    sb_udpport->setFixedWidth(px(70));
    // A starting value only. retranslateForm does not set it again, so a port typed by the user
    // survives a change of language.
    sb_udpport->setText(QStringLiteral("1000"));
    pb_udpsend = make<QPushButton>(panel, "pb_udpsend");
    pb_udpsendclr = make<QPushButton>(panel, "pb_udpsendclr");
    pb_udpmsgclr = make<QPushButton>(panel, "pb_udpmsgclr");
    lab_devid = make<QLabel>(panel, "lab_devid");
    sb_devid = make<QLineEdit>(panel, "sb_devid");
    sb_devid->setFixedWidth(px(170));
    pb_openssh = make<QPushButton>(panel, "pb_openssh");
    pb_memory = make<QPushButton>(panel, "pb_memory");
    for (QLineEdit *e : {sb_udpip, sb_udpport, sb_devid})
        e->setFixedHeight(px(30));
    row->addWidget(lab_udpip);
    row->addWidget(sb_udpip);
    row->addWidget(lab_udpport);
    row->addWidget(sb_udpport);
    row->addWidget(pb_udpsend);
    row->addWidget(pb_udpsendclr);
    row->addWidget(pb_udpmsgclr);
    // Takes the spare width, so the controls stay together at the left instead of spreading out.
    row->addStretch(1);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(px(10));
    tools->addWidget(lab_devid);
    tools->addWidget(sb_devid);
    tools->addWidget(pb_openssh);
    tools->addWidget(pb_memory);
    tools->addStretch(1);
    // The two rows were created without a parent; adding them to the grid hands over their
    // ownership.
    grid->addLayout(row, 2, 0);
    grid->addLayout(tools, 2, 1);
    // Only the row with the text fields grows; the captions and controls keep their natural
    // height.
    grid->setRowStretch(1, 1);
}

// Puts the configuration text with its two buttons on the left, and on the right one labelled
// combo box for each BaseConfigText key.
void devtest::buildConfigPanel(QWidget *panel)
{
    auto *root = new QHBoxLayout(panel);
    root->setContentsMargins(px(20), px(10), px(20), px(10));
    root->setSpacing(px(24));

    auto *left = new QVBoxLayout;
    lab_curcfg = make<QLabel>(panel, "lab_curcfg");
    te_oemcfg = make<QPlainTextEdit>(panel, "te_oemcfg");
    te_oemcfg->setFixedWidth(px(300));
    left->addWidget(lab_curcfg);
    left->addWidget(te_oemcfg, 1);
    auto *buttons = new QHBoxLayout;
    pb_refreshcfg = make<QPushButton>(panel, "pb_refreshcfg");
    pb_modifycfg = make<QPushButton>(panel, "pb_modifycfg");
    buttons->addWidget(pb_refreshcfg);
    buttons->addWidget(pb_modifycfg);
    left->addLayout(buttons);
    root->addLayout(left);

    ctrlWidget = make<QWidget>(panel, "ctrlWidget");
    auto *grid = new QGridLayout(ctrlWidget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(int(5 * adjScale));
    grid->setHorizontalSpacing(int(120 * adjScale));
    // The position in this list is the key index, and the label texts in retranslateForm follow
    // the same order. A new key has to be added at the same place in both, otherwise a box gets a
    // name or caption that belongs to another key.
    static const char *const comboNames[BaseConfigText::kKeyCount] = {
        "analog_in_comb",    "analog_out_comb",        "net_in_comb", "net_out_comb", "sampleRate_comb",
        "audio_format_comb", "audio_format_type_comb", "mclk_comb",   "lrclk_type",   "bclk_type_comb"};
    for (int k = 0; k < BaseConfigText::kKeyCount; ++k) {
        m_cfgLabels[k] = make<QLabel>(
            ctrlWidget, qPrintable(QStringLiteral("lab_") + QLatin1String(BaseConfigText::key(k))));
        m_cfgCombos[k] = make<QComboBox>(ctrlWidget, comboNames[k]);
        m_cfgCombos[k]->setFixedSize(px(170), px(30));
        // Two keys share a line, and each line uses two grid rows, the label above its box. Key 5,
        // for example, gives row 2 and column 1, so its label goes to grid row 4 and its box to
        // grid row 5.
        const int row = k / 2, column = k % 2;
        grid->addWidget(m_cfgLabels[k], row * 2, column);
        grid->addWidget(m_cfgCombos[k], row * 2 + 1, column);
    }
    auto *right = new QVBoxLayout;
    right->addWidget(ctrlWidget);
    right->addStretch(1);
    pb_modifyFactoryDsp = make<QPushButton>(panel, "pb_modifyFactoryDsp");
    right->addWidget(pb_modifyFactoryDsp, 0, Qt::AlignLeft);
    root->addLayout(right);
    // Keeps both columns at the left when the panel is wider than they need.
    root->addStretch(1);
}

// Builds the selection row on top, with the eight tabs, and below it the grid of settings for the
// chosen entry. Item texts are not set here: retranslateForm fills the boxes whose items are
// fixed, but not cb_io_num, cb_channel_id, cb_input and cb_output.
void devtest::buildGpioPanel(QWidget *panel)
{
    auto *root = new QVBoxLayout(panel);
    root->setContentsMargins(px(20), px(10), px(20), px(10));
    root->setSpacing(px(8));
    auto *top = new QHBoxLayout;
    cb_io_num = make<QComboBox>(panel, "cb_io_num");
    cb_io_num->setFixedSize(px(140), px(30));
    top->addWidget(cb_io_num);
    gb_io = make<QGroupBox>(panel, "gb_io");
    auto *tabs = new QHBoxLayout(gb_io);
    for (int i = 0; i < 8; ++i) {
        // The array counts from 0, the object names and texts from 1: pb_io[0] is pb_io_1 and
        // reads GPIO_1.
        pb_io[i] = make<QPushButton>(gb_io, qPrintable(QStringLiteral("pb_io_%1").arg(i + 1)));
        pb_io[i]->setText(QStringLiteral("GPIO_%1").arg(i + 1));
        pb_io[i]->setCheckable(true);
        // Works among buttons with the same parent, so the tabs have to stay children of gb_io for
        // one press to release the previous tab.
        pb_io[i]->setAutoExclusive(true);
        tabs->addWidget(pb_io[i]);
    }
    // An exclusive set starts with nothing checked, so the first tab is chosen here. initUi
    // connects the tabs later, and setChecked does not emit clicked anyway, so no slot runs.
    pb_io[0]->setChecked(true);
    top->addWidget(gb_io);
    lab_iohint = make<QLabel>(panel, "lab_iohint");
    top->addWidget(lab_iohint);
    top->addStretch(1);
    root->addLayout(top);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(px(16));
    grid->setVerticalSpacing(px(8));
    // The width of 160 is only the start; fitButtons widens the boxes whose items need more.
    const auto combo = [&](const char *name) {
        auto *c = make<QComboBox>(panel, name);
        c->setFixedSize(px(160), px(30));
        return c;
    };
    lab_direction = make<QLabel>(panel, "lab_direction");
    cb_direction = combo("cb_direction");
    lab_type = make<QLabel>(panel, "lab_type");
    cb_type = combo("cb_type");
    lab_enable = make<QLabel>(panel, "lab_enable");
    pb_enable = make<QPushButton>(panel, "pb_enable");
    // The checked state is the setting itself, and retranslateForm picks the button's text from
    // it. Code that changes the state has to update the text as well.
    pb_enable->setCheckable(true);
    pb_enable->setFixedSize(px(160), px(30));
    lab_trigger = make<QLabel>(panel, "lab_trigger");
    cb_trigger = combo("cb_trigger");
    lab_channel = make<QLabel>(panel, "lab_channel");
    cb_channel_direction = combo("cb_channel_direction");
    cb_channel_id = combo("cb_channel_id");
    lab_program = make<QLabel>(panel, "lab_program");
    cb_program = combo("cb_program");
    lab_input = make<QLabel>(panel, "lab_input");
    cb_input = combo("cb_input");
    lab_output = make<QLabel>(panel, "lab_output");
    cb_output = combo("cb_output");
    lab_step = make<QLabel>(panel, "lab_step");
    ds_step = make<QDoubleSpinBox>(panel, "ds_step");
    // Values outside the range are clamped to it, and with one decimal the finest step is the 0.1
    // set below. The suffix is for display only; value() returns the bare number.
    ds_step->setRange(-60.0, 12.0);
    ds_step->setDecimals(1);
    ds_step->setSingleStep(0.1);
    ds_step->setSuffix(QStringLiteral("dB"));
    ds_step->setFixedSize(px(160), px(30));
    lab_cmd = make<QLabel>(panel, "lab_cmd");
    te_cmd = make<QPlainTextEdit>(panel, "te_cmd");
    te_cmd->setFixedHeight(px(60));
    pb_save = make<QPushButton>(panel, "pb_save");

    grid->addWidget(lab_direction, 0, 0);
    grid->addWidget(cb_direction, 0, 1);
    grid->addWidget(lab_type, 0, 2);
    grid->addWidget(cb_type, 0, 3);
    grid->addWidget(lab_enable, 1, 0);
    grid->addWidget(pb_enable, 1, 1);
    grid->addWidget(lab_trigger, 1, 2);
    grid->addWidget(cb_trigger, 1, 3);
    grid->addWidget(lab_channel, 2, 0);
    grid->addWidget(cb_channel_direction, 2, 1);
    // This box stands in column 2, which holds a label in the other rows, because both channel
    // boxes share the one label in column 0.
    grid->addWidget(cb_channel_id, 2, 2);
    grid->addWidget(lab_program, 3, 0);
    grid->addWidget(cb_program, 3, 1);
    grid->addWidget(lab_input, 4, 0);
    grid->addWidget(cb_input, 4, 1);
    grid->addWidget(lab_output, 4, 2);
    grid->addWidget(cb_output, 4, 3);
    grid->addWidget(lab_step, 5, 0);
    grid->addWidget(ds_step, 5, 1);
    grid->addWidget(lab_cmd, 6, 0);
    // Spans columns 1 to 3, so the command field is as wide as the boxes above it.
    grid->addWidget(te_cmd, 6, 1, 1, 3);
    // Column 4 is empty and takes the spare width, which keeps the label and box pairs close
    // together.
    grid->setColumnStretch(4, 1);
    root->addLayout(grid);
    root->addWidget(pb_save, 0, Qt::AlignLeft);
    root->addStretch(1);
}

// Sets every translated text anew, so it can run again after a change of language. Texts that
// depend on a state are chosen from that state here, and selections and typed values are kept.
void devtest::retranslateForm()
{
    label_3->setText(tr("系统"));
    label_7->setText(tr("其他设置"));
    // This and the next three lines set the bare captions, replacing whatever the labels showed
    // before.
    lab_version->setText(tr("版本"));
    lab_temp->setText(tr("温度"));
    lab_time->setText(tr("运行时间"));
    lab_macaddr->setText(tr("MAC地址"));
    lab_curCpuFreq->setText(tr("Cur Freq:"));
    lab_cpuFreq->setText(tr("CPU Freq:"));
    pb_gpiosethl->setText(tr("GPIO输出高电平"));
    // Already read during buildForm, so m_isUartBlinking needs a value before the form is built.
    pb_uartBlinking->setText(m_isUartBlinking ? tr("停止串口LED闪烁") : tr("开启串口LED闪烁"));
    pb_resetfactory->setText(tr("恢复出厂设置"));
    pb_reboot->setText(tr("重启设备"));
    global_cover->setText(tr("No Message"));

    lab_udpsend->setText(tr("UDP Send"));
    lab_udprecv->setText(tr("UDP Recv"));
    lab_udpip->setText(tr("Ip:"));
    lab_udpport->setText(tr("Port:"));
    lab_devid->setText(tr("主机名:"));
    pb_udpsend->setText(tr("Send"));
    pb_udpsendclr->setText(tr("Clear"));
    pb_udpmsgclr->setText(tr("Clear"));
    pb_openssh->setText(tr("SetCtl"));
    pb_memory->setText(tr("查看内存"));

    lab_curcfg->setText(tr("Current Config:"));
    pb_refreshcfg->setText(tr("Refresh config"));
    pb_modifycfg->setText(tr("Modify config"));
    pb_modifyFactoryDsp->setText(tr("Custom DSP config"));
    // Same order as the key index and as comboNames in buildConfigPanel.
    const QString cfgLabels[BaseConfigText::kKeyCount] = {
        tr("模拟输入通道数"), tr("模拟输出通道数"), tr("网络输入通道数"), tr("网络输出通道数"),
        tr("采样率"),         tr("音频格式"),       tr("音频格式类型"),   tr("主时钟频率"),
        tr("左右时钟反向"),   tr("位时钟反向")};
    for (int k = 0; k < BaseConfigText::kKeyCount; ++k)
        m_cfgLabels[k]->setText(cfgLabels[k]);

    lab_iohint->setText(tr("选择要编辑的GPIO"));
    lab_direction->setText(tr("方向"));
    lab_type->setText(tr("控制类型"));
    lab_enable->setText(tr("状态"));
    lab_trigger->setText(tr("触发方式"));
    lab_channel->setText(tr("通道"));
    lab_program->setText(tr("程式"));
    lab_input->setText(tr("输入通道"));
    lab_output->setText(tr("输出通道"));
    lab_step->setText(tr("增益步进"));
    lab_cmd->setText(tr("命令"));
    pb_save->setText(tr("保存"));
    pb_enable->setText(pb_enable->isChecked() ? tr("已生效") : tr("未生效"));

    // Item texts change with the language; the current indexes stay.
    const auto refill = [](QComboBox *c, const QStringList &items) {
        // Clearing and filling a box moves its current index, which would otherwise reach
        // connected slots as if the user had chosen something.
        const QSignalBlocker block(c);
        const int index = c->currentIndex();
        c->clear();
        c->addItems(items);
        // On the first call the box is empty and the index is -1, so the first item is chosen.
        // Later the old position returns: index 2 in cb_type is the gain entry before and after
        // the change of language.
        c->setCurrentIndex(index < 0 ? 0 : index);
    };
    // Only the index survives a refill, so each list has to keep its order and length in every
    // language.
    refill(cb_direction, {tr("输入"), tr("输出")});
    refill(cb_type, {tr("程式"), tr("路由"), tr("增益"), tr("静音"), tr("命令")});
    refill(cb_trigger, {tr("高电平触发"), tr("低电平触发")});
    refill(cb_channel_direction, {tr("输入"), tr("输出")});
    QStringList programs;
    // The shown number is one above the index: index 0 is program 1 and index 19 is program 20.
    for (int i = 1; i <= 20; ++i)
        programs << tr("程式%1").arg(i);
    refill(cb_program, programs);
    // Comes after all texts and items are set, since it measures them.
    fitButtons();
}

void devtest::fitButtons()
{
    // Measures with the application's default family at the 15 px that styleButtons also uses. If
    // one of the two sizes changes, the other has to follow or the widths no longer suit the
    // texts.
    QFont font;
    font.setPixelSize(px(15));
    const QFontMetrics metrics(font);
    for (QPushButton *b : {pb_refreshcfg, pb_modifycfg, pb_udpsendclr, pb_modifyFactoryDsp, pb_udpsend,
                           pb_memory, pb_openssh, pb_udpmsgclr, pb_save, pb_enable})
        b->setMinimumWidth(metrics.horizontalAdvance(b->text()) + px(36));
    // A combo box as wide as its longest item and its arrow ("High-level trigger" in English).
    for (QComboBox *c : {cb_direction, cb_type, cb_trigger, cb_channel_direction, cb_channel_id, cb_program,
                         cb_input, cb_output}) {
        // Stays 0 for a box without items, which then gets the plain width of 160.
        int longest = 0;
        for (int i = 0; i < c->count(); ++i)
            longest = qMax(longest, metrics.horizontalAdvance(c->itemText(i)));
        // At scale 1 an item 130 wide gives 178, while one of up to 112 leaves the box at 160. The
        // width is fixed from the items present now, so filling a box with longer ones later needs
        // another call.
        c->setFixedWidth(qMax(px(160), longest + px(48)));
    }
}

// Gives the buttons their sheets, with a radius of half the height so that the ends are round. It
// reads the heights of pb_reboot and pb_resetfactory, so their geometry has to be set first.
void devtest::styleButtons()
{
    const auto dark = [](QPushButton *b, int height) {
        b->setStyleSheet(QString::fromLatin1(kDarkButton).arg(height / 2).arg(px(15)).arg(px(10)));
    };
    pb_reboot->setStyleSheet(QString::fromLatin1(kBlueButton).arg(pb_reboot->height() / 2).arg(px(16)));
    const int h = px(30);
    for (QPushButton *b :
         {pb_refreshcfg, pb_modifycfg, pb_udpsendclr, pb_modifyFactoryDsp, pb_udpsend, pb_memory, pb_openssh,
          pb_udpmsgclr, pb_save, pb_enable, pb_gpiosethl, pb_uartBlinking}) {
        // Most of these buttons stand in layouts and have no height of their own; fixing it makes
        // the radius fit, 15 for a height of 30.
        b->setFixedHeight(h);
        dark(b, h);
    }
    dark(pb_resetfactory, pb_resetfactory->height());
    for (QPushButton *b : pb_io)
        dark(b, h);
}

// Second stage after buildForm: connects signals, creates the overlays, the memory dialog and the
// timer, and sets which widgets start hidden.
void devtest::initUi()
{
    m_gpioGroup = new QButtonGroup(this);
    // clicked comes from a press by the user or a call to click(), not from setChecked, so
    // selecting a tab in code does not run the slot.
    for (QPushButton *b : pb_io)
        connect(b, &QPushButton::clicked, this, &devtest::slot_ioTabClicked);
    // Lets the user select the address to copy it.
    lab_macaddr->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_translucentLock = new TranslucentLock(this);
    m_transparentLock = new TransparentLock(this);
    for (QWidget *overlay :
         {static_cast<QWidget *>(m_translucentLock), static_cast<QWidget *>(m_transparentLock)}) {
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        overlay->hide();
        // A little taller than the page's 880, so that the overlays reach beyond its bottom edge.
        overlay->resize(px(1245), px(900));
    }
    for (QWidget *w :
         {static_cast<QWidget *>(managerWid), static_cast<QWidget *>(oemWid),
          static_cast<QWidget *>(wid_gpio), static_cast<QWidget *>(gb_io), static_cast<QWidget *>(lab_iohint),
          static_cast<QWidget *>(lab_oemcode), static_cast<QWidget *>(lab_model),
          static_cast<QWidget *>(pb_uartBlinking), static_cast<QWidget *>(pb_gpiosethl),
          static_cast<QWidget *>(lab_cpuFreq), static_cast<QWidget *>(cb_cpuFreq),
          // Shown with the clock's choice once the device is known to have one (getCpuFreq):
          // offline or for another model it would read an empty "Cur Freq:".
          static_cast<QWidget *>(lab_curCpuFreq)})
        w->hide();
    // The same 121 by 31 that buildForm gives the box; the two have to agree.
    setComboAdaptiveLineEdit(cb_cpuFreq, px(121), px(31), true);
    installComboCursorFilter(cb_cpuFreq, this);
    // A window of its own: the page's and the device window's sheets would draw it.
    m_memoryDialog = new ShowMemoryDialog(nullptr);
    // The null parent means that Qt's parent ownership does not delete the dialog with the page,
    // and that the dialog has no parent window to stay above. The page is therefore passed here as
    // its owner.
    ModalScope::keepOverOwner(m_memoryDialog, this);
    for (QPushButton *b :
         {pb_memory, pb_openssh, pb_udpsend, pb_modifycfg, pb_udpmsgclr, pb_refreshcfg, pb_udpsendclr,
          pb_reboot, pb_resetfactory, pb_modifyFactoryDsp, pb_save, pb_enable, pb_gpiosethl, pb_uartBlinking,
          pb_modify_dscp, pb_modify_ptpdscp, pb_modify_ptpdomain})
        b->setCursor(Qt::PointingHandCursor);
    for (QComboBox *c : {cb_io_num, cb_direction, cb_type, cb_trigger, cb_channel_direction, cb_channel_id,
                         cb_program, cb_input, cb_output}) {
        // Events for these boxes, and for ds_step below, pass through the page's eventFilter
        // before the widget sees them.
        c->installEventFilter(this);
        c->setCursor(Qt::PointingHandCursor);
    }
    ds_step->installEventFilter(this);
    // Created without a parent, so the page does not delete it as a child; its lifetime has to be
    // managed through m_blinkTimer.
    m_blinkTimer = new QTimer;
    m_blinkTimer->setInterval(300);
    connect(m_blinkTimer, &QTimer::timeout, this, &devtest::slot_checkUartBlinking);
    // Runs from here on, whether or not the page is visible, and calls the slot about three times
    // a second. The slot therefore has to return quickly and cope with being called while nothing
    // blinks.
    m_blinkTimer->start();
    styleButtons();
}
