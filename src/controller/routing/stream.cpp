/*
 * Runs a device's stream page, with its route tables on one tab and its multicast transmit streams
 * on the other. The constructor builds the empty widgets, and copyData() then binds the page to a
 * device or an offline project and fills it. Changes leave as request texts through the
 * sendChangeData signal; replies come back as text through handleMessage(), which picks a handler
 * by operation name. Timers bound the wait for a reply and check whether the device's table has
 * been read again. Library records are looked up anew through libRecord(), while the header counts
 * are kept as a copy in m_header.
 */
#include "stream.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "devicewindow/lockoverlays.h"
#include "devicewindow/pagejournal.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "formstream.h"
#include "formstreamroute.h"
#include "offline/offlinedata.h"
#include "routing/core/requestqueue.h"
#include "shell/customlistwidget.h"
#include "shell/mysnackbar.h"
#include "shell/myverticalscrollbar.h"
#include "showstreaminfodialog.h"
#include "versionutil.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The dark box marks address fields that are assigned automatically, the light one those the user
// may edit.
const char kDarkBox[] = "QLineEdit{background-color: rgba(27, 28, 33, 1);color:white;}";
const char kLightBox[] = "QLineEdit{background-color: rgba(39, 40, 45, 1);color:white;}";
// Pauses between the requests of one deletion.
constexpr int kDeleteIntervalMs = 10;
// How often the page looks whether the device's table has been read again.
constexpr int kRereadCheckMs = 50;
constexpr int kReadAgainMs = 500;

// Style shared by the page's scroll bars. The handle's radius is half the bar's width, which gives
// it round ends: at adjScale 1.0 the bar is 6 wide, the radius 3 and the handle at least 30 high.
// The arrow buttons get no height, so only the handle remains.
QString scrollBarStyle()
{
    return QStringLiteral(
               "QScrollBar:vertical{background:transparent;width:%1px;border:none;}"
               "QScrollBar::handle:vertical{background:#FF484848;border-radius:%2px;min-height:%3px;}"
               "QScrollBar::handle:vertical:hover{background:#FF606060;}"
               "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
               "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}")
        .arg(int(adjScale * 6))
        .arg(int(adjScale * 3))
        .arg(int(adjScale * 30));
}

QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The length limit caps what can be typed; for the address boxes it also decides when the focus
// moves on.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    e->setFixedHeight(int(newAdjScale * 30));
    return e;
}

} // namespace

// Sets up reply handling, timers and the request queue before the widgets. retranslate() comes
// last because it writes to widgets that buildUi() creates.
stream::stream(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stream"));
    QFont pageFont(QStringLiteral("Microsoft YaHei"));
    pageFont.setPointSize(std::max(1, int(11 * newAdjFontScale)));
    setFont(pageFont);
    // Maps the operation name of a reply to its handler. Both kinds of route request share one. An
    // operation not listed here is ignored by handleMessage(), so a new request that needs its
    // answer needs an entry.
    m_replyHandlers = {{QStringLiteral("setMcastTx"), &stream::onSetMcastTx},
                       {QStringLiteral("setUcastRx"), &stream::onRouteSet},
                       {QStringLiteral("setMcastRx"), &stream::onRouteSet},
                       {QStringLiteral("clrMcastTx"), &stream::onClrMcastTx},
                       {QStringLiteral("clrRxCh"), &stream::onClrRxCh}};
    m_clock.start();
    m_replyTimer = new QTimer(this);
    m_replyTimer->setSingleShot(true);
    connect(m_replyTimer, &QTimer::timeout, this, &stream::onReplyTimeout);
    m_rereadTimer = new QTimer(this);
    // This timer repeats until it is stopped, unlike the two single-shot timers beside it.
    m_rereadTimer->setInterval(kRereadCheckMs);
    connect(m_rereadTimer, &QTimer::timeout, this, &stream::checkReread);
    // A read that predated a confirmed change is asked again after a pause, so that a table
    // someone else keeps changing is not read back to back.
    m_readAgainTimer = new QTimer(this);
    m_readAgainTimer->setSingleShot(true);
    m_readAgainTimer->setInterval(kReadAgainMs);
    connect(m_readAgainTimer, &QTimer::timeout, this, &stream::syncWithDevice);
    m_requestQueue = new RequestQueue(kDeleteIntervalMs, this);
    // Runs for each request as the queue releases it, so reachability is tested again before every
    // single send and not just once at the start of the batch.
    connect(m_requestQueue, &RequestQueue::send, this, [this](const QString &text) {
        // The device lost its address during the batch: the rest is not sent and waits for
        // nothing, and the user is told once.
        if (!reachableForChange("clrMcastTx")) {
            // The current request has already left the queue, so stop() doesn't return it and it
            // is withdrawn separately.
            withdrawDeletion(text);
            for (const QString &unsent : m_requestQueue->stop())
                withdrawDeletion(unsent);
            // Called once after all withdrawals, so the timer is set for the requests that are
            // really still waiting.
            armReplyTimer();
            return;
        }
        // The read mark is taken before the request goes out, so it stands for the table as it was
        // before this change.
        m_pairing.noteSentMark(userCallLib_mcastTxReadMark(m_devId.toUtf8().constData()));
        emit sendChangeData(text);
    });
    buildUi();
    retranslate();
}

