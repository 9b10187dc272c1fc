// The stream page's route tables, its route dialog and the route replies.

#include "app/appglobals.h"
#include "centerinparent.h"
#include "core/deviceregistry.h"
#include "core/devicesend.h"
#include "devicewindow/core/reasontomessage.h"
#include "formstreamroute.h"
#include "pvo_lib/DevManager.h"
#include "routing/core/requestqueue.h"
#include "shell/messagedialogs.h"
#include "shell/widgethelpers.h"
#include "showstreaminfodialog.h"
#include "stream.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcStreamRoutes, "tl.routing.stream.routes")

constexpr quint16 kRoutePort = 9995;
// Time the library gets to take in a new route before its button is read again.
constexpr int kRouteSettleMs = 300;

// The table's enum value picks both the entry here and the grid column, so a new table needs its
// own entry at the matching place. With w at 133 the first column is 103 wide and the last 183.
int columnWidth(StreamTable t, int w)
{
    // The multicast transmit column holds an address and a stream name: the widest texts.
    static const int extra[] = {-30, 20, 10, 10, -10, 50};
    return w + extra[t];
}

QString cellStyle()
{
    return QStringLiteral(
        "QLabel,QPushButton{background-color:rgba(33, 34, 39, 1);color:white;border:1px solid "
        "#555555;}QPushButton:hover{background-color:rgba(124, 137, 250, 0.4);color:white;}");
}

// Sized by the cells, so that the texts fit their columns on every screen.
QFont cellFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    // The floor keeps the text from shrinking away on small scales: at 0.5 the product is 5, and 6
    // is used.
    font.setPixelSize(std::max(6, int(adjScale * 10)));
    return font;
}

} // namespace

// Builds the header row and the first batch of cells, one grid column per table. The rest is left
// to loadMoreRouteRows, so long tables do not create all their buttons up front. Without a library
// record nothing is built.
void stream::fillRouteTables()
{
    const s_lib_dev *d = libRecord();
    if (!d)
        return;
    // The grid is made once and kept, since a widget takes only one layout.
    if (!m_routeGrid) {
        m_routeGrid = new QGridLayout(m_listInfo);
        m_routeGrid->setSpacing(0);
        m_routeGrid->setContentsMargins(0, 0, 0, 0);
        m_routeGrid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    }
    const int w = int(adjScale * 133);
    const int h = int(adjScale * 25);
    m_listInfo->setStyleSheet(cellStyle());
    int width = 0;
    for (int t = 0; t < TblCount; ++t)
        width += columnWidth(StreamTable(t), w);
    m_listInfo->setFixedWidth(width);
    for (int t = 0; t < TblCount; ++t) {
        const StreamTable table = StreamTable(t);
        const int count = StreamTables::count(m_header, table);
        if (count < 1)
            continue;
        auto *header = new QLabel(StreamTables::header(table), m_listInfo);
        header->setAlignment(Qt::AlignCenter);
        header->setFixedSize(columnWidth(table, w), int(adjScale * 20));
        header->setFont(cellFont());
        m_routeGrid->addWidget(header, 0, t);
        // The last index is inclusive, hence the minus one: a table with a single row is filled
        // from 0 to 0.
        addRouteButtons(table, 0, StreamTables::firstFillCount(count) - 1, true);
    }
    const int m = std::max({m_header.chNumRx, m_header.mcastNumTx, m_header.ucastNumTx, m_header.mcastNumRx,
                            m_header.ucastNumRx});
    // A long table gets the height of 30 rows, and further rows extend it later. At scale 1 that
    // is 30 * 25 - 5 = 745; a longest table of 4 rows gives 5 * 25 - 5 = 120, the extra row being
    // the header.
    if (m > StreamTables::kFirstFillLast) {
        m_listInfo->setFixedHeight(int(30 * h - 5 * adjScale));
    } else {
        m_listInfo->setFixedHeight(int((m + 1) * h - 5 * adjScale));
    }
    m_loadedRows = StreamTables::loadedRowsAfterFirstFill(m_header, m_loadedRows);
}

