#pragma once

#include "waitlimits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <functional>

// Answers the modal dialogs a widget test runs into: every message box is recorded as
// "title|text" and closed with OK; the next file dialog goes to onFileDialog (without one, it is
// cancelled, so a test never hangs on it).
class ModalCatcher : public QObject
{
public:
    ModalCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalCatcher::poll);
        m_timer.start(20);
    }

    QStringList boxes;
    std::function<void(QFileDialog *)> onFileDialog;

    // Picks path in a file dialog the way a user does: the full path typed into the name field.
    static void chooseFile(QFileDialog *dialog, const QString &path)
    {
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            // Typing drops the list's selection (the field has the focus then). Set from here it
            // would stay, and the field would name both files, the one the dialog opened on too.
            for (auto *view : dialog->findChildren<QAbstractItemView *>())
                if (view->selectionModel())
                    view->selectionModel()->clearSelection();
            edit->setText(QFileInfo(path).absoluteFilePath());
        } else {
            dialog->selectFile(path);
        }
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, public in QDialog
    }

    // The names a file dialog's list shows in folder, sorted, once they are those expected or
    // the wait has ended (the dialog reads its folder on a thread of its own).
    static QStringList listedNames(QFileDialog *dialog, const QString &folder, const QStringList &expected)
    {
        QStringList names;
        auto *model = dialog->findChild<QFileSystemModel *>();
        if (!model)
            return names;
        const auto read = [&] {
            names.clear();
            const QModelIndex root = model->index(folder);
            for (int i = 0; i < model->rowCount(root); ++i)
                names << model->index(i, 0, root).data().toString();
            names.sort();
            return names == expected;
        };
        if (!QTest::qWaitFor(read, WaitLimits::generousMs()))
            qWarning() << "listed:" << names;
        return names;
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            if (!box->isVisible())
                return;
            boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->accept();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
            if (!dialog->isVisible())
                return;
            const auto handle = onFileDialog;
            onFileDialog = nullptr;
            if (handle)
                handle(dialog);
            else
                dialog->reject();
        }
    }

    QTimer m_timer;
};
