// The routing grid page: route changes from a press on a crosspoint.

#include "cellrouteform.h"
#include "core/appmode.h"
#include "routing/core/offlineroutes.h"
#include "routing/core/routechecks.h"
#include "shell/messagedialogs.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

// Turns a press on a crosspoint into a route change. Online, RouteChecks plans the change, its
// prompts are put to the user in order, the crosspoint gets its request-sent look and the request
// is emitted; offline, OfflineRoutes applies it and the cells are redrawn. Both paths work on
// header copies and watch the form through a QPointer, because the form may go while a dialog is
// open.
void CellRouteForm::changeRoute(int row, int column)
{
    const RouteHeader *rowHeader = m_model.txHeader(row);
    const RouteHeader *columnHeader = m_model.rxHeader(column);
    const RouteCell *cell = m_model.cellAt(row, column);
    if (!rowHeader || !columnHeader || !cell)
        return;
    // Copies: the grid may be rebuilt while a question waits for the user.
    const RouteHeader txHeader = *rowHeader;
    const RouteHeader rxHeader = *columnHeader;
    const int state = cell->state;
    if (g_workMode == 3) {
        changeOfflineRoute(txHeader, rxHeader, state);
        return;
    }
    const RouteChecks::Plan plan =
        txHeader.isMcast ? RouteChecks::planMulticast(RouteChecks::copyMulticast(txHeader, rxHeader, state))
                         : RouteChecks::planUnicast(RouteChecks::copyUnicast(txHeader, rxHeader, state));
    QPointer<CellRouteForm> self(this);
    // An information prompt ends the press with nothing sent; a question lets it go on only when
    // confirmed. self is tested before any member is touched again.
    for (const RouteChecks::Prompt &prompt : plan.prompts) {
        if (prompt.kind == RouteChecks::Prompt::Information) {
            showInformation(this, prompt.text);
            return;
        }
        if (!showConfirmDialog(this, prompt.text) || !self)
            return;
    }
    if (plan.request.isEmpty())
        return;
    // The request-sent look on the crosspoint of these channels, wherever it is now, before the
    // request goes: one that cannot leave ends it at once.
    const qint64 index =
        m_model.findCellIndex(txHeader.key, txHeader.channel, rxHeader.key, rxHeader.channel);
    // The index counts row by row: 47 with 20 columns is row 2, column 7. When the crosspoint is
    // not found the request still goes out, just without a look or a pending entry.
    if (index >= 0 && m_model.columnCount() > 0) {
        showRequestSent(int(index / m_model.columnCount()), int(index % m_model.columnCount()));
        PendingRoutes::Route route;
        route.txKey = txHeader.key;
        route.txChannel = txHeader.channel;
        route.rxKey = rxHeader.key;
        route.rxChannel = rxHeader.channel;
        route.sentMs = QDateTime::currentMSecsSinceEpoch();
        endLooks(m_pendingRoutes.add(route));
        m_pendingTimer->start();
    }
    emit signal_sendUdp(plan.request, plan.rxDevId);
}

void CellRouteForm::changeOfflineRoute(const RouteHeader &row, const RouteHeader &column, int state)
{
    QPointer<CellRouteForm> self(this);
    OfflineRoutes::Dialogs dialogs;
    dialogs.inform = [this](const QString &text) { showInformation(this, text); };
    dialogs.ask = [this](const QString &text) { return showConfirmDialog(this, text); };
    const OfflineRoutes::Outcome outcome = OfflineRoutes::applyPress(row, column, state, dialogs);
    // The mode can change while a dialog is open, so it is checked again before anything is drawn.
    if (!self || outcome == OfflineRoutes::Outcome::Unchanged || g_workMode != 3)
        return;
    drawCells();
    emit signal_refreshBandWidth();
}
