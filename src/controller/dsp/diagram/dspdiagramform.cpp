/*
 * Builds and drives a page that shows a DSP configuration as input rows, a matrix button and
 * output rows, with pop-up panels, a tool bar and lock overlays around them. refreshUI takes a
 * configuration, decides whether the user's unsaved working copy survives it, and hands over to
 * rebuildUi, which recomputes the paging and redraws both columns. The paging offset m_idStart is
 * shared by the vertical bar, the wheel and the jump field; a change of the bar's value ends in
 * onVerticalValue, which redraws from it. Replies enter through handleMessage, where paste, save
 * and link answers are picked out before the general reply handler decides what to redraw.
 * Redrawing waits until refreshUI has set m_dspData.
 */
#include "dsp/diagram/dspdiagramform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dsp/diagram/channelrowforms.h"
#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/diagram/core/diagramreplies.h"
#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/diagram/formautomixer.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/diagram/miccontroldialog.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/window/core/dspcpuusage.h"
#include "dsp/window/core/dspwindowrules.h"
#include "offline/offlinedevice.h"
#include "shell/myhorizontalscrollbar.h"
#include "shell/mysnackbar.h"
#include "shell/myverticalscrollbar.h"
#include "shell/restyle.h"
#include "versionutil.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Scales a design size to the screen and cuts off the fraction instead of rounding: with
// newAdjScale at 0.75, px(30) is 22.5 and gives 22.
int px(double v)
{
    return int(v * newAdjScale);
}

// Six significant digits without trailing zeros, so a fractional size goes into a style sheet
// uncut: 5 * 0.75 becomes "3.75", where px would give 3.
QString g6(double v)
{
    return QString::number(v, 'g', 6);
}

// The padding is appended straight after the caller's declarations, so both strings must end with
// a semicolon, or the last declaration would run into "padding-left". Giving the three values in
// one arg call replaces the markers in one pass, so inserted text is not searched for markers
// again.
QString fixStyle(const char *normal, const char *hover)
{
    return QStringLiteral("QWidget > QPushButton {%1padding-left:%3px;padding-right:%3px;}"
                          "QWidget > QPushButton:hover {%2padding-left:%3px;padding-right:%3px;}")
        .arg(QLatin1String(normal), QLatin1String(hover), g6(5 * newAdjScale));
}

