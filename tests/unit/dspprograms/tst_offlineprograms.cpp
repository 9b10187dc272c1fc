/*
 * Checks the offline program operations, where a device's programs are held in memory as entries
 * of its dspConfigList, beside the default configuration and the live one named "curConfig".
 * Saving takes the contents of the live entry into a named entry, and loading takes a named or
 * default entry back into the live one, which keeps its own name. The operations address a program
 * by row, and a ProgramSlotTable filled from storedNames() links rows to stored names, so the
 * table has to be refreshed when the list has changed. Each test builds its own device, so nothing
 * carries over between tests.
 */
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/core/offlineprograms.h"
#include "dsp/programs/core/programslottable.h"
#include "offline/offlinedevice.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

using R = OfflinePrograms::Result;

// The caller receives a heap object and here hands it to the device's list. The channel counts are
// set before buildDefaultChannels() so that the channels are built for this device's size, which
// the channel mismatch checks of importIntoSlot() depend on. The custom text serves as a marker:
// it tells a test whose contents an entry holds after a save or load.
CDeviceDspData *configFor(const Device_t &dev, const QString &name, int index, const QString &custom)
{
    auto *c = new CDeviceDspData;
    c->setI2sChInNum(dev.phyChNumRx);
    c->setI2sChOutNum(dev.phyChNumTx);
    c->deviceInfo()->chNumIn = dev.phyChNumRx;
    c->deviceInfo()->chNumOut = dev.phyChNumTx;
    c->buildDefaultChannels();
    c->setConfigName(name);
    c->setConfigIndex(index);
    c->setCustomStr(custom);
    return c;
}

// A two-in, two-out device with its default configuration and the live one.
struct Fixture
{
    Device_t dev;
    ProgramSlotTable table;

    // The order of the list matters: the default is entry 0 and the live configuration entry 1,
    // and refusals() removes the live one by that position. The channel counts must be in place
    // before configFor() reads them.
    explicit Fixture(int inputs = 2, int outputs = 2)
    {
        dev.phyChNumRx = inputs;
        dev.phyChNumTx = outputs;
        dev.version = QStringLiteral("3.1.3");
        dev.dspConfigList.append(configFor(dev, QString(), 0, QStringLiteral("default")));
        dev.dspConfigList.append(configFor(dev, QStringLiteral("curConfig"), -1, QStringLiteral("live")));
    }
    CDeviceDspData *live() const { return OfflinePrograms::current(&dev); }
    // The table is filled nowhere else in the fixture, so call this after a save, remove or import
    // before asking the table about rows.
    void refresh() { table.assign(OfflinePrograms::storedNames(&dev)); }
    // Goes through the JSON text and takes its inner "config" object, the form that
    // importProgram() accepts and exportProgram() returns. It needs a live configuration, since
    // live() is dereferenced unchecked.
    QJsonObject liveConfig() const
    {
        return QJsonDocument::fromJson(live()->toJson().toUtf8())
            .object()
            .value(QLatin1String("config"))
            .toObject();
    }
};

} // namespace

class TestOfflinePrograms : public QObject
{
    Q_OBJECT

private slots:
    void saveRenameLoadDelete()
    {
        Fixture f;
        f.refresh();
        // Row 3 and the user name "hall" are joined to the stored name "03_hall", and the new
        // entry gets index 3.
        QCOMPARE(OfflinePrograms::save(&f.dev, f.table, 3, QStringLiteral("hall")), R::Done);
        f.refresh();
        QCOMPARE(OfflinePrograms::storedNames(&f.dev), QStringList{"03_hall"});
        CDeviceDspData *hall = OfflinePrograms::findProgram(&f.dev, QStringLiteral("03_hall"));
        QVERIFY(hall);
        QCOMPARE(hall->getConfigIndex(), 3);
        QCOMPARE(hall->getCustomStr(), QStringLiteral("live"));
        QCOMPARE(f.live()->getConfigName(), QStringLiteral("curConfig"));

        // Saving over the named row replaces its program.
        f.live()->setCustomStr(QStringLiteral("second"));
        // The row is the key, not the name: "03_stage" takes the place of "03_hall" although the
        // names differ, so the row still has one program.
        QCOMPARE(OfflinePrograms::save(&f.dev, f.table, 3, QStringLiteral("stage")), R::Done);
        f.refresh();
        QCOMPARE(OfflinePrograms::storedNames(&f.dev), QStringList{"03_stage"});

        // Makes the live contents differ from the saved ones, so that finding "second" again
        // proves that the load replaced them.
        f.live()->setCustomStr(QStringLiteral("changed"));
        QCOMPARE(OfflinePrograms::load(&f.dev, f.table, 3), R::Done);
        QCOMPARE(f.live()->getCustomStr(), QStringLiteral("second"));
        QCOMPARE(f.live()->getConfigName(), QStringLiteral("curConfig"));
        QCOMPARE(f.dev.currentDspId, 3);
        // The label is built from the row number without its leading zero and the user name. The
        // second argument would show up in the result if row 3 were not found to be a program.
        QCOMPARE(f.table.offlineLabel(f.dev.currentDspId, QStringLiteral("0 x")), QStringLiteral("3 stage"));

        // Row 0 is the system default, which has no stored name and so is found without the
        // table's names.
        QCOMPARE(OfflinePrograms::load(&f.dev, f.table, 0), R::Done);
        QCOMPARE(f.live()->getCustomStr(), QStringLiteral("default"));
        QCOMPARE(f.dev.currentDspId, 0);

        QCOMPARE(OfflinePrograms::remove(&f.dev, 3), R::Done);
        QVERIFY(OfflinePrograms::storedNames(&f.dev).isEmpty());
        // Removing from a row that is already empty is reported as Unchanged, not as Failed.
        QCOMPARE(OfflinePrograms::remove(&f.dev, 3), R::Unchanged);
        QVERIFY(f.live()); // the live configuration is never a program to delete
        QCOMPARE(f.dev.dspConfigList.size(), 2);
    }

