// The microphone processor behind the serial bridge: its read chain and its dialog.

#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/diagram/core/micchain.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/miccontroldialog.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/core/dspwindowrules.h"
#include "shell/modalscope.h"

#include <QPushButton>

void DspDiagramForm::startMicChain(CDeviceDspData *data)
{
    // The dialog must never keep the record of a configuration that has been replaced.
    micDialog->setMicInfo(data->micInfo());
    pb_mic->setVisible(data->micInfo()->valid);
    // A locally configured model has no diagram page and no microphone behind a serial bridge.
    bool known = false;
    if (online() && !DspModels::usesLocalConfig(modelText(&known)))
        emit signal_sendMsg(DiagramRequests::micFirstRead(), MicChain::kUartPort);
}

void DspDiagramForm::parseMicReply(QString msg)
{
    micDialog->slot_uartAnswer(msg);
    if (!m_dspData || !online())
        return;
    const MicChain::Step step = MicChain::takeAnswer(m_dspData->micInfo(), msg);
    if (!step.next.isEmpty())
        emit signal_sendMsg(step.next, MicChain::kUartPort);
    if (step.complete) {
        pb_mic->show();
        micDialog->setMicInfo(m_dspData->micInfo());
    }
}

void DspDiagramForm::on_pb_mic_clicked()
{
    // A top-level dialog: centre it over the DSP window it belongs to.
    micDialog->move(window()->geometry().center() - micDialog->rect().center());
    ModalScope::exec(this, micDialog);
}
