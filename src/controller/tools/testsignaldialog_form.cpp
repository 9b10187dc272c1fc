// The factory test dialog's widgets: built in code at fixed places (the dialog is not resizable),
// named as their slots expect, and given their texts in retranslateForm.

#include "testsignaldialog_form.h"
#include "testsignaldialog.h"

#include "tools/core/provisioning.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>

namespace {

// A const at namespace scope, built before any dialog exists. Where the family is not installed,
// Qt substitutes another font, and text widths can then differ from those the fixed geometry was
// laid out for.
const QString kFamily = QStringLiteral("微软雅黑");

// Creates a widget that parent owns and deletes, so callers keep plain pointers. The object name
// matches the Form member name. With points at 0 the font is left untouched and the widget keeps
// the inherited one; any positive size replaces it with kFamily, and bold counts only then.
template<typename W>
W *make(QWidget *parent, const char *name, int x, int y, int w, int h, int points = 0, bool bold = false)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    if (points > 0) {
        QFont font(kFamily, points);
        font.setBold(bold);
        widget->setFont(font);
    }
    return widget;
}

// The right alignment puts the caption's end next to its control: "label" spans x 10 to 110 and
// its combo box starts at 120. Labels that show a changing value pass left alignment instead, so
// their text starts at a fixed place.
QLabel *label(QWidget *parent, const char *name, int x, int y, int w, int h, int points, bool bold = false,
              Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    QLabel *l = make<QLabel>(parent, name, x, y, w, h, points, bold);
    l->setAlignment(align);
    return l;
}

} // namespace

