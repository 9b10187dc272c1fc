// The custom editor's working copy against the configuration it was taken from: what the other
// pages changed there meanwhile is carried into the copy, the user's blocks and nodes stay.

#include "dsp/diagram/core/customcopy.h"
#include "dsp/diagram/core/diagramcustom.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/matrixnodedata.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

namespace {

// Four inputs, four outputs; input 0 holds a noise gate at -90 dB.
std::unique_ptr<CDeviceDspData> device()
{
    auto d = std::make_unique<CDeviceDspData>();
    d->deviceInfo()->chNumIn = 4;
    d->deviceInfo()->chNumOut = 4;
    d->buildDefaultChannels();
    auto *gate = new CNoisegateItme;
    gate->setParamFloat1(-90);
    gate->setBypass(false);
    d->getInputChannels().at(0)->insertItem(gate, 0);
    return d;
}

std::unique_ptr<CDeviceDspData> copyOf(const CDeviceDspData &from)
{
    auto to = std::make_unique<CDeviceDspData>();
    *to->deviceInfo() = *from.deviceInfo();
    if (!DiagramCustom::copyConfig(&from, to.get(), true))
        return nullptr;
    return to;
}

QJsonValue j(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

} // namespace

class TestCustomCopy : public QObject
{
    Q_OBJECT

private slots:
    void merge3_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        QTest::newRow("theirs changed") << "\"0\""
                                        << "\"0\""
                                        << "\"1\""
                                        << "\"1\"";
        QTest::newRow("mine changed") << "\"0\""
                                      << "\"1\""
                                      << "\"0\""
                                      << "\"1\"";
        QTest::newRow("both changed: mine") << "\"0\""
                                            << "\"1\""
                                            << "\"2\""
                                            << "\"1\"";
        QTest::newRow("keys apart") << "{\"a\":\"0\",\"b\":\"0\"}"
                                    << "{\"a\":\"1\",\"b\":\"0\"}"
                                    << "{\"a\":\"0\",\"b\":\"2\"}"
                                    << "{\"a\":\"1\",\"b\":\"2\"}";
        QTest::newRow("arrays of one length") << "[\"0\",\"0\"]"
                                              << "[\"1\",\"0\"]"
                                              << "[\"0\",\"2\"]"
                                              << "[\"1\",\"2\"]";
        QTest::newRow("mine's array grew") << "[\"0\"]"
                                           << "[\"0\",\"1\"]"
                                           << "[\"2\"]"
                                           << "[\"0\",\"1\"]";
    }

