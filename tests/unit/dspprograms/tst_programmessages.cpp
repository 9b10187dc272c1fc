/*
 * Checks the texts of the requests sent to a device and the rules for program names. Requests are
 * compared character by character, because the place of "config" at the end is part of what is
 * tested and a parsed object would hide it. Stored names join a two-digit slot number, an
 * underscore and a user name; the name tests cover taking them apart, building them, and the
 * different strictness of the checks. The tests share no state and need no device or files.
 */
#include "dsp/programs/core/programmessages.h"
#include "dsp/programs/core/programnames.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// JSON written with single quotes, which moc reads more safely than raw strings.
QByteArray jb(const char *text)
{
    // Every single quote is replaced, so escaped text such as the "escaped name" row has to be
    // written with real quotes.
    return QByteArray(text).replace('\'', '"');
}

QJsonObject smallConfig()
{
    // A text with a closing brace inside it: only the object's own last brace may go.
    return {{QStringLiteral("version"), QStringLiteral("4")},
            {QStringLiteral("sampleRate"), QStringLiteral("48000")},
            {QStringLiteral("customStr"), QStringLiteral("a}b")}};
}

} // namespace

class TestProgramMessages : public QObject
{
    Q_OBJECT

private slots:
    void builders_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        const QJsonObject cfg = smallConfig();
        // The keys stand in sorted order here, not in the order of smallConfig(), because
        // QJsonObject sorts them.
        const QString cfgText =
            QString::fromLatin1(jb("{'customStr':'a}b','sampleRate':'48000','version':'4'}"));