// Stops the queue first, so that no request is sent while the page is being taken apart.
stream::~stream()
{
    m_requestQueue->stop();
    if (m_sendList)
        m_sendList->clearSelection();
    // Both dialogs are children of the page. Deleting them here takes them off its child list, so
    // the QWidget destructor doesn't delete them again.
    delete m_infoDialog;
    delete m_routeDialog;
}

// True while anything is outstanding: an unpaired change, a route request without an answer, a
// running timer or a deletion batch that is still being sent.
bool stream::waiting() const
{
    return !m_pairing.isIdle() || !m_routeWaits.isEmpty() || m_replyTimer->isActive() ||
           m_rereadTimer->isActive() || m_readAgainTimer->isActive() || m_requestQueue->isRunning();
}

// Builds the tab bar, the two stacked pages and the snackbar, then connects the widgets. The
// connections come last because they need the scroll area, the channel bar and the stream list
// that the page builders create.
void stream::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(newAdjScale * 20), int(newAdjScale * 10), int(newAdjScale * 20),
                               int(newAdjScale * 10));
    layout->setSpacing(int(newAdjScale * 10));

    m_switchWidget = new QWidget(this);
    m_switchWidget->setObjectName(QStringLiteral("switch_widget"));
    m_switchWidget->setAttribute(Qt::WA_StyledBackground);
    // The height also sets the corner radius: at scale 1.0 it is 36, and a radius of 18 makes the
    // ends half circles.
    const int tabHeight = int(newAdjScale * 36);
    m_switchWidget->setFixedHeight(tabHeight);
    m_switchWidget->setStyleSheet(
        QStringLiteral("#switch_widget{background-color: rgba(33, 34, 39, 1);border-radius:%1px;}")
            .arg(tabHeight / 2));
    auto *tabs = new QHBoxLayout(m_switchWidget);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    m_unicastStreamButton = new QPushButton(m_switchWidget);
    m_unicastStreamButton->setObjectName(QStringLiteral("unicast_stream_bt"));
    m_mulStreamButton = new QPushButton(m_switchWidget);
    m_mulStreamButton->setObjectName(QStringLiteral("mul_stream_bt"));
    for (QPushButton *b : {m_unicastStreamButton, m_mulStreamButton}) {
        b->setFixedSize(int(newAdjScale * 130), tabHeight);
        b->setCursor(Qt::PointingHandCursor);
        tabs->addWidget(b);
    }
    auto *top = new QHBoxLayout;
    top->addWidget(m_switchWidget);
    top->addStretch(1);
    layout->addLayout(top);

    const int radius = tabHeight / 2;
    m_selectedTabStyle =
        QStringLiteral("QPushButton{background-color:rgba(94, 57, 254, 1);color:white;border:none;"
                       "border-radius:%1px;}QPushButton:hover{background-color:rgba(94, 57, 254, 0.8);}")
            .arg(radius);
    // Tabs that are not selected have square corners here; applyTabStyles() rounds the outer side.
    m_tabStyle = QStringLiteral(
        "QPushButton{background-color:rgba(33, 34, 39, 1);color:white;border:none;"
        "border-radius:0px;}QPushButton:hover{background-color:rgba(94, 57, 254, 1);color:white;}");

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget_stream"));
    // The order matters: the route page gets index 0 and the multicast page index 1, the same
    // numbers as the button ids below, which change_btGroupclicked() uses as page index.
    m_stack->addWidget(buildRoutePage());
    m_stack->addWidget(buildMcastPage());
    m_stack->setCurrentIndex(1);
    layout->addWidget(m_stack, 1);

    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->addButton(m_unicastStreamButton, 0);
    m_tabGroup->addButton(m_mulStreamButton, 1);
    connect(m_tabGroup, &QButtonGroup::idClicked, this, &stream::change_btGroupclicked);
    applyTabStyles(0);

    m_snackbar = new MySnackbar(this);

    // Further route rows are loaded as the user scrolls, so a long table isn't built in one go.
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &stream::loadMoreRouteRows);
    // Qt calls slots in the order they were connected: the rows are refreshed for the new position
    // first, then clearAll() runs on the list.
    connect(m_channelBar, &QScrollBar::valueChanged, this, &stream::refreshData);
    connect(m_channelBar, &QScrollBar::valueChanged, m_channelList, &CustomListWidget::clearAll);
    connect(m_sendList, &CustomListWidget::signal_itemSelected, this, &stream::setSelectedRows);
}

