// The selection dialog's rows and checks, on offline project devices (no network).

#include "core/appmode.h"
#include "offline/contentwidgetform.h"
#include "offline/offlinedata.h"
#include "offline/selectparametersform.h"
#include "offline/titlewidgetform.h"
#include "shell/mysnackbar.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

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
};

QTEST_MAIN(TestSelectParameters)
#include "tst_selectparameters.moc"
