#pragma once

#include <QLabel>

// The read-only overlay: a 60 % dark veil with the lock picture, laid over a view that the
// device's lock makes read-only; it takes the view's mouse input while shown.
class TranslucentLock : public QLabel
{
    Q_OBJECT

public:
    explicit TranslucentLock(QWidget *parent = nullptr);

    // Font of the sentence by the display's font scale.
    void updateLockFont();
    QLabel *label() const { return m_label; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_label = nullptr;
};