// Creates the scrolling frame of the route tables only. m_listInfo stays empty here, as the table
// sizes are not known before copyData() has a device.
QWidget *stream::buildRoutePage()
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("page_3"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(page);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea_2"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the contents widget follow the size of the viewport.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->verticalScrollBar()->setStyleSheet(scrollBarStyle());
    m_scrollArea->verticalScrollBar()->setCursor(Qt::PointingHandCursor);
    auto *contents = new QWidget(m_scrollArea);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents_2"));
    auto *contentLayout = new QVBoxLayout(contents);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_listInfo = new QWidget(contents);
    m_listInfo->setObjectName(QStringLiteral("listInfo"));
    contentLayout->addWidget(m_listInfo);
    m_scrollArea->setWidget(contents);
    layout->addWidget(m_scrollArea);
    return page;
}

// Lays out the creation panel on the left and the stream list on the right, sharing the width 2 to
// 3. Returns the page without a device's data.
QWidget *stream::buildMcastPage()
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("page_4"));
    auto *columns = new QHBoxLayout(page);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(int(newAdjScale * 30));

    // Creation panel.
    auto *left = new QVBoxLayout;
    left->setSpacing(int(newAdjScale * 10));
    m_createTitle = label(page, "label_11");
    QFont titleFont = m_createTitle->font();
    titleFont.setBold(true);
    m_createTitle->setFont(titleFont);
    left->addWidget(m_createTitle);
    auto *create = new QWidget(page);
    create->setObjectName(QStringLiteral("createWidget"));
    auto *grid = new QGridLayout(create);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(int(newAdjScale * 10));
    m_nameCaption = label(create, "label_27");
    m_nameEdit = lineEdit(create, "stream_name_le", 63);
    m_nameEdit->setStyleSheet(QLatin1String(kLightBox));
    grid->addWidget(m_nameCaption, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    m_addressCaption = label(create, "label_28");
    m_autoRadio = new QRadioButton(create);
    m_autoRadio->setObjectName(QStringLiteral("auto_rad_bt"));
    m_customRadio = new QRadioButton(create);
    m_customRadio->setObjectName(QStringLiteral("byself_rad_bt"));
    const int indicator = int(adjScale * 15);
    for (QRadioButton *b : {m_autoRadio, m_customRadio}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QRadioButton{color:white;}QRadioButton::indicator{width:%1px;height:%1px;}"
                           "QRadioButton::indicator:unchecked{border-image: "
                           "url(:/new/prefix1/pic/unclicked.png);}QRadioButton::indicator:checked{"
                           "border-image: url(:/new/prefix1/pic/clicked1.png);}")
                .arg(indicator));
    }
    auto *modes = new QHBoxLayout;
    modes->setSpacing(int(newAdjScale * 24));
    modes->addWidget(m_autoRadio);
    modes->addWidget(m_customRadio);
    modes->addStretch(1);
    grid->addWidget(m_addressCaption, 1, 0);
    grid->addLayout(modes, 1, 1);
    m_ipCaption = label(create, "label_30");
    auto *address = new QHBoxLayout;
    address->setSpacing(int(newAdjScale * 4));
    const char *ipNames[] = {"ip_le_0", "ip_le_1", "ip_le_2", "ip_le_3"};
    const char *dotNames[] = {"label_31", "label_32", "label_33", "label_34"};
    // Builds four octet boxes, each followed by a separator. The last separator is a colon because
    // the port box comes next, giving "a.b.c.d:port".
    for (int i = 0; i < 4; ++i) {
        m_ipEdits[i] = lineEdit(create, ipNames[i], 3);
        m_ipEdits[i]->setFixedWidth(int(newAdjScale * 48));
        m_ipEdits[i]->setAlignment(Qt::AlignCenter);
        address->addWidget(m_ipEdits[i]);
        QLabel *dot = label(create, dotNames[i]);
        dot->setText(i < 3 ? QStringLiteral(".") : QStringLiteral(":"));
        address->addWidget(dot);
    }
    m_portEdit = lineEdit(create, "port_le", 5);
    m_portEdit->setFixedWidth(int(newAdjScale * 64));
    m_portEdit->setAlignment(Qt::AlignCenter);
    // Stays disabled until copyData() finds a device version that allows the port to be changed.
    m_portEdit->setEnabled(false);
    address->addWidget(m_portEdit);
    address->addStretch(1);
    grid->addWidget(m_ipCaption, 2, 0);
    grid->addLayout(address, 2, 1);
    m_offsetCaption = label(create, "lab_rtpTsOffset");
    // Nine characters allow at most 999999999, which still fits a signed 32-bit integer.
    m_offsetEdit = lineEdit(create, "le_rtpTsOffset", 9);
    m_offsetEdit->setFixedWidth(int(newAdjScale * 100));
    m_offsetEdit->setStyleSheet(QLatin1String(kLightBox));
    grid->addWidget(m_offsetCaption, 3, 0);
    grid->addWidget(m_offsetEdit, 3, 1, Qt::AlignLeft);
    // Hidden together until copyData() has checked the device version.
    m_offsetCaption->hide();
    m_offsetEdit->hide();
    grid->setColumnStretch(1, 1);
    left->addWidget(create);

    m_channelCaption = label(page, "label_35");
    left->addWidget(m_channelCaption);
    auto *chooser = new QHBoxLayout;
    chooser->setSpacing(0);
    m_channelList = new CustomListWidget(page);
    m_channelList->setObjectName(QStringLiteral("listWidget"));
    m_channelList->setFocusPolicy(Qt::NoFocus);
    // The list's own scroll bars are off. Scrolling changes the index of the first row, either
    // through m_channelBar or through the wheel code in eventFilter(), and refreshData() is called
    // with that index.
    m_channelList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_channelList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_channelList->setSpacing(0);
    // The cast comes before the multiplication, so the rounding happens per row and not on the
    // total: at scale 1.3 one unit is 45 and the height 45 * 8 + 4 = 364.
    m_channelList->setFixedHeight(int(newAdjScale * 35) * 8 + 4);
    m_channelList->setStyleSheet(
        QStringLiteral("QListWidget{background-color:rgba(27, 28, 33, 1);border:none;}"));
    m_channelBar = new MyVerticalScrollBar(page);
    m_channelBar->setObjectName(QStringLiteral("verticalScrollBar"));
    // One step of the bar is one channel row.
    m_channelBar->setSingleStep(1);
    m_channelBar->setPageStep(1);
    m_channelBar->setCursor(Qt::PointingHandCursor);
    m_channelBar->setStyleSheet(scrollBarStyle());
    m_channelBar->hide();
    chooser->addWidget(m_channelList, 1);
    chooser->addWidget(m_channelBar);
    left->addLayout(chooser);
    m_createButton = new QPushButton(page);
    m_createButton->setObjectName(QStringLiteral("creat_bt"));
    const int buttonHeight = int(newAdjScale * 36);
    m_createButton->setFixedSize(int(newAdjScale * 120), buttonHeight);
    m_createButton->setCursor(Qt::PointingHandCursor);
    m_createButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgba(50,89,182,0.8);color:white;border:"
                       "none;border-radius:%1px;}QPushButton:hover{background-color:rgba(50,"
                       "89,182,1);}")
            .arg(buttonHeight / 2));
    left->addWidget(m_createButton, 0, Qt::AlignRight);
    left->addStretch(1);
    columns->addLayout(left, 2);

    // Stream list.
    auto *right = new QVBoxLayout;
    right->setSpacing(int(newAdjScale * 10));
    m_totalLabel = label(page, "total_lab");
    right->addWidget(m_totalLabel);
    auto *header = new QWidget(page);
    header->setObjectName(QStringLiteral("widget"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#widget{background-color:rgba(33, 34, 39, 1);}"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, int(newAdjScale * 6), 0, int(newAdjScale * 6));
    headerLayout->setSpacing(0);
    const char *headerNames[] = {"label_36", "label_37", "label_38"};
    for (int i = 0; i < 3; ++i) {
        m_headers[i] = label(header, headerNames[i]);
        m_headers[i]->setAlignment(Qt::AlignCenter);
        headerLayout->addWidget(m_headers[i], i == 2 ? 1 : 0);
    }
    // The first two headings have the fixed widths of the FormMcast labels, and the third takes
    // the rest, so headings and rows line up.
    m_headers[0]->setFixedWidth(int(newAdjScale * 189));
    m_headers[1]->setFixedWidth(int(newAdjScale * 190));
    right->addWidget(header);
    m_sendList = new CustomListWidget(page);
    m_sendList->setObjectName(QStringLiteral("send_listWidget"));
    m_sendList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Several rows can be selected with Ctrl or Shift, so one deletion can cover more than one
    // stream.
    m_sendList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_sendList->setStyleSheet(
        QStringLiteral("QListWidget{background-color:rgba(27, 28, 33, 1);border:none;}"
                       "QListWidget::item:selected{background-color:rgba(94, 57, 254, 0.35);}"));
    m_sendList->verticalScrollBar()->setStyleSheet(scrollBarStyle());
    right->addWidget(m_sendList, 1);
    m_deleteButton = new QPushButton(page);
    m_deleteButton->setObjectName(QStringLiteral("send_del_bt_1"));
    m_deleteButton->setFixedSize(int(newAdjScale * 120), buttonHeight);
    m_deleteButton->setCursor(Qt::PointingHandCursor);
    m_deleteButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgba(211, 20, 27, 1);color:white;border:"
                       "none;border-radius:%1px;}")
            .arg(buttonHeight / 2));
    right->addWidget(m_deleteButton, 0, Qt::AlignRight);
    columns->addLayout(right, 3);

    m_autoRadio->setChecked(true);
    auto *modeGroup = new QButtonGroup(this);
    modeGroup->addButton(m_autoRadio, 0);
    modeGroup->addButton(m_customRadio, 1);
    // idClicked comes from clicks only. Checking the automatic button above emits nothing, so the
    // boxes get their starting state from the direct call below.
    connect(modeGroup, &QButtonGroup::idClicked, this, [this] { rad_bt_group_clicked(); });
    styleAddressBoxes(false);
    // Moves the focus to the next octet once a box is full: after "239" the cursor jumps, after
    // "69" it stays. Only the first three boxes do this. textEdited fires for typing but not for
    // setText(), so filling the boxes from code doesn't move the focus.
    for (int i = 0; i < 3; ++i) {
        QLineEdit *next = m_ipEdits[i + 1];
        connect(m_ipEdits[i], &QLineEdit::textEdited, this, [this, i, next](const QString &text) {
            if (text.size() >= m_ipEdits[i]->maxLength())
                next->setFocus();
        });
    }
    connect(m_createButton, &QPushButton::clicked, this, &stream::on_creat_bt_clicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &stream::on_send_del_bt_1_clicked);
    m_sendList->installEventFilter(this);
    // The list itself is watched for the mouse entering it, its viewport for the wheel;
    // eventFilter() tells the two apart by the watched object.
    m_channelList->installEventFilter(this);
    m_channelList->viewport()->installEventFilter(this);
    return page;
}

