/*
 * Checks how neighbouring inputs are linked and unlinked through group ids shared by their blocks.
 * link() and unlink() build a batch of entries for the device; the blocks take the new ids when
 * apply() is given the confirmed batch, and refused() discards a rejected one. Between the two
 * steps DiagramLinks remembers the source channel and the ids waiting to be freed, so each request
 * has to be followed by its own outcome. The fixture supplies eight channels and sets up existing
 * runs from a short text.
 */
#include "dsp/diagram/core/diagramlinks.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Eight inputs with a compressor and a limiter each; runs given as "2-3:101,102 4-5:103,104".
struct Fixture
{
    // Owns the channels, while the list beside it holds plain pointers to them, so they have to
    // live as long as the fixture.
    std::vector<std::unique_ptr<CInputChannel>> owned;
    DiagramLinks::Channels list;
    DiagramLinks links;

    explicit Fixture(const QString &runs)
    {
        for (int i = 0; i < 8; ++i) {
            auto ch = std::make_unique<CInputChannel>(false, 0.0f, false);
            auto *c = new CCompressItem;
            c->setParamFloat1(-float(i)); // a parameter that tells the channels apart
            ch->insertItem(c, 0);
            ch->insertItem(new CLimitItem, 1);
            // The pointer is taken before the move, which leaves ch empty; the channel itself
            // stays at the same address.
            list.append(ch.get());
            owned.push_back(std::move(ch));
        }
        for (const QString &run : runs.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList range = run.section(QLatin1Char(':'), 0, 0).split(QLatin1Char('-'));
            const QStringList ids = run.section(QLatin1Char(':'), 1, 1).split(QLatin1Char(','));
            // "2-3:101,102" gives block 0 of channels 2 and 3 the id 101, and block 1 the id 102.
            // The range includes both ends.
            for (int c = range.at(0).toInt(); c <= range.at(1).toInt(); ++c)
                for (int j = 0; j < ids.size(); ++j)
                    list.at(c)->getItem(j)->setGroupId(ids.at(j).toInt());
            // Ids are also recorded as used, once each, or the allocator would hand them out
            // again.
            for (const QString &id : ids)
                if (!links.usedLinkGroupIds.contains(id.toInt()))
                    links.usedLinkGroupIds.append(id.toInt());
        }
    }
    float param(int c) const { return list.at(c)->getItem(0)->paramFloat1(); }
};