    // A catalogue device lists its programs before its defaults (file-name order): the system
    // default is the default at the record's rate, else a default of another rate, never the
    // program that comes first.
    void systemDefaultIsTheDefaultAtTheRecordsRate_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("48 kHz") << 48000 << "default 48k";
        QTest::newRow("96 kHz") << 96000 << "default 96k";
        // There is no default at 44100, so the first default in the list is taken, the one at
        // 96000, and not "01_Speech", which stands before it.
        QTest::newRow("no default at the rate") << 44100 << "default 96k";
    }

    void systemDefaultIsTheDefaultAtTheRecordsRate()
    {
        QFETCH(int, rate);
        QFETCH(QString, loaded);
        Device_t dev;
        dev.phyChNumRx = 2;
        dev.phyChNumTx = 2;
        dev.sampleRate = rate;
        dev.dspConfigList.append(configFor(dev, QStringLiteral("01_Speech"), 1, QStringLiteral("speech")));
        dev.dspConfigList.append(configFor(dev, QString(), 0, QStringLiteral("default 96k")));
        // last() is the entry just appended, so the rate must be set before the next append. The
        // "default 48k" entry gets no rate here: the 48 kHz row relies on a new configuration
        // having 48000.
        dev.dspConfigList.last()->setSampleRate(96000);
        dev.dspConfigList.append(configFor(dev, QString(), 0, QStringLiteral("default 48k")));
        dev.dspConfigList.append(configFor(dev, QStringLiteral("curConfig"), -1, QStringLiteral("live")));
        // Starts on program 1 so that the later check for 0 shows that the load has set it.
        dev.currentDspId = 1;
        ProgramSlotTable table;
        table.assign(OfflinePrograms::storedNames(&dev));
        QCOMPARE(OfflinePrograms::load(&dev, table, 0), R::Done);
        QCOMPARE(OfflinePrograms::current(&dev)->getCustomStr(), loaded);
        QCOMPARE(dev.currentDspId, 0);
        // Loading writes into the live entry and adds none: one program, two defaults and the live
        // configuration remain.
        QCOMPARE(dev.dspConfigList.size(), 4);
    }

    void refusals()
    {
        Fixture f;
        f.refresh();
        QCOMPARE(OfflinePrograms::load(&f.dev, f.table, 5), R::Failed); // empty row
        QCOMPARE(OfflinePrograms::load(&f.dev, f.table, 21), R::Failed);
        // Row 0 holds the system default and cannot be the target of a save, even with a valid
        // name.
        QCOMPARE(OfflinePrograms::save(&f.dev, f.table, 0, QStringLiteral("a")), R::Failed);

        // A named row whose program is at another sample rate: nothing changes.
        f.dev.dspConfigList.append(configFor(f.dev, QStringLiteral("04_x"), 4, QString()));
        // The live configuration is left at its initial rate, so 96000 makes the two differ.
        f.dev.dspConfigList.last()->setSampleRate(96000);
        f.refresh();
        QCOMPARE(OfflinePrograms::save(&f.dev, f.table, 4, QStringLiteral("y")), R::Unchanged);
        QCOMPARE(OfflinePrograms::storedNames(&f.dev), QStringList{"04_x"});

        // Without a live configuration nothing is stored or loaded.
        delete f.dev.dspConfigList.takeAt(1);
        // Entry 1 was the live configuration. takeAt() only takes the pointer out of the list, so
        // the delete is needed to free it; the default and "04_x" remain.
        QVERIFY(!f.live());
        // The two operations report the same missing live configuration differently: Failed from
        // save, NoCurrent from load.
        QCOMPARE(OfflinePrograms::save(&f.dev, f.table, 2, QStringLiteral("a")), R::Failed);
        QCOMPARE(OfflinePrograms::load(&f.dev, f.table, 0), R::NoCurrent);
        QCOMPARE(f.dev.dspConfigList.size(), 2);
    }

    void importIntoSlot()
    {
        Fixture f;
        f.refresh();
        const QJsonObject config = f.liveConfig();
        // The configuration comes from this very device and fits, so the refusal can come only
        // from the row being 0.
        QCOMPARE(OfflinePrograms::importProgram(&f.dev, f.live(), f.table, 0, QStringLiteral("a"), config),
                 OfflinePrograms::ImportResult::NoDefaultImport);
        QCOMPARE(OfflinePrograms::importProgram(&f.dev, f.live(), f.table, 2, QStringLiteral("hall"), config),
                 OfflinePrograms::ImportResult::Done);
        f.refresh();
        QCOMPARE(f.table.rowName(2), QStringLiteral("hall"));
        QCOMPARE(OfflinePrograms::findProgram(&f.dev, QStringLiteral("02_hall"))->getConfigIndex(), 2);

        // Importing over the row replaces its program.
        QCOMPARE(
            OfflinePrograms::importProgram(&f.dev, f.live(), f.table, 2, QStringLiteral("stage"), config),
            OfflinePrograms::ImportResult::Done);
        QCOMPARE(OfflinePrograms::storedNames(&f.dev), QStringList{"02_stage"});

        // A four-input configuration does not fit this device; the row keeps its program.
        Fixture wide(4);
        // Lets the table know row 2 as "stage" before the refused imports, which must leave that
        // program in place.
        f.refresh();
        QCOMPARE(OfflinePrograms::importProgram(&f.dev, f.live(), f.table, 2, QStringLiteral("w"),
                                                wide.liveConfig()),
                 OfflinePrograms::ImportResult::ChannelMismatch);
        QCOMPARE(OfflinePrograms::storedNames(&f.dev), QStringList{"02_stage"});
        // Nor does one of the same inputs and fewer outputs, whose matrix rows have the columns.
        Fixture narrow(2, 1);
        QCOMPARE(OfflinePrograms::importProgram(&f.dev, f.live(), f.table, 2, QStringLiteral("n"),
                                                narrow.liveConfig()),
                 OfflinePrograms::ImportResult::ChannelMismatch);
        QCOMPARE(OfflinePrograms::storedNames(&f.dev), QStringList{"02_stage"});
    }

    void exportSlot()
    {
        Fixture f;
        f.refresh();
        // An empty row is reported as NotFound, before anything has been saved.
        QCOMPARE(OfflinePrograms::exportProgram(&f.dev, f.table, 3).outcome,
                 OfflinePrograms::Export::NotFound);
        OfflinePrograms::save(&f.dev, f.table, 3, QStringLiteral("hall"));
        f.refresh();
        const OfflinePrograms::Export e = OfflinePrograms::exportProgram(&f.dev, f.table, 3);
        QCOMPARE(e.outcome, OfflinePrograms::Export::Ok);
        QCOMPARE(e.program.value(QLatin1String("name")).toString(), QStringLiteral("03_hall"));
        // The id is the row number as text without padding, "3", while the name keeps the
        // two-digit form "03_hall".
        QCOMPARE(e.program.value(QLatin1String("id")).toString(), QStringLiteral("3"));
        // The live configuration has not changed since the save, so the exported contents must
        // equal it exactly.
        QCOMPARE(e.program.value(QLatin1String("config")).toObject(), f.liveConfig());

        // An old-version program of a device of version 4 or later is not converted.
        f.dev.dspConfigList.append(configFor(f.dev, QStringLiteral("abc"), 0, QString()));
        f.dev.version = QStringLiteral("4");
        f.refresh();
        // "abc" has no two-digit prefix, so the table gives it row 1 as an old-version program,
        // while "03_hall" keeps row 3.
        QVERIFY(f.table.isOldVersion(1));
        QCOMPARE(OfflinePrograms::exportProgram(&f.dev, f.table, 1).outcome,
                 OfflinePrograms::Export::WrongVersion);
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// below; without it the meta-object code is not linked in.
QTEST_GUILESS_MAIN(TestOfflinePrograms)
#include "tst_offlineprograms.moc"
