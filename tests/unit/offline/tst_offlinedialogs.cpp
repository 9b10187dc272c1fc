// The offline design dialogs offscreen: the device list's project and list order, copy and delete
// with the add dialog's counts, the add dialog's search, pictures and counts, and the selection
// tree rows' signals. The catalogue is the small one under tests/data/offline/listcatalogue:
// type 0 with the models AB-24 (a small picture) and CD8 (a picture that is no image), type 1
// with EF16 (no picture).

#include "dialoganswerer.h"
#include "offline/adddevform.h"
#include "offline/contentwidgetform.h"
#include "offline/customdevlistwidget.h"
#include "offline/formadddev.h"
#include "offline/formcustomlistwidget.h"
#include "offline/formcustomlistwidgettitle.h"
#include "offline/mylineedit.h"
#include "offline/offlinecatalogue.h"
#include "offline/offlinedata.h"
#include "offline/projectbusy.h"
#include "offline/titlewidgetform.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

const QString kCatalogue = QStringLiteral(TL_TEST_DATA_DIR "/offline/listcatalogue");

QMap<QString, CatalogueModel> models()
{
    QMap<QString, CatalogueModel> byCode;
    for (const CatalogueType &type : OfflineCatalogue(kCatalogue).loadCatalogue()) {
        for (const CatalogueModel &model : type.models)
            byCode.insert(model.devModel, model);
    }
    return byCode;
}

QStringList projectIds()
{
    QStringList ids;
    for (const Device_t *dev : *OfflineData::instance()->deviceList())
        ids << dev->devId;
    return ids;
}

// The device list and the add dialog wired as the top menu wires them.
struct Fixture
{
    // Answers the delete's question with OK unless told otherwise.
    DialogAnswerer answerer;
    CustomDevListWidget list;
    AddDevForm form{nullptr, kCatalogue};
    QMap<QString, CatalogueModel> catalogue = models();

    Fixture()
    {
        list.setCatalogueRoot(kCatalogue);
        list.resize(300, 600);
        QObject::connect(&list, &CustomDevListWidget::signal_copyDev, &form,
                         [this](QString model) { form.changeTypeCount(model, true); });
        QObject::connect(&list, &CustomDevListWidget::signal_removeDev, &form,
                         [this](QString model) { form.changeTypeCount(model, false); });
        list.loadTypeList();
        form.refreshDevCounts();
    }

    // As the top menu adds a model chosen in the dialog.
    QString add(const QString &model)
    {
        const CatalogueModel &m = catalogue[model];
        Device_t *dev = OfflineData::instance()->createOfflineDevice(m.handOnText, m.dspTexts);
        list.addDevItem(dev->devListInfo.type.toInt(), dev, true);
        return dev->devId;
    }

    // Right click on a device's row, as the pop-up is asked for.
    void popupFor(const QString &devId)
    {
        FormCustomListWidget *row = list.deviceRow(devId);
        QVERIFY(row);
        emit row->customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(list.currentDeviceId(), devId);
    }

    int titleCount(int type) const
    {
        return list.titleRow(type)->typeText().section(QStringLiteral("  "), 1).toInt();
    }
};