// Makes the cells first to last, both included, of one table. The object name, such as
// "listinfo_rxIdArr_5", is the key in m_routeButtons and is also what onRouteDoubleClick takes
// apart, so its three parts must keep their order.
void stream::addRouteButtons(StreamTable t, int first, int last, bool firstFill)
{
    const s_lib_dev *d = libRecord();
    if (!d || !m_routeGrid)
        return;
    const int w = int(adjScale * 133);
    const int h = int(adjScale * 25);
    const QFont font = cellFont();
    const QString prefix = QStringLiteral("listinfo_") + StreamTables::namePart(t) + QLatin1Char('_');
    for (int i = first; i <= last; ++i) {
        const QString name = prefix + QString::number(i);
        // Cells that already exist are left alone, so overlapping ranges do not stack a second
        // button on the same place.
        if (m_routeButtons.contains(name))
            continue;
        const QString text = StreamTables::buttonText(d, t, i);
        auto *button = new QPushButton(text, m_listInfo);
        button->setToolTip(plainToolTip(text)); // long names and addresses do not fit the column
        button->setObjectName(name);
        button->setFixedSize(columnWidth(t, w), h);
        button->setFont(font);
        if (firstFill)
            button->setFocusPolicy(Qt::NoFocus);
        if (t != TblRtpCh) {
            button->setCursor(Qt::PointingHandCursor);
            button->installEventFilter(this);
        }
        // Grid row 0 holds the headers, so cell i sits in row i + 1.
        m_routeGrid->addWidget(button, i + 1, t);
        m_routeButtons.insert(name, button);
        if (firstFill && t == TblMcastTx)
            m_routeGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), i + 1,
                                 TblCount);
    }
}

// Adds the next batch when the scroll bar reaches its end. The taller m_listInfo then moves the
// bar's maximum on, which lets the user scroll into the new rows and trigger the batch after them.
void stream::loadMoreRouteRows(int value)
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    if (value != bar->maximum() || !m_routeGrid || !libRecord())
        return;
    const StreamTables::Batches b = StreamTables::nextBatches(m_header, m_loadedRows);
    // An unchanged row count means that every table is fully loaded.
    if (b.loadedRows == m_loadedRows)
        return;
    for (int t = 0; t < TblCount; ++t)
        addRouteButtons(StreamTable(t), b.ranges.at(t).first, b.ranges.at(t).second, false);
    m_loadedRows = b.loadedRows;
    // One row more than loaded, for the header. At scale 1, 60 loaded rows give 61 * 25 - 10 =
    // 1515.
    m_listInfo->setFixedHeight(int((m_loadedRows + 1) * int(adjScale * 25) - 10 * adjScale));
}

// Acts on the cell named by the button: "listinfo_rxIdArr_5" splits into the prefix, the table and
// index 5. A routed receive channel is offered for deletion, and cells of other tables open the
// info dialog.
void stream::onRouteDoubleClick(QObject *button)
{
    const s_lib_dev *d = libRecord();
    if (!d)
        return;
    const QStringList parts = button->objectName().split(QLatin1Char('_'));
    if (parts.size() < 3)
        return;
    bool ok = false;
    const int i = parts.at(2).toInt(&ok);
    if (!ok)
        return;
    if (parts.at(1) == QLatin1String("rxIdArr")) {
        if (libRxChMapAt(d, i) < 0) {
            if (m_routeDialog)
                centerInParent(m_routeDialog, parentWidget() ? parentWidget() : this);
            return;
        }
        // The device is checked after the question, not before, because it may go away while the
        // dialog is open.
        if (showConfirmDialog(this, tr("删除通道路由？")) && reachableForChange("clrRxCh")) {
            // Noted before the signal goes out, as onClrRxCh ignores an answer that has no
            // matching wait.
            m_routeWaits.sent(StreamRoute::waitKind(QStringLiteral("clrRxCh"), QString::number(i)));
            emit sendChangeData(QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("ops"), QStringLiteral("clrRxCh")},
                                          {QStringLiteral("devId"), m_devId},
                                          {QStringLiteral("dstChId"), QString::number(i)}})
                    .toJson(QJsonDocument::Compact)));
        }
        return;
    }
    if (!m_infoDialog)
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        m_infoDialog->move((r.width() - m_infoDialog->width()) / 2,
                           (r.height() - m_infoDialog->height()) / 2);
    }
    // showStreamInfo only appends, so the text of the previous stream has to be cleared first.
    m_infoDialog->clearText();
    showStreamInfo(i, parts.at(1));
    m_infoDialog->show();
    m_infoDialog->raise();
}

// Picks the record by table, the bool argument telling multicast from unicast. Tables that do not
// list streams add no text.
void stream::showStreamInfo(int index, const QString &table)
{
    const s_lib_dev *d = libRecord();
    if (!d || !m_infoDialog)
        return;
    QStringList paragraphs;
    switch (StreamTables::tableOfName(table)) {
    case TblUcastRx:
        paragraphs = StreamTables::rxStreamInfoText(*libRxStreamAt(d, false, index));
        break;
    case TblMcastRx:
        paragraphs = StreamTables::rxStreamInfoText(*libRxStreamAt(d, true, index));
        break;
    case TblUcastTx:
        paragraphs = StreamTables::txStreamInfoText(*libTxStreamAt(d, false, index));
        break;
    case TblMcastTx:
        paragraphs = StreamTables::txStreamInfoText(*libTxStreamAt(d, true, index));
        break;
    default:
        break;
    }
    for (const QString &p : paragraphs)
        m_infoDialog->appendText(p);
}

