/*
 * Shows the routing grid: transmitter headers down the left, receiver headers across the top and
 * crosspoints between them, each part in a graphics scene and view of its own. Pooled buttons and
 * rectangles cover only a window of the grid; scrolling moves that window in m_model, shifts the
 * pools and draws them again. Header events arrive through eventFilter and crosspoint events
 * through the scene's signals; they change the expanded state and rebuild the grid, or ask for a
 * route change. The hover lists remember what was recoloured, so that clearHover can restore it.
 */
#include "cellrouteform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "ipaddr.h"
#include "routing/cellgraphicsscene.h"
#include "routing/routingresources.h"
#include "shell/myhorizontalscrollbar.h"
#include "shell/myverticalscrollbar.h"
#include "shell/widgethelpers.h"

#include <QCompleter>
#include <QEvent>
#include <QGraphicsItemGroup>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace {

// Gives up to six significant digits without trailing zeros, for lengths inside style sheets: 5 at
// a scale of 1.25 becomes "6.25", and 12 at a scale of 1 stays "12".
QString num(double v)
{
    return QString::number(v, 'g', 6);
}

// Drops the fraction instead of rounding: at a scale of 1.25 a length of 150 gives 187, from
// 187.5.
int scaled(double v)
{
    return int(v * adjScale);
}

} // namespace

CellRouteForm::CellRouteForm(QWidget *parent)
    : QWidget(parent)
{
    initRoutingResources();
    // The side of a crosspoint in whole pixels: 20 at a scale of 1.25, 17 at 1.1. It is at least 1
    // because the mouse slots divide by it, and it has to be set before the looks and pools, which
    // are sized from it.
    m_cs = qMax(1, int(adjScale * 16));
    m_model.setCellSize(m_cs);
    buildLooks();
    setupUi();
    createRxButtonPool();
    createTxButtonPool();
    createCellPool();
    scalePage();
    connect(cellScene, &CellGraphicsScene::signal_mousePressed, this,
            &CellRouteForm::slot_cellSceneMousePressed);
    connect(cellScene, &CellGraphicsScene::signal_mouseMoved, this, &CellRouteForm::slot_cellSceneMouseMoved);
    connectScrolling();
    // The form is built here, not by a generated setupUi: nothing binds the slots by name.
    connect(pb_sendList, &QPushButton::clicked, this, &CellRouteForm::on_pb_sendList_clicked);
    connect(pb_recvList, &QPushButton::clicked, this, &CellRouteForm::on_pb_recvList_clicked);
    pb_recvList->setCursor(Qt::PointingHandCursor);
    pb_sendList->setCursor(Qt::PointingHandCursor);
    // About one frame: the device events of a burst land in one rebuild.
    m_rebuildTimer = new QTimer(this);
    m_rebuildTimer->setSingleShot(true);
    m_rebuildTimer->setInterval(20);
    connect(m_rebuildTimer, &QTimer::timeout, this, [this] { rebuildIfChanged(); });
    // Repeats every second once running, unlike the single-shot rebuild timer, and is left stopped
    // here.
    m_pendingTimer = new QTimer(this);
    m_pendingTimer->setInterval(1000);
    connect(m_pendingTimer, &QTimer::timeout, this, &CellRouteForm::endExpiredLooks);
    rebuildGrid();
    setupCompleter(rxCompleter, find_InCh_le);
    setupCompleter(txCompleter, find_outCh_le);
    updateCompleters();
    // The last argument of locateHeader names the side: false for the receivers across the top,
    // true for the transmitters down the left.
    connect(
        rxCompleter, QOverload<const QString &>::of(&QCompleter::activated), this,
        [this](const QString &entry) { locateHeader(entry, false); }, Qt::DirectConnection);
    connect(
        txCompleter, QOverload<const QString &>::of(&QCompleter::activated), this,
        [this](const QString &entry) { locateHeader(entry, true); }, Qt::DirectConnection);
    // Return on a name typed whole finds it as choosing it from the list does.
    for (QLineEdit *edit : {find_outCh_le, find_InCh_le}) {
        const bool tx = edit == find_outCh_le;
        connect(edit, &QLineEdit::returnPressed, this, [this, edit, tx] {
            // Spaces around the name and its case do not matter, so " dev1 " finds "Dev1". The
            // first equal entry wins, and a text that equals no entry does nothing.
            const QString typed = edit->text().trimmed();
            for (const QString &entry : tx ? m_txEntries : m_rxEntries) {
                if (entry.compare(typed, Qt::CaseInsensitive) == 0) {
                    locateHeader(entry, tx);
                    return;
                }
            }
        });
    }
    // Lets eventFilter see the mouse leave the view itself, which ends the hover marks. The
    // filters set in createCellPool are on the viewport and the scene, not on the view.
    cellView->installEventFilter(this);
    for (QLineEdit *edit : {find_outCh_le, find_InCh_le}) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
            // Acts only when a field has been emptied while a hit is marked. Both fields share the
            // one hit, so emptying either of them removes it.
            if (!text.isEmpty() || m_searchHit.key.isEmpty())
                return;
            // Reset before the headers are built, so that they are drawn without the hit.
            m_searchHit = SearchHit();
            buildTxHeaders();
            buildRxHeaders();
        });
    }
}

