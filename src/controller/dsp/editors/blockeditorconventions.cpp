/*
 * Gives block editors a common path for user changes and a common look. A change first passes
 * mayChange(), which asks the device's stored lock, and only then may the block be altered and
 * sent with sendBlock(); toggleBypass() follows the same order through requestBypass(). Offline
 * there is no lock and nothing is sent: the linked channels are told to sync instead. The style
 * functions and widget helpers keep no state and read newAdjScale at each call.
 */
#include "dsp/editors/blockeditorconventions.h"

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindowresources.h"
#include "dsp/model/blockmessages.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include <cmath>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerEditorResources()
{
    Q_INIT_RESOURCE(editors);
}

namespace {

int scaled(double v)
{
    return int(std::lround(newAdjScale * v));
}

} // namespace

// The resources are registered while this base is being built, so a derived constructor can
// already set sheets that name the icons. Each of the two constructors has its own static flag.
BlockEditorConventions::BlockEditorConventions(QWidget *parent, CDeviceDspData *data, int ch, int proc,
                                               bool input)
    : DspBlockBaseForm(parent, data, ch, proc, input)
{
    // Fader handles and spin box arrows.
    static const bool once = (registerEditorResources(), initDeviceWindowResources(), true);
    Q_UNUSED(once)
}

BlockEditorConventions::BlockEditorConventions(QWidget *parent, const QString &name)
    : DspBlockBaseForm(parent, name)
{
    static const bool once = (registerEditorResources(), initDeviceWindowResources(), true);
    Q_UNUSED(once)
}

QString BlockEditorConventions::deviceId() const
{
    return property("devId").toString();
}

// The offline test comes first, so the device registry is asked only for an online editor with a
// device id. Codes other than 1, 2 and 3 count as unlocked.
bool BlockEditorConventions::changesLocked() const
{
    if (offline())
        return false;
    const QString id = deviceId();
    if (id.isEmpty())
        return false;
    const int code = getDevDetail(id, "BlockEditorConventions::changesLocked", __LINE__).dspLock;
    return code == 1 || code == 2 || code == 3;
}

// More than a query, so call it once for each change and before touching the block: when the
// change is allowed, noteBeforeChange() runs while the block still holds its old values. When it
// returns false the caller must stop, as the controls have already been reloaded.
bool BlockEditorConventions::mayChange()
{
    if (!changesLocked()) {
        noteBeforeChange();
        return true;
    }
    qDebug() << "BlockEditorConventions locked" << objectName();
    emit signal_showTips(tr("Control is locked"), false);
    updateUI();
    return false;
}

// Call it after the new values are in the block, since the message is built from the item itself.
// A null item is ignored.
void BlockEditorConventions::sendBlock(CBaseItem *item)
{
    if (!item)
        return;
    if (offline()) {
        emit signal_syncLinkChannel(isInput, chIndex, procIndex);
        return;
    }
    // The message needs the number of input channels; without a data object it is given as 0.
    const int inputs = dspData ? dspData->getInputChannels().size() : 0;
    // Noted before the signal goes out, because directly connected slots run inside the emit.
    noteSent(*item);
    emit signal_sendMsg(item->makeSetBorderProcMsg(nodeId, chIndex, procIndex, blockFlag, inputs));
}

// Takes the button's new state and compares it with the block. If the block has bypass off and the
// button is set to off while loading, the two agree and nothing happens; if the user checks it,
// they differ and the request goes on to the lock test.
void BlockEditorConventions::toggleBypass(bool checked)
{
    CBaseItem *item = block();
    // This test stands before mayChange(), so a toggle that only mirrors the block brings up no
    // lock tip and sends nothing.
    if (!item || item->isBypass() == checked)
        return;
    if (!mayChange())
        return;
    requestBypass(checked);
}

void BlockEditorConventions::pollStatus()
{
    if (!offline())
        emit signal_sendMsg(makeGetBorderProcStatusMsg(nodeId, chIndex, procIndex, blockFlag));
}

QString BlockEditorConventions::darkStyle()
{
    return QStringLiteral(
        "QWidget{border:1px solid #555555;background-color:rgba(26, 26, 33, 1);color:white;}\n"
        "QLabel{border:none;}\nQPushButton{background-color:rgba(38, 37, 46, 1)}");
}

QString BlockEditorConventions::lightFrameStyle()
{
    return QStringLiteral("QWidget{border:1px solid #999999;}\nQLabel{border:none;}");
}

