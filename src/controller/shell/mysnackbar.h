#pragma once

#include <QWidget>

class QParallelAnimationGroup;
class QPauseAnimation;
class QPropertyAnimation;
class QPushButton;
class QSequentialAnimationGroup;

// The toast bar: a short message that slides up from the bottom edge of the part of its parent the
// user sees (a parent in a scroll area or a restored window may be larger than its view), stays a
// second and slides back (2 s in all). A new message cuts off the one shown.
class MySnackbar : public QWidget
{
    Q_OBJECT

public:
    explicit MySnackbar(QWidget *parent = nullptr);

    void setButtonStyle(const QString &style);
    QPushButton *button() const { return m_button; }
    // Where the message under way stands once it has slid in, in the parent's coordinates.
    QRect shownGeometry() const;

public slots:
    // y lifts the resting place above the parent's bottom edge.
    void showMessage(const QString &message_str, int y);
    // Green for success, red for failure.
    void showMessage(const QString &message_str, bool isSucc, int y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the message rests and shows, for the parent's visible part now; a message under way
    // moves with it (the view scrolled or resized).
    void place();
    void watchView(bool on);

    QParallelAnimationGroup *m_group = nullptr;
    QPushButton *m_button = nullptr;
    QPropertyAnimation *m_slideIn = nullptr;
    QPauseAnimation *m_pause = nullptr;
    QPropertyAnimation *m_slideOut = nullptr;
    QSequentialAnimationGroup *m_sequence = nullptr;
    QWidget *m_parent = nullptr;
    int m_lift = 0;
    QPoint m_rest; // resting place of the message under way
    bool m_placed = false;
    bool m_watching = false;
};