// Sets the texts of the page. The constructor relies on it for the starting address, port and
// offset as well, so it must run after buildUi().
void stream::retranslate()
{
    m_mulStreamButton->setText(tr("组播流"));
    m_unicastStreamButton->setText(tr("单播流"));
    m_createTitle->setText(tr("创建组播流"));
    m_nameCaption->setText(tr("组播流名称"));
    m_nameEdit->setPlaceholderText(tr("若要兼容其他协议，名字不能包含中文"));
    m_addressCaption->setText(tr("目标地址"));
    m_autoRadio->setText(tr("自动分配"));
    m_customRadio->setText(tr("自定义"));
    m_ipCaption->setText(tr("IP地址和端口"));
    m_ipEdits[0]->setText(QStringLiteral("239"));
    m_ipEdits[1]->setText(QStringLiteral("69"));
    m_portEdit->setText(QStringLiteral("5004"));
    m_offsetCaption->setText(QStringLiteral("RtpTsOffset(ms): "));
    m_offsetEdit->setText(QStringLiteral("0"));
    m_channelCaption->setText(tr("选择通道"));
    m_createButton->setText(tr("创建"));
    m_deleteButton->setText(tr("删除"));
    m_headers[0]->setText(tr("名称"));
    m_headers[1]->setText(tr("IP端口"));
    m_headers[2]->setText(tr("通道"));
    // The total joins a translated caption and a number, so it has to be put together again.
    updateTotal();
}