// Must run before connectSlots and retranslateForm, which dereference every pointer set here. No
// dialog slot is connected yet, so the first items and values set below change the widgets without
// running a handler. Creation order matters too: siblings made later are stacked above earlier
// ones.
void TestSignalDialog::buildForm()
{
    // Form only holds pointers to the widgets and is created without a parent. The widgets
    // themselves are deleted through their Qt parents, not through Form.
    ui = new Form;
    Form &f = *ui;
    setObjectName(QStringLiteral("TestSignalDialog"));
    resize(838, 716);

    f.label = label(this, "label", 10, 40, 100, 20, 11);
    f.cb_srcDevId = make<QComboBox>(this, "cb_srcDevId", 120, 40, 180, 20, 10);
    // The source channel is kept for the record only: the bench always uses the first channel.
    f.lab_ch = label(this, "lab_ch", 330, -20, 100, 20, 11);
    // At y -20 with height 20 the box ends at y 0, so it lies wholly above the visible area, as
    // its label does. It still exists, keeps an index and emits its signal.
    f.cb_srcChId = make<QComboBox>(this, "cb_srcChId", 440, -20, 140, 20, 10);
    // Empty placeholders: retranslateForm fills them by index, and setItemText ignores an index
    // that does not exist. The count must therefore equal the length of its channel list, eight.
    for (int i = 0; i < 8; ++i)
        f.cb_srcChId->addItem(QString());
    f.cb_testDevId = make<QComboBox>(this, "cb_testDevId", 120, 70, 180, 20, 10);
    f.label_3 = label(this, "label_3", 10, 70, 100, 20, 11);
    // A little wider than first drawn: scaled for a small screen the texts keep their room.
    f.pb_checkSignal = make<QPushButton>(this, "pb_checkSignal", 14, 100, 101, 41, 12);
    f.pb_refreshDev = make<QPushButton>(this, "pb_refreshDev", 121, 100, 101, 41, 12);
    // The button row keeps gaps of 6: 14+101=115 then 121, 121+101=222 then 228, 228+106=334 then
    // 340. Widening one button means moving all that follow.
    f.pb_startTest = make<QPushButton>(this, "pb_startTest", 228, 100, 106, 41, 12, true);
    f.label_4 = label(this, "label_4", 340, 100, 101, 41, 14, true);
    f.lab_result = label(this, "lab_result", 450, 100, 101, 41, 16, true, Qt::AlignLeft | Qt::AlignVCenter);
    f.lab_result->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);"));
    // Set here and not in retranslateForm, so changing the language does not overwrite a result
    // already shown.
    f.lab_result->setText(QStringLiteral("..."));
    f.pb_restart = make<QPushButton>(this, "pb_restart", 560, 100, 121, 41, 10, true);
    f.te_record = make<QTextEdit>(this, "te_record", 20, 150, 791, 551);
    // Starts from the editor's own font and changes only the size, which keeps the default family;
    // passing a size to make would have switched it to kFamily.
    QFont recordFont = f.te_record->font();
    recordFont.setPointSize(8);
    f.te_record->setFont(recordFont);
    f.te_record->setReadOnly(true);
    f.te_record->setStyleSheet(
        QStringLiteral("background-color: rgb(226, 226, 226);\nborder-color: rgb(191, 191, 191);"));
    f.lab_type = label(this, "lab_type", 339, 40, 111, 20, 11);
    f.cb_testType = make<QComboBox>(this, "cb_testType", 459, 40, 121, 20, 10);
    // One placeholder for each entry of the type list in retranslateForm, five in all; the two
    // counts must change together.
    for (int i = 0; i < 5; ++i)
        f.cb_testType->addItem(QString());
    f.cb_testStep = make<QComboBox>(this, "cb_testStep", 600, 40, 101, 20, 10);
    f.cb_testStep->addItem(QString());
    f.cb_testStep->addItem(QString());
    f.pb_lock = make<QPushButton>(this, "pb_lock", 720, 40, 80, 24, 10);
    // The threshold boxes are a little wider than first drawn, so "-60.0" shows whole when scaled;
    // the row moves apart to keep each label clear of the box before it.
    f.label_6 = label(this, "label_6", 362, 70, 101, 20, 9);
    f.ds_hasSignalValidVal = make<QDoubleSpinBox>(this, "ds_hasSignalValidVal", 465, 70, 68, 22);
    // Decimals and range come before the value: a new spin box allows 0 to 99.99, so setting -70
    // first would be clamped to 0.
    f.ds_hasSignalValidVal->setDecimals(1);
    f.ds_hasSignalValidVal->setRange(-120, 0);
    f.ds_hasSignalValidVal->setSingleStep(0.1);
    f.ds_hasSignalValidVal->setValue(-70);
    // This row is tight: the box before ends at 465+68=533, this label runs from 537 to 638, the
    // next box from 640 to 708, and the count from 718 to 834 of the dialog's 838.
    f.label_5 = label(this, "label_5", 537, 70, 101, 20, 9);
    f.ds_reduceValidVal = make<QDoubleSpinBox>(this, "ds_reduceValidVal", 640, 70, 68, 22);
    f.ds_reduceValidVal->setDecimals(1);
    f.ds_reduceValidVal->setRange(-100, 0);
    f.ds_reduceValidVal->setSingleStep(0.1);
    f.ds_reduceValidVal->setValue(-38);
    // Clear of the box before it: the count reads as a text of its own.
    f.lab_checkCount =
        label(this, "lab_checkCount", 718, 70, 116, 20, 11, false, Qt::AlignLeft | Qt::AlignVCenter);

    f.wid_tab = make<QWidget>(this, "wid_tab", 0, 0, 841, 31);
    // The tabs in the size of the page's buttons, not in the smaller default one.
    f.pb_tab_test = make<QPushButton>(f.wid_tab, "pb_tab_test", 20, 5, 92, 23, 10);
    // Auto-exclusive buttons exclude each other only among siblings, so the two tabs share wid_tab
    // as their parent. Checking one unchecks the other, and a click cannot leave both unchecked.
    f.pb_tab_test->setCheckable(true);
    // Marks the starting tab only. setChecked emits toggled but not clicked, and the tab handlers
    // are connected to clicked, so no page is switched by this.
    f.pb_tab_test->setChecked(true);
    f.pb_tab_test->setAutoExclusive(true);
    f.pb_tab_modifytype = make<QPushButton>(f.wid_tab, "pb_tab_modifytype", 112, 5, 110, 23, 10);
    f.pb_tab_modifytype->setCheckable(true);
    f.pb_tab_modifytype->setAutoExclusive(true);

    // The provisioning page covers the test controls while it shows.
    QWidget *page = make<QWidget>(this, "wid_modifytype", 10, 40, 811, 671);
    // The page covers the test controls because it is a later sibling; a test control created
    // after it would show through on top. It starts at y 40, below the tab bar's end at 31, so the
    // tabs stay reachable.
    f.wid_modifytype = page;
    // Has the style sheet background painted over the whole page. Without an opaque background the
    // controls behind it would remain visible. The rule names no selector, so the page's children
    // take the white as well.
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    f.pb_tab_mt_refresh_cfg = make<QPushButton>(page, "pb_tab_mt_refresh_cfg", 135, 10, 121, 31, 11);
    f.pb_tab_mt_refresh_dsp = make<QPushButton>(page, "pb_tab_mt_refresh_dsp", 135, 50, 121, 31, 11);
    f.rb_modifyi2s = make<QRadioButton>(page, "rb_modifyi2s", 5, 10, 125, 30, 9);
    f.rb_modifydsp = make<QRadioButton>(page, "rb_modifydsp", 5, 50, 125, 30, 9);
    f.rb_fixdeviceid = make<QRadioButton>(page, "rb_fixdeviceid", 5, 90, 125, 30, 9);
    // Sibling radio buttons exclude each other by default. Here they act as independent switches:
    // one modification may combine I2S, DSP and a fixed suffix, and a checked button can be
    // unchecked by clicking it again.
    for (QRadioButton *rb : {f.rb_modifyi2s, f.rb_modifydsp, f.rb_fixdeviceid})
        rb->setAutoExclusive(false);
    f.pb_tab_mt_refresh = make<QPushButton>(page, "pb_tab_mt_refresh", 328, 100, 91, 31, 11);
    f.label_2 = label(page, "label_2", 169, 150, 111, 24, 11);
    // Stays empty until a discovery ends. collectDiscovery fills it in the order of mDevIdList, so
    // an index here is also an index into that list.
    f.cb_tab_mt_devices = make<QComboBox>(page, "cb_tab_mt_devices", 290, 150, 180, 24, 10);
    f.lab_tab_mt_ip =
        label(page, "lab_tab_mt_ip", 480, 150, 161, 24, 11, false, Qt::AlignLeft | Qt::AlignVCenter);
    f.label_7 = label(page, "label_7", 129, 184, 151, 24, 11);
    f.cb_tab_mt_type = make<QComboBox>(page, "cb_tab_mt_type", 289, 184, 181, 24, 10);
    // These texts are data, not captions: the modify handler puts the current text into the
    // request as the type. They must stay untranslated, which is why retranslateForm leaves this
    // box alone.
    f.cb_tab_mt_type->addItems(Provisioning::typeCodes());
    f.pb_tab_mt_lock = make<QPushButton>(page, "pb_tab_mt_lock", 480, 180, 91, 31, 11);
    f.label_8 = label(page, "label_8", 128, 220, 151, 24, 11);
    f.le_tab_mt_oemtype = make<QLineEdit>(page, "le_tab_mt_oemtype", 290, 220, 180, 24, 10);
    // The pattern must match the whole text, so "AB-01_x" is accepted while a space cannot be
    // typed; the empty text passes too. A validator restrains typing only, not setText. The line
    // edit is its parent because setValidator does not take ownership.
    f.le_tab_mt_oemtype->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Za-z_-]*")), f.le_tab_mt_oemtype));
    f.lab_tab_mt_oemtype_suffix = label(page, "lab_tab_mt_oemtype_suffix", 128, 260, 151, 24, 11);
    f.le_tab_mt_oemtype_suffix = make<QLineEdit>(page, "le_tab_mt_oemtype_suffix", 290, 260, 180, 24, 10);
    // A typed suffix reaches the tool: only the device-id characters are accepted.
    f.le_tab_mt_oemtype_suffix->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Za-z_-]*")), f.le_tab_mt_oemtype_suffix));
    f.lab_tab_mt_i2s = label(page, "lab_tab_mt_i2s", 168, 302, 111, 24, 11);
    // Holds file names from the config folder, listed when its refresh button is pressed. The
    // modify handler lists the folder again, so the plan gets both the chosen name and the current
    // listing.
    f.cb_tab_mt_i2scfg = make<QComboBox>(page, "cb_tab_mt_i2scfg", 290, 302, 281, 24, 10);
    f.lab_tab_mt_dsp = label(page, "lab_tab_mt_dsp", 168, 337, 111, 24, 11);
    f.cb_tab_mt_dspcfg = make<QComboBox>(page, "cb_tab_mt_dspcfg", 290, 337, 281, 24, 10);
    // Disabled together with the restart button during a run, since both start the same
    // m_provisioning. provisioningFinished and stopProvisioning enable the pair again.
    f.pb_tab_mt_modify = make<QPushButton>(page, "pb_tab_mt_modify", 328, 400, 91, 31, 11);
    f.lab_tab_mt_result =
        label(page, "lab_tab_mt_result", 430, 404, 161, 20, 11, false, Qt::AlignLeft | Qt::AlignVCenter);
    f.pb_tab_mt_restart = make<QPushButton>(page, "pb_tab_mt_restart", 327, 450, 91, 31, 11);

    // Last, because it touches every captioned widget and the combo placeholders created above.
    retranslateForm();
}

