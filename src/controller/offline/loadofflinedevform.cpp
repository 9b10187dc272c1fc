#include "offline/loadofflinedevform.h"

#include "dsp/model/dspglobals.h"

LoadOfflineDevForm::LoadOfflineDevForm(QWidget *parent)
    : QWidget(parent)
{}

void LoadOfflineDevForm::refreshDevList() {}

void LoadOfflineDevForm::loadOfflineDev()
{
    g_archiveTransfer = false;
}
