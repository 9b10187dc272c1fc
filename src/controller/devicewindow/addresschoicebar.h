#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;

// Under the device window's title while two hosts announce the device's id and nothing tells
// which is the device: it says that nothing is sent to either until one stops, and lets the user
// say which address is the device; after that choice, while both still announce, it says so and
// offers the other one. Hidden otherwise.
class AddressChoiceBar : public QWidget
{
    Q_OBJECT

public:
    explicit AddressChoiceBar(QWidget *parent = nullptr);

    // Shows the bar for devId's two addresses as its account says now, or hides it.
    void refresh(const QString &devId);
    QPushButton *choiceButton(int i) const { return m_buttons[i]; }
    QLabel *textLabel() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(int i);

    QString m_devId;
    uint32_t m_addresses[2] = {0, 0};
    // The user's choice, waiting for that host's next announcement.
    uint32_t m_chosen = 0;
    QLabel *m_text = nullptr;
    QPushButton *m_buttons[2] = {nullptr, nullptr};
};