// Checks the dialog's fields, builds the request and sends it directly to kRoutePort instead of
// through sendChangeData. The result comes back in onRouteSet.
void stream::on_routeWidget_create()
{
    if (!m_routeDialog)
        return;
    const QString missing = m_routeDialog->checkInput();
    if (!missing.isEmpty()) {
        showToast(missing, false);
        return;
    }
    QString error;
    const QString text = StreamRoute::request(m_routeDialog->fields(), &error);
    if (text.isEmpty()) {
        showToast(g_isChinese ? QStringLiteral("通道号必须是0或更大的整数")
                              : QStringLiteral("Channel ids must be whole numbers, 0 or more"),
                  false);
        return;
    }
    const QByteArray data = text.toUtf8();
    // The request is parsed back so that the wait below is keyed by exactly the operation and
    // channel that are sent.
    const QJsonObject sent = QJsonDocument::fromJson(data).object();
    // Sent straight to the device, where it is as it leaves; a device gone is told like one in
    // question.
    if (!reachableForChange(qPrintable(sent.value(QLatin1String("ops")).toString())) ||
        getDevDetail(m_devId, "stream::on_routeWidget_create", __LINE__).devId.isEmpty())
        return;
    // Registered before sending, for the same reason as in onRouteDoubleClick: the reply is
    // accepted only if its wait exists.
    m_routeWaits.sent(StreamRoute::waitKind(sent.value(QLatin1String("ops")).toString(),
                                            sent.value(QLatin1String("dstChId")).toString()));
    DeviceSend::send(DeviceTarget{m_devId, DeviceBoard::Own}, kRoutePort, data, this);
}

// Updates the receive cell after a route was set. The reply carries no new cell text, so the
// header is reloaded after a pause and the text is built from the library's record.
void stream::onRouteSet(const StreamReply &r)
{
    if (!ownRouteAnswer(r) || !r.succ)
        return;
    const QString channel = r.dstChId;
    // The library takes the new route in from its next poll; no nested event loop meanwhile.
    QTimer::singleShot(kRouteSettleMs, this, [this, channel] {
        if (!m_header.load(m_devId)) {
            m_haveRecord = false;
            return;
        }
        const s_lib_dev *d = libRecord();
        if (!d)
            return;
        bool ok = false;
        const int id = channel.toInt(&ok);
        // The button is missing if its row has not been scrolled in yet. Nothing is lost then, as
        // addRouteButtons reads the current text when it creates the cell.
        if (QPushButton *b = m_routeButtons.value(QStringLiteral("listinfo_rxIdArr_") + channel); b && ok) {
            b->setText(StreamTables::buttonText(d, TblRxCh, id));
            b->setToolTip(plainToolTip(b->text()));
        }
        showToast(tr("设置成功"), true);
    });
}

// Matches a reply to a request of this page by operation and receive channel. Both sides build the
// key with waitKind, so the channel must be written the same way in request and reply.
bool stream::ownRouteAnswer(const StreamReply &r)
{
    if (m_routeWaits.take(StreamRoute::waitKind(r.ops, r.dstChId)))
        return true;
    qCDebug(lcStreamRoutes) << "route reply without a request of ours:" << r.ops << r.dstChId;
    return false;
}

void stream::onClrRxCh(const StreamReply &r)
{
    if (!ownRouteAnswer(r))
        return;
    if (!r.succ) {
        showToast(reasonToMessage(r.reason), false);
        return;
    }
    // The text is written directly, without waiting for the library as onRouteSet does, since a
    // cleared channel is known to show -1: channel 5 becomes "5(-1)".
    if (QPushButton *b = m_routeButtons.value(QStringLiteral("listinfo_rxIdArr_") + r.dstChId))
        b->setText(r.dstChId + QStringLiteral("(-1)"));
    showToast(tr("删除成功"), true);
}

// Drops everything that still waits on the current device: route waits, pending creations and
// deletions, the request queue and the three timers. The short delay begun in onRouteSet is not
// among them; it ends by itself when the header cannot be loaded.
void stream::endWaits()
{
    // No late "no answer" for a device that went, and a late answer finds nothing of ours.
    m_routeWaits.clear();
    m_pairing.endWaits();
    m_requestQueue->stop();
    m_replyTimer->stop();
    m_rereadTimer->stop();
    m_readAgainTimer->stop();
}