CellRouteForm::~CellRouteForm()
{
    // The pooled buttons live in their scenes; the scenes go before the views that show them.
    delete cellView;
    delete rxHeaderView;
    delete txHeaderView;
    // The views are gone by now. Each scene deletes its proxies, and each proxy deletes the button
    // it embeds, so the pool lists must not be used from here on. Left to the parent, these
    // objects would go only after this class's own members.
    delete cellScene;
    delete rxHeaderScene;
    delete txHeaderScene;
    delete txCompleter;
    delete rxCompleter;
}

// ---- form ---------------------------------------------------------------------------------------

void CellRouteForm::buildLooks()
{
    // Rounded to whole pixels: 9 at a scale of 1.25 is 11.25 and gives 11px. All looks share this
    // font part.
    const QString font = QStringLiteral("font-family:微软雅黑;font-size:%1px;").arg(qRound(adjScale * 9));
    const QString left = QStringLiteral("text-align:left;padding-left:%1px;").arg(num(adjScale * 5));
    const QString centre = QStringLiteral("text-align:center;");
    const QString border = QStringLiteral("border:1px solid rgba(255,255,255,0.05);");
    const QString light = QStringLiteral("color:rgb(220, 220, 220);");
    // Puts one complete rule together from the shared font, the alignment and the colours. The
    // lengths are already filled in, so no place marker is left in the parts.
    const auto look = [&](const QString &align, const QString &rest) {
        return QStringLiteral("QPushButton{") + font + align + rest + QLatin1Char('}');
    };
    m_looks[Look::Channel] = look(centre, QStringLiteral("background-color:#212227;") + light + border);
    m_looks[Look::ChannelHover] =
        look(centre, QStringLiteral("background-color:#FF34343E;") + light + border);
    m_looks[Look::Device] = look(left, QStringLiteral("background-color:#34343E;") + light + border);
    m_looks[Look::DeviceHover] =
        look(left, QStringLiteral("background-color:rgb(67,68,93);") + light + border);
    m_looks[Look::OfflineDevice] = look(
        left,
        QStringLiteral("background-color:rgb(199,199,199);border:1px solid #aaaaaa;color:rgb(10, 10, 10);"));
    m_looks[Look::OfflineDeviceHover] = look(
        left,
        QStringLiteral("background-color:rgb(166,166,166);border:1px solid #aaaaaa;color:rgb(10, 10, 10);"));
    m_looks[Look::Stream] = look(left, QStringLiteral("background-color:rgb(79,139,75);") + light + border);
    m_looks[Look::StreamHover] =
        look(left, QStringLiteral("background-color:rgb(109,169,105);") + light + border);
    m_looks[Look::SearchHit] =
        look(centre, QStringLiteral("background-color:rgb(155,139,11);color:black;") + border);
    m_looks[Look::Identify] =
        look(QStringLiteral("text-align:left;font-weight:bold;padding-left:2px;padding-bottom:0px;"),
             QStringLiteral("background-color:rgb(0, 0, 255);color:white;"));
    // The header the keys are on is marked: the sheets draw no focus frame of their own.
    const QString focus = QStringLiteral("QPushButton:focus{border:2px solid #FF5E39FE;}");
    // The rule is added behind the finished one, so with focus it replaces just the border and
    // keeps the colours. The two channel looks go without it because channel headers take no
    // focus.
    for (auto it = m_looks.begin(); it != m_looks.end(); ++it) {
        if (it.key() != Look::Channel && it.key() != Look::ChannelHover)
            it.value() += focus;
    }

    const int cs = m_cs;
    // Scaled to exactly one cell, whatever the picture's proportions. A texture brush repeats from
    // the item's origin, so a smaller picture would be tiled and a larger one cut off.
    const auto picture = [cs](const char *path) {
        return QBrush(QPixmap(QString::fromLatin1(path))
                          .scaled(cs, cs, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    };
    m_cellBrushes[CellLook::None] = QBrush(Qt::NoBrush);
    m_cellBrushes[CellLook::Free] = QBrush(QColor(QStringLiteral("#FF212227")));
    m_cellBrushes[CellLook::Gray] = QBrush(QColor(QStringLiteral("#667C89FA")));
    m_cellBrushes[CellLook::Routed] = picture(":/pic/checked.png");
    // Shares the brush loaded just above, so it has to come after it. A routed crosspoint
    // therefore looks the same whether it is gray or not.
    m_cellBrushes[CellLook::GrayRouted] = m_cellBrushes[CellLook::Routed];
    m_cellBrushes[CellLook::CornerIncrease] = picture(":/pic/increase.png");
    m_cellBrushes[CellLook::CornerDecrease] = picture(":/pic/decrease.png");
    m_cellBrushes[CellLook::CornerIncreaseRoute] = picture(":/pic/increaseRoute.png");
    m_cellBrushes[CellLook::CornerDecreaseRoute] = picture(":/pic/decreaseRoute.png");
    m_checkingBrush = picture(":/pic/checking1.png");
}

void CellRouteForm::setupUi()
{
    // All positions, sizes and font sizes set here are for a scale of 1; scalePage multiplies them
    // afterwards. A child added here needs no scaling of its own.
    setObjectName(QStringLiteral("CellRouteForm"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A subclass of QWidget does not paint a style sheet background by itself; without this
    // attribute the colour set below would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#CellRouteForm{background-color:rgb(33,34,39);}"));

    // Created bottom first: the creation order is the stacking order.
    background_lab = new QLabel(this);
    background_lab->setObjectName(QStringLiteral("background_lab"));
    background_lab->setGeometry(0, 0, 1280, 771);
    background_lab->setStyleSheet(QStringLiteral("background-color:rgb(33,34,39);"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(12, 12, 152, 150);
    pb_recvList = new QPushButton(this);
    pb_recvList->setObjectName(QStringLiteral("pb_recvList"));
    pb_recvList->setGeometry(118, 18, 40, 104);
    pb_sendList = new QPushButton(this);
    pb_sendList->setObjectName(QStringLiteral("pb_sendList"));
    pb_sendList->setGeometry(18, 128, 140, 28);
    find_outCh_le = new QLineEdit(this);
    find_outCh_le->setObjectName(QStringLiteral("find_outCh_le"));
    find_outCh_le->setGeometry(18, 92, 94, 26);
    find_InCh_le = new QLineEdit(this);
    find_InCh_le->setObjectName(QStringLiteral("find_InCh_le"));
    find_InCh_le->setGeometry(18, 58, 94, 26);
    cellListWidget = new QWidget(this);
    cellListWidget->setObjectName(QStringLiteral("cellListWidget"));
    cellListWidget->setGeometry(168, 165, 830, 456);
    recvListWidget = new QWidget(this);
    recvListWidget->setObjectName(QStringLiteral("recvListWidget"));
    recvListWidget->setGeometry(168, 12, 830, 150);
    sendListWidget = new QWidget(this);
    sendListWidget->setObjectName(QStringLiteral("sendListWidget"));
    sendListWidget->setGeometry(16, 165, 152, 456);
    horizontalScrollBar = new MyHorizontalScrollBar(this);
    horizontalScrollBar->setObjectName(QStringLiteral("horizontalScrollBar"));
    horizontalScrollBar->setOrientation(Qt::Horizontal);
    horizontalScrollBar->setGeometry(168, 628, 830, 8);
    horizontalScrollBar->setSingleStep(30);
    horizontalScrollBar->setPageStep(100);
    verticalScrollBar = new MyVerticalScrollBar(this);
    verticalScrollBar->setObjectName(QStringLiteral("verticalScrollBar"));
    verticalScrollBar->setOrientation(Qt::Vertical);
    verticalScrollBar->setGeometry(1002, 165, 8, 456);
    verticalScrollBar->setSingleStep(100);
    verticalScrollBar->setPageStep(50);

    for (QWidget *w : {static_cast<QWidget *>(cellListWidget), static_cast<QWidget *>(recvListWidget),
                       static_cast<QWidget *>(sendListWidget), static_cast<QWidget *>(pb_recvList),
                       static_cast<QWidget *>(pb_sendList), static_cast<QWidget *>(label)})
        w->setMouseTracking(true);
    cellListWidget->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    recvListWidget->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    sendListWidget->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(8);
    for (QWidget *w : {static_cast<QWidget *>(pb_recvList), static_cast<QWidget *>(pb_sendList),
                       static_cast<QWidget *>(find_outCh_le), static_cast<QWidget *>(find_InCh_le)})
        w->setFont(font);
    // Clicking these buttons or pressing Tab does not move the keyboard focus to them.
    pb_recvList->setFocusPolicy(Qt::NoFocus);
    pb_sendList->setFocusPolicy(Qt::NoFocus);
    const QString edit =
        QStringLiteral("QLineEdit{border:1px solid #999999;background-color:rgb(33,34,39);color:white;}");
    find_outCh_le->setStyleSheet(edit);
    find_InCh_le->setStyleSheet(edit);
    retranslateUi();
}

// Runs once from setupUi and again on each language change, so it may only set texts. Anything
// that scales or creates widgets would be repeated here.
void CellRouteForm::retranslateUi()
{
    setWindowTitle(QStringLiteral("Form"));
    pb_recvList->setText(tr("+ \n接收\n设备"));
    pb_sendList->setText(tr("+ 发送设备"));
    find_outCh_le->setPlaceholderText(tr("发送"));
    find_InCh_le->setPlaceholderText(tr("接收"));
    label->setText(QString());
    background_lab->setText(QString());
}

// Must run exactly once: it multiplies the geometry and fonts the children have at that moment. At
// a scale of 1.25 a width of 830 becomes 1037, and a second call would make it 1296.
void CellRouteForm::scalePage()
{
    pb_sendList->setStyleSheet(QStringLiteral("QPushButton{background-color:#212227;border:1px solid #999999;"
                                              "color:white;border-radius:%1px;}"
                                              "QPushButton:hover{background-color:#303136;color:white;}")
                                   .arg(num(adjScale * 12)));
    pb_recvList->setStyleSheet(QStringLiteral("QPushButton{background-color:#212227;border:1px solid #999999;"
                                              "color:white;border-radius:%1px;}"
                                              "QPushButton:hover{background-color:#303136;color:white;}")
                                   .arg(num(adjScale * 14)));
    label->setStyleSheet(QStringLiteral("background-color: transparent;background-color: rgb(24, 25, 27);"
                                        "border-radius:%1;")
                             .arg(num(adjScale * 12)));
    // One template for both bars. Each arg() call fills the lowest marker still open, so the order
    // of the calls matters: thickness property and size, handle radius, then the length property
    // and its minimum. At a scale of 1.25 the vertical bar gets width 10px, radius 5px and
    // min-height 75px.
    const QString bar =
        QStringLiteral("QScrollBar{background:transparent;%1:%2px;}"
                       "QScrollBar::handle{background:#FF484848;border-radius:%3px;min-%4:%5px;}"
                       "QScrollBar::handle:hover{background:#FF606060;}"
                       "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
                       "QScrollBar::add-page,QScrollBar::sub-page{background:#50484848;}");
    verticalScrollBar->setStyleSheet(bar.arg(QStringLiteral("width"))
                                         .arg(int(adjScale * 8))
                                         .arg(int(adjScale * 4))
                                         .arg(QStringLiteral("height"))
                                         .arg(int(adjScale * 60)));
    horizontalScrollBar->setStyleSheet(bar.arg(QStringLiteral("height"))
                                           .arg(int(adjScale * 8))
                                           .arg(int(adjScale * 4))
                                           .arg(QStringLiteral("width"))
                                           .arg(int(adjScale * 60)));
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        // The views get their limits already multiplied by adjScale when they are created, so they
        // must not be scaled again.
        if (w == cellView || w == rxHeaderView || w == txHeaderView)
            continue;
        const QRect g = w->geometry();
        w->setGeometry(scaled(g.x()), scaled(g.y()), scaled(g.width()), scaled(g.height()));
        QFont f = w->font();
        // A font set in pixels reports a point size of -1 and is left alone. The lower bound of 1
        // is needed because Qt does not accept a point size of 0.
        if (f.pointSize() > 0) {
            f.setPointSize(qMax(1, int(f.pointSize() * adjFontScale)));
            w->setFont(f);
        }
    }
}

// ---- pools --------------------------------------------------------------------------------------

namespace {

// Makes a view whose scroll bars are never shown but still have a range and a value;
// connectScrolling uses these to keep the header in step with the crosspoints.
QGraphicsView *newHeaderView(QWidget *parent, QGraphicsScene *scene, int maxWidth, int maxHeight)
{
    auto *view = new QGraphicsView(scene, parent);
    view->setFrameShape(QFrame::NoFrame);
    // Without this a scene smaller than its view would be centred, and the headers would no longer
    // line up with their rows and columns.
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setMaximumSize(maxWidth, maxHeight);
    view->setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    view->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    view->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    view->move(0, 0);
    return view;
}

} // namespace

void CellRouteForm::createRxButtonPool()
{
    rxHeaderScene = new QGraphicsScene(this);
    // The scene holds few items and they are moved often, so keeping no index saves updating it on
    // each move.
    rxHeaderScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    rxHeaderView = newHeaderView(recvListWidget, rxHeaderScene, int(830 * adjScale), int(150 * adjScale));
}

// Each pooled button is a window of its own for the platform (a proxy's widget has no parent),
// so the pools grow, ten at a time, only as far as the grid has headers to show.
void CellRouteForm::growRxButtonPool(int columns)
{
    // Rounds up to whole tens and stops at the window size: 23 columns ask for 30 buttons, 20 for
    // 20, and zero or less for none. The loop starts at the present count, so the pool never
    // shrinks and existing buttons keep their place.
    const int n = qMin(RouteGridModel::kWindowColumns, (qMax(0, columns) + 9) / 10 * 10);
    for (int k = rxButtons.size(); k < n; ++k) {
        auto *b = new QPushButton;
        b->setObjectName(QStringLiteral("rx_%1").arg(k));
        b->resize(int(150 * adjScale), int(16 * adjScale));
        b->installEventFilter(this);
        QGraphicsProxyWidget *proxy = rxHeaderScene->addWidget(b);
        // The proxy turns clockwise about its top left corner, so the button's width runs down the
        // page and its height runs to the left of the position. That is why the position is one
        // cell further on: with cells of 16, button 0 sits at x 16 and covers 0 to 16.
        proxy->setRotation(90);
        proxy->resize(b->size());
        proxy->setPos(m_cs * (k + 1), 0);
        rxButtons.append(b);
        rxProxies.append(proxy);
    }
}

void CellRouteForm::createTxButtonPool()
{
    txHeaderScene = new QGraphicsScene(this);
    txHeaderScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    // The same height limit as the crosspoint view gets in createCellPool. The two vertical bars
    // are linked value for value, so rows would drift apart at the end if the heights differed.
    txHeaderView = newHeaderView(sendListWidget, txHeaderScene, int(152 * adjScale),
                                 int(456 * adjScale - 30 * newAdjScale));
}

void CellRouteForm::growTxButtonPool(int rows)
{
    // Grows by the same rule as the receiver pool, here up to the window's rows. These buttons are
    // not turned, so button k starts at k cells from the top.
    const int n = qMin(RouteGridModel::kWindowRows, (qMax(0, rows) + 9) / 10 * 10);
    for (int k = txButtons.size(); k < n; ++k) {
        auto *b = new QPushButton;
        b->setObjectName(QStringLiteral("tx_%1").arg(k));
        b->resize(int(150 * adjScale), int(16 * adjScale));
        b->installEventFilter(this);
        QGraphicsProxyWidget *proxy = txHeaderScene->addWidget(b);
        proxy->resize(b->size());
        proxy->setPos(0, m_cs * k);
        txButtons.append(b);
        txProxies.append(proxy);
    }
}

void CellRouteForm::createCellPool()
{
    cellScene = new CellGraphicsScene(this);
    cellScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    cellScene->setBackgroundBrush(Qt::NoBrush);
    cellView = new QGraphicsView(cellScene, cellListWidget);
    cellView->setFrameShape(QFrame::NoFrame);
    cellView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cellView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    cellView->setMouseTracking(true);
    cellView->setCursor(Qt::PointingHandCursor);
    // The crosspoints are the mouse's: no key does anything there.
    cellView->setFocusPolicy(Qt::NoFocus);
    cellView->setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    cellView->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    cellView->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    cellView->viewport()->installEventFilter(this);
    cellScene->installEventFilter(this);
    // Connected before connectScrolling adds its links, and slots run in the order of connection.
    // The pools are thus refilled for a new value before the header views and page bars follow it.
    connect(cellView->verticalScrollBar(), &QScrollBar::valueChanged, this, &CellRouteForm::slipUpOrDown);
    connect(cellView->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CellRouteForm::slipUpOrDown);

    const QPen pen(QColor(QStringLiteral("#1AFFFFFF")), 0.5);
    // Each group is a block of ten by ten crosspoints, so scrolling moves one group instead of a
    // hundred rectangles. A window size that is no multiple of ten would lose its remainder here.
    const int groups = (RouteGridModel::kWindowRows / 10) * (RouteGridModel::kWindowColumns / 10);
    for (int g = 0; g < groups; ++g) {
        auto *group = new QGraphicsItemGroup;
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 10; ++c) {
                auto *rect = new QGraphicsRectItem(0, 0, m_cs, m_cs);
                rect->setPen(pen);
                rect->setBrush(Qt::NoBrush);
                // Groups are numbered along the rows of blocks, ten to a row, which fits a window
                // of 100 columns. Group 23 is block row 2 and block column 3; its cell r 4, c 5
                // lands in row 24, column 35. cellRects keeps this order of groups, not the order
                // of rows.
                rect->setPos(((g % 10) * 10 + c) * m_cs, ((g / 10) * 10 + r) * m_cs);
                group->addToGroup(rect);
                cellRects.append(rect);
            }
        }
        group->setPos(0, 0);
        cellScene->addItem(group);
        cellGroups.append(group);
    }
    cellView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cellView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cellView->setMaximumSize(int(830 * adjScale), int(456 * adjScale - 30 * newAdjScale));
    verticalScrollBar->setCursor(Qt::PointingHandCursor);
    horizontalScrollBar->setCursor(Qt::PointingHandCursor);
    // Both page bars stay hidden until a header view reports something to scroll.
    verticalScrollBar->hide();
    horizontalScrollBar->hide();
}

void CellRouteForm::connectScrolling()
{
    // The vertical bars are linked in circles. This ends by itself because setValue emits
    // valueChanged only when the value really changes, so the second pass around finds nothing to
    // do.
    QScrollBar *cellV = cellView->verticalScrollBar();
    QScrollBar *cellH = cellView->horizontalScrollBar();
    QScrollBar *txV = txHeaderView->verticalScrollBar();
    QScrollBar *rxH = rxHeaderView->horizontalScrollBar();
    connect(cellV, &QScrollBar::valueChanged, txV, &QScrollBar::setValue);
    connect(txV, &QScrollBar::valueChanged, cellV, &QScrollBar::setValue);
    connect(cellH, &QScrollBar::valueChanged, rxH, &QScrollBar::setValue);
    connect(cellV, &QScrollBar::valueChanged, verticalScrollBar, &QScrollBar::setValue);
    connect(verticalScrollBar, &QScrollBar::valueChanged, cellV, &QScrollBar::setValue);
    connect(horizontalScrollBar, &QScrollBar::valueChanged, cellH, &QScrollBar::setValue);
    // The page bars take their ranges from the header views, not from the crosspoint view. A
    // maximum of 0 means that everything fits, and the bar is hidden.
    connect(txV, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        verticalScrollBar->setRange(min, max);
        verticalScrollBar->setVisible(max >= 1);
    });
    connect(rxH, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        horizontalScrollBar->setRange(min, max);
        horizontalScrollBar->setVisible(max >= 1);
    });
}

QScrollBar *CellRouteForm::pageVerticalBar() const
{
    return verticalScrollBar;
}

QScrollBar *CellRouteForm::pageHorizontalBar() const
{
    return horizontalScrollBar;
}

// ---- scrolling ----------------------------------------------------------------------------------

void CellRouteForm::slipUpOrDown()
{
    // Filling the window can move the bars, which would call this slot again in the middle of the
    // work. Such nested calls return at once, and the loop below picks up the new value instead.
    if (m_building)
        return;
    ++m_building;
    // A refill may clamp a bar again; follow until the window matches both values.
    for (int round = 0; round < 4; ++round) {
        // Read again in each round, because the round before may have changed either bar. The
        // limit of four rounds keeps this from running on if the values never settle.
        const int v = cellView->verticalScrollBar()->value();
        const int h = cellView->horizontalScrollBar()->value();
        if (v == m_model.rows.lastValue() && h == m_model.columns.lastValue())
            break;
        // The pool is moved before headers and crosspoints are drawn, so that they are drawn for
        // the blocks' new places. The two axes are handled one after the other, each with its own
        // pool and headers.
        m_model.rows.scrollTo(v, [this] {
            moveRowPool();
            buildTxHeaders();
            drawCells();
        });
        m_model.columns.scrollTo(h, [this] {
            moveColumnPool();
            buildRxHeaders();
            drawCells();
        });
    }
    --m_building;
}

void CellRouteForm::moveRowPool()
{
    // A group has a single position for both axes, so both offsets are set each time. Group 23
    // takes the offset of column block 3 and of row block 2, matching the layout made in
    // createCellPool.
    for (int g = 0; g < cellGroups.size(); ++g)
        cellGroups[g]->setPos(m_model.columns.blockOffset(g % 10), m_model.rows.blockOffset(g / 10));
}

void CellRouteForm::moveColumnPool()
{
    // Setting the positions for the rows already includes the column offsets, so nothing else has
    // to move.
    moveRowPool();
}

// Gives the look a device header has without the mouse, which clearHover needs to undo a hover
// mark. Identification goes first and wins over the offline look of work mode 3. A button that
// shows no header at the moment gets the plain look for the mode.
CellRouteForm::Look CellRouteForm::deviceLook(QPushButton *button) const
{
    bool tx = false;
    int index = -1;
    if (poolButton(button, &tx, &index)) {
        const RouteHeader *h = tx ? m_model.txHeader(index) : m_model.rxHeader(index);
        if (h && h->channel == 0 && m_identified.contains(h->key))
            return Look::Identify;
    }
    return g_workMode == 3 ? Look::OfflineDevice : Look::Device;
}

// ---- events -------------------------------------------------------------------------------------

QPushButton *CellRouteForm::poolButton(QObject *watched, bool *tx, int *index) const
{
    // The name tells the side, but its number is only the place in the pool. The grid row or
    // column comes from the map, since after scrolling the button tx_3 may show a quite different
    // row. A pooled button missing from the map shows no header and gives null; tx and index are
    // then left untouched.
    auto *b = qobject_cast<QPushButton *>(watched);
    if (!b)
        return nullptr;
    const QString name = b->objectName();
    const bool isTx = name.startsWith(QLatin1String("tx_"));
    if (!isTx && !name.startsWith(QLatin1String("rx_")))
        return nullptr;
    const auto it = isTx ? txButtonRows.constFind(b) : rxButtonColumns.constFind(b);
    if (it == (isTx ? txButtonRows.cend() : rxButtonColumns.cend()))
        return nullptr;
    *tx = isTx;
    *index = it.value();
    return b;
}

// Keys on a device or stream header do what the mouse does: Space as a release on the expand end,
// Return as a double click on the name. Channel headers take no focus.
bool CellRouteForm::headerKey(QObject *watched, QKeyEvent *event)
{
    bool tx = false;
    int index = -1;
    if (!poolButton(watched, &tx, &index))
        return false;
    // Shift+Tab can arrive as Backtab or as Tab with Shift, and both go backward. Only the press
    // is handled, and the result of tabToHeader decides whether Qt's own focus change still
    // happens.
    const int key = event->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && event->type() == QEvent::KeyPress) {
        const bool forward = key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        return tabToHeader(tx, index, forward);
    }
    const bool space = key == Qt::Key_Space;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The Enter key of the number pad carries the keypad modifier, so that one is let through.
    // With Ctrl, Alt or Shift held the key is left to the button.
    if ((!space && !enter) || event->modifiers() & ~Qt::KeypadModifier)
        return false;
    // The button's own press and release would only draw it pressed.
    if (event->type() == QEvent::KeyRelease || event->isAutoRepeat())
        return true;
    // Releases and repeats have been dropped above, so holding Space toggles just once. A key on a
    // channel header is swallowed without effect.
    const RouteHeader *h = tx ? m_model.txHeader(index) : m_model.rxHeader(index);
    if (!h || h->channel != 0)
        return true;
    if (space) {
        m_model.toggleExpanded(tx, h->key);
        updateListButtonMarker(tx);
        rebuildGrid();
    } else {
        openHeaderWindow(*h, tx);
    }
    return true;
}

