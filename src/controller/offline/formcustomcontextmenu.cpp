#include "offline/formcustomcontextmenu.h"

FormCustomContextMenu::FormCustomContextMenu(QWidget *parent)
    : QWidget(parent)
{}
