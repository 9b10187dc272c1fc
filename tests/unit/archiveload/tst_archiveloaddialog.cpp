// The load dialog without a network: rows from the project and the registry, exclusive choices,
// the category boxes and the load button's refusals.

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "offline/contentwidgetform.h"
#include "offline/load/onlinedevform.h"
#include "offline/loadofflinedevform.h"
#include "offline/offlinedata.h"
#include "offline/titlewidgetform.h"
#include "pvo_lib/DevManager.h"
#include "shell/detaildialog.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

namespace {

s_dev_detail online(const QString &id, const QString &model, int rx = 2)
{
    s_dev_detail d;
    d.devId = id;
    d.name = id + QStringLiteral(" box");
    d.model = model;
    for (int i = 0; i < rx; ++i)
        d.rxChNameList << QStringLiteral("in");
    d.txChNameList = QStringList{"a", "b"};
    return d;
}

Device_t *archived(const QString &id, const QString &model)
{
    auto *d = new Device_t;
    d->devId = id;
    d->devName = id;
    d->devModel = model.toUpper();
    d->model = model;
    d->chNumRx = 2;
    d->chNumTx = 2;
    return d;
}

// Makes the device library hold an online device at address:port, as its announcement would.
void announce(const QString &devId, const QHostAddress &address, quint16 port)
{
    const QJsonObject o{{"ops", "iAmTambrel"},
                        {"devId", devId},
                        {"name", devId + " box"},
                        {"ip", address.toString()},
                        {"port", QString::number(port)},
                        {"chNumRx", "2"},
                        {"chNumTx", "2"},
                        {"ucastNumRx", "0"},
                        {"ucastNumTx", "0"},
                        {"mcastNumRx", "0"},
                        {"mcastNumTx", "0"},
                        {"sampleRate", "48000"},
                        {"sampleByteNum", "3"},
                        {"pFrameNum", "12"},
                        {"dscp", "46"},
                        {"delayUs", "1000"},
                        {"myClkId", "00-1D-C1-FF-FE-12-34-56"},
                        {"gmClkId", "00-1D-C1-FF-FE-00-00-01"},
                        {"model", "m1"},
                        {"phyChNumRx", "0"},
                        {"phyChNumTx", "0"}};
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    userCallLib_handleUdp_mcast(text.constData(), text.size(), address.toIPv4Address(), 9996);
}

QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestArchiveLoadDialog : public QObject
{
    Q_OBJECT

private:
    LoadOfflineDevForm *m_form = nullptr;

    QString toast() const { return m_form->findChild<MySnackbar *>()->button()->text(); }
    QCheckBox *box(int titleType, int contentType) const
    {
        return m_form->findChild<QCheckBox *>(
            QStringLiteral("%1:%2:checkBox").arg(titleType).arg(contentType));
    }

private slots:
    void initTestCase()
    {
        g_isChinese = true;
        g_deviceRegistry->clear();
        // Inserted by name: "X-1 box", "X-2 box", "Y-1 box", "Z-1 box".
        for (const s_dev_detail &d :
             {online("X-1", "m1"), online("X-2", "m1"), online("Y-1", "m1", 3), online("Z-1", "m2")})
            g_deviceRegistry->insertDevDetail(d);
        OfflineData *project = OfflineData::instance();
        project->clear();
        project->insertDevice(archived("A-1", "m1"), 0);
        project->insertDevice(archived("A-2", "m1"), 1);
        project->insertDevice(archived("A-3", "m1"), 2);
        m_form = new LoadOfflineDevForm;
        m_form->refreshDevList();
    }

    void cleanupTestCase()
    {
        delete m_form;
        OfflineData::destroyInstance();
    }

    void rowsChooseExclusively()
    {
        const QList<OnlineDevForm *> rows = m_form->rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(m_form->devMap(), (QMap<QString, QString>{{"A-1", "X-1"}, {"A-2", "X-2"}}));
        // The third row has only the device with another channel count to offer; it stays on "无".
        QCOMPARE(rows.at(2)->comboBox()->currentIndex(), 0);
        QCOMPARE(items(rows.at(2)->comboBox()), (QStringList{"无", "m1 : Y-1 box【Y-1】"}));
        QCOMPARE(items(rows.at(0)->comboBox()),
                 (QStringList{"无", "m1 : X-1 box【X-1】", "m1 : Y-1 box【Y-1】"}));

        // Row 3 takes Y-1: gone from row 1. Row 1 lets X-1 go: it appears in rows 2 and 3.
        rows.at(2)->comboBox()->setCurrentIndex(1);
        QCOMPARE(m_form->devMap().value("A-3"), QStringLiteral("Y-1"));
        QCOMPARE(rows.at(0)->comboBox()->findText("Y-1", Qt::MatchContains), -1);
        rows.at(0)->comboBox()->setCurrentIndex(0);
        QVERIFY(!m_form->devMap().contains("A-1"));
        QVERIFY(rows.at(1)->comboBox()->findText("X-1", Qt::MatchContains) > 0);
        QVERIFY(rows.at(2)->comboBox()->findText("X-1", Qt::MatchContains) > 0);
        QCOMPARE(rows.at(2)->comboBox()->currentText(), QStringLiteral("m1 : Y-1 box【Y-1】"));
    }

    void categoryBoxesSetFlags()
    {
        box(1, 4)->setChecked(false);
        QVERIFY(!m_form->selectedParams().ptpPriority);
        QVERIFY(m_form->selectedParams().ptpDscp);
        box(1, 4)->setChecked(true);
        // The group's select-all clears all seven device parameters and nothing else.
        m_form->slot_selectAllChild(false, 1);
        for (int f = SelectedParams::SampleRate; f <= SelectedParams::StreamDscp; ++f)
            QVERIFY(!m_form->selectedParams().flag(f));
        QVERIFY(m_form->selectedParams().devName && m_form->selectedParams().dsp);
        QCOMPARE(toast(), QStringLiteral("设置成功"));
        m_form->slot_selectAllChild(true, 1);
        QVERIFY(m_form->selectedParams().streamDscp);
        // Folding a group hides its rows only.
        m_form->slot_showParameterChild(false, 3);
        QListWidget *list = m_form->parameterList();
        int hidden = 0;
        for (int i = 0; i < list->count(); ++i)
            hidden += list->item(i)->isHidden() ? 1 : 0;
        QCOMPARE(hidden, 1);
        m_form->slot_showParameterChild(true, 3);
    }

    // Over a window smaller than the dialog: Tab reaches "Device routes" below what shows, and
    // every list or area holding it scrolls it into view before Space unticks it.
    void tabBringsTheRowIntoView()
    {
        QWidget host;
        host.resize(700, 420);
        LoadOfflineDevForm form(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host, WaitLimits::generousMs()));
        form.show();
        form.refreshDevList();
        auto *routes = form.findChild<QCheckBox *>(QStringLiteral("3:0:checkBox"));
        QVERIFY(routes);
        for (int i = 0; i < 60 && QApplication::focusWidget() != routes; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(routes));
        int areas = 0;
        for (QWidget *w = routes->parentWidget(); w; w = w->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(w);
            if (!area)
                continue;
            ++areas;
            const QRect at(routes->mapTo(area->viewport(), QPoint(0, 0)), routes->size());
            QVERIFY2(area->viewport()->rect().contains(at), qPrintable(area->objectName()));
        }
        QVERIFY(areas >= 2); // the dialog's body and its list
        QTest::keyClick(routes, Qt::Key_Space);
        QVERIFY(!form.selectedParams().route);
    }

