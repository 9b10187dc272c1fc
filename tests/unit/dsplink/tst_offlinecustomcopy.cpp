// Offline, the custom editor's save goes into the project device's configuration, which the
// channel and matrix pages change directly meanwhile: their changes stay beside the new blocks.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "dialoganswerer.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/matrixnodedata.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "offline/offlinedata.h"
#include "offline/offlinedevice.h"
#include "waitlimits.h"

#include <QPushButton>
#include <QtTest>

// Works through the real dialog with mouse clicks and then reads the device's CDeviceDspData, so
// the pages' wiring is tested along with the save itself.
class TestOfflineCustomCopy : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, failed ones included, so neither the work mode
    // nor the device list reaches the next test.
    void cleanup()
    {
        g_workMode = 0;
        OfflineData::destroyInstance();
    }

    // The order is the point: the block is added to input 2 first, the mute and the crosspoint
    // change while that edit is unsaved, and the save comes last. A save that wrote back a whole
    // earlier copy would undo both changes.
    void projectChangesStayBesideTheNewBlocks()
    {
        g_workMode = 3;
        g_isChinese = false;
        auto *dev = new Device_t;
        dev->devId = QStringLiteral("KVR208-7");
        dev->version = QStringLiteral("3.1.10");
        auto *cur = new CDeviceDspData;
        cur->setConfigName(QStringLiteral("curConfig"));
        cur->deviceInfo()->chNumIn = 4;
        cur->deviceInfo()->chNumOut = 4;
        cur->buildDefaultChannels();
        cur->setI2sChInNum(2);
        cur->setNetChInNum(2);
        dev->dspConfigList << cur;
        OfflineData::instance()->deviceList()->append(dev);
        DevDspDialog w(nullptr, dev->devId);
        w.initOfflineUi(dev->devId);
        w.show();
        DspDiagramForm *page = w.form().pg_diagram;
        QTRY_VERIFY_WITH_TIMEOUT(page->diy_bt->isVisibleTo(page), WaitLimits::generousMs());
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        QPushButton *plus = nullptr;
        // The macro evaluates its expression again on each poll, so the lookup repeats until the
        // button exists. The assignment keeps the found button for the click below.
        QTRY_VERIFY_WITH_TIMEOUT(
            (plus = page->findChild<QPushButton *>(QStringLiteral("addButton:In:2:0"))) &&
                plus->isVisibleTo(page),
            WaitLimits::generousMs());
        QTest::mouseClick(plus, Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("compress_bt")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QPushButton *>(QStringLiteral("COMPRESS:In:2:0")),
                                 WaitLimits::generousMs());

        QTest::mouseClick(w.form().pb_channelvoice, Qt::LeftButton);
        const QList<FormChannel *> &strips = w.form().pg_channelvoice->inChannel()->strips();
        QVERIFY(strips.size() > 1);
        QTest::mouseClick(strips.at(1)->getMuteBt(), Qt::LeftButton);
        QVERIFY(cur->getInputChannels().at(1)->isMute());
        QTest::mouseClick(w.form().pb_matrix, Qt::LeftButton);
        QVERIFY(w.form().pg_matrix->crossButton(2, 3));
        QTest::mouseClick(w.form().pg_matrix->crossButton(2, 3), Qt::LeftButton);
        // The indexes swap here: crossButton takes the input first, while rows() is indexed by
        // output and then input.
        QVERIFY(cur->getMatrix()->rows()[3][2].isOn());

        QTest::mouseClick(w.form().pb_diagram, Qt::LeftButton);
        DialogAnswerer answers; // confirms the save
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("save_bt")), Qt::LeftButton);
        // Waits for the new block to arrive in the configuration. The checks after it mean
        // something only once the save has landed, since both changes were already there before
        // it.
        QTRY_COMPARE_WITH_TIMEOUT(cur->getInputChannels().at(2)->itemCount(), 1, WaitLimits::generousMs());
        QVERIFY(cur->getInputChannels().at(1)->isMute());
        QVERIFY(cur->getMatrix()->rows()[3][2].isOn());
        QVERIFY(!page->hasWorkingCopy());
    }
};

QTEST_MAIN(TestOfflineCustomCopy)
#include "tst_offlinecustomcopy.moc"
