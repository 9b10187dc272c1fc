#pragma once

class Channel;
class DspDiagramForm;
class DspMatrixForm;
class DspProgramForm;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

// The widgets of the DSP window, built in code with the names the window's logic uses. Sizes are
// those of a 1920 x 1080 screen; the window scales them.
class DevDspDialogForm
{
public:
    void setupUi(QDialog *owner);
    void retranslateUi(QDialog *owner);

    QFrame *buttonBar = nullptr;
    QPushButton *pb_diagram = nullptr;
    QPushButton *pb_channelvoice = nullptr;
    QPushButton *pb_matrix = nullptr;
    QPushButton *pb_program = nullptr;
    QLabel *title_name_le = nullptr;
    QLabel *lab_cpuusage = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    DspDiagramForm *pg_diagram = nullptr;
    Channel *pg_channelvoice = nullptr;
    DspMatrixForm *pg_matrix = nullptr;
    DspProgramForm *pg_program = nullptr;
};