void stream::updateTotal()
{
    m_totalLabel->setText(tr("组播流总数：") + QString::number(m_streamCount));
}

// Restyles both tabs from scratch, so that no style of the former selection stays behind. The id
// passed in is that of the selected button.
void stream::applyTabStyles(int selected)
{
    const int radius = m_mulStreamButton->height() / 2;
    for (QAbstractButton *b : m_tabGroup->buttons()) {
        if (m_tabGroup->id(b) == selected) {
            b->setStyleSheet(m_selectedTabStyle);
            continue;
        }
        const bool left = b->objectName() == QLatin1String("unicast_stream_bt");
        // The added rule has the same weight as the one in m_tabStyle and wins because it comes
        // later. For the left tab with a radius of 18 it sets border-top-left-radius and
        // border-bottom-left-radius to 18px, while the inner corners stay square.
        b->setStyleSheet(
            m_tabStyle +
            QStringLiteral("QPushButton{border-top-%1-radius:%2px;border-bottom-%1-radius:%2px;}")
                .arg(left ? QStringLiteral("left") : QStringLiteral("right"))
                .arg(radius));
    }
}

void stream::change_btGroupclicked(int index)
{
    m_stack->setCurrentIndex(index);
    applyTabStyles(index);
}

// Switches the four octet boxes between fixed and editable. The port box changes only its colour
// here; whether it is enabled depends on the device version and is decided in copyData().
void stream::styleAddressBoxes(bool custom)
{
    for (QLineEdit *e : m_ipEdits) {
        e->setStyleSheet(QLatin1String(custom ? kLightBox : kDarkBox));
        e->setEnabled(custom);
    }
    m_portEdit->setStyleSheet(QLatin1String(custom ? kLightBox : kDarkBox));
}

