#include "offline/adddevform.h"

AddDevForm::AddDevForm(QWidget *parent)
    : QWidget(parent)
{}

void AddDevForm::showLoading(int seconds, const QString &text)
{
    Q_UNUSED(seconds)
    Q_UNUSED(text)
}

void AddDevForm::hideLoading() {}

void AddDevForm::showForType(QWidget *host, int type)
{
    Q_UNUSED(host)
    Q_UNUSED(type)
}

void AddDevForm::changeTypeCount(const QString &model, bool add)
{
    Q_UNUSED(model)
    Q_UNUSED(add)
}

void AddDevForm::refreshDevCounts() {}
