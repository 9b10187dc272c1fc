#pragma once

#include "dsp/editors/dspblockbaseform.h"

#include <QSignalBlocker>

class QComboBox;
class QLabel;
class QPushButton;
class QRect;

// What the feedback eliminator, delay, noise gate and signal generator editors do alike on top of
// the base: the device's stored DSP lock, sending the whole parameter set from the block, the
// bypass toggle, status polling, loading with signals blocked and the shared look.
class BlockEditorConventions : public DspBlockBaseForm
{
    Q_OBJECT

public:
    BlockEditorConventions(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex,
                           bool isInput);
    // For the EQ and crossover editor, which keeps its own binding of three blocks.
    BlockEditorConventions(QWidget *parent, const QString &objectName);

    // The diagram names the device (dynamic property "devId"); without one nothing is locked.
    QString deviceId() const;
    // Stored DSP lock codes 1 (read-only), 2 (details read-only) and 3 (hidden) make the editor
    // read-only: it sends no change. Offline nothing is locked.
    bool changesLocked() const;

    // Shared look, sizes scaled by newAdjScale.
    static QString darkStyle();
    static QString lightFrameStyle();
    static QString bypassStyle();
    static QString spinStyle(bool integer);
    static QString verticalSliderStyle();
    static QString meterStyle();
    static QString comboStyle();

protected:
    // A change the user asked for, before it touches the block: false (after a red tip and a
    // reload of the controls) while the device's lock forbids it.
    bool mayChange();
    // The block's whole parameter set as the block holds it: sent online, synced to the linked
    // channels offline.
    void sendBlock(CBaseItem *item);
    // The BYPASS button's toggle.
    void toggleBypass(bool checked);
    // The status request of this block (online only; a lock does not stop it).
    void pollStatus();

    template<class W, class V> static void setQuietly(W *w, V value)
    {
        const QSignalBlocker blocker(w);
        w->setValue(value);
    }

    QLabel *addLabel(QWidget *parent, const QString &text, const QRect &geometry, Qt::Alignment align);
    QPushButton *addBypassButton(QWidget *parent, const QRect &geometry);
    static void applyEditorFont(QWidget *w);
};