// Finds the library's record of the page's device, or null when no device is set, the library has
// none or the slot now belongs to another one. The result points into the library's table, so use
// it at once and don't store it; callers must test for null.
const s_lib_dev *stream::libRecord() const
{
    if (m_devId.isEmpty())
        return nullptr;
    // Held in a variable so that the bytes exist for as long as the library call uses the pointer.
    const QByteArray key = m_devId.toUtf8();
    const s_lib_dev *d = userCallLib_getDevById(key.constData());
    // A freed slot may hold another device by now.
    if (!d || StreamTables::fieldText(d->devId, sizeof d->devId) != m_devId)
        return nullptr;
    return d;
}

// Binds the page to a device. In work mode 3 the data comes from the offline project and only the
// multicast tab is filled. Otherwise both the device record and the library header must exist, or
// the page stays empty. The online path creates the overlays and dialogs anew on each call, so it
// is meant to run once per page.
void stream::copyData(const QString &devId)
{
    m_devId = devId;
    if (g_workMode == 3) {
        // click() acts like a user's click and reaches change_btGroupclicked(), which changes page
        // and tab style together.
        m_mulStreamButton->click();
        OfflineData *project = g_offlineData.load();
        if (!project)
            return;
        for (Device_t *d : *project->deviceList()) {
            if (d && d->devId == devId) {
                // Keeps a pointer into the project, which owns the device.
                m_offlineDevice = d;
                break;
            }
        }
        if (!m_offlineDevice)
            return;
        createWidget(m_offlineDevice->chNumTx);
        refreshItem();
        return;
    }
    const s_dev_detail record = getDevDetail(devId, "stream::copyData", __LINE__);
    if (record.devId.isEmpty())
        return;
    // Everything below reads its counts from this copy, so it has to succeed first.
    if (!m_header.load(devId))
        return;
    m_haveRecord = true;

    // Created here and not in the constructor, so in offline mode they don't exist; the code that
    // uses them tests for null.
    m_translucentLock = new TranslucentLock(this);
    m_transparentLock = new TransparentLock(this);
    for (QWidget *overlay :
         {static_cast<QWidget *>(m_translucentLock), static_cast<QWidget *>(m_transparentLock)}) {
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        overlay->hide();
        overlay->resize(1245, 900);
    }
    m_infoDialog = new ShowStreamInfoDialog(this);
    m_routeDialog = new FormStreamRoute(this);
    connect(m_routeDialog->uiWidgetAt26(), &QPushButton::clicked, this, &stream::on_routeWidget_create);

    if (versionAtLeast(record.version, QStringLiteral("3.1.4.6"))) {
        m_portEdit->setEnabled(true);
        m_offsetCaption->show();
        m_offsetEdit->show();
    }
    // A device without multicast transmit streams gets no multicast tab, and neither the stream
    // list nor the channel chooser is filled.
    if (m_header.mcastNumTx != 0) {
        m_mulStreamButton->show();
        refreshItem();
        // The list of channel names decides the number of chooser rows when there is one: 16 names
        // give 16 rows even if the header says 32. The header's count serves only when the list is
        // empty.
        createWidget(record.txChNameList.isEmpty() ? m_header.chNumTx : record.txChNameList.size());
    } else {
        m_mulStreamButton->hide();
    }
    fillRouteTables();
    // Shows the route page once its tables are filled, whichever page was current before.
    m_unicastStreamButton->click();
    // Needs the overlays created above, or it would return without doing anything.
    refreshLock();
}