QString BlockEditorConventions::bypassStyle()
{
    return QStringLiteral("QPushButton{border:none;}\nQPushButton:checked {background-color: #3f51b5;}");
}

QString BlockEditorConventions::spinStyle(bool integer)
{
    const QString box = integer ? QStringLiteral("QSpinBox") : QStringLiteral("QDoubleSpinBox");
    const QString side = QString::number(newAdjScale * 13);
    return QStringLiteral("%1::up-button {image: url(:/pic/up_blue.png);width: %2px; height: %2px; }"
                          "%1::down-button {image: url(:/pic/down_blue.png);width: %2px; height: %2px; }"
                          "%1{border:none;background-color:rgba(38, 37, 46, 1);color:white;}")
        .arg(box, side);
}

QString BlockEditorConventions::verticalSliderStyle()
{
    // The inset narrows the groove from both sides, 7px each at scale 1, while the negative
    // margins let the handle image reach 5px past it.
    const int inset = scaled(5 * 1.3);
    return QStringLiteral("QSlider{border:none;background:transparent;}"
                          "QSlider::groove:vertical {background: white;left: %1px; right: %1px;}"
                          "QSlider::handle:vertical {image: url(:/new/prefix1/pic/11.png);height: %2px;"
                          "margin: 0px -%3px 0px -%3px;}"
                          "QSlider::add-page:vertical {background: #3f51b5;}"
                          "QSlider::sub-page:vertical {background: #444444;}")
        .arg(inset)
        .arg(scaled(12 * 1.3))
        .arg(scaled(4 * 1.3));
}

QString BlockEditorConventions::meterStyle()
{
    // The same inset as in verticalSliderStyle(), so a meter and a fader of equal width show bars
    // of equal width.
    const int inset = scaled(5 * 1.3);
    return QStringLiteral("QSlider{border:none;background:transparent;}"
                          "QSlider::groove:vertical {background: white;left: %1px; right: %1px;}"
                          "QSlider::handle:vertical {height: 0px;}"
                          "QSlider::add-page:vertical {background: #3f51b5;}"
                          "QSlider::sub-page:vertical {background: #444444;}")
        .arg(inset);
}

QString BlockEditorConventions::comboStyle()
{
    // The item height and width are cut to whole pixels, not rounded: at scale 0.9, 20.7 becomes
    // 20 and 50.4 becomes 50.
    return QStringLiteral(
               "QComboBox {border:none;padding: 1px 12px 1px 2px;color: white;background-color: rgba(38, 37, "
               "46, "
               "1);}QComboBox::drop-down {width:%1px;height:%1px;image: url(:/pic/down_blue.png);"
               "subcontrol-position: center right;}QComboBox QAbstractItemView {outline: 0px solid gray;"
               "border:none;selection-background-color: #99CCFF;}QComboBox QAbstractItemView::item "
               "{height:%2px;width:%3px;}QComboBox QAbstractItemView::item:hover {color: white;"
               "background-color:rgb(135,165,214);}QComboBox QAbstractItemView::item:selected {color: "
               "white;background-color: rgb(105,135,214);}")
        .arg(newAdjScale * 15)
        .arg(int(newAdjScale * 23))
        .arg(int(newAdjScale * 56));
}

void BlockEditorConventions::applyEditorFont(QWidget *w)
{
    // Starts from the widget's own font, so weight, italics and the like stay as they were.
    QFont f = w->font();
    f.setFamily(QStringLiteral("微软雅黑"));
    f.setPointSize(8);
    w->setFont(f);
}

QLabel *BlockEditorConventions::addLabel(QWidget *parent, const QString &text, const QRect &geometry,
                                         Qt::Alignment align)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(align);
    applyEditorFont(label);
    return label;
}

// Makes the button and hands it to the base through setBypassButton(); no signal is connected
// here. The parent owns it.
QPushButton *BlockEditorConventions::addBypassButton(QWidget *parent, const QRect &geometry)
{
    auto *button = new QPushButton(QCoreApplication::translate("BlockEditorConventions", "BYPASS"), parent);
    button->setObjectName(QStringLiteral("pushButton"));
    // Needed for the toggled state and for the :checked rule of bypassStyle(), which shows bypass
    // in blue.
    button->setCheckable(true);
    button->setGeometry(geometry);
    button->setStyleSheet(bypassStyle());
    button->setCursor(Qt::PointingHandCursor);
    applyEditorFont(button);
    setBypassButton(button);
    return button;
}
