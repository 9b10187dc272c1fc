// The program's save dialog as a user fills it: the name typed, the filter chosen, the file
// that would be replaced.

#include "shell/modalscope.h"

#include "dialoganswerer.h"
#include "modalcatcher.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// Picks filter from the list of types and types name into the name field (as typed: relative
// to the folder shown), then presses Enter, as the user does.
std::function<void(QFileDialog *)> typeName(const QString &name, const QString &filter = QString())
{
    return [name, filter](QFileDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(edit && types);
        if (!filter.isEmpty()) {
            const int index = types->findText(filter);
            QVERIFY(index >= 0);
            while (types->currentIndex() < index)
                QTest::keyClick(types, Qt::Key_Down);
            // The name goes back to what the user typed after Qt's own change of its suffix.
            QCoreApplication::processEvents();
        }
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

} // namespace

class TestSaveFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void typedName_data()
    {
        QTest::addColumn<QString>("folder"); // inside a temporary folder
        QTest::addColumn<QString>("filters");
        QTest::addColumn<QString>("chosen"); // the filter the user picks; empty: the first
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");

        QTest::newRow("project, bare") << "p" << "*.odt;;*.*" << "" << "proj" << "proj.odt";
        QTest::newRow("program, bare") << "p" << "*.dt;;*.*" << "" << "hall" << "hall.dt";
        QTest::newRow("program list, bare") << "p" << "*.dtl;;*.*" << "" << "all" << "all.dtl";
        QTest::newRow("default program, bare") << "p" << "*.dt" << "" << "hall" << "hall.dt";
        QTest::newRow("with the extension") << "p" << "*.odt;;*.*" << "" << "proj.odt" << "proj.odt";
        QTest::newRow("extension not offered") << "p" << "*.odt;;*.*" << "" << "proj.txt" << "proj.txt.odt";
        QTest::newRow("dotted name") << "p" << "*.odt;;*.*" << "" << "my.proj.v2" << "my.proj.v2.odt";
        QTest::newRow("dotted name, short") << "p" << "*.odt;;*.*" << "" << "site.v2" << "site.v2.odt";
        QTest::newRow("dotted name, with extension") << "p" << "*.odt;;*.*" << "" << "site.v2.odt" << "site.v2.odt";
        QTest::newRow("dotted program") << "p" << "*.dt;;*.*" << "" << "hall.main" << "hall.main.dt";
        QTest::newRow("program list, program typed") << "p" << "*.dtl;;*.*" << "" << "all.dt" << "all.dt.dtl";
        QTest::newRow("dotted name, all files chosen") << "p" << "*.odt;;*.*" << "*.*" << "site.v2" << "site.v2";
        QTest::newRow("dotted folder") << "my.projects" << "*.odt;;*.*" << "" << "proj" << "proj.odt";
        QTest::newRow("all files chosen") << "p" << "*.odt;;*.*" << "*.*" << "proj" << "proj";
    }
    void typedName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, filters);
        QFETCH(QString, chosen);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(folder));
        const QString start = dir.filePath(folder);
        ModalCatcher modal;
        modal.onFileDialog = typeName(typed, chosen);
        QWidget owner;
        const QString path = ModalScope::saveFileName(&owner, QStringLiteral("保存文件"), start, filters);
        QCOMPARE(path, QDir(start).filePath(saved));
        QVERIFY(modal.boxes.isEmpty());
    }

    // Qt's own question would be about the bare name, which does not exist: the program asks
    // about the file it is going to replace.
    void replacingAsksAboutTheSavedName()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("proj.odt"));
        QVERIFY(touch(existing));
        QWidget owner;
        ModalCatcher modal;
        DialogAnswerer answers;

        // No: the dialog stays open for another name (here the user then cancels it).
        answers.answers = {false};
        modal.onFileDialog = typeName(QStringLiteral("proj"));
        QString path = ModalScope::saveFileName(&owner, QStringLiteral("保存文件"), dir.path(),
                                                QStringLiteral("*.odt;;*.*"));
        QVERIFY(path.isEmpty());
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY2(answers.questions.first().contains(QLatin1String("proj.odt")), qPrintable(answers.questions.first()));

        // Yes: that file is the answer.
        answers.answers = {true};
        modal.onFileDialog = typeName(QStringLiteral("proj"));
        path = ModalScope::saveFileName(&owner, QStringLiteral("保存文件"), dir.path(), QStringLiteral("*.odt;;*.*"));
        QCOMPARE(path, existing);
        QCOMPARE(answers.questions.size(), 2);
        QVERIFY(modal.boxes.isEmpty());

        // A new name is not asked about.
        modal.onFileDialog = typeName(QStringLiteral("other"));
        path = ModalScope::saveFileName(&owner, QStringLiteral("保存文件"), dir.path(), QStringLiteral("*.odt;;*.*"));
        QCOMPARE(path, dir.filePath(QStringLiteral("other.odt")));
        QCOMPARE(answers.questions.size(), 2);
    }

    // Opened on the last file, which the list shows selected: the name typed counts, not the
    // selection.
    void typedNameOverTheOfferedFile()
    {
        QTemporaryDir dir;
        const QString band = dir.filePath(QStringLiteral("band.dt"));
        QVERIFY(touch(band));
        QWidget owner;
        ModalCatcher modal;
        DialogAnswerer answers;
        modal.onFileDialog = [&](QFileDialog *d) {
            // The folder read: the list has the offered file selected.
            const auto *list = d->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(list);
            QTRY_VERIFY_WITH_TIMEOUT(list->selectionModel()->hasSelection(), WaitLimits::generousMs());
            QCOMPARE(d->selectedFiles().value(0), band);
            typeName(QStringLiteral("legacy"))(d);
        };
        const QString path =
            ModalScope::saveFileName(&owner, QStringLiteral("保存文件"), band, QStringLiteral("*.dt;;*.*"));
        QCOMPARE(path, dir.filePath(QStringLiteral("legacy.dt")));
        QVERIFY(answers.questions.isEmpty());
    }

    // The folder of a remembered file of another kind, with no name of that kind offered.
    void startsInTheRememberedFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("shows")));
        const QString project = dir.filePath(QStringLiteral("shows/proj.odt"));
        QVERIFY(touch(project));
        QWidget owner;
        ModalCatcher modal;
        QString shownFolder;
        QString offeredName = QStringLiteral("(not looked at)");
        modal.onFileDialog = [&](QFileDialog *d) {
            shownFolder = d->directory().absolutePath();
            if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                offeredName = edit->text();
            d->reject();
        };
        ModalScope::saveFileName(&owner, QStringLiteral("保存文件"), project, QStringLiteral("*.dt;;*.*"));
        QCOMPARE(shownFolder, QDir(dir.filePath(QStringLiteral("shows"))).absolutePath());
        QCOMPARE(offeredName, QString());
    }
    // Under "*.*" every file is listed, one saved without an extension too; the project's own
    // filter lists only its kind.
    void allFilesListsBareNames_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("filters");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("shown");

        const QStringList all = {"bare", "proj.odt"};
        QTest::newRow("open, all files") << false << "*.odt;;*.*" << "*.*" << all;
        QTest::newRow("open, all files only") << false << "*.*" << "" << all;
        QTest::newRow("open, projects") << false << "*.odt;;*.*" << "" << QStringList{"proj.odt"};
        QTest::newRow("save, all files") << true << "*.odt;;*.*" << "*.*" << all;
    }
    void allFilesListsBareNames()
    {
        QFETCH(bool, save);
        QFETCH(QString, filters);
        QFETCH(QString, chosen);
        QFETCH(QStringList, shown);
        QTemporaryDir dir;
        QVERIFY(touch(dir.filePath(QStringLiteral("bare"))));
        QVERIFY(touch(dir.filePath(QStringLiteral("proj.odt"))));
        QWidget owner;
        ModalCatcher modal;
        QStringList names;
        modal.onFileDialog = [&](QFileDialog *d) {
            if (!chosen.isEmpty()) {
                // As the user picks it from the list of types.
                auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
                const int index = types ? types->findText(chosen) : -1;
                if (types && index >= 0) {
                    types->setCurrentIndex(index);
                    emit types->activated(index);
                }
            }
            names = ModalCatcher::listedNames(d, dir.path(), shown);
            d->reject();
        };
        if (save)
            ModalScope::saveFileName(&owner, QStringLiteral("保存文件"), dir.path(), filters);
        else
            ModalScope::openFileName(&owner, QStringLiteral("选择配置文件"), dir.path(), filters);
        QCOMPARE(names, shown);
    }

    // Qt turns "proj.odt" into "proj.*" when "*.*" is chosen: the name typed is what is saved.
    void switchingToAllFilesKeepsTheName()
    {
        QTemporaryDir dir;
        QWidget owner;
        ModalCatcher modal;
        QString shownName;
        modal.onFileDialog = [&](QFileDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(edit && types);
            edit->setText(QStringLiteral("proj.odt"));
            types->setCurrentIndex(1);
            emit types->activated(1);
            QTest::qWait(50);
            shownName = edit->text();
            static_cast<QDialog *>(d)->accept();
        };
        const QString path =
            ModalScope::saveFileName(&owner, QStringLiteral("保存文件"), dir.path(), QStringLiteral("*.odt;;*.*"));
        QCOMPARE(shownName, QStringLiteral("proj.odt"));
        QCOMPARE(path, dir.filePath(QStringLiteral("proj.odt")));
    }
};

QTEST_MAIN(TestSaveFileDialog)
#include "tst_savefiledialog.moc"
