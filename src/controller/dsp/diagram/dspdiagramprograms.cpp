// Channel programs on the diagram: a picker and a manager, wired but reached only through menu
// entries the page keeps hidden.
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/programs/channelprogramform.h"
#include "dsp/programs/manageprogramform.h"

#include <QDebug>
#include <QPushButton>

void DspDiagramForm::initChannelPrograms()
{
    channelProgramForm = new ChannelProgramForm(this);
    channelProgramForm->hide();
    connect(channelProgramForm, &ChannelProgramForm::signal_choose_program, this,
            [this](int index, QString name, bool isInput) {
                qDebug() << "channel program chosen" << index << name << isInput;
                hidePopups();
                channelProgramForm->hide();
                // Loading a channel program sends nothing yet.
                slot_showTips(tr("加载成功"), true);
            });
    manageProgramForm = new ManageProgramForm(this);
    manageProgramForm->hide();
    manageProgramForm->setNameLists(&inProgramNames, &outProgramNames);
    connect(this, &DspDiagramForm::signal_recvMsg, manageProgramForm, &ManageProgramForm::handleMessage);
    connect(manageProgramForm, &ManageProgramForm::signal_sendMsg, this,
            QOverload<QString>::of(&DspDiagramForm::signal_sendMsg));
    connect(manageProgramForm, &ManageProgramForm::signal_sendTcpMsg, this,
            &DspDiagramForm::signal_sendTcpMsg);
}

void DspDiagramForm::on_manage_bt_clicked()
{
    hidePopups();
    channelProgramForm->hide();
    const bool isInput = curChannelText.section(QLatin1Char(':'), 0, 0) == QLatin1String("input");
    manageProgramForm->refreshList(isInput);
    manageProgramForm->execCentered(this);
}

void DspDiagramForm::on_load_bt_clicked()
{
    // The picker opens beside the channel menu, kept inside the page.
    channelProgramForm->adjustSize();
    QPoint at = channel_menu->geometry().topRight();
    if (at.x() + channelProgramForm->width() > width())
        at.setX(channel_menu->x() - channelProgramForm->width());
    at.setX(qMax(0, at.x()));
    at.setY(qBound(0, at.y(), qMax(0, height() - channelProgramForm->height())));
    channelProgramForm->move(at);
    channelProgramForm->raise();
    channelProgramForm->show();
}
