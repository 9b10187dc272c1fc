// The program page on an offline device: save (with a refused name first), load, rename, delete,
// export and import of one program, and the refusals that protect the record.

#include "core/appmode.h"
#include "dialoganswerer.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/core/offlineprograms.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/programs/programitemform.h"
#include "inputanswerer.h"
#include "modalcatcher.h"
#include "offline/offlinedevice.h"
#include "shell/mysnackbar.h"

#include <QInputDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Builds a configuration on the heap; the callers hand it straight to a device's dspConfigList.
// Name and index are set separately, so a caller has to keep them in step itself: "05_band" goes
// with 5. The custom text is a marker by which the tests later tell whose contents a configuration
// holds.
CDeviceDspData *configFor(const Device_t &dev, const QString &name, int index, const QString &custom)
{
    auto *c = new CDeviceDspData;
    c->setI2sChInNum(dev.phyChNumRx);
    c->setI2sChOutNum(dev.phyChNumTx);
    c->deviceInfo()->chNumIn = dev.phyChNumRx;
    c->deviceInfo()->chNumOut = dev.phyChNumTx;
    // The channel counts go in first, both on the data and on its device info, so that they are in
    // place when the channels are built.
    c->buildDefaultChannels();
    c->setConfigName(name);
    c->setConfigIndex(index);
    c->setCustomStr(custom);
    return c;
}

