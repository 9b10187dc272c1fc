/*
 * A click paints the pressed tab as the active one and puts its siblings back to the dark resting
 * look. The tabs are found afresh through the parent at each click, so no selection is stored
 * anywhere.
 */
#include "managerbt.h"

managerbt::managerbt(QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &managerbt::btclicked);
}

void managerbt::btclicked()
{
    // Half the height gives fully round ends: a tab 36 high gets an 18px radius. It is read at
    // click time, so it follows later resizing.
    const int r = height() / 2;
    const QString hover = QStringLiteral(
        "QPushButton:hover{background-color: rgba(94, 57, 254, 1);color: white;border-radius:%1px;}");
    if (QWidget *parent = parentWidget()) {
        const auto tabs = parent->findChildren<managerbt *>();
        for (managerbt *tab : tabs) {
            if (tab == this)
                continue;
            QString base;
            if (tab->objectName() == QLatin1String("devinit_bt"))
                base = QStringLiteral("QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:0px;"
                                      "border-top-left-radius: %1px;border-bottom-left-radius: %1px;}");
            else if (tab->objectName() == QLatin1String("test_bt"))
                base = QStringLiteral("QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:0px;"
                                      "border-top-right-radius: %1px;border-bottom-right-radius: %1px;}");
            else
                base =
                    QStringLiteral("QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:0px;}");
            // One arg() call fills every %1 with the radius, in the base rule as well as in the
            // hover rule.
            tab->setStyleSheet((base + hover).arg(r));
        }
    }
    setStyleSheet(QStringLiteral("QPushButton {background-color: rgba(94, 57, 254, 1);border-radius:%1px;}"
                                 "QPushButton:hover{background-color: rgba(94, 57, 254, 0.8);color: white;"
                                 "border-radius:%1px;}")
                      .arg(r));
}