    void merge3()
    {
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, merged);
        QCOMPARE(CustomCopyBase::merge3(j(qPrintable(base)), j(qPrintable(mine)), j(qPrintable(theirs))),
                 j(qPrintable(merged)));
    }

    // Mute, gain, group name, crosspoint and a block's parameter changed on the device while
    // the copy got a compressor on input 2: the copy ends with both.
    void confirmedChangesJoinTheEdits()
    {
        auto shown = device();
        auto work = copyOf(*shown);
        QVERIFY(work);
        CustomCopyBase base;
        base.take(*shown, *work);
        QVERIFY(!base.hasEdits(*work, *shown));

        work->getInputChannels().at(2)->insertItem(new CCompressItem, 0);
        QVERIFY(base.hasEdits(*work, *shown));

        shown->getInputChannels().at(1)->setMute(true);
        shown->getInputChannels().at(3)->setGainDb(-6);
        (*shown->groups())[4].name = QStringLiteral("Stage");
        shown->getMatrix()->rows()[0][1].setOn(true);
        shown->getInputChannels().at(0)->getItem(0)->setParamFloat1(-42);

        QVERIFY(base.rebase(work.get(), *shown));
        QVERIFY(work->getInputChannels().at(1)->isMute());
        QCOMPARE(work->getInputChannels().at(3)->getGainDb(), -6.0f);
        QCOMPARE(work->groups()->at(4).name, QStringLiteral("Stage"));
        QVERIFY(work->getMatrix()->rows().at(0).at(1).isOn());
        QCOMPARE(work->getInputChannels().at(0)->getItem(0)->paramFloat1(), -42.0f);
        QCOMPARE(work->getInputChannels().at(2)->itemCount(), 1);
        QCOMPARE(work->getInputChannels().at(2)->getItem(0)->getType(), int(CBaseItem::Compress));
        // The compressor is still the user's, the rest is the device's.
        QVERIFY(base.hasEdits(*work, *shown));
        work->getInputChannels().at(2)->removeItem(0);
        QVERIFY(!base.hasEdits(*work, *shown));
    }

    // The user's own value wins where both changed it; a block moved behind a new one keeps
    // taking its own changes; a bypass switched in the copy stays.
    void userEditsWin()
    {
        auto shown = device();
        auto work = copyOf(*shown);
        CustomCopyBase base;
        base.take(*shown, *work);
        work->getInputChannels().at(0)->insertItem(new CCompressItem, 0); // the gate is now second
        work->getInputChannels().at(0)->getItem(1)->setBypass(true);
        shown->getInputChannels().at(0)->getItem(0)->setParamFloat1(-30);
        QVERIFY(base.rebase(work.get(), *shown));
        const CBaseChannel *ch = work->getInputChannels().at(0);
        QCOMPARE(ch->itemCount(), 2);
        QCOMPARE(ch->getItem(1)->paramFloat1(), -30.0f);
        QVERIFY(ch->getItem(1)->isBypass());
        QCOMPARE(ch->getItem(0)->getType(), int(CBaseItem::Compress));
        // A second carry finds the blocks again.
        shown->getInputChannels().at(0)->getItem(0)->setParamFloat1(-20);
        QVERIFY(base.rebase(work.get(), *shown));
        QCOMPARE(work->getInputChannels().at(0)->getItem(1)->paramFloat1(), -20.0f);
    }

    // A deleted block's changes go nowhere; a new automixer's column does not take another
    // column's crosspoints, and the echo-cancellation node keeps its own.
    void removedBlocksAndNewNodes()
    {
        auto shown = device();
        auto *aec = new AecNodeData;
        aec->initArrays(4);
        shown->addAecNode(aec);
        auto work = copyOf(*shown);
        CustomCopyBase base;
        base.take(*shown, *work);
        work->getInputChannels().at(0)->removeItem(0);
        auto *mix = new AutomixNodeData;
        mix->initMaskList(4);
        work->addAutomixNode(mix); // its column goes before the echo-cancellation one
        shown->getInputChannels().at(0)->getItem(0)->setParamFloat1(-10);
        shown->getMatrix()->rows()[1][4].setOn(true); // the echo-cancellation column
        QVERIFY(base.rebase(work.get(), *shown));
        QCOMPARE(work->getInputChannels().at(0)->itemCount(), 0);
        QCOMPARE(work->automixNodes()->size(), 1);
        QVERIFY(!work->getMatrix()->rows().at(1).at(4).isOn());
        QVERIFY(work->getMatrix()->rows().at(1).at(5).isOn());
    }

    // A block deleted and one of its kind added in its place is a new block, even where it
    // takes the freed memory: the old block's later changes do not reach it. Likewise a node.
    void replacedBlockIsNew()
    {
        auto shown = device();
        auto *aec = new AecNodeData;
        aec->initArrays(4);
        shown->addAecNode(aec);
        auto work = copyOf(*shown);
        CustomCopyBase base;
        base.take(*shown, *work);
        const void *old = work->getInputChannels().at(0)->getItem(0);
        work->getInputChannels().at(0)->removeItem(0);
        auto *gate = new CNoisegateItme; // just as the old one was
        gate->setParamFloat1(-90);
        gate->setBypass(false);
        work->getInputChannels().at(0)->insertItem(gate, 0);
        if (gate != old)
            qInfo("the new block did not take the old one's memory");
        const void *oldAec = work->aecNodes()->at(0);
        work->removeAecNode(0);
        auto *aec2 = new AecNodeData;
        aec2->initArrays(4);
        work->addAecNode(aec2);
        if (aec2 != oldAec)
            qInfo("the new node did not take the old one's memory");
        shown->getInputChannels().at(0)->getItem(0)->setParamFloat1(-10);
        shown->aecNodes()->at(0)->setHasAgc(true);
        QVERIFY(base.hasEdits(*work, *shown));
        QVERIFY(base.rebase(work.get(), *shown));
        QCOMPARE(work->getInputChannels().at(0)->itemCount(), 1);
        QCOMPARE(work->getInputChannels().at(0)->getItem(0)->paramFloat1(), -90.0f);
        QVERIFY(!work->aecNodes()->at(0)->hasAgc());
        QVERIFY(base.hasEdits(*work, *shown));
    }

    // Another configuration (other chains) cannot be carried in: the copy stays as it was.
    void otherStructureIsRefused()
    {
        auto shown = device();
        auto work = copyOf(*shown);
        CustomCopyBase base;
        base.take(*shown, *work);
        work->getInputChannels().at(1)->setMute(true);
        shown->getInputChannels().at(3)->insertItem(new CCompressItem, 0);
        shown->getInputChannels().at(2)->setMute(true);
        QVERIFY(!base.rebase(work.get(), *shown));
        QVERIFY(work->getInputChannels().at(1)->isMute());
        QVERIFY(!work->getInputChannels().at(2)->isMute());
        QCOMPARE(work->getInputChannels().at(3)->itemCount(), 0);
        QVERIFY(base.differs(*work));
        QVERIFY(base.hasEdits(*work, *shown));
    }
};

QTEST_GUILESS_MAIN(TestCustomCopy)
#include "tst_customcopy.moc"
