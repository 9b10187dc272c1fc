#pragma once

#include <QDialog>

class QTextEdit;

// A read-only list of result lines, green for success and red for failure. Closing only hides it.
class DetailDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DetailDialog(QWidget *parent = nullptr);

    void appendLine(const QString &text, bool ok);
    void clearText();
    // Centres the dialog on the primary screen and shows it. No nested event loop: the jobs
    // that fill it keep running and append their lines while it is open.
    void showCentered();

    bool hasFailure() const { return m_hasFailure; }
    QTextEdit *textEdit() const { return m_text; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setTitle();

    QTextEdit *m_text = nullptr;
    bool m_hasFailure = false;
};
