#pragma once

#include <QLabel>

// The hiding overlay: an opaque black cover with the lock picture, laid over a view that the
// device's lock hides; it takes the view's mouse input while shown.
class TransparentLock : public QLabel
{
    Q_OBJECT

public:
    explicit TransparentLock(QWidget *parent = nullptr);

    // Font of the sentence by the display's font scale.
    void updateLockFont();
    QLabel *label() const { return m_label; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_label = nullptr;
};
