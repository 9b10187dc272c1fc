// Echo-cancellation and automixer nodes: adding them in the custom editor, their strips, their
// editors' frames, deleting them and the maintenance copies of their parameters.
#include "dsp/diagram/dspdiagramform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/diagram/core/diagramcustom.h"
#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/diagram/formautomixer.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspaecform.h"
#include "dsp/editors/dspautomixform.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/core/dspcpuusage.h"
#include "shell/myverticalscrollbar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Adds and removes echo-cancellation and automixer nodes in the custom configuration, opens their
// editors in frames on the page, and copies their parameters to the clipboard. An addition is
// checked against the CPU load and the configuration, changes diyData and binds it again;
// syncRowsToBound then makes missing strips and redraws the input column. A removal takes the same
// path without paging to the end. Binding has to come before the row sync, because rows are
// counted from the bound data. Editing belongs to the normal mode: openNodeEditor finds its node
// through the pressed button's object name.
const DspCpuUsage &restUsage()
{
    // Used while m_cpuUsage is null, so the load checks need no null branch; being static, it
    // outlives the returned reference.
    static const DspCpuUsage rest;
    return rest;
}

} // namespace

// The input column gets a strip for every row of the bound configuration up to a page, and the
// bar pages over the rest; showLast pages to the end, where a new node row is.
void DspDiagramForm::syncRowsToBound(bool showLast)
{
    const DiagramIndex ix = DiagramIndex::of(boundData());
    DiagramPaging paging;
    paging.inRows = ix.inputRows();
    paging.outRows = ix.outputs;
    paging.fitRows = rowsThatFit();
    bool added = false;
    while (inputForms.size() < paging.showIn()) {
        // The column holds its strips and one closing spacer, so count() - 1 is both the insert
        // position and the new row's index: eight strips make nine items, and the next strip is
        // row 8.
        const int r = m_inLayout->count() - 1; // before the closing spacer
        m_inLayout->insertWidget(r, createInputRow(r));
        added = true;
    }
    // Grows but does not shrink here: strips already made stay, and refreshInput hides those that
    // have no row to show.
    showInNum = qMax(showInNum, paging.showIn());
    // The bar is settled before refreshInput, which reads its value and hidden state to find the
    // first row. The maximum goes in before the value, since a slider clamps its value to its
    // current range.
    verticalScrollBar->setVisible(paging.needsBar());
    verticalScrollBar->setMaximum(paging.maximum());
    if (showLast && paging.needsBar())
        verticalScrollBar->setValue(verticalScrollBar->maximum());
    if (added) {
        input_widget->setMinimumWidth(0);
        applyDiyVisibility();
    }
    refreshInput();
    input_widget->setMinimumWidth(getMinInputWidth());
}

void DspDiagramForm::on_addAec_bt_clicked()
{
    if (!diyData)
        return;
    const DspCpuUsage &usage = m_cpuUsage ? *m_cpuUsage : restUsage();
    // A first check on the load alone, before the popups close; aecRefusal then looks at the
    // configuration as well. Both are given isForceAdd.
    if (!DiagramLoad::additionAllowed(usage, DiagramLoad::kAecUnits, isForceAdd)) {
        slot_showTips(tr("CPU资源不足"), false);
        return;
    }
    hidePopups();
    // A null pointer means the node may be added; otherwise the text is translated here, in this
    // form's context.
    if (const char *refusal = DiagramNodes::aecRefusal(diyData, usage, isForceAdd)) {
        slot_showTips(tr(refusal), false);
        return;
    }
    DiagramNodes::addAec(diyData);
    bindData(diyData);
    syncRowsToBound(true);
    estimateLoad();
}

void DspDiagramForm::on_addAuto_bt_clicked()
{
    if (!diyData)
        return;
    const DspCpuUsage &usage = m_cpuUsage ? *m_cpuUsage : restUsage();
    if (!DiagramLoad::additionAllowed(usage, DiagramLoad::kAutomixUnits, isForceAdd)) {
        slot_showTips(tr("CPU资源不足"), false);
        return;
    }
    hidePopups();
    if (const char *refusal = DiagramNodes::automixRefusal(diyData, usage, isForceAdd)) {
        slot_showTips(tr(refusal), false);
        return;
    }
    const int used = DiagramNodes::automixUsed(diyData->automixNodes());
    const int limit = DiagramNodes::automixLimit(diyData->getInputChannels().size());
    // No room left for the smallest automixer: said here, not with a dialog that offers nothing.
    if (DiagramNodes::automixChoices(used, limit).isEmpty()) {
        slot_showTips(tr("AutoMixer通道数已达上限"), false);
        return;
    }
    // The same pair of numbers that decided whether there is a choice at all now bounds what the
    // dialog offers.
    formAutoMixer->setChannelRange(used, limit);
    formAutoMixer->execCentred();
    // The page may have taken a new configuration while the dialog was open.
    if (!formAutoMixer->isAccepted() || !diyData || !isDiyMode)
        return;
    // The configuration is untouched up to here, so a cancelled dialog leaves nothing to undo.
    DiagramNodes::addAutomix(diyData, formAutoMixer->channelCount());
    bindData(diyData);
    addAutoMixerRow();
    estimateLoad();
}

void DspDiagramForm::addAutoMixerRow()
{
    syncRowsToBound(true);
}

void DspDiagramForm::on_ctrl_bt_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button || !m_dspData || isDiyMode)
        return;
    // Same double press as the block buttons, in the same counter.
    ++clickCount;
    m_clickedBlock = button;
    m_clickTimer->start();
}

