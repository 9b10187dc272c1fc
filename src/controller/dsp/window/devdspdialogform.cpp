/*
 * Builds the widget tree of the DSP window on a dialog the caller supplies: a top row with a
 * rounded button bar, a stretching notice label and a small bold label, above a stack of four
 * pages. setupUi creates the widgets and ends by calling retranslateUi for the texts, so
 * retranslateUi may run again later but not before setupUi has filled the pointers. Buttons and
 * pages are created in matching order; the buttons are not connected to the stack here.
 */
#include "devdspdialogform.h"

#include "dsp/diagram/dspdiagramform.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/programs/dspprogramform.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

void DevDspDialogForm::setupUi(QDialog *owner)
{
    owner->setObjectName(QStringLiteral("DevDspDialog"));
    owner->resize(1920, 970);
    owner->setAttribute(Qt::WA_StyledBackground);
    owner->setStyleSheet(QStringLiteral("#DevDspDialog{background-color:rgb(24,25,27);}"));

    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    buttonBar = new QFrame(owner);
    buttonBar->setObjectName(QStringLiteral("buttonBar"));
    buttonBar->setStyleSheet(
        QStringLiteral("#buttonBar{background-color: rgba(33, 34, 39, 1);border-radius:21px;}"));
    auto *bar = new QHBoxLayout(buttonBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    // Each call appends to the bar, so the order of the calls is the order from left to right.
    // NoFocus keeps a click on a button from taking the keyboard focus away from the page in use.
    const auto makeButton = [&](const char *name) {
        auto *b = new QPushButton(buttonBar);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(145, 42);
        b->setFont(QFont(QStringLiteral("微软雅黑"), 12));
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    pb_diagram = makeButton("pb_diagram");
    pb_channelvoice = makeButton("pb_channelvoice");
    pb_matrix = makeButton("pb_matrix");
    pb_program = makeButton("pb_program");
    top->addWidget(buttonBar);

    title_name_le = new QLabel(owner);
    title_name_le->setObjectName(QStringLiteral("title_name_le"));
    title_name_le->setFont(QFont(QStringLiteral("黑体"), 14));
    // A notice shows whole at any width: it wraps in the room beside the buttons instead of
    // widening the window or being cut.
    title_name_le->setWordWrap(true);
    // Ignored takes the text's own width out of the layout's sums; with stretch 1 below, the label
    // gets what the bar and the right-hand label leave over.
    title_name_le->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title_name_le, 1);

    lab_cpuusage = new QLabel(owner);
    lab_cpuusage->setObjectName(QStringLiteral("lab_cpuusage"));
    QFont bold(QStringLiteral("Arial"), 9);
    bold.setBold(true);
    lab_cpuusage->setFont(bold);
    lab_cpuusage->setStyleSheet(QStringLiteral("color: white;"));
    top->addWidget(lab_cpuusage);
    outer->addLayout(top);

    stackedWidget = new QStackedWidget(owner);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The pages are made without a parent; addWidget hands them to the stack, so they are deleted
    // with the dialog. The order of adding gives them indexes 0 to 3, and the first one added is
    // the page shown at the start.
    pg_diagram = new DspDiagramForm;
    pg_channelvoice = new Channel;
    pg_matrix = new DspMatrixForm;
    pg_program = new DspProgramForm;
    pg_diagram->setObjectName(QStringLiteral("pg_diagram"));
    pg_channelvoice->setObjectName(QStringLiteral("pg_channelvoice"));
    pg_matrix->setObjectName(QStringLiteral("pg_matrix"));
    pg_program->setObjectName(QStringLiteral("pg_program"));
    stackedWidget->addWidget(pg_diagram);
    stackedWidget->addWidget(pg_channelvoice);
    stackedWidget->addWidget(pg_matrix);
    stackedWidget->addWidget(pg_program);
    outer->addWidget(stackedWidget, 1);

    retranslateUi(owner);
}

void DevDspDialogForm::retranslateUi(QDialog *owner)
{
    owner->setWindowTitle(QCoreApplication::translate("DevDspDialog", "DSP Controll"));
    pb_diagram->setText(QCoreApplication::translate("DevDspDialog", "流程图"));
    pb_channelvoice->setText(QCoreApplication::translate("DevDspDialog", "通道音量"));
    pb_matrix->setText(QCoreApplication::translate("DevDspDialog", "矩阵"));
    pb_program->setText(QCoreApplication::translate("DevDspDialog", "程式管理"));
    // These two labels have no translated text: calling this again while the window is in use
    // empties whatever they show at that moment.
    title_name_le->clear();
    lab_cpuusage->clear();
}