void CellRouteForm::openHeaderWindow(const RouteHeader &header, bool tx)
{
    // Only a multicast transmitter opens the multicast window, and its key has to be an address in
    // text form, which is converted to a number here. In work mode 3 the text is passed on as it
    // is. A receiver always opens the device window.
    if (tx && header.isMcast) {
        if (g_workMode == 3)
            emit signal_showOfflineMcastWindow(header.key);
        else
            emit signal_showMcastWindow(ipStringToU32(header.key.toLatin1().constData()));
    } else {
        emit signal_showDevWindow(header.key);
    }
}

bool CellRouteForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        headerKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    // A click can only focus a header that is already in sight, so showFocusedHeader is left to
    // focus that came by keyboard or by code.
    if (type == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
        showFocusedHeader(watched);
    if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) {
        bool tx = false;
        int index = -1;
        if (poolButton(watched, &tx, &index)) {
            const RouteHeader *h = tx ? m_model.txHeader(index) : m_model.rxHeader(index);
            const auto *me = static_cast<QMouseEvent *>(event);
            // The expand end is the first 18 unscaled pixels, 22.5 at a scale of 1.25. The
            // position is in the button's own coordinates, before the proxy turns it, so one test
            // serves both sides: the left end of a row header and the upper end of a column
            // header.
            const bool expandEnd = me->pos().x() <= adjScale * 18;
            // The release does the toggling, and a double click sends two releases, so on the
            // expand end it toggles twice. Opening the window is therefore limited to double
            // clicks beyond that end.
            if (h && type == QEvent::MouseButtonRelease && expandEnd) {
                if (h->channel == 0) {
                    m_model.toggleExpanded(tx, h->key);
                    updateListButtonMarker(tx);
                }
                rebuildGrid();
            } else if (h && type == QEvent::MouseButtonDblClick && !expandEnd && h->channel == 0) {
                openHeaderWindow(*h, tx);
            }
        }
    } else if (type == QEvent::Leave && watched == cellView) {
        // Forgetting the cell as well matters: otherwise returning to the same crosspoint would
        // look like no movement, and it would stay unmarked.
        clearHover();
        m_hoverRow = m_hoverColumn = -1;
    }
    return QWidget::eventFilter(watched, event);
}