void DspDiagramForm::openNodeEditor(QPushButton *button)
{
    if (!m_dspData || isDiyMode)
        return;
    const QString name = button->objectName();
    // The second part of the name is a number with two meanings: "AutoMixer:2" opens the third
    // automixer, while "AEC:1" picks a part of echo node 0, here its AGC.
    const int k = name.section(QLatin1Char(':'), 1, 1).toInt();
    const bool isAec = name.startsWith(QLatin1String("AEC:"));
    // The frame is placed by the strip that holds the button, so a button outside the input strips
    // opens nothing.
    int row = -1;
    for (int r = 0; r < inputForms.size(); ++r)
        if (inputForms.at(r)->isAncestorOf(button))
            row = r;
    if (row < 0)
        return;
    QWidget *editor = nullptr;
    QString title;
    if (isAec) {
        if (k < 0 || k > 2 || m_dspData->aecNodes()->isEmpty())
            return;
        const QString id = QStringLiteral("AEC_0_%1").arg(k);
        // Emitted before the new frame is connected to signal_close, so it reaches the frames
        // opened earlier and not the one made below.
        emit signal_close(id);
        auto *aec = new DspAecForm(nullptr, m_dspData, m_devId, 0, k);
        aec->setObjectName(id);
        aec->setCpuUsage(m_cpuUsage);
        if (!online())
            aec->setOfflineDev(offlineData);
        // The page relays both ways: received messages go down to the editor, and what the editor
        // sends leaves through the page's own signals.
        connect(this, &DspDiagramForm::signal_recvMsg, aec, &DspAecForm::handleMessage);
        connect(aec, &DspAecForm::signal_sendMsg, this,
                QOverload<QString>::of(&DspDiagramForm::signal_sendMsg));
        connect(aec, &DspAecForm::signal_sendTcpMsg, this, &DspDiagramForm::signal_sendTcpMsg);
        connect(aec, &DspAecForm::signal_showTips, this, &DspDiagramForm::slot_showTips);
        // Offline node edits change the rows' look (near/far marks).
        connect(aec, &DspAecForm::signal_refreshUi, this, [this] { refreshInput(); });
        // QT_TR_NOOP only marks the texts for translation; tr() looks them up at run time. Part k
        // = 1 gives "AGC_1".
        static const char *const titles[] = {QT_TR_NOOP("AEC_"), QT_TR_NOOP("AGC_"), QT_TR_NOOP("ANS_")};
        title = tr(titles[k]) + QStringLiteral("1");
        editor = aec;
    } else {
        if (k < 0 || k >= m_dspData->automixNodes()->size())
            return;
        const QString id = QStringLiteral("AutoMixer_%1").arg(k);
        emit signal_close(id);
        auto *mix = new DspAutomixForm(nullptr, m_dspData, m_devId, k);
        mix->setObjectName(id);
        mix->setCpuUsage(m_cpuUsage);
        if (!online())
            mix->setOfflineDev(offlineData);
        connect(this, &DspDiagramForm::signal_recvMsg, mix, &DspAutomixForm::handleMessage);
        connect(mix, &DspAutomixForm::signal_sendMsg, this,
                QOverload<QString>::of(&DspDiagramForm::signal_sendMsg));
        connect(mix, &DspAutomixForm::signal_sendTcpMsg, this, &DspDiagramForm::signal_sendTcpMsg);
        connect(mix, &DspAutomixForm::signal_showTips, this, &DspDiagramForm::slot_showTips);
        title = tr("AutoMixer_") + QString::number(k + 1);
        editor = mix;
    }
    // On this page, so that the page's own messages (raised when shown) stay above it.
    auto *frame = new CDragWidget(this, editor, blockButtonPos(button, true, row), title);
    connect(this, &DspDiagramForm::signal_unLock, frame, &CDragWidget::setLocked);
    connect(this, &DspDiagramForm::signal_closeall, frame, &CDragWidget::slot_closeall);
    connect(this, &DspDiagramForm::signal_close, frame, &CDragWidget::slot_close);

    fitEditorFrame(frame);

    if (online()) {
        const s_dev_detail record = getDevDetail(m_devId, "DspDiagramForm::openNodeEditor", __LINE__);
        if (record.devId.isEmpty())
            return; // the device is gone: the frame stays hidden
        // The lock is applied before the frame shows, so the editor does not appear unlocked
        // first.
        frame->applyDeviceLock(record.dspLock);
    }
    frame->show();
    frame->raise();
}

void DspDiagramForm::on_del_channel_bt_clicked()
{
    // value() gives an empty string for a missing part, which toInt() turns into 0. The kind
    // decides first, so text of another kind removes nothing.
    const QStringList parts = curChannelText.split(QLatin1Char(':'));
    const QString kind = parts.value(0);
    const int k = parts.value(1).toInt();
    bool removed = false;
    if (isDiyMode && diyData) {
        if (kind == QLatin1String("AutoMixer"))
            removed = DiagramNodes::removeAutomix(diyData, k);
        else if (kind == QLatin1String("AEC"))
            removed = DiagramNodes::removeAec(diyData, k);
    }
    if (removed) {
        bindData(diyData);
        // The strips below move up: redraw them so that none names a node that is gone.
        input_widget->setMinimumWidth(0);
        syncRowsToBound(false);
    }
    hidePopups();
    estimateLoad();
}

void DspDiagramForm::on_aec_config_bt_clicked()
{
    QString text;
    // The nodes' texts follow one another with no separator. A null list leaves the text empty,
    // and the clipboard is then replaced by that empty text.
    if (aecNodes)
        for (const AecNodeData *node : *aecNodes)
            text += node->toJson();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    slot_showTips(QStringLiteral("复制成功"), true);
}

void DspDiagramForm::on_autoMixer_config_bt_clicked()
{
    QString text;
    if (automixNodes)
        for (const AutomixNodeData *node : *automixNodes)
            text += node->toJson();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    slot_showTips(QStringLiteral("复制成功"), true);
}
