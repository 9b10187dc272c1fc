/*
 * Edits the strength and the bypass of one block with a three-entry list and a button. Picking a
 * strength online sends a request built from a copy, and the block takes the value once
 * handleMessage sees the device confirm it; offline the block is written at once. updateUI loads
 * both controls from the block with their signals blocked, so loading sends nothing. Replies to
 * other operations or for other blocks go on to the base class.
 */
#include "dsp/editors/dspfbeform.h"

#include "dsp/editors/core/editorvalues.h"
#include "dsp/model/cbaseitem.h"

#include <QComboBox>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include <memory>

DspFbeForm::DspFbeForm(QWidget *parent, CDeviceDspData *data, int ch, int proc, bool input)
    : BlockEditorConventions(parent, data, ch, proc, input)
{
    resize(140, 120);
    setStyleSheet(darkStyle());
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 140, 120);
    addBypassButton(widget, QRect(40, 28, 61, 23));
    pushButton = findChild<QPushButton *>(QStringLiteral("pushButton"));
    addLabel(widget, tr("FeedbackEliminator"), QRect(14, 58, 114, 16), Qt::AlignCenter);
    comboBox = new QComboBox(widget);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setGeometry(40, 80, 61, 22);
    comboBox->addItems({tr("1级"), tr("2级"), tr("3级")});
    comboBox->setStyleSheet(comboStyle());
    comboBox->setCursor(Qt::PointingHandCursor);
    applyEditorFont(comboBox);
    // Matches slots to children by object name, so the children must exist and carry their names
    // by now. The list was filled before this, so its first index change does not reach the slot.
    QMetaObject::connectSlotsByName(this);
    updateUI();
}

DspFbeForm::~DspFbeForm()
{
    qDebug() << "~DspFbeForm()";
}

void DspFbeForm::updateUI()
{
    const CBaseItem *item = block();
    if (!item)
        return;
    {
        const QSignalBlocker b(pushButton);
        pushButton->setChecked(item->isBypass());
    }
    const QSignalBlocker b(comboBox);
    comboBox->setCurrentIndex(EditorValues::fbeLevelOfFreqShift(item->paramInt1()));
}

void DspFbeForm::on_comboBox_currentIndexChanged(int index)
{
    qDebug() << "changed " << index;
    CBaseItem *item = block();
    if (!item)
        return;
    const int value = EditorValues::fbeFreqShiftOfLevel(index);
    // Picking the strength the block already holds sends nothing. This also ends the list reset
    // after a failed reply when the block's value belongs to one of the three levels.
    if (value == item->paramInt1())
        return;
    if (!mayChange())
        return;
    if (offline()) {
        item->setParamInt1(value);
        emit signal_syncLinkChannel(isInput, chIndex, procIndex);
        return;
    }
    // The block keeps its strength until the device confirms: the request is built from a copy.
    const std::unique_ptr<CBaseItem> asked(item->clone());
    asked->setParamInt1(value);
    sendBlock(asked.get());
}

void DspFbeForm::on_pushButton_toggled(bool checked)
{
    qDebug() << "checked " << checked;
    toggleBypass(checked);
}

void DspFbeForm::handleMessage(QString msg)
{
    // Text that is not a JSON object gives an empty one here, so it falls through to the base
    // handler.
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    if (reply.value(QLatin1String("ops")).toString() != QLatin1String("setBorderProc") ||
        reply.value(QLatin1String("blockFlag")).toString() != blockFlag) {
        handleBaseReply(msg);
        return;
    }
    CBaseItem *item = block();
    if (!item)
        return;
    if (reply.value(QLatin1String("result")).toString() == QLatin1String("succ")) {
        // A confirmation without the value keeps what the block holds rather than storing 0.
        const QJsonValue shift =
            reply.value(QLatin1String("obj")).toObject().value(QLatin1String("freqShift"));
        bool ok = false;
        // Going through text accepts both 3 and "3"; a missing value becomes empty text and leaves
        // ok false.
        const int value = shift.toVariant().toString().toInt(&ok);
        if (ok)
            item->setParamInt1(value);
        emit signal_syncLinkChannel(isInput, chIndex, procIndex);
        return;
    }
    // Not blocked: the change handler runs again and resends when the block's value is not one
    // of the three levels' (a default 1 goes out as 3).
    comboBox->setCurrentIndex(EditorValues::fbeLevelOfFreqShift(item->paramInt1()));
    emit signal_showTips(tr("Set Failed!"), false);
}
