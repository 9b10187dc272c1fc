#pragma once

#include <QWidget>

class QParallelAnimationGroup;
class QPauseAnimation;
class QPropertyAnimation;
class QPushButton;
class QSequentialAnimationGroup;

// The toast bar: a short message that slides up from the bottom edge of its parent, stays a second
// and slides back (2 s in all). A new message cuts off the one shown.
class MySnackbar : public QWidget
{
    Q_OBJECT

public:
    explicit MySnackbar(QWidget *parent = nullptr);

    void setButtonStyle(const QString &style);
    QPushButton *button() const { return m_button; }

public slots:
    // y lifts the resting place above the parent's bottom edge.
    void showMessage(const QString &message_str, int y);
    // Green for success, red for failure.
    void showMessage(const QString &message_str, bool isSucc, int y);

private:
    QParallelAnimationGroup *m_group = nullptr;
    QPushButton *m_button = nullptr;
    QPropertyAnimation *m_slideIn = nullptr;
    QPauseAnimation *m_pause = nullptr;
    QPropertyAnimation *m_slideOut = nullptr;
    QSequentialAnimationGroup *m_sequence = nullptr;
    QWidget *m_parent = nullptr;
};