bool CellRouteForm::event(QEvent *event)
{
    // The button is tested because a language change is of use only once setupUi has made the
    // widgets that retranslateUi writes to.
    if (event->type() == QEvent::LanguageChange && pb_sendList) {
        retranslateUi();
        rebuildGrid();
    }
    return QWidget::event(event);
}

void CellRouteForm::resizeEvent(QResizeEvent *event)
{
    // Keeps the background over the whole form, in place of the fixed size that setupUi and
    // scalePage gave it.
    background_lab->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void CellRouteForm::showEvent(QShowEvent *event)
{
    // The rangeChanged handlers run only when a range changes, so the visibility is worked out
    // again from the present ranges each time the form appears.
    verticalScrollBar->setVisible(txHeaderView->verticalScrollBar()->maximum() >= 1);
    horizontalScrollBar->setVisible(rxHeaderView->horizontalScrollBar()->maximum() >= 1);
    QWidget::showEvent(event);
}

// ---- crosspoints under the mouse ----------------------------------------------------------------

void CellRouteForm::slot_cellSceneMousePressed(int x, int y)
{
    // Division rounds toward zero, so without this test a press at y -5 would count as row 0. With
    // cells of 16 a press at x 16, y 50 is column 1, row 3.
    if (x < 0 || y < 0)
        return;
    const int row = y / m_cs;
    const int column = x / m_cs;
    // Only crosspoints of the current grid: the window may still hold a larger one's.
    if (row >= m_model.rowCount() || column >= m_model.columnCount())
        return;
    const RouteHeader *rowHeader = m_model.txHeader(row);
    const RouteHeader *columnHeader = m_model.rxHeader(column);
    if (!rowHeader || !columnHeader || !m_model.cellAt(row, column))
        return;
    if (rowHeader->channel == 0 && columnHeader->channel == 0) {
        // The corner of a transmitter and a receiving device opens or closes both.
        const bool open = !rowHeader->expanded && !columnHeader->expanded;
        // Copies, so that the keys do not depend on the header pointers while the model is being
        // changed.
        const QString txKey = rowHeader->key;
        const QString rxKey = columnHeader->key;
        if (open) {
            m_model.expandedTx.insert(txKey, true);
            m_model.expandedRx.insert(rxKey, true);
        } else {
            m_model.expandedTx.remove(txKey);
            m_model.expandedRx.remove(rxKey);
        }
        updateListButtonMarker(true);
        updateListButtonMarker(false);
        rebuildGrid();
    } else if (rowHeader->channel != 0 && columnHeader->channel != 0) {
        // Reached only when both headers are channels. Listeners hear of the press before the
        // route is changed. A crossing of a device with a channel matches neither branch and does
        // nothing.
        emit signal_crosspointPressed(row, column);
        changeRoute(row, column);
    }
}

void CellRouteForm::slot_cellSceneMouseMoved(int x, int y)
{
    if (x < 0 || y < 0)
        return;
    const int row = y / m_cs;
    const int column = x / m_cs;
    // Moves arrive for every few pixels; the work below is done once for each crosspoint entered.
    if (row == m_hoverRow && column == m_hoverColumn)
        return;
    const RouteHeader *rowHeader = m_model.txHeader(row);
    const RouteHeader *columnHeader = m_model.rxHeader(column);
    QGraphicsRectItem *rect = rectForCell(row, column);
    if (!rowHeader || !columnHeader || !rect)
        return;
    // Stored only once the cell is known to exist. Over an empty area the function returned above,
    // and the earlier marks stay.
    m_hoverRow = row;
    m_hoverColumn = column;
    rect->setToolTip(QString());
    QFont tipFont(QStringLiteral("微软雅黑"));
    tipFont.setPointSize(qMax(1, int(adjFontScale * 8)));
    QToolTip::setFont(tipFont);
    if (rowHeader->channel == 0 || columnHeader->channel == 0) {
        // The old marks go even if nothing new is drawn: a crossing of a device with a channel
        // gets neither marks nor a tooltip.
        clearHover();
        if (rowHeader->channel != 0 || columnHeader->channel != 0)
            return;
        // Looks for the row of the device's own header. It may lie outside the pooled window, in
        // which case there is no button to mark, and the search ends all the same.
        for (int r = 0; r < m_model.rowCount(); ++r) {
            const RouteHeader &h = m_model.txHeaders().at(r);
            if (h.channel == 0 && h.key == rowHeader->key) {
                if (QPushButton *b = txButtonForRow(r)) {
                    if (h.isMcast) {
                        setLook(b, Look::StreamHover);
                        hoverStreamButtons.append(b);
                    } else {
                        setLook(b, g_workMode == 3 ? Look::OfflineDeviceHover : Look::DeviceHover);
                        hoverDeviceButtons.append(b);
                    }
                }
                break;
            }
        }
        for (int c = 0; c < m_model.columnCount(); ++c) {
            const RouteHeader &h = m_model.rxHeaders().at(c);
            if (h.channel == 0 && h.key == columnHeader->key) {
                if (QPushButton *b = rxButtonForColumn(c)) {
                    setLook(b, g_workMode == 3 ? Look::OfflineDeviceHover : Look::DeviceHover);
                    hoverDeviceButtons.append(b);
                }
                break;
            }
        }
        rect->setToolTip(plainToolTip(rowHeader->name + QStringLiteral(" -> ") + columnHeader->name));
        return;
    }
    rect->setToolTip(plainToolTip(rowHeader->name + QLatin1Char(':') + rowHeader->text +
                                  QStringLiteral(" -> ") + columnHeader->name + QLatin1Char(':') +
                                  columnHeader->text));
    clearHover();
    const QBrush line(QColor(QStringLiteral("#FF34343E")));
    // Each rectangle carries its state as strings: data 0 holds the kind, 1 "checking" and 2
    // "checked". Checked and checking crosspoints are passed over so that the line does not cover
    // their pictures, and so is anything that is not a route.
    const auto lineCell = [&](int r, int c) {
        QGraphicsRectItem *item = rectForCell(r, c);
        if (!item || item->data(0).toString() != QLatin1String("route") ||
            item->data(2).toString() == QLatin1String("checked") ||
            item->data(1).toString() == QLatin1String("checking"))
            return;
        item->setBrush(line);
        hoverCells.append(item);
    };
    // Only the cells of the current window have rectangles, so the line is drawn across the window
    // and not across the whole grid.
    for (int c = m_model.windowColumnBegin(); c < m_model.windowColumnEnd(); ++c)
        lineCell(row, c);
    for (int r = m_model.windowRowBegin(); r < m_model.windowRowEnd(); ++r)
        lineCell(r, column);
    // Comes after both lines, which pass through this cell too, so that the brighter colour stays
    // on top. The cell may then be in hoverCells several times, which only means it is restored
    // more than once.
    if (rect->data(1).toString() != QLatin1String("checking") &&
        rect->data(2).toString() != QLatin1String("checked")) {
        rect->setBrush(QColor(QStringLiteral("#C9FFFFFF")));
        hoverCells.append(rect);
    }
    if (QPushButton *b = txButtonForRow(row)) {
        setLook(b, Look::ChannelHover);
        hoverRowButtons.append(b);
    }
    if (QPushButton *b = rxButtonForColumn(column)) {
        setLook(b, Look::ChannelHover);
        hoverColumnButtons.append(b);
    }
}

void CellRouteForm::clearHover()
{
    const QBrush free(QColor(QStringLiteral("#FF212227")));
    // A cell may have become checked or checking since it was marked. It then has a brush of its
    // own already, and painting it as free would hide its state.
    for (QGraphicsRectItem *item : qAsConst(hoverCells)) {
        if (item->data(2).toString().contains(QLatin1String("checked")) ||
            item->data(3).toString().contains(QLatin1String("gray")) ||
            item->data(1).toString().contains(QLatin1String("checking")))
            continue;
        item->setBrush(free);
    }
    for (QPushButton *b : qAsConst(hoverRowButtons))
        setLook(b, Look::Channel);
    for (QPushButton *b : qAsConst(hoverColumnButtons))
        setLook(b, Look::Channel);
    // Worked out anew instead of remembered, because a device may have started or stopped being
    // identified while the mouse was on it.
    for (QPushButton *b : qAsConst(hoverDeviceButtons))
        setLook(b, deviceLook(b));
    for (QPushButton *b : qAsConst(hoverStreamButtons))
        setLook(b, Look::Stream);
    // With the lists emptied a further call does nothing, so callers need not ask whether anything
    // is marked.
    hoverCells.clear();
    hoverRowButtons.clear();
    hoverColumnButtons.clear();
    hoverDeviceButtons.clear();
    hoverStreamButtons.clear();
}

void CellRouteForm::setLook(QPushButton *button, Look look)
{
    // Setting a style sheet makes Qt work out the widget's style again even if the text is the
    // same, and hovering comes here often, hence the comparison. buildLooks has to have run, as a
    // look missing from the map would give an empty sheet.
    const QString &sheet = m_looks[look];
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

QPushButton *CellRouteForm::txButtonForRow(int row) const
{
    // The map leads from button to row, so the way back is a search through its entries, which are
    // no more than the pooled buttons. Null means that no button shows this row now, as when it is
    // scrolled out of the window; callers have to test for it.
    for (auto it = txButtonRows.cbegin(); it != txButtonRows.cend(); ++it) {
        if (it.value() == row)
            return it.key();
    }
    return nullptr;
}

QPushButton *CellRouteForm::rxButtonForColumn(int column) const
{
    // The same search on the receiver side, with null for a column that no button shows.
    for (auto it = rxButtonColumns.cbegin(); it != rxButtonColumns.cend(); ++it) {
        if (it.value() == column)
            return it.key();
    }
    return nullptr;
}
