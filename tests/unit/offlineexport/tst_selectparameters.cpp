// The selection dialog's rows and checks, on offline project devices (no network).

#include "core/appmode.h"
#include "offline/contentwidgetform.h"
#include "offline/offlinedata.h"
#include "offline/selectparametersform.h"
#include "offline/titlewidgetform.h"
#include "shell/mysnackbar.h"

#include "modalcatcher.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

Device_t *offlineDevice(const QString &devId, const QString &devModel, int type)
{
    auto *d = new Device_t;
    d->devId = devId;
    d->devName = devId;
    d->devModel = devModel;
    d->devListInfo.type = QString::number(type);
    return d;
}

QList<ContentWidgetForm *> rows(QListWidget *list)
{
    QList<ContentWidgetForm *> out;
    for (int i = 0; i < list->count(); ++i) {
        if (auto *w = qobject_cast<ContentWidgetForm *>(list->itemWidget(list->item(i))))
            out << w;
    }
    return out;
}

ContentWidgetForm *paramRow(SelectParametersForm &form, const QString &key)
{
    for (ContentWidgetForm *w : rows(form.parameterTree())) {
        if (w->checkBox()->objectName() == key + QStringLiteral(":checkBox"))
            return w;
    }
    return nullptr;
}

// An archive of count devices "<prefix>-1" ... of model prefix.
QString archiveText(const QString &prefix, int count)
{
    QJsonArray devArray;
    for (int i = 1; i <= count; ++i) {
        const QString id = prefix + QLatin1Char('-') + QString::number(i);
        devArray.append(QJsonObject{
            {"devDetail", QJsonObject{{"devId", id}, {"devModel", prefix}, {"devName", "name " + id}}},
            {"devRoute", QJsonObject()}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"devArray", devArray}}).toJson(QJsonDocument::Compact));
}

// The import dialog over host with every device of the archive selected.
SelectParametersForm *importDialog(QWidget *host, const QString &archive)
{
    auto *form = new SelectParametersForm(host);
    form->showMode(host, 0);
    form->clearSelection();
    form->setCheckAllDevices(true);
    form->loadArchiveDevices(archive);
    return form;
}

