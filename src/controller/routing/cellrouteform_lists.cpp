// The routing grid page: list buttons, search and the identify highlight.

#include "app/appglobals.h"
#include "cellrouteform.h"
#include "core/appmode.h"
#include "routing/core/gridsource.h"
#include "shell/comboboxdelegate.h"

#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>

namespace {

// Serves the header side of the routing grid: it relabels the two list buttons, feeds the search
// completers and puts looks on header buttons. The list buttons carry state in their captions,
// since a leading minus is what a click reads as expanded before it flips the marker and rebuilds
// the grid. Search entries are generated from the source the model holds, and the same model
// resolves an entry back to a header, which is then scrolled to and highlighted. Identify marks
// are kept in a set as well as on the buttons.
QString num(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

// Rewrites both captions with fresh counts but keeps the marker in front. On the send button the
// marker ends at the first space, so "+ SendList 12" yields "+"; on the receive button it ends at
// the first newline, so its trailing space survives.
void CellRouteForm::relabelListButtons()
{
    const QString send = pb_sendList->text();
    const QString recv = pb_recvList->text();
    // Without a space indexOf gives -1, which qMax turns into an empty marker; left(-1) would
    // return the whole caption.
    const QString sendMarker = send.left(qMax(0, send.indexOf(QLatin1Char(' '))));
    const int newline = recv.indexOf(QLatin1Char('\n'));
    const QString recvMarker = newline < 0 ? recv : recv.left(newline);
    const GridSource &source = m_model.source();
    pb_sendList->setText(sendMarker +
                         (g_isChinese ? QStringLiteral(" 发送设备 ") : QStringLiteral(" SendList ")) +
                         QString::number(GridSourceBuilder::sendListCount(source)));
    pb_recvList->setText(recvMarker +
                         (g_isChinese ? QStringLiteral("\n接收\n设备\n") : QStringLiteral("\nRecv\nList\n")) +
                         QString::number(GridSourceBuilder::recvListCount(source)));
}

// Derives the marker from the model, unlike the click handlers, which flip the one on the button.
// The count is left off here; relabelListButtons puts it back.
void CellRouteForm::updateListButtonMarker(bool tx)
{
    const bool all = m_model.allExpanded(tx);
    if (tx)
        pb_sendList->setText((all ? QStringLiteral("-") : QStringLiteral("+")) +
                             (g_isChinese ? QStringLiteral(" 发送设备") : QStringLiteral(" SendList")));
    else
        pb_recvList->setText((all ? QStringLiteral("- ") : QStringLiteral("+ ")) +
                             (g_isChinese ? QStringLiteral("\n接收\n设备") : QStringLiteral("\nRecv\nList")));
}

void CellRouteForm::on_pb_sendList_clicked()
{
    // The caption decides the direction, so it has to be read before the next statement overwrites
    // it.
    const bool collapse = pb_sendList->text().startsWith(QLatin1Char('-'));
    pb_sendList->setText((collapse ? QStringLiteral("+") : QStringLiteral("-")) +
                         (g_isChinese ? QStringLiteral(" 发送设备") : QStringLiteral(" SendList")));
    // The sides as they are now, not as the last build saw them.
    m_model.setSource(currentSource());
    m_model.setAllExpanded(true, !collapse);
    rebuildGrid();
}

void CellRouteForm::on_pb_recvList_clicked()
{
    // Here the marker carries a trailing space, which startsWith ignores and relabelListButtons
    // preserves.
    const bool collapse = pb_recvList->text().startsWith(QLatin1Char('-'));
    pb_recvList->setText((collapse ? QStringLiteral("+ ") : QStringLiteral("- ")) +
                         (g_isChinese ? QStringLiteral("\n接收\n设备") : QStringLiteral("\nRecv\nList")));
    m_model.setSource(currentSource());
    m_model.setAllExpanded(false, !collapse);
    rebuildGrid();
}

void CellRouteForm::setupCompleter(QCompleter *&completer, QLineEdit *edit)
{
    completer = new QCompleter(new QStringListModel, nullptr);
    // QCompleter does not take over a model handed to its constructor, so this parenting is what
    // makes the model go when the completer does.
    completer->model()->setParent(completer);
    auto *popup = new QListView;
    popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    popup->setItemDelegate(new ComboBoxDelegate(popup));
    completer->setPopup(popup);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // %1 is the orientation, %2 and %3 the thickness property and value, %4 the radius, %5 and %6
    // the handle's minimum length, %7 the page colour. At newAdjScale 1 a bar is 8px thick with a
    // 60px minimum handle; at 1.5 these become 12px and 90px.
    const QString bar =
        QStringLiteral("QScrollBar:%1{%2:%3px;background:transparent;}"
                       "QScrollBar::handle:%1{background:#FF484848;border-radius:%4px;min-%5:%6px;}"
                       "QScrollBar::handle:%1:hover{background:#FF606060;}"
                       "QScrollBar::add-line:%1,QScrollBar::sub-line:%1{width:0px;height:0px;}"
                       "QScrollBar::add-page:%1,QScrollBar::sub-page:%1{background:%7;}");
    popup->setStyleSheet(
        QStringLiteral(
            "QListView{font-family:微软雅黑;font-size:%1px;background-color:rgb(33,33,38);color:white;"
            "outline:none;}"
            "QListView::item:selected{background-color:rgb(52,54,59);}")
            .arg(num(newAdjScale * 15)) +
        bar.arg(QStringLiteral("vertical"), QStringLiteral("width"), num(newAdjScale * 8),
                num(newAdjScale * 4), QStringLiteral("height"), num(newAdjScale * 60),
                QStringLiteral("#50484848")) +
        bar.arg(QStringLiteral("horizontal"), QStringLiteral("height"), num(newAdjScale * 8),
                num(newAdjScale * 4), QStringLiteral("width"), num(newAdjScale * 60),
                QStringLiteral("rgb(94,57,255)")));
    edit->setCompleter(completer);
}

void CellRouteForm::updateCompleters()
{
    // The entries come from what the headers were built from, so that every entry finds its header;
    // only the devices' names and channels make them.
    if (m_entriesValid && m_entriesSource == m_model.source().devices)
        return;
    m_entriesSource = m_model.source().devices;
    // While either completer is missing the cache stays invalid, so a later call can fill the one
    // created meanwhile.
    m_entriesValid = txCompleter && rxCompleter;
    const QStringList tx = GridSourceBuilder::txSearchEntries(m_model.source());
    const QStringList rx = GridSourceBuilder::rxSearchEntries(m_model.source());
    // setStringList resets the model, so an unchanged list is not set again. The remembered list
    // changes only once the model has received the new one.
    if (txCompleter && tx != m_txEntries) {
        if (auto *m = qobject_cast<QStringListModel *>(txCompleter->model())) {
            m->setStringList(tx);
            m_txEntries = tx;
        }
    }
    if (rxCompleter && rx != m_rxEntries) {
        if (auto *m = qobject_cast<QStringListModel *>(rxCompleter->model())) {
            m->setStringList(rx);
            m_rxEntries = rx;
        }
    }
}

void CellRouteForm::locateHeader(const QString &entry, bool tx)
{
    m_searchHit = SearchHit();
    const RouteGridModel::Located found = m_model.locate(entry, tx);
    if (found.hit >= 0) {
        const RouteHeader *h = tx ? m_model.txHeader(found.hit) : m_model.rxHeader(found.hit);
        // The hit is kept by key and channel, not by index, and is copied from the header before
        // rebuildGrid runs.
        m_searchHit = SearchHit{tx, h->key, h->channel};
    }
    if (found.expanded)
        rebuildGrid();
    // A result can have a place to scroll to without a hit; then the page moves but nothing is
    // highlighted.
    if (found.scrollTo < 0)
        return;
    QScrollBar *bar = tx ? pageVerticalBar() : pageHorizontalBar();
    // Header index times cell size: index 12 at an m_cs of 30 scrolls to 360.
    bar->setValue(m_cs * found.scrollTo);
    if (found.hit < 0)
        return;
    if (QPushButton *b = tx ? txButtonForRow(found.hit) : rxButtonForColumn(found.hit))
        setLook(b, Look::SearchHit);
}

void CellRouteForm::markDevice(const QString &devId, Look look)
{
    for (const bool tx : {true, false}) {
        const QVector<RouteHeader> &headers = tx ? m_model.txHeaders() : m_model.rxHeaders();
        const int count = tx ? m_model.rowCount() : m_model.columnCount();
        for (int i = 0; i < count; ++i) {
            const RouteHeader &h = headers.at(i);
            // Channel 0 marks the device's own header; the isMcast test keeps out a stream whose
            // key equals the id.
            if (h.channel != 0 || h.key != devId || h.isMcast)
                continue;
            if (QPushButton *b = tx ? txButtonForRow(i) : rxButtonForColumn(i))
                setLook(b, look);
            break;
        }
    }
}

void CellRouteForm::blinkDevice(const QString &devId)
{
    // The set remembers the mark even when the device has no header button at this moment.
    m_identified.insert(devId);
    markDevice(devId, Look::Identify);
}

void CellRouteForm::unblinkDevice(const QString &devId)
{
    m_identified.remove(devId);
    markDevice(devId, g_workMode == 3 ? Look::OfflineDevice : Look::Device);
}