    void loadButtonRefuses()
    {
        QSignalSpy started(m_form, &LoadOfflineDevForm::signal_showLoading);
        auto *load = m_form->findChild<QPushButton *>("loadBt");
        const QList<OnlineDevForm *> rows = m_form->rows();
        for (OnlineDevForm *row : rows)
            row->comboBox()->setCurrentIndex(0);
        QVERIFY(m_form->devMap().isEmpty());
        // Nothing chosen wins over nothing ticked.
        for (int t = 0; t <= 4; ++t)
            m_form->slot_selectAllChild(false, t);
        load->click();
        QCOMPARE(toast(), QStringLiteral("请选择要加载的设备"));
        rows.at(1)->comboBox()->setCurrentIndex(1);
        load->click();
        QCOMPARE(toast(), QStringLiteral("请至少选择一个参数"));
        QCOMPARE(started.count(), 0);

        box(0, 0)->setChecked(true);
        load->click();
        QCOMPARE(started.count(), 1);
        // While the job would run, the rows, the boxes and refresh are locked.
        QVERIFY(m_form->isLoading());
        QVERIFY(!m_form->findChild<QPushButton *>("refresh_bt")->isEnabled());
        QVERIFY(!m_form->parameterList()->isEnabled());
        // Nor can it be closed: its result would go unseen.
        QVERIFY(!m_form->findChild<QPushButton *>("cancelBt")->isEnabled());
        QVERIFY(!m_form->findChild<QPushButton *>("closeBt")->isEnabled());
        load->click();
        QCOMPARE(started.count(), 1);
        emit m_form->signal_loadFinished();
        QVERIFY(!m_form->isLoading());
        QVERIFY(m_form->parameterList()->isEnabled());
        QVERIFY(m_form->findChild<QPushButton *>("closeBt")->isEnabled());
    }

