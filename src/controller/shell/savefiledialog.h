#pragma once

#include <QFileDialog>

// Qt's save dialog under the program's name rule: a name that does not end in an extension the
// dialog offers is saved with the chosen filter's (FileNameRule), and replacing a file is asked
// about the name that is written, not the one typed.
class SaveFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    // start: a folder, or a file whose folder is shown and whose name is offered.
    SaveFileDialog(QWidget *parent, const QString &caption, const QString &start, const QString &filters);

    // The path to write once accepted; empty before.
    QString chosenPath() const { return m_chosen; }

protected:
    void accept() override;

private:
    QString typedPath() const;
    static bool hasWildcardSuffix(const QString &name);

    QString m_chosen;
    QString m_name; // the name field's text, but for the wildcard extension a filter gives it
};
