/*
 * Declares a details dialog whose text is cleared, appended to and read back by its owner.
 */
#pragma once

#include <QDialog>

class QTextEdit;

// "Details": the text of one route-table stream.
class ShowStreamInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ShowStreamInfoDialog(QWidget *parent = nullptr);

    void appendText(const QString &text);
    void clearText();
    QString text() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QTextEdit *m_text = nullptr;
    class QLabel *m_caption = nullptr;
};