// May be repeated whenever the language changes: each tr is evaluated anew and texts are replaced
// in place, leaving selections and typed input as they are.
void TestSignalDialog::retranslateForm()
{
    Form &f = *ui;
    setWindowTitle(QStringLiteral("TestSignal"));
    f.label->setText(tr("信号源设备："));
    f.lab_ch->setText(tr("信号源通道："));
    const QStringList channels{tr("模拟输入1"), tr("模拟输入2"), tr("模拟输入3"), tr("模拟输入4"),
                               tr("网络输入1"), tr("网络输入2"), tr("网络输入3"), tr("网络输入4")};
    // Renaming items keeps the current index; clearing and refilling the box would reset the
    // choice and emit index changes.
    for (int i = 0; i < channels.size(); ++i)
        f.cb_srcChId->setItemText(i, channels.at(i));
    f.label_3->setText(tr("待测试设备："));
    f.pb_checkSignal->setText(tr("信号校准"));
    f.pb_refreshDev->setText(tr("①刷新设备"));
    // The caption follows the running state, so a language change in the middle of a test does not
    // make the button read as idle.
    f.pb_startTest->setText(m_testBusy ? tr("测试中...") : tr("②开始测试"));
    f.label_4->setText(tr("测试结果："));
    f.pb_restart->setText(tr("③完成测试并重启"));
    f.lab_type->setText(tr("待测设备类型："));
    const QStringList types{tr("2通道设备"), tr("4通道设备"), tr("8通道设备"), tr("16通道设备"),
                            tr("32通道设备")};
    for (int i = 0; i < types.size(); ++i)
        f.cb_testType->setItemText(i, types.at(i));
    f.cb_testStep->setItemText(0, tr("初检"));
    f.cb_testStep->setItemText(1, tr("总检"));
    f.pb_lock->setText(tr("锁定/解锁"));
    f.label_6->setText(tr("有无信号阈值："));
    f.label_5->setText(tr("抵消合格阈值："));
    updateCheckCount();
    f.pb_tab_test->setText(tr("信号测试"));
    f.pb_tab_modifytype->setText(tr("修改设备ID"));
    f.pb_tab_mt_refresh_cfg->setText(tr("刷新I2S配置"));
    f.pb_tab_mt_refresh_dsp->setText(tr("刷新DSP配置"));
    f.rb_modifyi2s->setText(tr("修改I2S配置"));
    f.rb_modifydsp->setText(tr("修改DSP配置"));
    f.rb_fixdeviceid->setText(tr("指定设备ID"));
    f.pb_tab_mt_refresh->setText(tr("刷新设备"));
    f.label_2->setText(tr("待修改设备ID："));
    f.label_7->setText(tr("修改设备类型："));
    f.pb_tab_mt_lock->setText(tr("锁定/解锁"));
    f.label_8->setText(tr("修改设备ID前缀："));
    f.lab_tab_mt_oemtype_suffix->setText(tr("修改设备ID后缀："));
    f.lab_tab_mt_i2s->setText(tr("修改I2S配置："));
    f.lab_tab_mt_dsp->setText(tr("修改DSP配置："));
    // The address and result labels of this page are not set here: they carry live content, and a
    // run in progress would lose its message.
    f.pb_tab_mt_modify->setText(tr("开始修改"));
    f.pb_tab_mt_restart->setText(tr("重启设备"));
}

