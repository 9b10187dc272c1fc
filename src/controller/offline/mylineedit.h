#pragma once

#include <QLineEdit>

// The add-device dialog's search line: Return or Enter closes the completer's list and asks for a
// search once, instead of the line edit's own handling.
class MyLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MyLineEdit(QWidget *parent = nullptr);

signals:
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
