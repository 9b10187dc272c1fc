#include "customdevlistwidget.h"

CustomDevListWidget::CustomDevListWidget(QWidget *parent)
    : QListWidget(parent)
{}

void CustomDevListWidget::addDevItem(int type, Device_t *device, bool insert)
{
    Q_UNUSED(type)
    Q_UNUSED(device)
    Q_UNUSED(insert)
}

void CustomDevListWidget::refreshDevName(const QString &devId)
{
    Q_UNUSED(devId)
}

void CustomDevListWidget::loadTypeList() {}

void CustomDevListWidget::refreshTitles() {}

void CustomDevListWidget::slot_copy_widget() {}

void CustomDevListWidget::slot_del_widget() {}
