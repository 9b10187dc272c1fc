/*
 * Declares the heading widget, which keeps its labels as members so that a language change can set
 * their texts again.
 */
#pragma once

#include <QWidget>

class QLabel;

// Header row of the level overview page.
class DevVolumeTitleForm : public QWidget
{
    Q_OBJECT

public:
    explicit DevVolumeTitleForm(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_devName;
    QLabel *m_analogIn;
    QLabel *m_netIn;
    QLabel *m_analogOut;
    QLabel *m_netOut;
};
