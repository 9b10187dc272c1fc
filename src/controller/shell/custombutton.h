#pragma once

#include <QPushButton>

// A button that draws its text turned by 90 degrees (clockwise), for narrow vertical channel rows.
class CustomButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CustomButton(QWidget *parent = nullptr);

    // Stores the text to draw; the button's own text property stays empty.
    void setText(const QString &text);
    QString drawnText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
