#pragma once

#include <QDialog>

class QLabel;
class QTextBrowser;

// A plain text dialog (the maintenance page's memory report).
class ShowMemoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ShowMemoryDialog(QWidget *parent = nullptr);

    void setText(const QString &text) { m_stored = text; }
    // Puts the stored text into the view, replacing what it showed.
    void showText();
    QString shownText() const;

protected:
    bool event(QEvent *e) override;

private:
    QLabel *m_caption = nullptr;
    QTextBrowser *m_view = nullptr;
    QString m_stored;
};