        QTest::newRow("name list") << makeGetConfigNameArrMsg()
                                   << QString::fromLatin1(
                                          jb("{'ops':'getConfigNameArr','uiTag':'dspUiTag'}"));
        QTest::newRow("default file")
            << makeGetDefaultFileMsg()
            << QString::fromLatin1(jb("{'ops':'getDefaultFile','uiTag':'dspUiTag'}"));
        QTest::newRow("live configuration")
            << makeGetConfigMsg() << QString::fromLatin1(jb("{'ops':'getConfig','uiTag':'dspUiTag'}"));
        QTest::newRow("system default")
            << makeLoadFromFactoryMsg()
            << QString::fromLatin1(jb("{'ops':'loadFromFactory','uiTag':'dspUiTag'}"));
        // The flag is sent as text: true becomes "1" and false "0". It is present in both cases
        // and not left out when false.
        QTest::newRow("fetch to convert")
            << makeGetConfigByNameConvertMsg(QStringLiteral("oldprog"), true)
            << QString::fromLatin1(
                   jb("{'convert':'1','name':'oldprog','ops':'getConfigByName','uiTag':'dspUiTag'}"));
        QTest::newRow("fetch as it is")
            << makeGetConfigByNameConvertMsg(QStringLiteral("07_hall"), false)
            << QString::fromLatin1(
                   jb("{'convert':'0','name':'07_hall','ops':'getConfigByName','uiTag':'dspUiTag'}"));
        // The subTag names the larger task that a request belongs to, here exporting all programs;
        // the plain requests above have none.
        QTest::newRow("fetch for export all")
            << makeGetConfigByNameTaggedMsg(QStringLiteral("03_a"), kExportAllTag)
            << QString::fromLatin1(
                   jb("{'name':'03_a','ops':'getConfigByName','subTag':'exportAll','uiTag':'dspUiTag'}"));
        // Both arguments are strings, so swapping them would still compile. The first, "12_a",
        // must end up as oldName and the second as name.
        QTest::newRow("rename: old name first in, new name first out")
            << makeSaveToFileMsg(QStringLiteral("12_a"), QStringLiteral("12_b"))
            << QString::fromLatin1(
                   jb("{'name':'12_b','oldName':'12_a','ops':'saveToFile','uiTag':'dspUiTag'}"));
        QTest::newRow("load") << makeLoadFromFileMsg(QStringLiteral("03_hall"))
                              << QString::fromLatin1(
                                     jb("{'name':'03_hall','ops':'loadFromFile','uiTag':'dspUiTag'}"));
        QTest::newRow("delete asked by the user")
            << makeDeleteFileMsg(QStringLiteral("05_x"), true)
            << QString::fromLatin1(jb("{'isUser':'1','name':'05_x','ops':'deleteFile','uiTag':'dspUiTag'}"));
        QTest::newRow("follow-up delete")
            << makeDeleteFileMsg(QStringLiteral("05_x"), false)
            << QString::fromLatin1(jb("{'isUser':'0','name':'05_x','ops':'deleteFile','uiTag':'dspUiTag'}"));
        // An ordinary QJsonObject would sort "config" before "name". The head is therefore written
        // first, its closing brace removed and the configuration added after it, which leaves one
        // extra brace to close the whole.
        QTest::newRow("store: config last")
            << makeSaveConfigToFileMsg(QStringLiteral("02_hall"), cfg)
            << QString::fromLatin1(
                   jb("{'name':'02_hall','ops':'saveConfigToFile','uiTag':'dspUiTag','config':")) +
                   cfgText + QStringLiteral("}");
        // The subTag takes its sorted place within the head, before uiTag, and the configuration
        // still follows after all of it.
        QTest::newRow("store for import all")
            << makeSaveConfigToFileTaggedMsg(QStringLiteral("11_b"), cfg, kImportAllTag)
            << QString::fromLatin1(jb("{'name':'11_b','ops':'saveConfigToFile','subTag':'importAll','uiTag':'"
                                      "dspUiTag','config':")) +
                   cfgText + QStringLiteral("}");
        // An empty configuration is sent as {} and not left out.
        QTest::newRow("store an empty configuration")
            << makeSaveConfigToFileMsg(QStringLiteral("01_a"), QJsonObject())
            << QString::fromLatin1(
                   jb("{'name':'01_a','ops':'saveConfigToFile','uiTag':'dspUiTag','config':{}}"));
        // The sample rate comes from the second argument and not from the configuration, which
        // says 48000 here while the request says 96000. It is sent as text.
        QTest::newRow("new default configuration")
            << makeSetFactoryConfigMsg(cfg, 96000)
            << QString::fromLatin1(
                   jb("{'ops':'setFactoryConfig','sampleRate':'96000','uiTag':'dspUiTag','config':")) +
                   cfgText + QStringLiteral("}");
        QTest::newRow("new default, empty configuration")
            << makeSetFactoryConfigMsg(QJsonObject(), 48000)
            << QString::fromLatin1(
                   jb("{'ops':'setFactoryConfig','sampleRate':'48000','uiTag':'dspUiTag','config':{}}"));
        // A quote in a name must be escaped, or it would end the string early and break the
        // request.
        QTest::newRow("escaped name")
            << makeLoadFromFileMsg(QStringLiteral("a\"b"))
            << QStringLiteral("{\"name\":\"a\\\"b\",\"ops\":\"loadFromFile\",\"uiTag\":\"dspUiTag\"}");
    }

    void builders()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
        // Every request is one valid JSON object.
        QJsonParseError error{};
        // Matching the expected text does not prove that the text is valid, as a wrong brace could
        // be in both; parsing it does.
        QVERIFY(QJsonDocument::fromJson(built.toUtf8(), &error).isObject());
    }

    void spliceOnBytes_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("sorted head")
            << QByteArray(jb("{'ops':'setConfig','uiTag':'dspUiTag'}")) << QByteArray(jb("{'version':'4'}"))
            << QByteArray(jb("{'ops':'setConfig','uiTag':'dspUiTag','config':{'version':'4'}}"));
        // With no members before it the configuration must follow without a comma: {} and {} give
        // {"config":{}}.
        QTest::newRow("empty head") << QByteArray("{}") << QByteArray("{}")
                                    << QByteArray(jb("{'config':{}}"));
        // An empty byte array is treated like an empty object, so there need not be a brace to
        // remove.
        QTest::newRow("no head text")
            << QByteArray() << QByteArray(jb("{'a':'1'}")) << QByteArray(jb("{'config':{'a':'1'}}"));
    }

    void spliceOnBytes()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, expected);
        QCOMPARE(spliceConfigLast(head, config), expected);
    }

    void slotNames_data()
    {
        QTest::addColumn<QString>("stored");
        // The four checks differ on purpose. The form looks at the third character and the length,
        // the number at the first two characters, the row check adds the range 1 to 20, and the
        // list file check adds the rule for the user name.
        QTest::addColumn<bool>("slotForm");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("indexesRow");
        QTest::addColumn<bool>("listFileName");
        QTest::newRow("slot 5") << "05_hall" << true << 5 << true << true;
        QTest::newRow("slot 20") << "20_x" << true << 20 << true << true;
        QTest::newRow("slot 0") << "00_x" << true << 0 << false << false;
        // The number is reported as it stands, 25, without a range check; callers that index rows
        // need isSlotProgramName().
        QTest::newRow("slot above 20") << "25_x" << true << 25 << false << false;
        QTest::newRow("one digit") << "5_xy" << false << 0 << false << false;
        QTest::newRow("one digit, underscore third") << "1_abc" << false << 0 << false << false;
        QTest::newRow("leading underscore") << "_abc" << false << 0 << false << false;
        // The underscore is in third place, so the form is accepted, but the sign is not taken as
        // part of a number: the slot is 0, not -5, and no row is indexed.
        QTest::newRow("sign") << "-5_x" << true << 0 << false << false;
        // The number can be read without the form being right: "03_" gives 3, but a slot name
        // needs at least one character after the underscore.
        QTest::newRow("three characters") << "03_" << false << 3 << false << false;
        QTest::newRow("old name") << "abc" << false << 0 << false << false;
        // A name already stored this way still has its row, although a list file with it would be
        // refused.
        QTest::newRow("space in user part") << "03_a b" << true << 3 << true << false;
        // The limit of 40 applies to the user name alone, so the longest stored name has 43
        // characters.
        QTest::newRow("40 character user part")
            << "03_" + QString(40, QLatin1Char('x')) << true << 3 << true << true;
        QTest::newRow("41 character user part")
            << "03_" + QString(41, QLatin1Char('x')) << true << 3 << true << false;
    }

    void slotNames()
    {
        QFETCH(QString, stored);
        QFETCH(bool, slotForm);
        QFETCH(int, slot);
        QFETCH(bool, indexesRow);
        QFETCH(bool, listFileName);
        QCOMPARE(hasSlotForm(stored), slotForm);
        QCOMPARE(programSlotNumber(stored), slot);
        QCOMPARE(isSlotProgramName(stored), indexesRow);
        QCOMPARE(isAcceptedListFileName(stored), listFileName);
    }

    void slotNameRoundTrip()
    {
        // Numbers below 10 are padded to two digits, which keeps the underscore in third place for
        // the functions that read the name back.
        QCOMPARE(programSlotName(9, QStringLiteral("a")), QStringLiteral("09_a"));
        QCOMPARE(programSlotName(10, QStringLiteral("a")), QStringLiteral("10_a"));
        // The user name has an underscore of its own, so taking it apart at the last underscore
        // would wrongly give "2".
        const QString stored = programSlotName(12, QStringLiteral("hall_2"));
        QCOMPARE(programSlotNumber(stored), 12);
        QCOMPARE(programUserName(stored), QStringLiteral("hall_2"));
    }

    void nameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("problem");
        using P = ProgramNameProblem;
        QTest::newRow("letters digits _ -") << "mic_eq-1" << int(P::None);
        QTest::newRow("40 characters") << QString(40, QLatin1Char('a')) << int(P::None);
        QTest::newRow("empty") << QString() << int(P::Empty);
        QTest::newRow("41 characters") << QString(41, QLatin1Char('a')) << int(P::TooLong);
        QTest::newRow("space") << "a b" << int(P::BadCharacters);
        // Needs its own case: in a regular expression, $ also matches before a final line break,
        // so a check ending in it would let this name through.
        QTest::newRow("trailing line break") << "abc\n" << int(P::BadCharacters);
        // Letters outside ASCII are refused although they are letters by Unicode.
        QTest::newRow("not ASCII") << QStringLiteral("程式") << int(P::BadCharacters);
        QTest::newRow("path") << "../x" << int(P::BadCharacters);
    }

    void nameRule()
    {
        QFETCH(QString, name);
        QFETCH(int, problem);
        QCOMPARE(int(checkProgramName(name)), problem);
        // The check for single files must agree with the name rule in every row, so a change to
        // one of them alone fails here.
        QCOMPARE(isAcceptedSingleFileName(name), problem == int(ProgramNameProblem::None));
    }

    void sameSlot()
    {
        const QStringList names{QStringLiteral("12_x"), QStringLiteral("10_y"), QStringLiteral("01_z"),
                                QStringLiteral("01_w")};
        // Slot 1 is not slot 12 or 10 although both begin with "1".
        QCOMPARE(sameSlotName(names, QStringLiteral("01_a")), QStringLiteral("01_z"));
        QCOMPARE(sameSlotName(names, QStringLiteral("02_a")), QString());
        // "1_abc" has no slot form, so it matches nothing, not even the names of slot 1.
        QCOMPARE(sameSlotName(names, QStringLiteral("1_abc")), QString());
    }
};

// The moc output below is needed because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestProgramMessages)
#include "tst_programmessages.moc"
