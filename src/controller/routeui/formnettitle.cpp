#include "formnettitle.h"

FormNetTitle::FormNetTitle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormNetTitle"));
}

void FormNetTitle::resetSort() {}

void FormNetTitle::updateSortVisibility() {}