// Applies the lock state of the device's current record to the two overlays. Does nothing for an
// unknown device or before copyData() has created the overlays.
void stream::refreshLock()
{
    const s_dev_detail record = getDevDetail(m_devId, "stream::refreshLock", __LINE__);
    if (record.devId.isEmpty() || !m_translucentLock || !m_transparentLock)
        return;
    applyLockOverlays(record.devLock, m_translucentLock, m_transparentLock);
    // Puts the tab bar above the overlays again, so that it isn't covered in this lock state.
    if (record.devLock == 1)
        m_switchWidget->raise();
}

// Refreshes the copied header only; tables and lists are not rebuilt here. If the library holds no
// record, m_haveRecord becomes false and the header keeps its last values.
void stream::updateDevRecord()
{
    notePageMessage("stream", QStringLiteral("updateDevRecord"));
    if (g_workMode == 3 || m_devId.isEmpty())
        return;
    m_haveRecord = m_header.load(m_devId);
}

// Shows a message with a green button for success or a red one for failure. The text is also kept
// in m_lastToast and announced by a signal, so others can follow it. At scale 1.0 the button has a
// radius of 8 and 18px text.
void stream::showToast(const QString &text, bool isSucc)
{
    m_lastToast = text;
    m_snackbar->setButtonStyle(
        QStringLiteral(
            "QPushButton{background-color:%1;color:white;border-radius:%2px;font-family:'Microsoft "
            "YaHei';font-weight:bold;font-size:%3px;}")
            .arg(isSucc ? QStringLiteral("rgb(85,188,179)") : QStringLiteral("rgb(255,0,0)"))
            .arg(int(newAdjScale * 8))
            .arg(int(newAdjScale * 18))); // whole pixels: a fractional size is dropped
    m_snackbar->showMessage(text, 0);
    emit toastShown(text, isSucc);
}