    // The detail log is a window of its own but belongs to the dialog: it closes with it, and a
    // run's end never opens it while the dialog is closed.
    void detailLogGoesWithTheDialog()
    {
        m_form->show();
        DetailDialog *log = m_form->detailDialog();
        emit m_form->signal_clearDetailLog();
        emit m_form->signal_appendDetailLog(QStringLiteral("X-1 box setDevName failed"), 0);
        emit m_form->signal_showDetailLog();
        QVERIFY(log->isVisible());
        m_form->findChild<QPushButton *>("closeBt")->click();
        QVERIFY(!m_form->isVisible());
        QVERIFY(!log->isVisible());
        emit m_form->signal_showDetailLog();
        QVERIFY(!log->isVisible());

        m_form->show();
        emit m_form->signal_showDetailLog();
        QVERIFY(log->isVisible());
        m_form->hide();
        QVERIFY(!log->isVisible());

        // Its title follows a language switch.
        QCOMPARE(log->windowTitle(), QStringLiteral("详情信息"));
        g_isChinese = false;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(log, &change);
        g_isChinese = true;
        QCOMPARE(log->windowTitle(), QStringLiteral("Detail Information"));
        QCoreApplication::sendEvent(log, &change);
    }

    // Quitting during a load onto a device that never answers: the main window drops the project,
    // then the dialog goes. The job works on its own copy of the archived devices and ends within
    // moments of the dialog's going.
    void quitDuringLoad()
    {
        QUdpSocket silentDevice;
        QVERIFY(silentDevice.bind(QHostAddress(QHostAddress::LocalHost), 0));
        announce("QL-1", QHostAddress(QHostAddress::LocalHost), silentDevice.localPort());
        QVERIFY(userCallLib_getDevById("QL-1"));
        g_deviceRegistry->insertDevDetail(online("QL-1", "m1"));
        OfflineData *project = OfflineData::instance();
        project->clear();
        Device_t *dev = archived("QA-1", "m1");
        dev->rxChNameList = QStringList{"in 1", "in 2"};
        project->insertDevice(dev, 0);

        auto *form = new LoadOfflineDevForm;
        form->refreshDevList();
        QComboBox *choice = form->rows().first()->comboBox();
        choice->setCurrentIndex(choice->findText("QL-1", Qt::MatchContains));
        QCOMPARE(form->devMap().value("QA-1"), QStringLiteral("QL-1"));
        QSignalSpy finished(form, &LoadOfflineDevForm::signal_loadFinished);
        form->on_loadBt_clicked();
        QVERIFY(form->isLoading());
        // What the menu host does once the overlay shows.
        QVERIFY(form->startLoad());
        QVERIFY(!form->startLoad());
        QTest::qWait(300);
        QVERIFY(form->isLoadRunning());
        OfflineData::destroyInstance();
        QTest::qWait(300);
        QElapsedTimer sinceQuit;
        sinceQuit.start();
        delete form;
        // checked limit: the load stops at the quit instead of reading on
        QVERIFY2(sinceQuit.elapsed() < 3000, "the load went on after its dialog had gone");
        QCOMPARE(finished.size(), 0);
    }
};

QTEST_MAIN(TestArchiveLoadDialog)
#include "tst_archiveloaddialog.moc"
