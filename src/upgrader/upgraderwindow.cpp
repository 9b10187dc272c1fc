/*
 * Builds a 960 by 600 main window whose central widget, owned by the window, is a centred
 * placeholder label.
 */
#include "upgraderwindow.h"

#include <QLabel>

UpgraderWindow::UpgraderWindow(QWidget *parent)
    : QMainWindow(parent)
{
    auto *placeholder = new QLabel(tr("No devices yet"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    setWindowTitle(QStringLiteral("NodeFlasher"));
    resize(960, 600);
}

UpgraderWindow::~UpgraderWindow() = default;