// Entry point for what the device window passes on: either the bare word "refreshRoute" or a JSON
// reply. Text that is neither is dropped without a message.
void stream::handleMessage(QString str)
{
    notePageMessage("stream", str);
    if (str == QLatin1String("refreshRoute")) {
        if (g_workMode != 3 && !m_devId.isEmpty())
            m_haveRecord = m_header.load(m_devId);
        // The header is loaded before these two calls, so that they work with the device's current
        // counts.
        checkReread();
        followDeviceTable();
        return;
    }
    StreamReply reply;
    if (!StreamReply::parse(str, &reply))
        return;
    // A reply with the operation "setMcastRx", for example, leads to onRouteSet().
    const auto handler = m_replyHandlers.constFind(reply.ops);
    if (handler == m_replyHandlers.constEnd())
        return;
    // The device window hands on only its own device's replies; a named other device is not ours.
    if (!reply.devId.isEmpty() && !m_devId.isEmpty() && reply.devId != m_devId)
        return;
    (this->*handler.value())(reply);
}

bool stream::event(QEvent *e)
{
    // The label is tested because a language change could arrive before the page's widgets are
    // built.
    if (e->type() == QEvent::LanguageChange && m_totalLabel)
        retranslate();
    return QWidget::event(e);
}

void stream::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    for (QWidget *overlay :
         {static_cast<QWidget *>(m_translucentLock), static_cast<QWidget *>(m_transparentLock)}) {
        // The overlays never get smaller than their starting size: a page of 1400 by 800 gives
        // 1400 by 900. They are null until copyData() has run online.
        if (overlay)
            overlay->resize(std::max(1245, width()), std::max(900, height()));
    }
}

// Handles the events of the lists and buttons this filter is installed on. It only watches: the
// base class call at the end lets each event go on to its target.
bool stream::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Enter && (watched == m_channelList || watched == m_sendList))
        setCursor(Qt::ArrowCursor);
    if (e->type() == QEvent::Wheel && watched == m_channelList->viewport()) {
        // Only the sign counts, so one wheel event moves the list by one channel however large the
        // delta is. Turning down raises the first row up to m_maxFirstRow, turning up lowers it to
        // 0 at the least. A purely horizontal movement has a vertical delta of 0 and changes
        // nothing.
        const int delta = static_cast<QWheelEvent *>(e)->angleDelta().y();
        if (delta < 0)
            m_firstRow = std::min(m_firstRow + 1, m_maxFirstRow);
        else if (delta > 0)
            m_firstRow = std::max(m_firstRow - 1, 0);
        if (delta != 0) {
            refreshData(m_firstRow);
            // Brings the bar in line with the list. If its value changes, valueChanged runs the
            // connected slots too; at either end the value stays the same and no signal follows.
            m_channelBar->setValue(m_firstRow);
        }
    }
    // The class is checked because the lists share this filter, and only a button can stand for a
    // route entry.
    if (e->type() == QEvent::MouseButtonDblClick && watched->inherits("QPushButton"))
        onRouteDoubleClick(watched);
    return QWidget::eventFilter(watched, e);
}