// Writes an entry as channel.block=id, so 3.1=102 means block 1 of channel 3 gets id 102. The
// order is kept and therefore tested: block 0 of the channels first, then block 1.
QString render(const QJsonArray &arr)
{
    QStringList parts;
    for (const QJsonValue &v : arr) {
        const QJsonObject e = v.toObject();
        parts << QStringLiteral("%1.%2=%3")
                     .arg(e.value(QLatin1String("portIndex")).toString(),
                          e.value(QLatin1String("procIndex")).toString(),
                          e.value(QLatin1String("val")).toString());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TstDiagramLinks : public QObject
{
    Q_OBJECT

private slots:
    // The number b stands for the pair b and b+1. When neither is linked, both get new ids and b
    // is the source. When a run exists, its ids are extended, and the source is a run member that
    // the batch leaves alone, such as 2 for A1 and 5 for C1a.
    void cases_data()
    {
        QTest::addColumn<QString>("runs");
        QTest::addColumn<bool>("isLink");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("pendingFreed");
        // Linking.
        QTest::newRow("A2") << "" << true << 0 << "0.0=101 1.0=101 0.1=102 1.1=102" << 0 << "";
        QTest::newRow("A1") << "1-2:101,102" << true << 0 << "0.0=101 0.1=102" << 2 << "";
        QTest::newRow("B2") << "" << true << 6 << "6.0=101 7.0=101 6.1=102 7.1=102" << 6 << "";
        QTest::newRow("B1") << "5-6:101,102" << true << 6 << "7.0=101 7.1=102" << 5 << "";
        QTest::newRow("C1a") << "4-5:101,102" << true << 3 << "3.0=101 4.0=101 3.1=102 4.1=102" << 5 << "";
        QTest::newRow("C1b") << "" << true << 2 << "2.0=101 3.0=101 2.1=102 3.1=102" << 2 << "";
        QTest::newRow("C2a") << "2-3:101,102" << true << 3 << "3.0=101 4.0=101 3.1=102 4.1=102" << 2 << "";
        // Two runs meet: the right one, 4-5, takes over the ids of the left one, so its own 103
        // and 104 are no longer carried.
        QTest::newRow("C2b") << "2-3:101,102 4-5:103,104" << true << 3 << "4.0=101 4.1=102 5.0=101 5.1=102"
                             << 3 << "";
        // Unlinking.
        QTest::newRow("unlink A2") << "0-1:101,102" << false << 0 << "0.0=-1 1.0=-1 0.1=-1 1.1=-1" << -1
                                   << "101 102";
        QTest::newRow("unlink A1") << "0-2:101,102" << false << 0 << "0.0=-1 0.1=-1" << -1 << "";
        QTest::newRow("unlink B2") << "6-7:101,102" << false << 6 << "6.0=-1 7.0=-1 6.1=-1 7.1=-1" << -1
                                   << "101 102";
        QTest::newRow("unlink B1") << "5-7:101,102" << false << 6 << "7.0=-1 7.1=-1" << -1 << "";
        QTest::newRow("unlink C1a") << "3-5:101,102" << false << 3 << "3.0=-1 3.1=-1" << -1 << "";
        QTest::newRow("unlink C1b") << "3-4:101,102" << false << 3 << "3.0=-1 4.0=-1 3.1=-1 4.1=-1" << -1
                                    << "101 102";
        QTest::newRow("unlink C2a") << "2-4:101,102" << false << 3 << "4.0=-1 4.1=-1" << -1 << "";
        // Both halves are still runs, so the left one keeps 101 and 102, and the right one needs
        // fresh ids, 103 and 104. Sharing the old ids would keep the halves linked.
        QTest::newRow("unlink C2b") << "2-5:101,102" << false << 3 << "4.0=103 4.1=104 5.0=103 5.1=104" << -1
                                    << "";
    }
    void cases()
    {
        QFETCH(QString, runs);
        QFETCH(bool, isLink);
        QFETCH(int, b);
        Fixture f(runs);
        f.links.linkSourceChannel = 6; // left over from an earlier request: never reused
        // The result is not applied here, so the source and the pending ids are seen as they stand
        // while a request is open.
        const QJsonArray arr = isLink ? f.links.link(f.list, b, 0) : f.links.unlink(f.list, b, 0);
        QFETCH(QString, entries);
        QCOMPARE(render(arr), entries);
        QFETCH(int, source);
        QCOMPARE(f.links.linkSourceChannel, source);
        QStringList pending;
        for (int id : f.links.pendingFreedGroupIds)
            pending << QString::number(id);
        QFETCH(QString, pendingFreed);
        QCOMPARE(pending.join(QLatin1Char(' ')), pendingFreed);
        for (const QJsonValue &v : arr)
            QCOMPARE(v.toObject().value(QLatin1String("nodeId")).toString(), QStringLiteral("0"));
    }

    // Linking 2-3 then 3-4, each confirmed: ids 101 and 102, and both take input 2's parameters.
    void linkTwiceCopiesParameters()
    {
        Fixture f{QString()};
        // Passing the batch straight to apply() plays the part of a device that accepted it.
        DiagramLinks::Applied a = f.links.apply(f.links.link(f.list, 2, 0), f.list, {});
        QVERIFY(a.wasLink);
        QCOMPARE(a.channels, QList<int>({2, 3}));
        // Channel 3 started with -3 and now holds the -2 of channel 2, the source.
        QCOMPARE(f.param(3), f.param(2));
        QVERIFY(DiagramLinks::linked(f.list, 2, 3));
        a = f.links.apply(f.links.link(f.list, 3, 0), f.list, {});
        QCOMPARE(f.list.at(4)->getItem(0)->getGroupId(), 101);
        QCOMPARE(f.list.at(4)->getItem(1)->getGroupId(), 102);
        // Channel 4 gets -2 as well. The source of this second link is channel 2, as in row C2a.
        QCOMPARE(f.param(4), f.param(2));
        QCOMPARE(DiagramLinks::linkedChannelSet(2, f.list), QList<int>({2, 3, 4}));
        // The source is cleared after use, so a later batch cannot copy from it.
        QCOMPARE(f.links.linkSourceChannel, -1);
        QCOMPARE(f.links.allocateLinkGroupId(), 103);
    }

    // A C2b link frees the right run's ids at once: the next link reuses them.
    void mergedRunFreesIds()
    {
        Fixture f(QStringLiteral("2-3:101,102 4-5:103,104"));
        f.links.apply(f.links.link(f.list, 3, 0), f.list, {});
        // 101 and 102 are still carried by the merged run, so 103 is the lowest free id.
        QCOMPARE(f.links.allocateLinkGroupId(), 103);
    }

    void unlinkReleasesOnlyAfterSucc()
    {
        Fixture f(QStringLiteral("0-1:101,102"));
        const QJsonArray arr = f.links.unlink(f.list, 0, 0);
        // unlink() has only built the request. If the ids were freed now and the device refused, a
        // new link could be given ids that blocks still carry.
        QCOMPARE(f.links.usedLinkGroupIds.size(), 2);
        // An empty "arr" changed nothing on the device: nothing is released.
        f.links.apply(QJsonArray(), f.list, {});
        QCOMPARE(f.links.usedLinkGroupIds.size(), 2);
        // The empty batch must also have left the pending ids in place, since this call still has
        // to release them.
        const DiagramLinks::Applied a = f.links.apply(arr, f.list, {});
        QVERIFY(!a.wasLink);
        QVERIFY(f.links.usedLinkGroupIds.isEmpty());
        QCOMPARE(f.list.at(0)->getItem(0)->getGroupId(), -1);
    }

    void cutRunIsNotReportedAsLink()
    {
        Fixture f(QStringLiteral("2-5:101,102"));
        const DiagramLinks::Applied a = f.links.apply(f.links.unlink(f.list, 3, 0), f.list, {});
        // The sign of the last id cannot tell the two requests apart, because the cut-off half
        // receives positive ids.
        QVERIFY(!a.wasLink); // last "val" is 104, still an unlink
        QVERIFY(DiagramLinks::linked(f.list, 2, 3));
        QVERIFY(DiagramLinks::linked(f.list, 4, 5));
        QVERIFY(!DiagramLinks::linked(f.list, 3, 4));
    }

    // After a refused batch the used ids are those the blocks carry, and a refused unlink's
    // pending ids are not released by the next batch.
    void refusedBatchRebuilds()
    {
        CDeviceDspData data;
        Fixture f{QString()};
        f.links.unlink(f.list, 0, 0);
        f.links.pendingFreedGroupIds = {101, 102};
        // 150 stands for an id that no block carries; it has to vanish because the list is rebuilt
        // from the configuration and not merely reduced by the pending ids.
        f.links.usedLinkGroupIds = {101, 102, 150};
        f.links.refused(&data);
        QVERIFY(f.links.pendingFreedGroupIds.isEmpty());
        QVERIFY(f.links.usedLinkGroupIds.isEmpty()); // the (empty) configuration carries none
        QCOMPARE(f.links.linkSourceChannel, -1);
    }

    void badEntriesAreSkipped()
    {
        Fixture f{QString()};
        QJsonArray arr;
        // The first three entries name channel 9 of eight, block 7 of two, and a channel that is
        // no number. Reading "x" as 0 would add channel 0 to the result. The valid entry comes
        // last, so a bad one must not end the batch.
        arr.append(QJsonObject{{"nodeId", "0"}, {"portIndex", "9"}, {"procIndex", "0"}, {"val", "101"}});
        arr.append(QJsonObject{{"nodeId", "0"}, {"portIndex", "1"}, {"procIndex", "7"}, {"val", "101"}});
        arr.append(QJsonObject{{"nodeId", "0"}, {"portIndex", "x"}, {"procIndex", "0"}, {"val", "101"}});
        arr.append(QJsonObject{{"nodeId", "0"}, {"portIndex", "1"}, {"procIndex", "0"}, {"val", "105"}});
        const DiagramLinks::Applied a = f.links.apply(arr, f.list, {});
        QCOMPARE(a.channels, QList<int>({1}));
        QCOMPARE(f.list.at(1)->getItem(0)->getGroupId(), 105);
    }

    void differentChainsAreNotLinked()
    {
        Fixture f(QStringLiteral("0-1:101,102"));
        // Block 0 still has the same id on both channels, but channel 1 now lacks its second
        // block. Equal ids are not enough; the chains must match too.
        f.list.at(1)->removeItem(1);
        QVERIFY(!DiagramLinks::linked(f.list, 0, 1));
        // Valid channels are 0 to 7, so asking about a neighbour past the last one gives false
        // instead of reading beyond the list.
        QVERIFY(!DiagramLinks::linked(f.list, 0, 8)); // outside the list
    }
};

QTEST_GUILESS_MAIN(TstDiagramLinks)
#include "tst_diagramlinks.moc"