// A file that cannot be opened and a text that is no JSON object both give an empty object, so the
// caller's comparison of a value fails instead of the read.
QJsonObject readObject(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// True only if the whole text was taken. WriteOnly truncates, so the same path can be written
// again with other contents, and the file is closed on return, before the page reads it.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

// QtTest runs init() and cleanup() around each test and each data row, so a test starts from a new
// device and page. The folder is shared by the whole run: files and the remembered path in
// Config.ini stay from one test to the next.
class TestDspProgramPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Device_t *m_dev = nullptr;
    DspProgramForm *m_page = nullptr;

    // Tests without a translator compare this with the Chinese source texts.
    QString toast() const { return m_page->snackbar()->button()->text(); }
    // Names only: comparing two of these lists shows added, removed or renamed programs, not
    // changed contents.
    QStringList stored() const { return OfflinePrograms::storedNames(m_dev); }
    // Null if no program has that stored name. The tests look a program up again after each step
    // instead of keeping the pointer, because a rename or delete takes the program out of the
    // record.
    CDeviceDspData *program(const QString &name) const { return OfflinePrograms::findProgram(m_dev, name); }
    // click() needs no visible window, so tests using it leave the page hidden. The button must
    // exist, as the result of findChild() is used directly.
    void click(const char *name) { m_page->findChild<QPushButton *>(QLatin1String(name))->click(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path()); // the page remembers its folder in ./Config.ini
        // Set before init() builds the first page, and left so for the whole run.
        g_workMode = 3;
    }

    // A two-in, two-out device: its default, the live configuration and program 5 "band".
    void init()
    {
        m_dev = new Device_t;
        m_dev->phyChNumRx = 2;
        m_dev->phyChNumTx = 2;
        m_dev->version = QStringLiteral("3.1.3");
        // The number of the stored program "band" below: it counts as the program in use until a
        // test loads another.
        m_dev->currentDspId = 5;
        // Has to be the first entry: loading program 0 reads it, and saveLoadRenameDelete()
        // recognises it by the text "default".
        m_dev->dspConfigList.append(configFor(*m_dev, QString(), 0, QStringLiteral("default")));
        // The configuration that OfflinePrograms::current() finds. Its index -1 is no row number,
        // so it takes no place among the programs.
        m_dev->dspConfigList.append(
            configFor(*m_dev, QStringLiteral("curConfig"), -1, QStringLiteral("live")));
        m_dev->dspConfigList.append(configFor(*m_dev, QStringLiteral("05_band"), 5, QStringLiteral("band")));
        m_page = new DspProgramForm;
        // The page works on the same record the helpers above read, so what a click changes can be
        // checked there directly.
        m_page->setOfflineDev(m_dev);
        m_page->setOfflineData(m_dev, OfflinePrograms::current(m_dev));
    }

    void cleanup()
    {
        // The page was given m_dev, so it goes before the device does.
        delete m_page;
        delete m_dev;
    }

    void rowsAndLabel()
    {
        // The row drops the slot prefix of the stored name: "05_band" is shown as "band", and the
        // label puts the plain number 5 before it.
        QCOMPARE(m_page->row(5)->getName(), QStringLiteral("band"));
        QVERIFY(!m_page->row(5)->isOldVersion());
        // The default is stored with an empty name; its row shows a fixed one.
        QCOMPARE(m_page->row(0)->getName(), QStringLiteral("系统默认"));
        QCOMPARE(m_page->currentLabel()->text(), QStringLiteral("5 band"));
    }

    // An old program's name is red, but not red on the selection's blue.
    void oldProgramStaysReadableWhenSelected()
    {
        ProgramItemForm row;
        row.setObjectName(QStringLiteral("2"));
        row.setItem(2, QStringLiteral("legacy"), true);
        auto *name = row.findChild<QLabel *>(QStringLiteral("lab_name"));
        QVERIFY(name);
        QVERIFY(name->styleSheet().contains(QLatin1String("rgb(255, 0, 0)")));
        row.setSelected(true);
        // Only the absence of red is checked, so the selected colour may change without breaking
        // this test.
        QVERIFY(!name->styleSheet().contains(QLatin1String("rgb(255, 0, 0)")));
        // Deselecting must bring the red back: the row has to remember that its program is old
        // while it is selected.
        row.setSelected(false);
        QVERIFY(name->styleSheet().contains(QLatin1String("rgb(255, 0, 0)")));
    }

    // The questions name the program as the row shows it, with a space after the word in English.
    void questionsNameTheProgram_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("question");
        QTest::newRow("delete, Chinese") << true << "pb_delete" << 7 << QString::fromUtf8("删除程式7 hall");
        QTest::newRow("delete, English") << false << "pb_delete" << 7 << "Delete program 7 hall";
        QTest::newRow("load, Chinese") << true << "pb_load" << 5 << QString::fromUtf8("加载程式5 band");
        QTest::newRow("load, English") << false << "pb_load" << 5 << "Load program 5 band";
    }
    // Slot 7 exists only through the program appended here, slot 5 comes from init(). The question
    // is answered No, so nothing is loaded or deleted and only its wording counts.
    void questionsNameTheProgram()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, button);
        QFETCH(int, slot);
        QFETCH(QString, question);
        // Chinese is the source language and needs no translator. As a local, this one is removed
        // from the application by its destructor, also when a check returns early, so the next row
        // starts untranslated.
        QTranslator english;
        if (!chinese) {
            QVERIFY(english.load(QCoreApplication::applicationDirPath() + QStringLiteral("/qt_en.qm")));
            QCoreApplication::installTranslator(&english);
        }
        m_dev->dspConfigList.append(configFor(*m_dev, QStringLiteral("07_hall"), 7, QStringLiteral("hall")));
        // The record was changed without the page, which shows the new program only after
        // rereading the list.
        m_page->refreshList();
        m_page->show();
        DialogAnswerer answers;
        answers.answers = {false};
        QTest::mouseClick(m_page->row(slot), Qt::LeftButton);
        QTest::mouseClick(m_page->findChild<QPushButton *>(button), Qt::LeftButton);
        // Comparing the whole list also fails if no question or a second one came up.
        QCOMPARE(answers.questions, QStringList{question});
    }

    // The name box is wide enough for its whole title.
    void nameBoxShowsItsTitle()
    {
        QTranslator english;
        QVERIFY(english.load(QCoreApplication::applicationDirPath() + QStringLiteral("/qt_en.qm")));
        QCoreApplication::installTranslator(&english);
        m_page->show();
        InputAnswerer input;
        QString title;
        // Stays -1 if the box never opens, which fails the width check.
        int room = -1;
        // Runs while the name box is open, inside the click on pb_save below, since the box can be
        // measured only then. That click returns before the captured locals end.
        input.onBox = [&] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            title = box->windowTitle();
            // What the title leaves free: a box 400 wide with a title of 250 gives 150, which
            // passes the limit of 120.
            room = box->width() - box->fontMetrics().horizontalAdvance(title);
        };
        QTest::mouseClick(m_page->row(3), Qt::LeftButton);
        QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("pb_save")), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Enter the program name"));
        // Beside the title, the window manager's icon and buttons.
        QVERIFY2(room >= 120, qPrintable(QString::number(room)));
    }

    // Choosing an old-version row brings the convert button without moving any other button.
    void convertComesWithoutMovingTheOthers()
    {
        // Unlike "05_band", this entry has neither a slot prefix nor a slot index. The test does
        // not assume which row it lands in but searches for it.
        m_dev->dspConfigList.append(configFor(*m_dev, QStringLiteral("legacy"), 0, QStringLiteral("old")));
        m_page->refreshList();
        m_page->show();
        // The layout has its final positions only once the window is exposed; measured earlier,
        // the buttons could seem to move.
        QVERIFY(QTest::qWaitForWindowExposed(m_page));
        QPushButton *convert = m_page->findChild<QPushButton *>(QStringLiteral("pb_convert"));
        int old = -1;
        // Stops at the first old row. Row 0, the default, is left out, and old stays -1 if none is
        // found.
        for (int n = 1; n <= 20 && old < 0; ++n)
            old = m_page->row(n)->isOldVersion() ? n : -1;
        QVERIFY(old > 0);
        // Maps each visible button to its rectangle in page coordinates, so that a moved container
        // counts as well as a moved button. With the object name as key, a button that appears or
        // vanishes changes the map too. The convert button is left out because it is meant to come
        // and go.
        const auto places = [this, convert] {
            QMap<QString, QRect> at;
            for (QPushButton *b : m_page->findChildren<QPushButton *>())
                if (b != convert && b->isVisible())
                    at.insert(b->objectName(), QRect(b->mapTo(m_page, QPoint()), b->size()));
            return at;
        };
        const QMap<QString, QRect> before = places();
        // Keeps the comparisons below from passing on an empty or nearly empty map.
        QVERIFY(before.size() >= 7);
        QTest::mouseClick(m_page->row(old), Qt::LeftButton);
        QVERIFY(convert->isVisible());
        QCOMPARE(places(), before);
        // In page coordinates, like the rectangles it is tested against.
        const QRect shown(convert->mapTo(m_page, QPoint()), convert->size());
        for (const QRect &other : before)
            QVERIFY(!shown.intersects(other));
        // geometry() is relative to the parent, as is the parent's rect(), so this shows that the
        // button is not cut off.
        QVERIFY(convert->parentWidget()->rect().contains(convert->geometry()));
        QTest::mouseClick(m_page->row(5), Qt::LeftButton);
        QVERIFY(!convert->isVisible());
        QCOMPARE(places(), before);
    }

    // One continuous story, each part building on the state before it: slot 3 is saved, loaded and
    // renamed, which makes it the program in use and leaves slot 5 free to be deleted; program 0
    // is loaded last.
    void saveLoadRenameDelete()
    {
        InputAnswerer input;
        DialogAnswerer answers;
        QList<CDeviceDspData *> imported;
        connect(m_page, &DspProgramForm::signal_import, this, [&](CDeviceDspData *d) { imported << d; });

        // A refused name reopens the box with the typed text; the second one is stored.
        m_page->checkIndex(3);
        input.texts = QStringList{QStringLiteral("my hall"), QStringLiteral("hall")};
        click("pb_save");
        // The first box is empty because slot 3 holds no program yet.
        QCOMPARE(input.presets, QStringList({QString(), QStringLiteral("my hall")}));
        QCOMPARE(toast(), QStringLiteral("保存成功"));
        // The stored name is the slot in two digits, an underscore and the typed name: 3 and
        // "hall" give "03_hall".
        QVERIFY(program(QStringLiteral("03_hall")));
        QCOMPARE(program(QStringLiteral("03_hall"))->getConfigIndex(), 3);
        QCOMPARE(m_page->row(3)->getName(), QStringLiteral("hall"));

        // Loading copies it into the live configuration and tells the window.
        OfflinePrograms::current(m_dev)->setCustomStr(QStringLiteral("changed"));
        // The two texts differ, so "stored hall" in the live configuration can only have come from
        // slot 3.
        program(QStringLiteral("03_hall"))->setCustomStr(QStringLiteral("stored hall"));
        click("pb_load");
        QCOMPARE(answers.questions.size(), 1);
        QCOMPARE(imported.size(), 1);
        // The signal carries the live configuration itself, not the stored program: its contents
        // were replaced, the object stayed.
        QCOMPARE(imported.first(), OfflinePrograms::current(m_dev));
        QCOMPARE(OfflinePrograms::current(m_dev)->getCustomStr(), QStringLiteral("stored hall"));
        QCOMPARE(m_dev->currentDspId, 3);
        QCOMPARE(m_page->currentLabel()->text(), QStringLiteral("3 hall"));

        // A rename replaces the program of the slot.
        input.texts = QStringList{QStringLiteral("stage")};
        // Slot 3 is still selected and now filled, so saving offers its present name without the
        // prefix and swaps "03_hall" for "03_stage".
        click("pb_save");
        QCOMPARE(input.presets.last(), QStringLiteral("hall"));
        QVERIFY(!program(QStringLiteral("03_hall")));
        QVERIFY(program(QStringLiteral("03_stage")));
        QCOMPARE(m_page->currentLabel()->text(), QStringLiteral("3 stage"));

        // The program in use cannot be deleted; another one can, after the question.
        click("pb_delete");
        QCOMPARE(toast(), QStringLiteral("不能删除当前使用的程式"));
        QVERIFY(program(QStringLiteral("03_stage")));
        // No longer in use since program 3 was loaded, so it may be deleted.
        m_page->checkIndex(5);
        // One No is queued. The first click uses it up and leaves the program; the second question
        // finds the queue empty and is answered Yes.
        answers.answers = {false};
        click("pb_delete");
        QVERIFY(program(QStringLiteral("05_band")));
        click("pb_delete");
        QVERIFY(!program(QStringLiteral("05_band")));
        QCOMPARE(toast(), QStringLiteral("删除成功"));
        QVERIFY(m_page->row(5)->getName().isEmpty());

        // Program 0 comes from the record's first configuration.
        m_page->checkIndex(0);
        click("pb_load");
        QCOMPARE(OfflinePrograms::current(m_dev)->getCustomStr(), QStringLiteral("default"));
        QCOMPARE(m_dev->currentDspId, 0);
        QCOMPARE(m_page->currentLabel()->text(), QStringLiteral("0 系统默认"));
    }

    // Relies on the device of init(): row 0 is the default, row 7 is empty and row 5 holds a
    // program of the current version.
    void refusals_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toast");
        QTest::newRow("save over the default") << 0 << "pb_save"
                                               << "系统默认程式不能修改";
        QTest::newRow("delete the default") << 0 << "pb_delete"
                                            << "系统默认程式不能删除";
        QTest::newRow("load an empty row") << 7 << "pb_load"
                                           << "请选择存在的程式序号";
        QTest::newRow("delete an empty row") << 7 << "pb_delete"
                                             << "请选择存在的程式序号";
        QTest::newRow("export the default") << 0 << "pb_export"
                                            << "系统默认程式不能导出";
        QTest::newRow("export an empty row") << 7 << "pb_export"
                                             << "请选择存在的程式序号";
        QTest::newRow("convert a current program") << 5 << "pb_convert"
                                                   << "该配置不需要转换";
    }

    // A refusal shows its toast and nothing else: no name box, no dialog, and the same stored
    // names as before.
    void refusals()
    {
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(QString, toast);
        InputAnswerer input;
        ModalCatcher modal;
        const QStringList before = stored();
        m_page->checkIndex(row);
        click(button.toLatin1().constData());
        // The fetched column hides the member function of the same name, hence this->.
        QCOMPARE(this->toast(), toast);
        QCOMPARE(stored(), before);
        QVERIFY(input.presets.isEmpty());
        QVERIFY(modal.boxes.isEmpty());
    }

    void exportAndImport()
    {
        ModalCatcher modal;
        DialogAnswerer answers;
        const QString file = m_dir.filePath(QStringLiteral("band.dt"));

        // Cancelling the save dialog writes nothing.
        m_page->checkIndex(5);
        // No onFileDialog is set yet, so the dialog closes without a file.
        click("pb_export");
        QVERIFY(!QFile::exists(file));

        // Called while the file dialog is open inside the click that follows; each later dialog
        // gets its handler set again.
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        click("pb_export");
        QCOMPARE(toast(), QStringLiteral("导出成功"));
        const QJsonObject written = readObject(file);
        QCOMPARE(written.value(QLatin1String("name")).toString(), QStringLiteral("05_band"));
        // Written as text: toString() on a JSON number would give an empty string and fail here.
        QCOMPARE(written.value(QLatin1String("id")).toString(), QStringLiteral("5"));
        QCOMPARE(m_page->lastPath(), file);

        // Into an empty slot without a question; the file's name follows the slot number.
        m_page->checkIndex(2);
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        click("pb_import");
        QCOMPARE(toast(), QStringLiteral("导入成功"));
        QVERIFY(answers.questions.isEmpty());
        QVERIFY(program(QStringLiteral("02_05_band")));
        // The marker text shows that the contents arrived, not just the name.
        QCOMPARE(program(QStringLiteral("02_05_band"))->getCustomStr(), QStringLiteral("band"));

        // Program 0 takes no import offline: refused before any file is asked for.
        m_page->checkIndex(0);
        // Taken after the import into slot 2; each refused import further down is held against
        // this list.
        const QStringList before = stored();
        click("pb_import");
        QCOMPARE(answers.messages, QStringList{QStringLiteral("离线模式下不能导入系统默认程式")});
        QCOMPARE(stored(), before);

        // A name the device would mistake is refused with the name shown.
        const QString bad = m_dir.filePath(QStringLiteral("bad.dt"));
        // A real export with only the name changed, so the name alone can be the ground for the
        // refusal.
        QJsonObject badProgram = written;
        badProgram.insert(QStringLiteral("name"), QStringLiteral("my hall"));
        QVERIFY(writeText(bad, QJsonDocument(badProgram).toJson(QJsonDocument::Compact)));
        m_page->checkIndex(4);
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, bad); };
        click("pb_import");
        QCOMPARE(answers.messages.last(), QStringLiteral("程式名不合法，未导入：my hall"));
        QCOMPARE(stored(), before);

        // Not a program file.
        QVERIFY(writeText(bad, "{\"config\":{\"version\":\"0\"},\"name\":\"x\"}"));
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, bad); };
        click("pb_import");
        // The text is valid JSON, so it is refused for its contents, not by the parser.
        QCOMPARE(answers.messages.last(), QStringLiteral("不是合法的配置文件"));
        QCOMPARE(stored(), before);

        // Over a named row the user is asked first; No leaves it.
        m_page->checkIndex(5);
        answers.answers = {false};
        click("pb_import");
        // The count covers the whole test, so the imports into the empty slots 2 and 4 asked
        // nothing.
        QCOMPARE(answers.questions.size(), 1);
        QCOMPARE(stored(), before);
    }

    // "hall" typed as the name is written as hall.dt, which the import dialog's "*.dt" lists; the
    // next dialog starts where it went.
    void exportUnderABareName()
    {
        ModalCatcher modal;
        DialogAnswerer answers;
        // The dot in the folder's name matters: a suffix looked for in the whole path would be
        // found in "my.shows/hall", and ".dt" would not be added.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("my.shows")));
        const QString folder = m_dir.filePath(QStringLiteral("my.shows"));
        m_page->checkIndex(5);
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, folder + QStringLiteral("/hall")); };
        click("pb_export");
        QCOMPARE(toast(), QStringLiteral("导出成功"));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/hall")));
        const QString file = folder + QStringLiteral("/hall.dt");
        QCOMPARE(readObject(file).value(QLatin1String("name")).toString(), QStringLiteral("05_band"));
        QCOMPARE(m_page->lastPath(), file);

        QString shown;
        QStringList filters;
        m_page->checkIndex(6);
        // Folder and filters are read before a file is chosen, while the dialog is still as the
        // page set it up.
        modal.onFileDialog = [&](QFileDialog *d) {
            shown = d->directory().absolutePath();
            filters = d->nameFilters();
            ModalCatcher::chooseFile(d, file);
        };
        click("pb_import");
        QCOMPARE(shown, QDir(folder).absolutePath());
        QCOMPARE(filters.value(0), QStringLiteral("*.dt"));
        QCOMPARE(toast(), QStringLiteral("导入成功"));
        // Slot 6 and the file's own name "05_band" give "06_05_band".
        QVERIFY(program(QStringLiteral("06_05_band")));
        QVERIFY(answers.questions.isEmpty());
    }
};

// The page needs a QApplication, which this main creates.
QTEST_MAIN(TestDspProgramPage)
#include "tst_dspprogrampage.moc"
