#pragma once

#include "core/steppedgain.h"

#include <QObject>

class QLineEdit;

// Puts a typed gain field on the stepping rule of SteppedGain: Up/Down, PageUp/PageDown and the
// wheel (over the field, focused or not) step it and report the value it then shows; Enter takes
// the focus away; leaving reports a typed value only. The field's other events pass.
class SteppedGainField : public QObject
{
    Q_OBJECT

public:
    SteppedGainField(QLineEdit *field, QObject *parent, double minDb = -60.0, double maxDb = 12.0,
                     double stepDb = 0.1);

signals:
    // A gain for the device, as the field shows it.
    void signal_changed(double gainDb);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int steps);

    QLineEdit *m_field;
    SteppedGain m_rule;
};
