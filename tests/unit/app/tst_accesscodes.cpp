/*
 * Checks which entered codes open a tool, first with the built-in entries alone and then with
 * entries written to a settings file. Each test works on the same path in a temporary folder, and
 * init() removes the file beforehand, so no test sees another's settings. A test that overrides a
 * code writes a salted entry with makeEntry() and then builds an AccessCodes on that file. The
 * last test calls the static functions directly, without a file.
 */
#include "app/accesscodes.h"
#include "app/settingskeys.h"

#include <QtTest>

class TestAccessCodes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString ini() const { return m_dir.filePath(QStringLiteral("UserConfig.ini")); }

private slots:
    // Qt Test calls this before each test function and each data row, so every one starts without
    // settings. Removing a file that is not there does no harm.
    void init() { QFile::remove(ini()); }

    // Without settings the codes the tools shipped with still open them.
    void builtIn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        const QString full = QLatin1String(SettingsKeys::AccessFactoryTestFull);
        const QString restricted = QLatin1String(SettingsKeys::AccessFactoryTestRestricted);
        QTest::newRow("full, right") << full << "2574" << true;
        QTest::newRow("full, blanks around") << full << "  2574\t " << true;
        QTest::newRow("full, wrong") << full << "2575" << false;
        // The code of another tool is refused: a code counts for its own key only.
        QTest::newRow("full, other code") << full << "4719" << false;
        QTest::newRow("full, empty") << full << "" << false;
        // Blanks are dropped at the ends only, not within the code.
        QTest::newRow("full, blank inside") << full << "25 74" << false;
        QTest::newRow("restricted, right") << restricted << "4719" << true;
        QTest::newRow("restricted, blanks") << restricted << " 4719" << true;
        QTest::newRow("restricted, wrong") << restricted << "2574" << false;
        const QString dsp = QLatin1String(SettingsKeys::AccessDspCustom);
        QTest::newRow("dsp custom, right") << dsp << "3142" << true;
        QTest::newRow("dsp custom, blanks around") << dsp << " 3142  " << true;
        QTest::newRow("dsp custom, letter added") << dsp << "3142a" << false;
        QTest::newRow("dsp custom, wrong") << dsp << "3141" << false;
        // A key without any entry opens nothing, whatever is entered.
        QTest::newRow("unknown key") << "noSuchTool"
                                     << "2574" << false;
    }

    void builtIn()
    {
        QFETCH(QString, key);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        // The Latin-1 copy of the key lives until the end of the statement, so the pointer stays
        // valid during the call.
        QCOMPARE(AccessCodes(ini()).accepts(key.toLatin1().constData(), entered), accepted);
    }

    void overriddenInSettings()
    {
        {
            // The inner block matters: QSettings writes the file at the latest when it is
            // destroyed, so the entry is on disk before AccessCodes is built.
            QSettings s(ini(), QSettings::IniFormat);
            s.setValue(QStringLiteral("access/factoryTestFull"),
                       AccessCodes::makeEntry(QStringLiteral("9c!x")));
        }
        const AccessCodes codes(ini());
        // Blanks around the code are ignored for an overridden entry too.
        QVERIFY(codes.accepts(SettingsKeys::AccessFactoryTestFull, QStringLiteral(" 9c!x ")));
        QVERIFY(!codes.accepts(SettingsKeys::AccessFactoryTestFull, QStringLiteral("2574")));
        // The other key still has its built-in digest.
        QVERIFY(codes.accepts(SettingsKeys::AccessFactoryTestRestricted, QStringLiteral("4719")));
    }

    // A management code set in "UserConfig.ini" replaces the shipped one.
    void dspCustomFromSettings()
    {
        {
            QSettings s(ini(), QSettings::IniFormat);
            s.setValue(QStringLiteral("access/dspCustom"), AccessCodes::makeEntry(QStringLiteral("7781")));
        }
        const AccessCodes codes(ini());
        QVERIFY(codes.accepts(SettingsKeys::AccessDspCustom, QStringLiteral("7781")));
        QVERIFY(!codes.accepts(SettingsKeys::AccessDspCustom, QStringLiteral("3142")));
        QVERIFY(!AccessCodes::builtInEntry(SettingsKeys::AccessDspCustom).contains(QStringLiteral("3142")));
    }

    void malformedSettingLocks()
    {
        {
            QSettings s(ini(), QSettings::IniFormat);
            // This is the right code, but as plain text and not as an entry from makeEntry(). The
            // tool must stay shut, so neither a plain comparison nor a return to the built-in
            // entry may happen.
            s.setValue(QStringLiteral("access/factoryTestRestricted"), QStringLiteral("4719"));
        }
        // The expected warning has to be announced before the call, and the test fails if it does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("malformed access entry")));
        QVERIFY(
            !AccessCodes(ini()).accepts(SettingsKeys::AccessFactoryTestRestricted, QStringLiteral("4719")));
    }

    void entries()
    {
        const QString a = AccessCodes::makeEntry(QStringLiteral("1234"));
        const QString b = AccessCodes::makeEntry(QStringLiteral("1234"));
        QVERIFY(a != b); // fresh salt each time
        QVERIFY(!a.contains(QStringLiteral("1234")));
        QVERIFY(AccessCodes::matches(a, QStringLiteral("1234")) &&
                AccessCodes::matches(b, QStringLiteral("1234")));
        QVERIFY(!AccessCodes::matches(a, QStringLiteral("12345")));
        // An entry with nothing in its salt and digest must not be opened by an empty code.
        QVERIFY(!AccessCodes::matches(QStringLiteral("sha256$$"), QString()));
        // The built-in entries are digests, not the codes.
        QVERIFY(
            !AccessCodes::builtInEntry(SettingsKeys::AccessFactoryTestFull).contains(QStringLiteral("2574")));
    }
};

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAccessCodes)
#include "tst_accesscodes.moc"