// The device row showing exactly that text, or null.
FormCustomListWidget *rowLabeled(const CustomDevListWidget &list, const QString &text)
{
    for (int i = 0; i < list.count(); ++i) {
        auto *row = qobject_cast<FormCustomListWidget *>(list.itemWidget(list.item(i)));
        if (row && row->uiLabelText() == text)
            return row;
    }
    return nullptr;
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

class TestOfflineDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { OfflineData::destroyInstance(); }

    void addAndCopyKeepTypeAndModelOrder()
    {
        Fixture f;
        f.add(QStringLiteral("AB-24"));
        f.add(QStringLiteral("AB-24"));
        f.add(QStringLiteral("EF16"));
        f.add(QStringLiteral("AB-24"));
        QCOMPARE(projectIds(), QStringList({"AB-24-1", "AB-24-2", "AB-24-3", "EF16-1"}));
        // Another model of type 0: after the last device of the type, before type 1.
        f.add(QStringLiteral("CD8"));
        const QStringList expected{"AB-24-1", "AB-24-2", "AB-24-3", "CD8-1", "EF16-1"};
        QCOMPARE(projectIds(), expected);
        QCOMPARE(f.list.deviceRowIds(), expected);
        // The titles sit above their rows.
        QCOMPARE(f.list.itemWidget(f.list.item(5)), f.list.titleRow(1));
        QCOMPARE(f.titleCount(0), 4);
        QCOMPARE(f.titleCount(1), 1);
        QCOMPARE(f.form.modelRow(QStringLiteral("AB-24"))->count(), 3);
        QVERIFY(f.list.titleRow(0)->isShown());

        // A copy of AB-24-2 from the pop-up: its own number, after the model's other rows.
        QSignalSpy added(&f.list, &CustomDevListWidget::signal_addDev);
        f.popupFor(QStringLiteral("AB-24-2"));
        f.list.slot_copy_widget();
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().toString(), QStringLiteral("AB-24-4"));
        const QStringList withCopy{"AB-24-1", "AB-24-2", "AB-24-3", "AB-24-4", "CD8-1", "EF16-1"};
        QCOMPARE(projectIds(), withCopy);
        QCOMPARE(f.list.deviceRowIds(), withCopy);
        QCOMPARE(f.form.modelRow(QStringLiteral("AB-24"))->count(), 4);
        QCOMPARE(f.titleCount(0), 5);
    }

    void tenthDeviceSortsAsText()
    {
        Fixture f;
        for (int i = 1; i <= 9; ++i)
            f.add(QStringLiteral("AB-24"));
        f.add(QStringLiteral("AB-24"));
        // Right after AB-24-1 in the project, right before AB-24-9 (the last row added) in the list.
        QCOMPARE(projectIds().mid(0, 3), QStringList({"AB-24-1", "AB-24-10", "AB-24-2"}));
        const QStringList rows = f.list.deviceRowIds();
        QCOMPARE(rows.mid(7), QStringList({"AB-24-8", "AB-24-10", "AB-24-9"}));
    }

    void hiddenTypeShowsOnlyTheNewRow()
    {
        Fixture f;
        const QString first = f.add(QStringLiteral("AB-24"));
        f.list.titleRow(0)->showHideButton()->click();
        QVERIFY(!f.list.titleRow(0)->isShown());
        QVERIFY(f.list.itemAt(0, 0));
        const QString second = f.add(QStringLiteral("AB-24"));
        QVERIFY(f.list.titleRow(0)->isShown());
        const auto hidden = [&](const QString &id) {
            for (int i = 0; i < f.list.count(); ++i) {
                if (f.list.itemWidget(f.list.item(i)) == f.list.deviceRow(id))
                    return f.list.item(i)->isHidden();
            }
            return false;
        };
        QVERIFY(hidden(first));
        QVERIFY(!hidden(second));
    }

    void deleteClosesWindowsFirstAndFollowsCounts()
    {
        Fixture f;
        f.add(QStringLiteral("AB-24"));
        const QString id = f.add(QStringLiteral("AB-24"));
        f.add(QStringLiteral("EF16"));
        QSignalSpy removed(&f.list, &CustomDevListWidget::signal_delDev);
        QSignalSpy popupHidden(&f.list, &CustomDevListWidget::hide_signal);
        bool recordThereWhenClosing = false;
        connect(&f.list, &CustomDevListWidget::signal_closeDevWindows, this,
                [&](QString devId) { recordThereWhenClosing = devId == id && getOfflineDevice(id); });

        // While a save runs the delete waits, then happens once the save has ended.
        f.popupFor(id);
        auto *save = new ProjectBusy::Scope;
        f.list.slot_del_widget();
        QTest::qWait(100);
        QCOMPARE(projectIds(), QStringList({"AB-24-1", id, "EF16-1"}));
        delete save;
        QTRY_COMPARE_WITH_TIMEOUT(projectIds(), QStringList({"AB-24-1", "EF16-1"}), WaitLimits::generousMs());

        QVERIFY(recordThereWhenClosing);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(f.answerer.questions.size(), 1);
        QVERIFY(!popupHidden.isEmpty());
        QCOMPARE(f.list.deviceRowIds(), QStringList({"AB-24-1", "EF16-1"}));
        QCOMPARE(f.titleCount(0), 1);
        QCOMPARE(f.form.modelRow(QStringLiteral("AB-24"))->count(), 1);

        // Delete and copy of a device that has gone do nothing.
        QSignalSpy loading(&f.list, &CustomDevListWidget::signal_showLoading);
        f.list.slot_copy_widget();
        f.list.slot_del_widget();
        QCOMPARE(loading.size(), 0);
        QCOMPARE(removed.size(), 1);
    }

    // A row stands for its own record, not for the id in its name: a row whose name no longer
    // carries the id still deletes its device, and goes with it.
    void rowWhoseNameChangedStillDeletesItsDevice()
    {
        Fixture f;
        const QString id = f.add(QStringLiteral("CD8"));
        f.popupFor(id);
        f.list.deviceRow(id)->setObjectName(QStringLiteral("0:CD8:renamed"));
        f.list.slot_del_widget();
        QCOMPARE(projectIds(), QStringList());
        QCOMPARE(f.list.deviceRowIds(), QStringList());
        QCOMPARE(f.form.modelRow(QStringLiteral("CD8"))->count(), 0);
    }

    // A PYX2 device carries the id KVR208-2 (hand-edited, or from an older program). A copy of
    // KVR208-1 takes an id no device has, and the delete of the PYX2 row deletes the PYX2 device
    // (and the route from it), nothing else.
    void copyBesideAnotherModelsIdThenDeleteThatDevice()
    {
        const QString text = QStringLiteral(
            R"({"devArray":[{"devDetail":{"devId":"KVR208-1","devName":"Hall","devModel":"KVR208",)"
            R"("chNumRx":"2","devListInfo":{"type":"0"}},"devRoute":{"ucastList":[)"
            R"({"srcDevId":"KVR208-2","srcChId":"1","dstChId":"1"},{"srcDevId":"KVR208-1","srcChId":"1","dstChId":"2"}]}},)"
            R"({"devDetail":{"devId":"KVR208-2","devName":"Lobby","devModel":"PYX2","chNumTx":"1",)"
            R"("devListInfo":{"type":"1"}},"devRoute":{}}],"guiVersion":""})");
        OfflineData::instance()->loadDevArray(text);
        Fixture f;
        QCOMPARE(f.list.deviceRowIds(), QStringList({"KVR208-1", "KVR208-2"}));

        QSignalSpy added(&f.list, &CustomDevListWidget::signal_addDev);
        f.popupFor(QStringLiteral("KVR208-1"));
        f.list.slot_copy_widget();
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().toString(), QStringLiteral("KVR208-3"));
        QCOMPARE(projectIds(), QStringList({"KVR208-1", "KVR208-3", "KVR208-2"}));

        QSignalSpy deleted(&f.list, &CustomDevListWidget::signal_delDev);
        FormCustomListWidget *pyx = rowLabeled(f.list, QStringLiteral("PYX2 : Lobby"));
        QVERIFY(pyx);
        emit pyx->customContextMenuRequested(QPoint(1, 1));
        f.list.slot_del_widget();
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(projectIds(), QStringList({"KVR208-1", "KVR208-3"}));
        QCOMPARE(getOfflineDevice(QStringLiteral("KVR208-3"))->devModel, QStringLiteral("KVR208"));
        QCOMPARE(f.list.deviceRowIds(), QStringList({"KVR208-1", "KVR208-3"}));
        QVERIFY(!rowLabeled(f.list, QStringLiteral("PYX2 : Lobby")));
        // KVR208-1 keeps its own route; the one from the deleted device went with it.
        const Device_t *hall = getOfflineDevice(QStringLiteral("KVR208-1"));
        QCOMPARE(hall->ucastRouteList.size(), 1);
        QCOMPARE(hall->ucastRouteList.first()->srcDevId, QStringLiteral("KVR208-1"));
    }

    // Two records under one id (a project can no longer come to hold them): each row renames,
    // copies and deletes its own record.
    void rowsActOnTheirOwnRecord()
    {
        OfflineData *project = OfflineData::instance();
        const auto record = [](const QString &model, const QString &type, const QString &name) {
            auto *dev = new Device_t;
            dev->devId = QStringLiteral("X-1");
            dev->devModel = model;
            dev->devName = name;
            dev->devListInfo.model = model;
            dev->devListInfo.type = type;
            return dev;
        };
        Device_t *first = record(QStringLiteral("AB-24"), QStringLiteral("0"), QStringLiteral("first"));
        Device_t *second = record(QStringLiteral("EF16"), QStringLiteral("1"), QStringLiteral("second"));
        project->insertDevice(first, 0);
        project->insertDevice(second, 1);
        Fixture f;

        second->devName = QStringLiteral("renamed");
        f.list.refreshDevName(second);
        QVERIFY(rowLabeled(f.list, QStringLiteral("AB-24 : first")));
        FormCustomListWidget *row = rowLabeled(f.list, QStringLiteral("EF16 : renamed"));
        QVERIFY(row);

        QSignalSpy added(&f.list, &CustomDevListWidget::signal_addDev);
        emit row->customContextMenuRequested(QPoint(1, 1));
        f.list.slot_copy_widget();
        QCOMPARE(added.size(), 1);
        QCOMPARE(getOfflineDevice(added.first().first().toString())->devModel, QStringLiteral("EF16"));

        emit row->customContextMenuRequested(QPoint(1, 1));
        f.list.slot_del_widget();
        QVERIFY(project->deviceList()->contains(first));
        QVERIFY(!project->deviceList()->contains(second));
        QVERIFY(rowLabeled(f.list, QStringLiteral("AB-24 : first")));
        QVERIFY(!rowLabeled(f.list, QStringLiteral("EF16 : renamed")));
    }

    void renamedDeviceShowsItsNewName()
    {
        Fixture f;
        const QString id = f.add(QStringLiteral("EF16"));
        Device_t *dev = getOfflineDevice(id);
        dev->devName = QStringLiteral("Stage left");
        f.list.refreshDevName(dev);
        QCOMPARE(f.list.deviceRow(id)->uiLabelText(), QStringLiteral("EF16 : Stage left"));
        f.list.refreshDevName(nullptr);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found"); // empty: nothing found
        QTest::addColumn<int>("page");
        QTest::newRow("fragment of a code") << "b-2"
                                            << "" << 0;
        QTest::newRow("code, other case") << "ab-24"
                                          << "AB-24" << 0;
        QTest::newRow("completer text") << "Hosts:EF16:BrandEF16"
                                        << "EF16" << 1;
        QTest::newRow("code within a text") << "which cd8 is it"
                                            << "CD8" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        QFETCH(int, page);
        AddDevForm form(nullptr, kCatalogue);
        form.typeButtons().first()->click();
        form.on_completer_activated(text);
        QCOMPARE(form.pages()->currentWidget()->objectName(),
                 QString::number(page) + QStringLiteral(":listwidget"));
        for (const char *model : {"AB-24", "CD8", "EF16"}) {
            const bool lit =
                form.modelRow(QLatin1String(model))->styleSheet().contains(QLatin1String("95,95,108"));
            QCOMPARE(lit, QLatin1String(model) == found);
        }
    }

    void returnInTheSearchLineClosesTheListAndSearchesOnce()
    {
        AddDevForm form(nullptr, kCatalogue);
        form.show();
        MyLineEdit *line = form.searchLine();
        QCOMPARE(form.searchCompleter()->model()->rowCount(), 3);
        QSignalSpy searches(line, &MyLineEdit::returnPressed);
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("EF16"));
        QTRY_VERIFY_WITH_TIMEOUT(form.searchCompleter()->popup()->isVisible(), WaitLimits::generousMs());
        QTest::keyClick(form.searchCompleter()->popup(), Qt::Key_Return);
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(!form.searchCompleter()->popup()->isVisible());
        QVERIFY(searches.size() >= 1);
        QCOMPARE(form.pages()->currentWidget()->objectName(), QStringLiteral("1:listwidget"));
    }

    void picturesCountsAndAdd()
    {
        {
            OfflineData *project = OfflineData::instance();
            const QMap<QString, CatalogueModel> m = models();
            for (int i = 0; i < 2; ++i)
                project->insertDevice(project->createOfflineDevice(m[QStringLiteral("AB-24")].handOnText, {}),
                                      0);
            Device_t *foreign = project->createOfflineDevice(m[QStringLiteral("CD8")].handOnText, {});
            foreign->devModel = QStringLiteral("ZZ9");
            project->insertDevice(foreign, 0);
        }
        QWidget host;
        host.resize(1600, 1000);
        AddDevForm form(&host, kCatalogue);
        form.showForType(&host, 1);
        QCOMPARE(form.pages()->currentWidget()->objectName(), QStringLiteral("1:listwidget"));
        QCOMPARE(form.modelRow(QStringLiteral("AB-24"))->countLabel()->text(), QStringLiteral("2"));
        QCOMPARE(form.modelRow(QStringLiteral("CD8"))->count(), 0);
        QCOMPARE(form.modelRow(QStringLiteral("EF16"))->count(), 0);
        // No button for type 7: the page shown before stays.
        form.showForType(&host, 7);
        QCOMPARE(form.pages()->currentWidget()->objectName(), QStringLiteral("1:listwidget"));
        form.changeTypeCount(QStringLiteral("ZZ9"), true);
        form.changeTypeCount(QStringLiteral("EF16"), false);
        QCOMPARE(form.modelRow(QStringLiteral("EF16"))->countLabel()->text(), QStringLiteral("-1"));

        // A picture smaller than its label is shown as it is; no picture or no image: empty.
        QCOMPARE(form.modelRow(QStringLiteral("AB-24"))->iconLabel()->pixmap(Qt::ReturnByValue).size(),
                 QSize(20, 10));
        for (const char *code : {"CD8", "EF16"})
            QVERIFY(form.modelRow(QLatin1String(code))->iconLabel()->pixmap(Qt::ReturnByValue).isNull());

        QSignalSpy adds(&form, &AddDevForm::signal_addDev);
        form.modelRow(QStringLiteral("EF16"))->addButton()->click();
        QCOMPARE(adds.size(), 1);
        QCOMPARE(adds.first().at(0).toInt(), 1);
        QVERIFY(adds.first().at(1).toString().contains(QLatin1String("\"type\":\"1\"")));
    }

    // The title drags the dialog; the title's other events (font, hover) are no mouse events and
    // are left alone (the sanitizer build stops on reading them as one).
    void titleDragsTheDialog()
    {
        QWidget host;
        host.resize(1600, 1000);
        AddDevForm form(&host, kCatalogue);
        form.showForType(&host, 1);
        auto *title = form.findChild<QLabel *>(QStringLiteral("title_name_le"));
        QVERIFY(title);
        title->setFont(QFont(QStringLiteral("Sans"), 11));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(title, &enter);
        const QPoint at = form.pos();
        dragBy(title, title->mapToGlobal(QPoint(5, 5)), QPoint(30, 20));
        QCOMPARE(form.pos(), at + QPoint(30, 20));
        // Moves after the release do not drag.
        QMouseEvent move(QEvent::MouseMove, QPoint(9, 9), title->mapToGlobal(QPoint(90, 90)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(title, &move);
        QCOMPARE(form.pos(), at + QPoint(30, 20));
    }

    void contentRowSignals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("parameter"); // checked:title:content, or empty
        QTest::addColumn<QString>("device");    // devId:checked, or empty
        QTest::newRow("parameter unchecked") << "2:5:checkBox" << int(Qt::Unchecked) << "0:2:5"
                                             << "";
        QTest::newRow("partly checked") << "1:3:checkBox" << int(Qt::PartiallyChecked) << "0:1:3"
                                        << "";
        QTest::newRow("form name") << "checkBox" << int(Qt::Unchecked) << ""
                                   << "";
    }

    void contentRowSignals()
    {
        QFETCH(QString, name);
        QFETCH(int, state);
        QFETCH(QString, parameter);
        ContentWidgetForm row;
        QVERIFY(row.checkBox()->isChecked());
        row.checkBox()->setObjectName(name);
        QSignalSpy params(&row, &ContentWidgetForm::signal_checkBox_clicked);
        QSignalSpy devices(&row, &ContentWidgetForm::signal_dev_checkBox_clicked);
        row.checkBox()->setTristate(true);
        row.checkBox()->setCheckState(Qt::CheckState(state));
        QCOMPARE(devices.size(), 0);
        if (parameter.isEmpty()) {
            QCOMPARE(params.size(), 0);
            return;
        }
        QCOMPARE(params.size(), 1);
        const QStringList p = parameter.split(QLatin1Char(':'));
        QCOMPARE(params.first().at(0).toBool(), p.at(0) == QLatin1String("1"));
        QCOMPARE(params.first().at(1).toInt(), p.at(1).toInt());
        QCOMPARE(params.first().at(2).toInt(), p.at(2).toInt());
    }

    void deviceRowAndTitleRow()
    {
        ContentWidgetForm row;
        row.checkBox()->setChecked(false);
        row.checkBox()->setObjectName(QStringLiteral("A-3:devWidget"));
        QSignalSpy devices(&row, &ContentWidgetForm::signal_dev_checkBox_clicked);
        row.checkBox()->click();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first().at(0).toString(), QStringLiteral("A-3"));
        QCOMPARE(devices.first().at(1).toBool(), true);

        TitleWidgetForm title;
        title.showHideButton()->setObjectName(QStringLiteral("4:parameter"));
        QSignalSpy shown(&title, &TitleWidgetForm::signal_showChild);
        QSignalSpy all(&title, &TitleWidgetForm::signal_selectAllChild);
        title.showHideButton()->click();
        title.allButton()->click();
        title.allButton()->click();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first(), QVariantList({true, 4}));
        // Starts all selected: the first press clears the group, the second selects it again.
        QCOMPARE(all.at(0), QVariantList({false, 4}));
        QCOMPARE(all.at(1), QVariantList({true, 4}));
        title.setExpanded(false);
        title.setAllChecked(false);
        QCOMPARE(shown.size(), 1);
        QVERIFY(!title.isShown());
        QVERIFY(!title.allChecked());

        // Hiding the icon twice moves the title once; showing it moves it back.
        const QPoint at = title.nameLabel()->pos();
        title.setIconButtonVisible(false);
        title.setIconButtonVisible(false);
        const int moved = at.x() - title.nameLabel()->x();
        QVERIFY(moved > 0);
        QCOMPARE(moved, title.iconButton()->width() + 5);
        QCOMPARE(title.nameLabel()->y(), at.y());
        title.setIconButtonVisible(true);
        QCOMPARE(title.nameLabel()->pos(), at);
    }
};

QTEST_MAIN(TestOfflineDialogs)
#include "tst_offlinedialogs.moc"
