// The dialogs a device window opens from its pages, against a device in the library (no network):
// the window's and its pages' style sheets (a locked window darkens every widget of its pages)
// reach none of them, so each looks as it does on its own.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "dispatchfixture.h"
#include "offline/offlinedata.h"
#include "pvo_lib/DevManager.h"
#include "routing/formstreamroute.h"
#include "routing/stream.h"
#include "stylereach.h"
#include "tools/devtest.h"
#include "tools/showmemorydialog.h"
#include "waitlimits.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const QString kId = QStringLiteral("SB-0301");
const QString kIp = QStringLiteral("127.0.3.231");

void addDevice(int lock)
{
    DispatchFixture::addDevice(kId, kIp,
                               QJsonObject{{QStringLiteral("model"), QStringLiteral("pyx2")},
                                           {QStringLiteral("chNumRx"), QStringLiteral("4")},
                                           {QStringLiteral("chNumTx"), QStringLiteral("4")},
                                           {QStringLiteral("mcastNumTx"), QStringLiteral("4")}});
    updateDevDetail(kId, [lock](s_dev_detail &d) {
        d.model = QStringLiteral("pyx2");
        d.version = QStringLiteral("3.1.10");
        d.devLock = lock;
    });
}

QString describe(const QDialog *d)
{
    return QString::fromLatin1(d->metaObject()->className()) + QLatin1Char(' ') + d->objectName();
}

} // namespace

class TestDialogStyles : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;

private slots:
    void init()
    {
        g_workMode = 0;
        g_isChinese = false;
        m_fixture = new DispatchFixture;
    }

    void cleanup()
    {
        delete m_fixture;
        m_fixture = nullptr;
        g_workMode = 0;
        OfflineData::destroyInstance();
    }

    // Every dialog window the device window holds for its pages (stream information and route,
    // the maintenance page's memory text) and the one its memory button opens.
    void dialogsKeepTheirOwnLook_data()
    {
        QTest::addColumn<QString>("opener"); // empty: the dialogs the window holds
        QTest::addColumn<int>("lock");
        for (int lock : {0, 1}) {
            const char *state = lock ? "locked" : "open";
            QTest::addRow("held dialogs, %s", state) << QString() << lock;
            QTest::addRow("maintenance memory text, %s", state) << QStringLiteral("pb_memory") << lock;
        }
    }

    void dialogsKeepTheirOwnLook()
    {
        QFETCH(QString, opener);
        QFETCH(int, lock);
        addDevice(lock);
        g_workMode = 1; // the maintenance console (memory text) shows in this mode
        DeviceWindow dw;
        dw.copyData(kId);
        QTRY_COMPARE_WITH_TIMEOUT(dw.devtestPage()->devId(), kId, WaitLimits::generousMs());
        dw.refreshLock();
        dw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dw));

        // Each page in place, as the user's first switch to it puts it.
        for (const char *name : {"devinit_bt", "transferrate_bt", "dsp_bt", "channel_bt", "delay_bt", "clock_bt",
                                 "test_bt"}) {
            auto *pageButton = dw.findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(pageButton, name);
            if (pageButton->isVisible() && pageButton->isEnabled() && QLatin1String(name) != QLatin1String("dsp_bt"))
                QTest::mouseClick(pageButton, Qt::LeftButton);
        }

        QStringList reached;
        QStringList seen;
        const auto check = [&](QDialog *d) {
            seen << describe(d);
            if (StyleReach::reachedFromOutside(d))
                reached << describe(d) + QStringLiteral(" <- ") +
                               StyleReach::inheritedSheets(d).join(QStringLiteral(" | "));
        };
        if (opener.isEmpty()) {
            // The small dialogs drawn inside the window (lock, password, value boxes) are part
            // of its look; the windows of their own are not.
            QList<QDialog *> held;
            held << dw.devtestPage()->memoryDialog() << dw.streamPage()->routeDialog();
            for (QDialog *d : dw.findChildren<QDialog *>()) {
                if (d->isWindow() && !held.contains(d))
                    held << d;
            }
            for (QDialog *d : held)
                check(d);
        } else {
            QTest::mouseClick(dw.findChild<QPushButton *>(QStringLiteral("test_bt")), Qt::LeftButton);
            auto *button = dw.findChild<QPushButton *>(opener);
            QVERIFY2(button && button->isVisible(), qPrintable(opener));
            QTimer watch;
            bool done = false;
            connect(&watch, &QTimer::timeout, this, [&] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    auto *d = qobject_cast<QDialog *>(w);
                    if (!d || !d->isVisible() || done)
                        continue;
                    done = true;
                    check(d);
                    d->reject();
                }
            });
            watch.start(20);
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(done, WaitLimits::generousMs());
        }
        QVERIFY(!seen.isEmpty());
        QVERIFY2(reached.isEmpty(), qPrintable(reached.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestDialogStyles)
#include "tst_dialogstyles.moc"
