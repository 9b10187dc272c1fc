#pragma once

#include <QWidget>

class QLabel;
class QMovie;
class QProgressBar;
class QTimer;

// The loading overlay: a dark translucent panel with an animation, a text, an optional progress bar
// and an optional countdown after which it hides itself and reports its time-out text.
class LoadingForm : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingForm(QWidget *parent = nullptr);
    ~LoadingForm() override;

    // Completes the overlay; called once after construction. seconds -1: no time-out.
    void initLoading(int seconds, const QString &timeoutText, bool flag);
    // Restarts the countdown (-1 stops it) and hides the progress bar.
    void setCountdown(int seconds);
    void setText(const QString &text);
    void setLoadingText(const QString &text);
    void hideLoading();
    void placeProgressBar();
    void setProgressMax(int value);
    // 0 advances the bar by one step.
    void setProgressValue(int value);

    int countdown() const { return m_countdown; }
    QString loadingText() const { return m_loadingText; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *textLabel() const { return m_textLab; }

signals:
    void signal_showDialog(QString str, bool flag);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();

    QLabel *m_label = nullptr;
    QLabel *m_picLab = nullptr;
    QLabel *m_textLab = nullptr;
    QTimer *m_timer = nullptr;
    int m_countdown = -1;
    QString m_timeoutText;
    bool m_timeoutFlag = false;
    QString m_loadingText;
    QMovie *m_movie = nullptr;
    QProgressBar *m_progress = nullptr;
};
