#include "cellrouteform.h"

CellRouteForm::CellRouteForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CellRouteForm"));
}

void CellRouteForm::rebuildGrid() {}

void CellRouteForm::resetData() {}

void CellRouteForm::drawCells() {}

void CellRouteForm::blinkDevice(const QString &devId)
{
    Q_UNUSED(devId)
}

void CellRouteForm::unblinkDevice(const QString &devId)
{
    Q_UNUSED(devId)
}

void CellRouteForm::refreshAll(QString unused)
{
    Q_UNUSED(unused)
    emit signal_refreshData();
}

void CellRouteForm::slot_addDev(QString devId)
{
    Q_UNUSED(devId)
    rebuildGrid();
}

void CellRouteForm::slot_delDev(QString devId)
{
    Q_UNUSED(devId)
    rebuildGrid();
}
