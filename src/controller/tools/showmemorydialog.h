#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The device's free-memory report in a read-only text view, run modally by the maintenance page.
class ShowMemoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ShowMemoryDialog(QWidget *parent = nullptr);

    // Stores the text; showText() puts it into the view.
    void setText(const QString &text) { m_text = text; }
    QString text() const { return m_text; }
    void showText();
    QPlainTextEdit *view() const { return m_view; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QString m_text;
    QPlainTextEdit *m_view = nullptr;
    QPushButton *m_close = nullptr;
};