// Call once, after buildForm; a second call would run every handler twice. The slots' names also
// fit Qt's connectSlotsByName, so using that as well would duplicate connections.
void TestSignalDialog::connectSlots()
{
    Form &f = *ui;
    using C = QComboBox;
    // In Qt 5 these signals are overloaded for number and text, so the argument type has to be
    // named to pick one.
    const auto index = QOverload<int>::of(&C::currentIndexChanged);
    const auto value = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    connect(f.cb_srcChId, index, this, &TestSignalDialog::on_cb_srcChId_currentIndexChanged);
    // Changes made in code emit this signal too. collectDiscovery therefore blocks both device
    // boxes while refilling them and sets the chosen ids itself.
    connect(f.cb_srcDevId, index, this, &TestSignalDialog::on_cb_srcDevId_currentIndexChanged);
    connect(f.cb_testDevId, index, this, &TestSignalDialog::on_cb_testDevId_currentIndexChanged);
    connect(f.cb_testType, index, this, &TestSignalDialog::on_cb_testType_currentIndexChanged);
    connect(f.cb_testStep, index, this, &TestSignalDialog::on_cb_testStep_currentIndexChanged);
    // By default a spin box emits this for each accepted keystroke and step, not only when editing
    // ends, so the handler also sees intermediate values.
    connect(f.ds_reduceValidVal, value, this, &TestSignalDialog::on_ds_reduceValidVal_valueChanged);
    connect(f.ds_hasSignalValidVal, value, this, &TestSignalDialog::on_ds_hasSignalValidVal_valueChanged);
    connect(f.pb_checkSignal, &QPushButton::clicked, this, &TestSignalDialog::on_pb_checkSignal_clicked);
    connect(f.pb_lock, &QPushButton::clicked, this, &TestSignalDialog::on_pb_lock_clicked);
    connect(f.pb_refreshDev, &QPushButton::clicked, this, &TestSignalDialog::on_pb_refreshDev_clicked);
    connect(f.pb_startTest, &QPushButton::clicked, this, &TestSignalDialog::on_pb_startTest_clicked);
    connect(f.pb_restart, &QPushButton::clicked, this, &TestSignalDialog::on_pb_restart_clicked);
    connect(f.pb_tab_test, &QPushButton::clicked, this, &TestSignalDialog::on_pb_tab_test_clicked);
    connect(f.pb_tab_modifytype, &QPushButton::clicked, this,
            &TestSignalDialog::on_pb_tab_modifytype_clicked);
    // toggled fires for both checking and unchecking, and for changes made in code. The slots take
    // no argument, so the new state is not passed to them.
    connect(f.rb_modifyi2s, &QRadioButton::toggled, this, &TestSignalDialog::on_rb_modifyi2s_toggled);
    connect(f.rb_modifydsp, &QRadioButton::toggled, this, &TestSignalDialog::on_rb_modifydsp_toggled);
    connect(f.rb_fixdeviceid, &QRadioButton::toggled, this, &TestSignalDialog::on_rb_fixdeviceid_toggled);
    // Leads to the same discovery as the test page's refresh button; m_refreshBusy makes a press
    // on either one do nothing while a discovery is waiting.
    connect(f.pb_tab_mt_refresh, &QPushButton::clicked, this,
            &TestSignalDialog::on_pb_tab_mt_refresh_clicked);
    connect(f.pb_tab_mt_refresh_cfg, &QPushButton::clicked, this,
            &TestSignalDialog::on_pb_tab_mt_refresh_cfg_clicked);
    connect(f.pb_tab_mt_refresh_dsp, &QPushButton::clicked, this,
            &TestSignalDialog::on_pb_tab_mt_refresh_dsp_clicked);
    connect(f.pb_tab_mt_lock, &QPushButton::clicked, this, &TestSignalDialog::on_pb_tab_mt_lock_clicked);
    connect(f.pb_tab_mt_modify, &QPushButton::clicked, this, &TestSignalDialog::on_pb_tab_mt_modify_clicked);
    connect(f.pb_tab_mt_restart, &QPushButton::clicked, this,
            &TestSignalDialog::on_pb_tab_mt_restart_clicked);
    // Emitted only when the index number changes. After a refill collectDiscovery calls the slot
    // directly, so it runs even if the list was empty before and is empty again.
    connect(f.cb_tab_mt_devices, index, this, &TestSignalDialog::on_cb_tab_mt_devices_currentIndexChanged);
    connect(f.cb_tab_mt_type, index, this, &TestSignalDialog::on_cb_tab_mt_type_currentIndexChanged);
}