// A left-button drag on a widget, as the window system delivers it (global positions).
void dragBy(QWidget *w, const QPoint &from, const QPoint &delta)
{
    const QPoint local = w->mapFromGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, local, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, local + delta, from + delta, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + delta, from + delta, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

class TestSelectParameters : public QObject
{
    Q_OBJECT

private slots:
    void init() { g_workMode = 3; }
    void cleanup()
    {
        OfflineData::destroyInstance();
        g_workMode = 0;
    }

    void rowsSetTheirFlags()
    {
        QWidget host;
        SelectParametersForm form(&host);
        form.showMode(&host, 1);
        QCOMPARE(rows(form.parameterTree()).size(), 13);
        for (int f = 0; f <= 12; ++f)
            QVERIFY(form.selectedParams().flag(f));
        QVERIFY(!form.selectedParams().micGain);
        QVERIFY(!form.selectedParams().power);

        paramRow(form, "1:3")->checkBox()->setChecked(false);
        QVERIFY(!form.selectedParams().packetSize);
        QVERIFY(form.selectedParams().sampleRate);
        // The group header's select-all reaches every row of its group only.
        form.slot_selectAllChild(false, 1);
        for (int f = SelectedParams::SampleRate; f <= SelectedParams::StreamDscp; ++f)
            QVERIFY(!form.selectedParams().flag(f));
        QVERIFY(form.selectedParams().ip);
        // Opening again checks every row.
        form.showMode(&host, 1);
        QVERIFY(form.selectedParams().packetSize);
    }

    // After an export the finish handling lists the devices again, which rebuilds both trees: the
    // rows show the choice that the next export writes (only routes here), and a group header's
    // select-all first selects its cleared group.
    void rebuiltTreeShowsTheChoice()
    {
        g_workMode = 0;
        QWidget host;
        SelectParametersForm form(&host);
        form.showMode(&host, 1);
        for (int group : {0, 1, 2, 4})
            form.slot_selectAllChild(false, group);
        form.refreshOnlineDevList();
        const QList<ContentWidgetForm *> shown = rows(form.parameterTree());
        QCOMPARE(shown.size(), 13);
        for (ContentWidgetForm *w : shown) {
            const QString name = w->checkBox()->objectName();
            const bool route = name == QLatin1String("3:0:checkBox");
            QVERIFY2(w->checkBox()->isChecked() == route, qPrintable(name));
        }
        for (int f = 0; f < SelectedParams::FlagCount; ++f)
            QCOMPARE(form.selectedParams().flag(f), f == SelectedParams::Route);
        QListWidget *tree = form.parameterTree();
        for (int i = 0; i < tree->count(); ++i) {
            auto *t = qobject_cast<TitleWidgetForm *>(tree->itemWidget(tree->item(i)));
            if (t && t->showHideButton()->objectName() == QLatin1String("1:parameter"))
                t->allButton()->click();
        }
        QVERIFY(form.selectedParams().sampleRate && form.selectedParams().streamDscp);
        QVERIFY(paramRow(form, "1:6")->checkBox()->isChecked());
        // A new opening checks everything again.
        form.showMode(&host, 1);
        for (ContentWidgetForm *w : rows(form.parameterTree()))
            QVERIFY(w->checkBox()->isChecked());
        QVERIFY(form.selectedParams().devName);
    }

    // The check toasts show in the note's band: while one shows (2 s), it covers neither list nor
    // button, and a click at the Export button reaches the button.
    void toastLeavesTheControlsFree()
    {
        QWidget host;
        host.resize(1600, 1000);
        host.show();
        SelectParametersForm form(&host);
        form.showMode(&host, 1);
        form.clearSelection();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *confirm = form.findChild<QPushButton *>(QStringLiteral("export_bt"));
        auto *cancel = form.findChild<QPushButton *>(QStringLiteral("cancel_bt"));
        auto *toast = form.findChild<MySnackbar *>();
        QVERIFY(confirm && cancel && toast);
        const auto inForm = [&form](QWidget *w) { return QRect(w->mapTo(&form, QPoint()), w->size()); };
        QSignalSpy clicks(confirm, &QPushButton::clicked);
        confirm->click();
        QVERIFY(toast->isVisible());
        int looks = 0;
        QElapsedTimer showing;
        showing.start();
        while (toast->isVisible()) {
            const QRect drawn = inForm(toast).intersected(inForm(toast->parentWidget()));
            for (QWidget *control :
                 {static_cast<QWidget *>(confirm), static_cast<QWidget *>(cancel),
                  static_cast<QWidget *>(form.deviceTree()), static_cast<QWidget *>(form.parameterTree())})
                QVERIFY2(!drawn.intersects(inForm(control)), control->objectName().toUtf8().constData());
            // The widget a press there goes to (a widget that lets mouse events through is passed over).
            QCOMPARE(host.childAt(confirm->mapTo(&host, confirm->rect().center())),
                     static_cast<QWidget *>(confirm));
            ++looks;
            QTest::qWait(100);
            QVERIFY(showing.elapsed() < WaitLimits::generousMs());
        }
        QVERIFY(looks > 0);
        QCOMPARE(clicks.size(), 1);
    }

    void confirmNeedsADeviceAndAParameter()
    {
        QWidget host;
        SelectParametersForm form(&host);
        form.showMode(&host, 1);
        form.clearSelection();
        auto *confirm = form.findChild<QPushButton *>(QStringLiteral("export_bt"));
        auto *toast = form.findChild<MySnackbar *>();
        confirm->click();
        QCOMPARE(toast->button()->text(), QStringLiteral("请至少选择一个设备"));

        OfflineData::instance()->insertDevice(offlineDevice("AB-1", "AB", 0), 0);
        form.refreshOnlineDevList();
        QCOMPARE(form.selectedDevIds(), QStringList{"AB-1"});
        for (int group = 0; group < 5; ++group)
            form.slot_selectAllChild(false, group);
        confirm->click();
        QCOMPARE(toast->button()->text(), QStringLiteral("请至少选择一个参数"));
        QVERIFY(!form.isExporting());
    }

    // The title drags the dialog; its other events are no mouse events and are left alone.
    // In a window too small for the whole parameter list, Tab reaches the rows below its visible
    // part: the list scrolls each into view and the box shows the focus; Space then unticks
    // "Device routes" where the user sees it. Import and export alike.
    void tabScrollsTheFocusIntoView_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("export") << 1;
        QTest::newRow("import") << 0;
    }
    void tabScrollsTheFocusIntoView()
    {
        QFETCH(int, mode);
        QWidget host;
        host.resize(700, 330);
        SelectParametersForm form(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host, WaitLimits::generousMs()));
        form.showMode(&host, mode);
        QListWidget *list = form.parameterTree();
        QVERIFY(list->verticalScrollBar()->maximum() > 0); // the list does not show every row
        ContentWidgetForm *routes = paramRow(form, QStringLiteral("3:0"));
        QVERIFY(routes);
        QCheckBox *box = routes->checkBox();
        for (int i = 0; i < 40 && QApplication::focusWidget() != box; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
        const QRect shown = list->viewport()->rect();
        const QRect at(box->mapTo(list->viewport(), QPoint(0, 0)), box->size());
        QVERIFY2(shown.contains(at), qPrintable(QStringLiteral("box at y %1..%2, list shows 0..%3")
                                                    .arg(at.top())
                                                    .arg(at.bottom())
                                                    .arg(shown.bottom())));
        // A focus mark is drawn, in the program's highlight, gone once the focus goes on.
        const auto marked = [box] {
            const QImage image = box->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == QColor(0x5E, 0x39, 0xFE))
                        return true;
            return false;
        };
        QVERIFY(marked());
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != box);
        QVERIFY(!marked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
        QVERIFY(form.selectedParams().route);
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->isChecked());
        QVERIFY(!form.selectedParams().route);
    }

    void titleDragsTheDialog()
    {
        QWidget host;
        host.resize(1600, 1000);
        SelectParametersForm form(&host);
        form.showMode(&host, 1);
        auto *title = form.findChild<QLabel *>(QStringLiteral("title_name_le"));
        QVERIFY(title);
        title->setFont(QFont(QStringLiteral("Sans"), 11));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(title, &enter);
        const QPoint at = form.pos();
        dragBy(title, title->mapToGlobal(QPoint(5, 5)), QPoint(30, 20));
        QCOMPARE(form.pos(), at + QPoint(30, 20));
    }

    void offlineDevicesAllStartSelected()
    {
        QWidget host;
        SelectParametersForm form(&host);
        OfflineData *project = OfflineData::instance();
        project->insertDevice(offlineDevice("AB-2", "AB", 1), 9);
        project->insertDevice(offlineDevice("AB-1", "AB", 1), 9);
        project->insertDevice(offlineDevice("CD-1", "CD", 7), 9);
        form.showMode(&host, 1);
        form.setCheckAllDevices(false);
        form.refreshOnlineDevList();
        QCOMPARE(form.selectedDevIds().size(), 3);
        // Rows of one model sort by id; a type without a header is still listed.
        QStringList order;
        for (ContentWidgetForm *w : rows(form.deviceTree())) {
            QVERIFY(w->checkBox()->isChecked());
            order << w->checkBox()->objectName().section(QLatin1Char(':'), 0, 0);
        }
        QCOMPARE(order.size(), 3);
        QVERIFY(order.indexOf("AB-1") < order.indexOf("AB-2"));

        rows(form.deviceTree()).first()->checkBox()->setChecked(false);
        QCOMPARE(form.selectedDevIds().size(), 2);
    }

    // A bare name typed in the save dialog gets ".odt", so that the load dialog's "*.odt" lists
    // the archive; the next export starts where this one went.
    void exportUnderABareName()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("my.projects")));
        const QString folder = dir.filePath(QStringLiteral("my.projects"));
        OfflineData::instance()->insertDevice(offlineDevice("BN-1", "BN", 0), 0);
        QWidget host;
        SelectParametersForm form(&host);
        form.showMode(&host, 1);
        form.refreshOnlineDevList();
        ModalCatcher catcher;
        catcher.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, folder + QStringLiteral("/proj")); };
        QSignalSpy finished(&form, &SelectParametersForm::signal_finish);
        form.on_export_bt_clicked();
        QVERIFY(finished.wait(WaitLimits::generousMs()));
        const QString file = folder + QStringLiteral("/proj.odt");
        QVERIFY(QFile::exists(file));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/proj")));
        QVERIFY(OfflineData::checkFile(QString::fromUtf8([&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }())));
        QVERIFY(!form.isExporting());

        QString shown;
        catcher.onFileDialog = [&](QFileDialog *d) {
            shown = d->directory().absolutePath();
            d->reject();
        };
        form.on_export_bt_clicked();
        QCOMPARE(shown, QDir(folder).absolutePath());
        QVERIFY(catcher.boxes.isEmpty());
    }

    // The import reads on the pool; the project gets the devices, with the defaults of the groups
    // left out, once the job has returned.
    void importFillsTheProject()
    {
        QWidget host;
        SelectParametersForm *form = importDialog(&host, archiveText("IF", 3));
        QCOMPARE(form->selectedDevIds().size(), 3);
        paramRow(*form, "0:0")->checkBox()->setChecked(false);
        QVERIFY(!form->selectedParams().devName);
        QSignalSpy imported(form, &SelectParametersForm::signal_import);
        form->on_export_bt_clicked();
        QVERIFY(imported.wait(WaitLimits::generousMs()));
        OfflineData *project = OfflineData::instance();
        QCOMPARE(project->deviceCount(), 3);
        QCOMPARE(project->deviceList()->first()->devName, QStringLiteral("IF-1"));
        // The project saves everything it holds from now on.
        QVERIFY(project->selectedParams().devName);
        QCOMPARE(project->modelCounter("IF"), 3u);
    }

    // Quitting while a large import reads: the main window drops the project, then the dialog goes
    // with its host. The job ends within moments and touches neither.
    void quitDuringImport()
    {
        auto host = std::make_unique<QWidget>();
        // 30 ms of pauses per device: about 9 s of reading.
        SelectParametersForm *form = importDialog(host.get(), archiveText("QI", 300));
        QSignalSpy imported(form, &SelectParametersForm::signal_import);
        form->on_export_bt_clicked();
        QTest::qWait(300);
        OfflineData::destroyInstance();
        QTest::qWait(300);
        QElapsedTimer sinceQuit;
        sinceQuit.start();
        host.reset();
        // checked limit: well under the 9 s the whole import takes
        QVERIFY2(sinceQuit.elapsed() < 3000, "the import went on after its dialog had gone");
        QCOMPARE(imported.size(), 0);
        QCOMPARE(OfflineData::instance()->deviceCount(), 0);
    }

    // Quitting during an offline export of a large project: the main window stops the dialog's job
    // before it drops the project; the job ends within moments and writes no file.
    void quitDuringOfflineExport()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.odt");
        OfflineData *project = OfflineData::instance();
        for (int i = 1; i <= 300; ++i)
            project->insertDevice(offlineDevice(QStringLiteral("OX-%1").arg(i), "OX", 0), i);
        auto host = std::make_unique<QWidget>();
        auto *form = new SelectParametersForm(host.get());
        form->showMode(host.get(), 1);
        form->refreshOnlineDevList();
        QCOMPARE(form->selectedDevIds().size(), 300);
        ModalCatcher catcher;
        catcher.onFileDialog = [path](QFileDialog *d) { ModalCatcher::chooseFile(d, path); };
        QSignalSpy finished(form, &SelectParametersForm::signal_finish);
        form->on_export_bt_clicked();
        QVERIFY(form->isExporting());
        // 10 ms of pause per device: about 3 s of writing.
        QTest::qWait(300);
        QElapsedTimer sinceQuit;
        sinceQuit.start();
        form->stopJobs();
        OfflineData::destroyInstance();
        host.reset();
        // checked limit: well under the 3 s the whole export takes
        QVERIFY2(sinceQuit.elapsed() < 2000, "the export went on after the quit");
        QCOMPARE(finished.size(), 0);
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestSelectParameters)
#include "tst_selectparameters.moc"