// The object name matters beyond styling: findChild looks buttons up by it, and setupConnections
// picks the widgets to filter by it. Without a focus policy a click leaves the keyboard focus
// where it was.
QPushButton *named(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A hidden pop-up panel of the page with one button per (name, text).
QWidget *panel(QWidget *page, const char *name, const QList<QPair<QString, QString>> &entries)
{
    // The buttons become children of the panel, which is what lets later code find them with
    // findChild on the panel and frees them together with the page.
    auto *w = new QWidget(page);
    w->setObjectName(QLatin1String(name));
    auto *l = new QVBoxLayout(w);
    l->setSpacing(0);
    l->setContentsMargins(0, 0, 0, 0);
    for (const auto &e : entries)
        l->addWidget(named(w, e.first, e.second));
    w->hide();
    return w;
}

// The entries of the block and channel menus, translated when built and again on every language
// change. The channel entries keep a blank on each side.
struct MenuEntry
{
    // Object name of the panel the entry belongs to; menuEntries and retranslateForm compare it as
    // text, so it must match the name given to panel().
    const char *menu;
    // Object name of the button. retranslateForm finds the button again by this name, so it has to
    // stay the same in every language.
    const char *name;
    // Source text as written in the code, not a translation; menuEntryText looks the translation
    // up at the time of the call.
    const char *text;
    bool padded;
};
// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves the literal as it is.
// Its context has to be DspDiagramForm, because the lookup goes through DspDiagramForm::tr. The
// order within one menu is the order of its buttons from top to bottom.
const MenuEntry kMenuEntries[] = {
    {"block_menu", "bypass_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "Set/Cancel Bypass"), false},
    {"block_menu", "copy_block_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "Copy Function Parameters"), false},
    {"block_menu", "pause_block_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "Paste Function Parameters"), false},
    {"block_menu", "del_block_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "Delete Function"), false},
    {"channel_menu", "copy_channel_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "Copy Channel Parameters"), true},
    {"channel_menu", "pause_channel_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "Paste Channel Parameters"), true},
    {"channel_menu", "del_channel_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "Delete Channel"), true},
    {"channel_menu", "show_all_dsp_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "展开全部DSP"), false},
    {"channel_menu", "close_all_dsp_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "收起全部DSP"), false},
    {"channel_menu", "load_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "加载通道程式"), false},
    {"channel_menu", "manage_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "管理通道程式"), false},
    {"channel_menu", "add_group_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "加入组"), false},
    {"channel_menu", "remove_group_bt", QT_TRANSLATE_NOOP("DspDiagramForm", "移除组"), false},
};

QString menuEntryText(const MenuEntry &e)
{
    // The blanks are added after the lookup, so they are no part of the key a translator sees.
    const QString text = DspDiagramForm::tr(e.text);
    return e.padded ? QLatin1Char(' ') + text + QLatin1Char(' ') : text;
}

// Picks the rows of one menu out of the shared table and keeps their order. An unknown menu name
// gives an empty list, and panel() then makes an empty panel.
QList<QPair<QString, QString>> menuEntries(const char *menu)
{
    QList<QPair<QString, QString>> list;
    for (const MenuEntry &e : kMenuEntries) {
        if (qstrcmp(e.menu, menu) == 0)
            list.append({QLatin1String(e.name), menuEntryText(e)});
    }
    return list;
}

// Shared by buildForm and retranslateForm, so that the text after a language change is made the
// same way as the first one.
QString eqBandsText(int bands)
{
    return DspDiagramForm::tr("%1段").arg(bands);
}

// Takes the group number as the user sees it, counted from 1, while the button names count from 0:
// group_0 carries the text for 1.
QString groupEntryText(int group)
{
    return DspDiagramForm::tr("%1组").arg(group);
}

} // namespace

// The styles and micDialog must exist before the three build steps: setupConnections connects a
// signal of micDialog, and setupStyles applies menuStyle. The steps themselves depend on each
// other too, since connections and styles work on the widgets that buildForm creates.
DspDiagramForm::DspDiagramForm(QWidget *parent)
    : QWidget(parent)
{
    initDiagramResources();
    setObjectName(QStringLiteral("DspDiagramForm"));
    setMouseTracking(true);
    lampOnStyle = QStringLiteral("image: url(:/pic/green.png);background-color:transparent;border:none;");
    lampOffStyle = QStringLiteral("image: url(:/pic/grey.png);background-color:transparent;border:none;");
    // Chinese texts get twice the side padding of the other languages; at a scale of 1 that is 30
    // pixels against 15.
    const int padding = g_isChinese ? px(30) : px(15);
    menuStyle =
        QStringLiteral("QPushButton {background-color: rgb(27,28,33);color:white;border:1px solid #333333;"
                       "padding-left:%1px;padding-right:%1px;}QPushButton:hover{background-color: "
                       "rgba(94, 57, 254, 0.8);color: white;padding-left:%1px;padding-right:%1px;}"
                       "QPushButton:disabled{color:rgb(105,105,115);}")
            .arg(padding);
    blueStyle = fixStyle("background-color:rgba(0, 98, 255, 1);border:1px solid #444444;color:white;",
                         "background-color:rgba(0, 98, 255, 0.8);");
    redStyle = fixStyle("background-color:rgba(211, 20, 27, 1);border:1px solid #444444;color:white;",
                        "background-color:rgba(211, 20, 27, 0.8);");
    yellowStyle = fixStyle("background-color:yellow;border:1px solid #444444;color:black;",
                           "background-color:yellow;border:1px solid #444444;color:red;");
    darkStyle = QStringLiteral("QPushButton {background-color:rgba(27,28,33, 1);border:1px solid #444444;"
                               "color:white;padding-left:%1px;padding-right:%1px;}QPushButton:hover "
                               "{background-color:rgba(38, 37, 46, 0.8);color:white;}")
                    .arg(g6(5 * newAdjScale));
    // Created without a parent, so Qt does not free it with the form; the destructor deletes it.
    micDialog = new MicControlDialog;

    buildForm();
    setupConnections();
    setupStyles();

    // The casts give the list one common element type, as the entries are of different widget
    // classes.
    for (QWidget *w : {static_cast<QWidget *>(pushButton), static_cast<QWidget *>(pushButton_2),
                       static_cast<QWidget *>(diy_cpu), static_cast<QWidget *>(diy_rb_forceadd),
                       static_cast<QWidget *>(load_bt), static_cast<QWidget *>(manage_bt)})
        w->hide();
    diy_bt->setVisible(CanAlwaysShowDiy);
    jump_le->hide();
    jump_lab->hide();
    if (g_workMode != 1) {
        autoMixer_config_bt->hide();
        aec_config_bt->hide();
    }
}

// Tells listeners to close first, while the form and its working copy are still whole. The channel
// lists are emptied before the working copy goes, so that they keep nothing of it, and micDialog
// is deleted by hand because it has no parent.
DspDiagramForm::~DspDiagramForm()
{
    emit signal_closeall();
    inputs.clear();
    outputs.clear();
    // The CPU estimate is reset only when a working copy was open; without one it is left as it
    // stands.
    if (diyData && m_cpuUsage)
        m_cpuUsage->resetEstimate();
    delete diyData;
    diyData = nullptr;
    delete micDialog;
}

// Creates the widgets at their design positions for the full-size page. Signals, event filters and
// most sizes and styles follow in setupConnections and setupStyles, so nothing here may rely on
// them.
void DspDiagramForm::buildForm()
{
    resize(1920, 860);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setGeometry(0, 52, 1890, 770);
    scrollArea->setMouseTracking(true);
    scrollArea->setStyleSheet(QStringLiteral("background-color: rgba(33,34,39,1);\nborder:none;\n"));
    // The area's own bars are never drawn, yet the horizontal one still holds the real range and
    // position; horScrollBar mirrors it. Vertically the page moves by whole rows through
    // verticalScrollBar instead.
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollArea->setWidget(contents);
    totalWidget = new QWidget(contents);
    totalWidget->setObjectName(QStringLiteral("totalWidget"));
    auto *h = new QHBoxLayout(totalWidget);
    h->setObjectName(QStringLiteral("horizontalLayout"));
    h->setSpacing(0);
    h->setContentsMargins(0, 0, 0, 0);
    input_widget = new QWidget(totalWidget);
    input_widget->setObjectName(QStringLiteral("input_widget"));
    input_widget->setStyleSheet(
        QStringLiteral("background-color: rgba(33,34,39,1);\nborder:0px solid black;"));
    m_inLayout = new QVBoxLayout(input_widget);
    m_inLayout->setSpacing(0);
    m_inLayout->setContentsMargins(0, 0, 0, 0);
    matrix_bt = new QPushButton(tr("Matrix"), totalWidget);
    matrix_bt->setObjectName(QStringLiteral("matrix_bt"));
    output_widget = new QWidget(totalWidget);
    output_widget->setObjectName(QStringLiteral("output_widget"));
    m_outLayout = new QVBoxLayout(output_widget);
    m_outLayout->setSpacing(0);
    m_outLayout->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the columns and the matrix button in the middle when the
    // view is wider than they are.
    h->addStretch();
    h->addWidget(input_widget);
    h->addWidget(matrix_bt);
    h->addWidget(output_widget);
    h->addStretch();

    // Derives the object name from the label: blanks at the ends are cut, the rest is put in lower
    // case and "_bt" is added. " NOISEGATE " keeps its blanks on the button but is named
    // noisegate_bt. Changing a label here therefore changes the name that lookups need.
    const auto kinds = [](std::initializer_list<const char *> names) {
        QList<QPair<QString, QString>> list;
        for (const char *n : names) {
            const QString text = QString::fromUtf8(n);
            list.append({text.trimmed().toLower() + QStringLiteral("_bt"), text});
        }
        return list;
    };
    addWidget = panel(this, "addWidget",
                      kinds({"EQ", "DELAY", "COMPRESS", "FBE", "HPF", "LPF", "FIR", "LIMIT", "EXPAND",
                             " NOISEGATE ", "SIGNALGEN", "DUCKER"}));
    // Relies on the name derived from "DUCKER" above; initUi uses the pointer without a test to
    // show or hide the entry by device version.
    ducker_bt = addWidget->findChild<QPushButton *>(QStringLiteral("ducker_bt"));
    error_bt = named(this, QStringLiteral("error_bt"), QString());
    edit_bt = named(this, QStringLiteral("edit_bt"), QString());
    // The pencil beside the name being edited and the mark of a name that breaks the rules:
    // pictures on the row, not boxes of their own.
    edit_bt->setStyleSheet(
        QStringLiteral("image: url(:/pic/edit_white.png);background-color:transparent;border:none;"));
    error_bt->setStyleSheet(QStringLiteral("image: url(:/pic/error.png);background-color:transparent;border:none;"));
    error_bt->hide();
    edit_bt->hide();
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    block_menu = panel(this, "block_menu", menuEntries("block_menu"));
    channel_menu = panel(this, "channel_menu", menuEntries("channel_menu"));
    load_bt = channel_menu->findChild<QPushButton *>(QStringLiteral("load_bt"));
    manage_bt = channel_menu->findChild<QPushButton *>(QStringLiteral("manage_bt"));
    QList<QPair<QString, QString>> eq;
    QList<QPair<QString, QString>> groups;
    // One loop fills two lists with different counting: the last step makes eq_16 and group_15.
    // retranslateForm repeats the same arithmetic to find the buttons, so both places have to
    // change together.
    for (int i = 1; i <= 16; ++i) {
        eq.append({QStringLiteral("eq_%1").arg(i), eqBandsText(i)});
        groups.append({QStringLiteral("group_%1").arg(i - 1), groupEntryText(i)});
    }
    QList<QPair<QString, QString>> fir;
    // The name carries the tap count less one, the label the count itself: 128 taps give fir_127
    // and 4096 give fir_4095.
    for (int taps : {128, 256, 512, 1024, 2048, 4096})
        fir.append({QStringLiteral("fir_%1").arg(taps - 1), QString::number(taps)});
    eqWidget = panel(this, "eq_widget", eq);
    QWidget *firWidget = panel(this, "fir_widget", fir);
    QWidget *delayWidget = panel(this, "delay_widget",
                                 {{QStringLiteral("bt_01"), QStringLiteral("0.1s")},
                                  {QStringLiteral("bt_05"), QStringLiteral("0.5s")},
                                  {QStringLiteral("bt_1"), QStringLiteral("1s")},
                                  {QStringLiteral("bt_2"), QStringLiteral("2s")}});
    QWidget *groupWidget = panel(this, "group_widget", groups);
    group_widget = groupWidget;
    pushButton = named(this, QStringLiteral("pushButton"), QString());
    pushButton_2 = named(this, QStringLiteral("pushButton_2"), QString());
    horScrollBar = new MyHorizontalScrollBar(this);
    horScrollBar->setObjectName(QStringLiteral("horScrollBar"));
    horScrollBar->setOrientation(Qt::Horizontal);
    horScrollBar->setGeometry(29, 825, 1860, 12);
    horScrollBar->setSingleStep(100);
    horScrollBar->setPageStep(500);
    minWidth_bt = new QPushButton(QStringLiteral("minWidth"), this);
    minWidth_bt->setObjectName(QStringLiteral("minWidth_bt"));
    QFont probe(QStringLiteral("微软雅黑"));
    probe.setPointSize(11);
    minWidth_bt->setFont(probe);
    gain_spinBox = new QDoubleSpinBox(this);
    gain_spinBox->setObjectName(QStringLiteral("gain_spinBox"));
    gain_spinBox->setSuffix(QStringLiteral(" dB"));
    verticalScrollBar = new MyVerticalScrollBar(this);
    verticalScrollBar->setObjectName(QStringLiteral("verticalScrollBar"));
    verticalScrollBar->setOrientation(Qt::Vertical);
    verticalScrollBar->setGeometry(1896, 50, 12, 761);
    verticalScrollBar->setMinimumWidth(12);
    verticalScrollBar->setSingleStep(3);
    verticalScrollBar->setPageStep(50);
    verticalScrollBar->setMouseTracking(true);
    // A maximum of 0 leaves nothing to page through until updatePaging knows how many rows there
    // are.
    verticalScrollBar->setMaximum(0);

    btwidget = new QWidget(this);
    btwidget->setObjectName(QStringLiteral("btwidget"));
    btwidget->setGeometry(0, 0, 1920, 41);
    btwidget->setMouseTracking(true);
    // Places a button at a fixed x on the tool bar. These are starting positions for the design
    // size; the widths depend on font and language and are set later, followed by fitToolBar.
    const auto tool = [this](const char *name, const QString &text, int x) {
        QPushButton *b = named(btwidget, QLatin1String(name), text);
        b->move(x, 5);
        return b;
    };
    addAec_bt = tool("addAec_bt", tr("Add AEC Channels"), 210);
    addAuto_bt = tool("addAuto_bt", tr("Add AutoMixer"), 353);
    diy_bt = tool("diy_bt", tr("Diy"), 470);
    save_bt = tool("save_bt", tr("Save Diy"), 526);
    revoke_bt = tool("revoke_bt", tr("Revoke All Modifications"), 610);
    diy_cpu = tool("diy_cpu", QStringLiteral("CPU: 20%"), 900);
    diy_cpu->setEnabled(false);
    diy_rb_forceadd = new QRadioButton(QStringLiteral("ForceAdd"), btwidget);
    diy_rb_forceadd->setObjectName(QStringLiteral("diy_rb_forceadd"));
    diy_rb_forceadd->move(994, 10);
    pb_mic = tool("pb_mic", tr("话筒配置"), 1105);
    autoMixer_config_bt = tool("autoMixer_config_bt", tr("autoMixer config"), 1240);
    aec_config_bt = tool("aec_config_bt", tr("aec config"), 1390);
    jump_lab = new QLabel(tr("跳转到："), this);
    jump_lab->setObjectName(QStringLiteral("jump_lab"));
    // Same row and height as the field, so the two stay together at every scale and language.
    jump_lab->setGeometry(20, 7, 106, 25);
    jump_lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    jump_lab->setStyleSheet(QStringLiteral("color:white;background-color:transparent;"));
    jump_le = new QLineEdit(this);
    jump_le->setObjectName(QStringLiteral("jump_le"));
    jump_le->setGeometry(131, 7, 70, 25);
    jump_le->setStyleSheet(QStringLiteral("border:1px solid #555555;color:white;"));
    jump_le->setFocusPolicy(Qt::ClickFocus);
    // The widgets that hidePopups closes together. gain_spinBox belongs to the list although it is
    // no panel of buttons, which is why setupStyles leaves it out when handing out menuStyle. A
    // new pop-up has to be added here to be closed with the others.
    m_popups = {addWidget, channel_menu, block_menu,  eqWidget,
                firWidget, gain_spinBox, groupWidget, delayWidget};
}

// Needs the widgets of buildForm and micDialog. It also lays totalWidget out inside the scroll
// area, creates the snackbar and formAutoMixer, and hides what should not show at the start.
void DspDiagramForm::setupConnections()
{
    snackbar = new MySnackbar(this);
    auto *contentsLayout = new QHBoxLayout(scrollArea->widget());
    contentsLayout->setSpacing(0);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->addWidget(totalWidget);
    verticalScrollBar->hide();
    horScrollBar->hide();
    minWidth_bt->hide();
    pb_mic->hide();

    // The visible bar takes its range from the hidden one and disappears when there is nothing to
    // scroll: a maximum of 0 hides it, 1 already shows it.
    connect(scrollArea->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int min, int max) {
        horScrollBar->setRange(min, max);
        horScrollBar->setVisible(max >= 1);
    });
    // Blocks of a long chain are made as a scroll brings them into view.
    connect(scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &DspDiagramForm::growChainsToView);
    // A change of range can alter what is in view without moving the position, so valueChanged
    // alone would miss it.
    connect(scrollArea->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &DspDiagramForm::growChainsToView);
    // Dragging the visible bar moves the hidden one, which scrolls the view. Pop-ups are children
    // of the page and do not scroll along, so they are closed rather than left beside the wrong
    // block.
    connect(horScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
        scrollArea->horizontalScrollBar()->setValue(v);
        hidePopups();
        scrollArea->setFocus(Qt::OtherFocusReason);
    });
    connect(verticalScrollBar, &QScrollBar::valueChanged, this, &DspDiagramForm::onVerticalValue);
    connect(micDialog, &MicControlDialog::signal_sendToUartMsg, this, &DspDiagramForm::slot_sendUdpToUartMsg);
    connect(pb_mic, &QPushButton::clicked, this, &DspDiagramForm::on_pb_mic_clicked);
    connect(jump_le, &QLineEdit::returnPressed, this, &DspDiagramForm::on_jump_le_returnPressed);
    connect(manage_bt, &QPushButton::clicked, this, &DspDiagramForm::on_manage_bt_clicked);
    connect(load_bt, &QPushButton::clicked, this, &DspDiagramForm::on_load_bt_clicked);
    setupLiveConnections();
    setupCustomConnections();

    scrollArea->installEventFilter(this);
    label->installEventFilter(this);
    btwidget->installEventFilter(this);
    matrix_bt->installEventFilter(this);
    // Chosen by name: a widget with "bt" in its object name gets the filter, which passes its
    // events to addMenuHover. Names such as eq_1 or fir_127 do not match. btwidget matches as well
    // and is installed a second time, which Qt turns into a single entry. Widgets created after
    // this loop are not covered.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->objectName().contains(QLatin1String("bt")) && w != matrix_bt)
            w->installEventFilter(this);
    }
    // The panels were already hidden when made; this also covers gain_spinBox, which was not.
    for (QWidget *w : m_popups)
        w->hide();
    edit_bt->hide();
    error_bt->hide();
    save_bt->hide();
    revoke_bt->hide();
    addAec_bt->hide();
    addAuto_bt->hide();
    for (QWidget *w : {addAuto_bt, addAec_bt, revoke_bt, save_bt})
        w->setFixedHeight(px(30));
    // Created after the loop above, so its inner buttons do not send their events through this
    // form's filter.
    formAutoMixer = new FormAutoMixer(this);
    formAutoMixer->hide();
    initChannelPrograms();
}

// Runs after the widgets exist and mixes measuring with styling, so the order matters: heights
// first, then the style sheet that depends on them, then the widths that depend on the style
// sheet. The horizontal bar is scaled by adjScale, the buttons by newAdjScale.
void DspDiagramForm::setupStyles()
{
    const QString bar = QStringLiteral(
        "QScrollBar:horizontal{height:%1px;background:transparent;margin:0px, 0px, 0px, 0px;padding-left:0px;"
        "padding-right:0px;}QScrollBar::handle:horizontal{height:%1px;background:#FF484848;border-radius:%"
        "2px;"
        "min-width:%3px;}QScrollBar::handle:horizontal:hover{height:%1px;background:#FF606060;border-radius:%"
        "2px;"
        "min-width:%3px;}QScrollBar::add-line:horizontal{width:0px;height:%1px;subcontrol-position:right;}"
        "QScrollBar::sub-line:horizontal{width:0px;height:%1px;subcontrol-position:left;}"
        "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:#50484848;border-radius:"
        "0px;}");
    // The numbers fill height, corner radius and shortest handle in that order: at a scale of 1
    // they are 8, 4 and 60 pixels.
    horScrollBar->setStyleSheet(bar.arg(int(8 * adjScale)).arg(int(4 * adjScale)).arg(int(60 * adjScale)));
    for (QWidget *menu : {channel_menu, block_menu, addWidget})
        for (QWidget *w : menu->findChildren<QWidget *>())
            w->setFixedHeight(px(30));
    for (QWidget *menu : m_popups)
        for (QPushButton *b : menu->findChildren<QPushButton *>())
            b->setFixedHeight(px(30));
    matrix_bt->setStyleSheet(
        QStringLiteral("QPushButton {background-color:rgba(38, 37, 46, 0.40);border: 1px solid "
                       "#555555;color: white;padding-left:%1px;padding-right:%1px;}"
                       "QPushButton:hover{background-color:rgba(38, 37, 46, 0.8);color: white;}")
            .arg(g6(10 * newAdjScale)));
    // The heights have to be fixed before the style sheet below, which reads the height of diy_bt
    // to work out the corner radius.
    for (QPushButton *b : {diy_bt, addAec_bt, addAuto_bt, save_bt, revoke_bt, pb_mic, diy_cpu})
        b->setFixedHeight(px(30));
    // The radius is half the button height, which gives fully rounded ends. With a height of 30
    // the radius is 15 and the side padding is the larger of 5 and 15, so 15.
    btwidget->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgba(27, 28, 33, 1);border:1px solid #444444;"
                       "color:white;border-radius:%1px;padding-left:%2px;padding-right:%2px;}"
                       "QPushButton:hover{background-color:rgba(22, 23, 28, 1);color:white;}"
                       "QRadioButton{color:white;}")
            .arg(diy_bt->height() / 2)
            // Room for the rounded ends: a text that reached into them would look cut.
            .arg(g6(std::max(5 * newAdjScale, diy_bt->height() / 2.0))));
    // The size hint includes the padding of the style sheet just set; measured earlier, the
    // buttons would come out too narrow for their text.
    for (QPushButton *b : btwidget->findChildren<QPushButton *>())
        b->resize(b->sizeHint().width(), px(30));
    gain_spinBox->setStyleSheet(
        QStringLiteral("QDoubleSpinBox{border:1px solid #444444;background-color:rgb(27,28,33);color:white;}"
                       "QDoubleSpinBox::up-button{image:url(:/pic/up_blue.png);width:%1px;height:%1px;}"
                       "QDoubleSpinBox::down-button{image:url(:/pic/down_blue.png);width:%1px;height:%1px;}")
            .arg(px(13)));
    // Replaces the width given to revoke_bt by the loop above with one that has a lower limit, and
    // lets fitToolBar arrange the row with the final widths.
    fitRevokeButton();
    for (QWidget *menu : m_popups)
        if (menu != gain_spinBox)
            menu->setStyleSheet(menuStyle);
}

// Sets the texts again in place, so buttons, connections and styles stay. Panels and tool buttons
// are then resized, because a new language changes the text widths, and fitToolBar comes last
// because it needs those widths.
void DspDiagramForm::retranslateForm()
{
    pb_mic->setText(tr("话筒配置"));
    addAec_bt->setText(tr("Add AEC Channels"));
    addAuto_bt->setText(tr("Add AutoMixer"));
    // The label depends on state as well as language; without the flag a language change would
    // turn "Editor" back into "Diy".
    diy_bt->setText(m_diyIsEditor ? tr("Editor") : tr("Diy"));
    // isHidden looks at the button's own flag, not at whether its parents are visible, so the text
    // is also updated when the whole page is out of sight.
    if (!diy_rb_forceadd->isHidden())
        diy_rb_forceadd->setText(g_isChinese ? QStringLiteral("强制添加") : QStringLiteral("ForceAdd"));
    save_bt->setText(tr("Save Diy"));
    revoke_bt->setText(tr("Revoke All Modifications"));
    autoMixer_config_bt->setText(tr("autoMixer config"));
    aec_config_bt->setText(tr("aec config"));
    jump_lab->setText(tr("跳转到："));
    matrix_bt->setText(tr("Matrix"));
    for (const MenuEntry &e : kMenuEntries) {
        QWidget *menu = qstrcmp(e.menu, "block_menu") == 0 ? block_menu : channel_menu;
        // A missing button is skipped, so a table entry without its button does no harm here.
        if (auto *b = menu->findChild<QPushButton *>(QLatin1String(e.name)))
            b->setText(menuEntryText(e));
    }
    for (int i = 1; i <= 16; ++i) {
        if (auto *b = eqWidget->findChild<QPushButton *>(QStringLiteral("eq_%1").arg(i)))
            b->setText(eqBandsText(i));
        if (auto *b = group_widget->findChild<QPushButton *>(QStringLiteral("group_%1").arg(i - 1)))
            b->setText(groupEntryText(i));
    }
    // The panels are placed by hand and not by a parent layout, so they have to be told to take
    // the size of their new texts.
    for (QWidget *menu : {block_menu, channel_menu, eqWidget, group_widget})
        menu->adjustSize();
    for (QPushButton *b : {pb_mic, addAec_bt, addAuto_bt, diy_bt, save_bt, revoke_bt, autoMixer_config_bt,
                           aec_config_bt})
        b->resize(b->sizeHint().width(), b->height());
    fitToolBar();
}

// The base width is 140 in Chinese and 210 otherwise, before scaling. At a scale of 0.5 the latter
// is 105, and a text needing 130 then gets 130. It has to run again after a change of text or
// style, since both alter the size hint.
void DspDiagramForm::fitRevokeButton()
{
    // Never narrower than its text: fonts do not shrink as far as sizes on small screens.
    revoke_bt->setFixedSize(qMax(g_isChinese ? px(140) : px(210), revoke_bt->sizeHint().width()), px(30));
    fitToolBar();
}

void DspDiagramForm::hidePopups()
{
    for (QWidget *w : m_popups)
        w->hide();
}

// Work mode 3 is the offline one: the model then comes from offlineData, in other modes from the
// device record.
bool DspDiagramForm::online() const
{
    return g_workMode != 3;
}

// Returns the model and reports through known whether there was a source for it. An empty text
// alone does not tell, so callers test known: offline it is false without offlineData, online it
// is false when the record has no device id. The pointer must not be null, as it is written at
// once.
QString DspDiagramForm::modelText(bool *known) const
{
    *known = false;
    if (!online()) {
        if (!offlineData)
            return QString();
        *known = true;
        return offlineData->model;
    }
    const s_dev_detail record = getDevDetail(m_devId, "DspDiagramForm::modelText", __LINE__);
    *known = !record.devId.isEmpty();
    return record.model;
}

void DspDiagramForm::setDevId(QString devId)
{
    m_devId = devId;
}

// A null pointer is refused and the earlier device stays in use. The form keeps the pointer and
// does not delete the device in its destructor, so the device has to outlive its use here.
void DspDiagramForm::setOfflineData(Device_t *dev)
{
    if (!dev) {
        qDebug() << "DspDiagramForm offlineData is nullptr";
        return;
    }
    offlineData = dev;
}

// Full redraw after a change of structure or language: it also shows the scroll area that initUi
// hides, closes pop-ups and moves the focus. showDeviceValues is the quieter form.
void DspDiagramForm::refreshChannels()
{
    if (!m_dspData)
        return;
    scrollArea->show();
    hidePopups();
    scrollArea->setFocus(Qt::OtherFocusReason);
    refreshInput();
    refreshOutput();
}

// Redraws the rows but leaves pop-ups and focus alone, so it can run while the user is working. In
// the custom editor it does nothing, so that device values do not disturb the edited copy.
void DspDiagramForm::showDeviceValues()
{
    if (!m_dspData || isDiyMode)
        return;
    refreshInput();
    refreshOutput();
}

// Decides in three steps. Offline, the button shows unless the model is a large matrix. Online,
// "canDiy" in the device's custom text shows it whatever the size. Otherwise a known model needs
// CanAlwaysShowDiy and must not be a large matrix. When none of these applies, the visibility
// stays as it was.
void DspDiagramForm::updateDiyButton(bool onlineFinal)
{
    bool known = false;
    const QString model = modelText(&known);
    const bool large = DevModelLists::isLargeMatrixCode(model);
    if (!online()) {
        diy_bt->setVisible(!large);
        return;
    }
    if (m_dspData && m_dspData->deviceInfo()->customStr.contains(QLatin1String("canDiy"))) {
        diy_bt->show();
        return;
    }
    if (known && CanAlwaysShowDiy) {
        // The flag remembers the changed label, so that retranslateForm keeps it. rebuildUi passes
        // false and leaves the label alone; refreshUI passes true once the rebuild is done.
        if (onlineFinal) {
            m_diyIsEditor = true;
            diy_bt->setText(tr("Editor"));
        }
        diy_bt->setVisible(!large);
        diy_bt->resize(diy_bt->sizeHint().width(), diy_bt->height());
    }
}

void DspDiagramForm::customStrChanged()
{
    // While the editor is open its button stays hidden; leaving it shows the button again.
    if (m_dspData && !isDiyMode)
        updateDiyButton(true);
}

// Entry point for a configuration read anew; a null one is ignored. The order is: drop what
// belongs to the old configuration, settle the fate of the working copy, rebuild the rows, then
// resume what was waiting for this read, which is the editor, a save or a block to open.
void DspDiagramForm::refreshUI(CDeviceDspData *dspData)
{
    if (!dspData)
        return;
    qDebug() << "get success";
    m_dspData = dspData;
    if (!dspData->hasRtc())
        addAec_bt->hide();
    if (!dspData->hasAutomix())
        addAuto_bt->hide();
    // Editors and pasted blocks belong to the configuration being replaced.
    emit signal_closeall();
    // Blocks of pastes still waiting for an answer are owned by this list, so they are freed
    // before it is cleared.
    for (const PendingPaste &p : qAsConst(m_pendingPastes))
        delete p.block;
    m_pendingPastes.clear();
    // A working copy not yet saved takes the configuration read anew when it still fits it; one
    // the device took, or one that no longer fits, goes, and the user is told what was lost.
    bool lostEdits = false;
    // Remembered now because rebuildUi closes the editor and changes isDiyMode on the way.
    const bool wasEditing = isDiyMode;
    // A save waiting for this read: sent once the rows are rebuilt from it.
    const bool saving = m_saveAfterRead && diyData && !m_copySaved && !m_saveOutstanding;
    m_saveAfterRead = false;
    bool carried = false;
    if (diyData) {
        // carryIntoCopy is tried only for a copy that was neither saved nor is being saved. A true
        // result means the user's edits now sit on the new configuration.
        const bool keep = !m_copySaved && !m_saveOutstanding && carryIntoCopy(dspData);
        carried = keep;
        // Three outcomes. Carried over: the copy goes on. Not carried with a save waiting: the
        // copy stays, the timer stops and the user is asked to revoke. Not carried without a save:
        // the copy is dropped, with a message only if it held edits of its own.
        if (!keep && saving) {
            // The user asked to save: the copy stays for them to revoke, nothing is sent.
            if (m_saveTimer)
                m_saveTimer->stop();
            slot_showTips(tr("设备的配置已改变，请撤回后重新编辑"), false);
        } else if (!keep) {
            // Compared with the state the copy started from, so a copy without edits goes
            // silently. This has to happen before dropWorkingCopy, because it reads diyData.
            lostEdits = !m_copySaved && !m_saveOutstanding && m_copyBase.differs(*diyData);
            dropWorkingCopy();
        }
    }
    rebuildUi();
    m_links.collect(dspData);
    diy_cpu->hide();
    diy_rb_forceadd->hide();
    startMicChain(dspData);
    updateDiyButton(true);
    // The click slot works as a switch. rebuildUi used it to close the editor, and this call opens
    // it again; the test of isDiyMode prevents closing an editor that is still open.
    if (wasEditing && diyData && !isDiyMode)
        on_diy_bt_clicked(); // the editor goes on with the kept copy
    if (lostEdits)
        slot_showTips(tr("设备的配置已改变，未保存的自定义修改已丢弃"), false);
    if (saving && carried && diyData)
        sendSavedCopy();
    if (!m_openAfterRead.isEmpty()) {
        // The name is taken and cleared before the call, so the next read does not open the block
        // again and anything the call itself stores there is kept.
        const QString name = m_openAfterRead;
        m_openAfterRead.clear();
        openBlockNamed(name);
    }
}

// Draws the current configuration from scratch and keeps the paging position where the new row
// count allows it. Without data or a known model it returns before touching anything.
void DspDiagramForm::rebuildUi()
{
    if (!m_dspData)
        return;
    bool known = false;
    const QString model = modelText(&known);
    if (!known)
        return;
    // The rows are created on the first run only; later runs reuse them with other contents.
    if (!isUiInited) {
        initUi();
        isUiInited = true;
    }
    updateDiyButton(false);
    // The working copy is the user's: whoever drops it says so (refreshUI, save, revoke).
    m_bound = nullptr;
    // A rebuild ends the wait for a save, so the timer must not fire afterwards and report on
    // something no longer awaited.
    m_saveWaiting = false;
    if (m_saveTimer)
        m_saveTimer->stop();
    // Kept aside because the paging update below can lower the bar's value and, through
    // onVerticalValue, overwrite m_idStart.
    savedIdStart = m_idStart;
    verticalScrollBar->setValue(m_idStart);
    inputs.clear();
    outputs.clear();
    updatePaging();
    // The minimum widths of the previous configuration would hold the columns open, so they are
    // released before the rows are filled and set again by applyColumnWidths.
    output_widget->setMinimumWidth(0);
    input_widget->setMinimumWidth(0);
    m_chainGeometryStale = true;
    // On a shown page new blocks wait until the columns are laid out, when the rows' places say
    // which blocks the view needs; a hidden page guesses a view from each strip's fixed end.
    m_deferBlocks = isVisible();
    refreshChannels();
    applyColumnWidths();
    // The bar limits the value to its new range: with the page at 20 and a new maximum of 12 it
    // ends at 12, while a maximum of 30 brings 20 back.
    verticalScrollBar->setValue(savedIdStart);
    input_widget->adjustSize();
    output_widget->adjustSize();
    if (m_deferBlocks) {
        // If the columns could not be laid out, the rows are drawn a second time with the deferral
        // switched off. The flag has to be cleared before either branch, or the blocks would go on
        // waiting.
        const bool settled = settleColumns();
        m_deferBlocks = false;
        if (settled) {
            growChainsToView();
        } else {
            refreshInput();
            refreshOutput();
        }
    }
    // Once the columns are laid out, the rows in view reach the edge of the view.
    QMetaObject::invokeMethod(this, &DspDiagramForm::growChainsToView, Qt::QueuedConnection);
    if (isDiyMode)
        on_diy_bt_clicked(); // a new configuration closes the custom editor
}

// Models in list 11 get the width from getMaxChWidth for both columns, other models the minimum
// for their contents. event() makes the same distinction and leaves the widths of list 11 models
// alone on a language change.
void DspDiagramForm::applyColumnWidths()
{
    bool known = false;
    const QString model = modelText(&known);
    if (DevModelLists::contains(11, model)) {
        input_widget->setMinimumWidth(getMaxChWidth(true));
        output_widget->setMinimumWidth(getMaxChWidth(false));
    } else {
        input_widget->setMinimumWidth(getMinInputWidth());
        output_widget->setMinimumWidth(getMinOutputWidth());
    }
}

// One-time part of the set-up, guarded by isUiInited in rebuildUi. It makes the rows and fixes
// what depends on the device version; the contents come with each refresh.
void DspDiagramForm::initUi()
{
    if (online()) {
        const s_dev_detail record = getDevDetail(m_devId, "DspDiagramForm::initUi", __LINE__);
        if (record.devId.isEmpty())
            return;
        // Dotted numbers: 3.1.10 is newer than 3.1.4.
        ducker_bt->setVisible(compareVersions(record.version, QStringLiteral("3.1.4")) >= 0);
    }
    initInputRows();
    initOutputRows();
    inProgramNames = QStringList{tr("程式1"), tr("程式2"), tr("程式3")};
    // Takes the first two widgets of each entry without a test, so an entry must hold at least
    // two.
    for (const QList<QWidget *> &fix : inputFixWidgets + outputFixWidgets) {
        fix.at(0)->setStyleSheet(yellowStyle);
        fix.at(1)->setStyleSheet(yellowStyle);
    }
    // Stays hidden until refreshChannels or onVerticalValue shows it, so empty rows are not seen.
    scrollArea->hide();
    if (!CanAlwaysShowDiy)
        diy_bt->hide();
}

// Reads the channel counts and lists from the model again and derives how many rows each side
// shows and how far the bar reaches. It runs on a rebuild and on a resize, since both can change
// the result.
void DspDiagramForm::updatePaging()
{
    if (!m_dspData)
        return;
    i2sInNum = m_dspData->getI2sChInNum();
    i2sOutNum = m_dspData->getI2sChOutNum();
    netInNum = m_dspData->getNetChInNum();
    netOutNum = m_dspData->getNetChOutNum();
    const DiagramIndex ix = DiagramIndex::of(m_dspData);
    aecChNum = ix.aecs;
    autoMixerChNum = ix.automixers;
    inputs = m_dspData->getInputChannels();
    outputs = m_dspData->getOutputChannels();
    aecNodes = m_dspData->aecNodes();
    automixNodes = m_dspData->automixNodes();

    DiagramPaging paging;
    paging.inRows = ix.inputRows();
    paging.outRows = ix.outputs;
    paging.fitRows = rowsThatFit();
    showInNum = paging.showIn();
    showOutNum = paging.showOut();
    verticalScrollBar->setVisible(paging.needsBar());
    // Lowering the maximum can pull the value down and run onVerticalValue at once, which redraws
    // the rows. The lists and row counts above must therefore be up to date before this line.
    verticalScrollBar->setMaximum(paging.maximum());
    // Calculated from the bar's present height, so the style sheet has to be made again after a
    // resize.
    const double handle = paging.handleLength(verticalScrollBar->height());
    verticalScrollBar->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical{width:%1px;background:transparent;margin:0px,0px,0px,0px;padding-top:0px;"
            "padding-bottom:0px;}QScrollBar::handle:vertical{width:%1px;background:#FF484848;border-radius:%"
            "2px;"
            "min-height:%3;}QScrollBar::handle:vertical:hover{width:%1px;background:#FF606060;border-radius:%"
            "2px;"
            "min-height:%3;}QScrollBar::add-line:vertical{height:0px;width:%1px;subcontrol-position:bottom;}"
            "QScrollBar::sub-line:vertical{height:0px;width:%1px;subcontrol-position:top;}"
            "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:#50484848;border-radius:"
            "0px;}")
            .arg(g6(8 * adjScale), g6(4 * adjScale))
            .arg(int(handle)));
    jump_le->setPlaceholderText(DiagramPaging::jumpPlaceholder(inputs.size()));
    // The jump field and its label appear together with the bar: when everything fits, there is
    // nowhere to jump to.
    jump_le->setVisible(paging.needsBar());
    jump_lab->setVisible(paging.needsBar());
}

// The first row needs only its strip, each further one a full pitch. At a scale of 1 a height of
// 770 gives (770 - 35) / 55 = 13 whole pitches, plus the first row makes 14. A height below one
// strip gives 0, and the lower limit of 1 on the pitch prevents a division by zero at very small
// scales.
int DspDiagramForm::rowsThatFit() const
{
    // A row is 55 high (no spacing): the strip's 35 and below it the 20 of its link button, which
    // for the last row of a page the next page shows anyway.
    const int pitch = qMax(1, int(55 * newAdjScale));
    const int strip = int(35 * newAdjScale);
    const int h = scrollArea->height();
    return h < strip ? 0 : (h - strip) / pitch + 1;
}

// The common end of paging by bar, wheel and jump field. The offset is stored first because the
// redraw reads it. The signals go out even without data, so listeners keep the same offset.
void DspDiagramForm::onVerticalValue(int value)
{
    m_idStart = value;
    if (m_dspData) {
        scrollArea->show();
        hidePopups();
        scrollArea->setFocus(Qt::OtherFocusReason);
        refreshInput();
        refreshOutput();
    }
    emit signal_changeIdStart(m_idStart, 0);
    emit signal_changeIdStart(m_idStart, 1);
}

// Repeats the present offset for listeners that missed earlier changes, without redrawing
// anything.
void DspDiagramForm::syncIdStart()
{
    emit signal_changeIdStart(m_idStart, 0);
    emit signal_changeIdStart(m_idStart, 1);
}

void DspDiagramForm::on_jump_le_returnPressed()
{
    // A negative target stands for input that is no valid row; the text then stays in the field
    // for correction. The row count comes from the input channels alone.
    const int target = DiagramPaging::jumpTarget(jump_le->text(), inputs.size());
    if (target < 0) {
        slot_showTips(QStringLiteral("请输入正确的范围"), false);
        return;
    }
    jump_le->clear();
    verticalScrollBar->setValue(target);
}

// Returns whether the wheel step was used up. The offset is stored before the bar is set, and the
// bar then triggers the redraw, but only if its value really changes.
bool DspDiagramForm::wheelPaging(QWheelEvent *e)
{
    int next = m_idStart;
    const bool consumed =
        DiagramPaging::wheel(m_idStart, verticalScrollBar->maximum(), e->angleDelta().y(), &next);
    m_idStart = next;
    verticalScrollBar->setValue(next);
    if (consumed)
        e->accept();
    return consumed;
}

bool DspDiagramForm::eventFilter(QObject *watched, QEvent *e)
{
    // The overlays exist only after initLock, so they are tested for null first. With them in the
    // list, paging by wheel also works over a locked page.
    const bool pager = watched == scrollArea || watched == label || watched == btwidget ||
                       (translucentLock && watched == translucentLock) ||
                       (transparentLock && watched == transparentLock);
    // The result goes straight back to Qt: true ends the event here, false lets the watched widget
    // handle the wheel itself.
    if (e->type() == QEvent::Wheel && pager)
        return wheelPaging(static_cast<QWheelEvent *>(e));
    addMenuHover(watched, e);
    // Moving the pointer onto this entry acts like a click on it, so no press is needed. A
    // disabled button ignores click(), so it does not react.
    if (e->type() == QEvent::Enter && watched->objectName() == QLatin1String("add_group_bt")) {
        if (auto *add = qobject_cast<QPushButton *>(watched))
            add->click();
    }
    if (watched == matrix_bt && e->type() == QEvent::MouseButtonDblClick) {
        emit showMatrix_signal();
        return true;
    }
    // A press on the background closes the pop-ups but is not consumed; it goes on to the widget
    // as usual.
    if (e->type() == QEvent::MouseButtonPress &&
        (watched == scrollArea || watched == label || watched == btwidget))
        hidePopups();
    return QWidget::eventFilter(watched, e);
}

// The form is drawn for a 1920 x 860 page; on a smaller page the scroll area and the bars follow
// its edges so that paging stays in reach.
void DspDiagramForm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The page is capped at its design size. At 1920 x 860 the results equal the values in
    // buildForm: an area of 1890 x 770, the vertical bar at x 1896 with height 761 and the
    // horizontal bar at y 825 with width 1860. Change both places together.
    const int w = qMin(width(), 1920);
    const int h = qMin(height(), 860);
    scrollArea->setGeometry(0, 52, w - 30, h - 90);
    verticalScrollBar->setGeometry(w - 24, 50, 12, h - 99);
    horScrollBar->setGeometry(29, h - 35, w - 60, 12);
    // How many rows fit depends on the height: page again over what does not.
    if (m_dspData)
        updatePaging();
}

// Leaving out the base call keeps the event accepted, so Qt does not pass mouse moves on to the
// parent widget.
void DspDiagramForm::mouseMoveEvent(QMouseEvent *e)
{
    Q_UNUSED(e)
}

// On a language change the texts come first, then the rows, then the widths. Before the rows exist
// only the texts are changed.
bool DspDiagramForm::event(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange && isUiInited) {
        retranslateForm();
        bool known = false;
        const QString model = modelText(&known);
        if (!known)
            return false;
        fitRevokeButton();
        // The columns are released before the redraw so that they can shrink when the new texts
        // are shorter, and get their new minimum afterwards.
        if (!DevModelLists::contains(11, model)) {
            output_widget->setMinimumWidth(0);
            input_widget->setMinimumWidth(0);
        }
        refreshChannels();
        if (!DevModelLists::contains(11, model)) {
            input_widget->setMinimumWidth(getMinInputWidth());
            output_widget->setMinimumWidth(getMinOutputWidth());
        }
    } else if (e->type() == QEvent::LanguageChange) {
        retranslateForm();
    }
    return QWidget::event(e);
}

// Creates the two overlays. Until it has run, refreshLock does nothing. The event filter is
// installed here because the loop in setupConnections ran before the overlays existed.
void DspDiagramForm::initLock()
{
    translucentLock = new TranslucentLock(this);
    transparentLock = new TransparentLock(this);
    for (QLabel *overlay : {static_cast<QLabel *>(translucentLock), static_cast<QLabel *>(transparentLock)}) {
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        overlay->hide();
        overlay->resize(size());
    }
    transparentLock->installEventFilter(this);
    translucentLock->installEventFilter(this);
    translucentLock->updateLockFont();
    transparentLock->updateLockFont();
}

// Shows the overlay that matches the device's lock state. The stacking order counts: an overlay is
// raised first and the scrollers after it, or the overlay would cover them and take their clicks.
void DspDiagramForm::refreshLock()
{
    const s_dev_detail record = getDevDetail(m_devId, "DspDiagramForm::refreshLock", __LINE__);
    if (record.devId.isEmpty() || !translucentLock || !transparentLock)
        return;
    const DiagramLock lock = DiagramLock::of(record.dspLock);
    translucentLock->setVisible(lock.translucent);
    transparentLock->setVisible(lock.transparent);
    if (lock.translucent)
        translucentLock->raise();
    if (lock.transparent)
        transparentLock->raise();
    if (lock.raiseScrollers) {
        // Paging stays usable over the read-only veil.
        for (QWidget *w : {static_cast<QWidget *>(verticalScrollBar), static_cast<QWidget *>(horScrollBar),
                           static_cast<QWidget *>(jump_le), static_cast<QWidget *>(jump_lab)})
            w->raise();
    }
    // The value is the locked state, so true means locked, whatever the signal's name suggests.
    emit signal_unLock(lock.locked);
}

// Order decides who gets a reply. A paste answer ends here and is not passed on; save and link
// answers are handled and then passed on; the rest goes to DiagramReplies, whose outcome is
// carried out step by step below.
void DspDiagramForm::handleMessage(QString msg)
{
    const QJsonDocument doc = QJsonDocument::fromJson(msg.toUtf8());
    // Text that is no JSON object becomes an empty object, so the lookups below find no operation
    // name instead of failing.
    const QJsonObject reply = doc.isObject() ? doc.object() : QJsonObject();
    if (takePasteReply(reply))
        return;
    scheduleLiveCarry(reply);
    if (takeSaveReply(reply)) {
        emit signal_recvMsg(msg);
        return;
    }
    if (reply.value(QLatin1String("ops")).toString() == QLatin1String("setBorderProcGroupIdBatch")) {
        if (reply.value(QLatin1String("result")).toString() == QLatin1String("succ")) {
            refreshLinkChannel(reply.value(QLatin1String("arr")).toArray());
        } else {
            // On refusal the link state is handed back to m_links together with the model before
            // the user is told.
            m_links.refused(m_dspData);
            slot_showTips(tr("链接失败"), false);
        }
        emit signal_recvMsg(msg);
        return;
    }
    const DiagramReplyOutcome out = DiagramReplies::handle(m_dspData, reply);
    // A refused strip request leaves its button yellow: redraw the strips from the model.
    const QString ops = reply.value(QLatin1String("ops")).toString();
    // Answered: no longer waited for.
    if (ops == QLatin1String("setMute") || ops == QLatin1String("setInverse")) {
        const QString kind = ops == QLatin1String("setMute") ? QStringLiteral("muteBt:") : QStringLiteral("inverseBt:");
        // An answer clears every waiting switch of its kind, not just the one of its channel: a
        // setMute reply removes all keys beginning with "muteBt:" and leaves "inverseBt:" alone.
        // erase returns the next position, so the iterator is moved on only when nothing was
        // erased.
        for (auto it = m_askedSwitches.begin(); it != m_askedSwitches.end();)
            it = it.key().startsWith(kind) ? m_askedSwitches.erase(it) : std::next(it);
    }
    if ((ops == QLatin1String("setMute") || ops == QLatin1String("setInverse")) &&
        reply.value(QLatin1String("result")).toString() != QLatin1String("succ") && m_dspData) {
        refreshInput();
        refreshOutput();
    }
    if (!out.sendRequest.isEmpty())
        emit signal_sendMsg(out.sendRequest);
    switch (out.redraw) {
    case DiagramReplyOutcome::NoRedraw:
        break;
    case DiagramReplyOutcome::InputColumn:
        refreshInput();
        break;
    case DiagramReplyOutcome::OutputColumn:
        refreshOutput();
        break;
    case DiagramReplyOutcome::BothColumns:
        refreshInput();
        refreshOutput();
        break;
    case DiagramReplyOutcome::FixButtons:
        refreshFixButtons(out.fixSide, out.fixIndex, out.fixAec, out.fixAutoMixer);
        break;
    case DiagramReplyOutcome::Rebuild:
        rebuildUi();
        break;
    }
    // Runs after the redraw, so linked channels are brought into line with a page that already
    // shows the new state.
    if (out.bypassSync)
        slot_syncLinkChannel(out.syncIsInput, out.syncChannel, out.syncBlock);
    if (out.hidePopups)
        hidePopups();
    // The outcome carries the source text and the translation is looked up here; a null pointer
    // means there is nothing to say.
    if (out.toast)
        slot_showTips(tr(out.toast), out.toastSucc);
    if (out.groupListChanged)
        emit signal_refreshGroupList();
    if (out.channelNamesChanged)
        emit refreshDataSignal();
    if (out.lockChanged)
        refreshLock();
    if (!out.uartText.isEmpty())
        parseMicReply(out.uartText);
    if (out.passOn)
        emit signal_recvMsg(msg);
}

// The lamps are the rows' own: found among the rows, not by a search of the whole page.
QPushButton *DspDiagramForm::findLamp(int index, int inOrOut) const
{
    const QString name = (inOrOut ? QStringLiteral("output:signal:") : QStringLiteral("input:signal:")) +
                         QString::number(index);
    if (inOrOut) {
        for (FormDspDiagramOutput *form : outputForms) {
            if (form->signal_bt->objectName() == name)
                return form->signal_bt;
        }
    } else {
        for (FormDspDiagramInput *form : inputForms) {
            if (form->signal_bt->objectName() == name)
                return form->signal_bt;
        }
    }
    return nullptr;
}

void DspDiagramForm::handleSignal(int index, int inOrOut, bool haveSignal)
{
    QPushButton *lamp = findLamp(index, inOrOut);
    if (!lamp)
        return;
    // Out of sight the lamp only keeps its latest state; it is drawn when the page shows again.
    if (!isVisible()) {
        // insert replaces an earlier entry for the same lamp, so many reports to a hidden page
        // cost one restyling when it is shown.
        m_pendingLamps.insert(lamp, haveSignal);
        return;
    }
    // A state stored while the page was hidden is older than this one and must not be applied
    // later.
    m_pendingLamps.remove(lamp);
    setStyleSheetIfChanged(lamp, haveSignal ? lampOnStyle : lampOffStyle);
}

// Draws the lamp states gathered while the page was hidden. It goes through the present rows and
// looks each lamp up, so a stored pointer is used as a key only and is not followed, even if its
// row is gone.
void DspDiagramForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_pendingLamps.isEmpty())
        return;
    const auto apply = [this](QPushButton *lamp) {
        const auto it = m_pendingLamps.constFind(lamp);
        if (it != m_pendingLamps.constEnd())
            setStyleSheetIfChanged(lamp, it.value() ? lampOnStyle : lampOffStyle);
    };
    for (FormDspDiagramInput *form : inputForms)
        apply(form->signal_bt);
    for (FormDspDiagramOutput *form : outputForms)
        apply(form->signal_bt);
    m_pendingLamps.clear();
}

void DspDiagramForm::handleGetVolumeTimeout()
{
    emit signal_getVolumeTimeout();
}

void DspDiagramForm::slot_sendUdpToUartMsg(QString msg)
{
    emit signal_sendMsg(msg, 7999);
}

// The snackbar is created in setupConnections, so no tip may be shown before that.
void DspDiagramForm::slot_showTips(QString msg, bool isSucc)
{
    snackbar->showMessage(msg, isSucc, px(10));
}

// Ends the waits that a request which could not be sent would leave open. A failed getConfig can
// concern two of them, a save waiting for the read and a block to be opened after it, so both are
// tested.
void DspDiagramForm::slot_sendFailed(QString ops)
{
    if (ops == QLatin1String("setConfig") && m_saveOutstanding) {
        // Cleared before the wait is ended, so that the save no longer counts as under way when
        // endSaveWait runs.
        m_saveOutstanding = false;
        endSaveWait();
    }
    if (ops == QLatin1String("getConfig") && m_saveAfterRead)
        endSaveWait();
    if (ops == QLatin1String("getConfig") && !m_openAfterRead.isEmpty()) {
        // Not read: the editor does not open on the window's older copy.
        m_openAfterRead.clear();
        slot_showTips(tr("读取配置失败"), false);
    }
}


// Groups count from 0 inside and from 1 on screen: group 0 reads "G1", and a negative number means
// no group and gives an empty text.
QString DspDiagramForm::groupText(int group) const
{
    return group < 0 ? QString() : QStringLiteral("G") + QString::number(group + 1);
}
