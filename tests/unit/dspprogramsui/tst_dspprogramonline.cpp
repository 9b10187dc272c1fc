// The program page on a device, with the device's answers handed in as the DSP window passes
// them: what a question's "Yes" acts on after the list was read again while it was open, and
// answers that come long after their request.

#include "core/appmode.h"
#include "dialoganswerer.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/programs/programitemform.h"
#include "inputanswerer.h"
#include "modalcatcher.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kDev = QStringLiteral("PRG-ONLINE");

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString reply(QJsonObject o)
{
    o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    o.insert(QStringLiteral("devId"), kDev);
    if (!o.contains(QLatin1String("result")))
        o.insert(QStringLiteral("result"), QStringLiteral("succ"));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString listReply(const QStringList &names)
{
    return reply({{"ops", "getConfigNameArr"}, {"nameArr", QJsonArray::fromStringList(names)}});
}

} // namespace

class TestDspProgramOnline : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    CDeviceDspData m_data;
    DspProgramForm *m_page = nullptr;
    QStringList m_udp;
    QStringList m_tcp;

    QString toast() const { return m_page->snackbar()->button()->text(); }
    void click(const char *name) { m_page->findChild<QPushButton *>(QLatin1String(name))->click(); }
    static QString tx(const char *source) { return QCoreApplication::translate("DspProgramForm", source); }

    QStringList sent(const QStringList &texts, const QString &ops) const
    {
        QStringList found;
        for (const QString &t : texts) {
            if (parse(t).value(QLatin1String("ops")).toString() == ops)
                found << t;
        }
        return found;
    }

    // What the DSP window does after it has read the configuration (again): the list is asked
    // for and answered, then the label.
    void readList(const QStringList &names, const QString &defaultFile = QString())
    {
        m_page->setDevice(kDev, &m_data);
        m_page->handleMessage(listReply(names));
        m_page->handleMessage(reply({{"ops", "getDefaultFile"}, {"name", defaultFile}}));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path()); // the page remembers its folder in ./Config.ini
        g_workMode = 0;
    }

    // The device holds 01_Alpha and 02_Beta; program 2 is selected.
    void init()
    {
        m_page = new DspProgramForm;
        m_udp.clear();
        m_tcp.clear();
        connect(m_page, &DspProgramForm::signal_sendMsg, this, [this](const QString &m) { m_udp << m; });
        connect(m_page, &DspProgramForm::signal_sendTcpMsg, this, [this](const QString &m) { m_tcp << m; });
        readList({QStringLiteral("01_Alpha"), QStringLiteral("02_Beta")});
        QCOMPARE(m_page->row(2)->getName(), QStringLiteral("Beta"));
        QCOMPARE(m_page->currentLabel()->text(), tx("0 系统默认"));
        m_page->checkIndex(2);
        m_udp.clear();
    }

    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
    }

    // While a question is open another client changes the device and the window reads the list
    // again. "Yes" acts only on the program the question named.
    void answerActsOnTheNamedProgram_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("reread");
        QTest::addColumn<QString>("defaultFile");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("name");  // what is sent; empty: nothing
        QTest::addColumn<QString>("toast"); // when nothing is sent

        const QStringList replaced{QStringLiteral("01_Alpha"), QStringLiteral("02_Gamma")};
        const QStringList same{QStringLiteral("01_Alpha"), QStringLiteral("02_Beta")};
        const QStringList filled{QStringLiteral("01_Alpha"), QStringLiteral("02_Beta"),
                                 QStringLiteral("03_Other")};
        const QString changed = tx("程式%1已改变，未执行操作");
        const QString beta = changed.arg(QStringLiteral("2 Beta"));
        QTest::newRow("delete, slot replaced") << 2 << "pb_delete" << replaced << ""
                                               << "deleteFile"
                                               << "" << beta;
        QTest::newRow("delete, slot emptied")
            << 2 << "pb_delete" << QStringList{QStringLiteral("01_Alpha")} << ""
            << "deleteFile"
            << "" << beta;
        QTest::newRow("delete, list unchanged") << 2 << "pb_delete" << same << ""
                                                << "deleteFile"
                                                << "02_Beta"
                                                << "";
        QTest::newRow("delete, now the program in use") << 2 << "pb_delete" << same << "02_Beta"
                                                        << "deleteFile"
                                                        << "" << tx("不能删除当前使用的程式");
        QTest::newRow("load, slot replaced") << 2 << "pb_load" << replaced << ""
                                             << "loadFromFile"
                                             << "" << beta;
        QTest::newRow("load, list unchanged") << 2 << "pb_load" << same << ""
                                              << "loadFromFile"
                                              << "02_Beta"
                                              << "";
        QTest::newRow("save over, slot replaced") << 2 << "pb_save" << replaced << ""
                                                  << "saveToFile"
                                                  << "" << beta;
        QTest::newRow("save over, list unchanged") << 2 << "pb_save" << same << ""
                                                   << "saveToFile"
                                                   << "02_Hall"
                                                   << "";
        QTest::newRow("save into an empty slot that filled") << 3 << "pb_save" << filled << ""
                                                             << "saveToFile"
                                                             << "" << changed.arg(3);
    }

    void answerActsOnTheNamedProgram()
    {
        QFETCH(int, slot);
        QFETCH(QString, button);
        QFETCH(QStringList, reread);
        QFETCH(QString, defaultFile);
        QFETCH(QString, ops);
        QFETCH(QString, name);
        QFETCH(QString, toast);
        m_page->checkIndex(slot);
        bool rereadDone = false;
        const auto rereadOnce = [&] {
            if (!rereadDone) {
                rereadDone = true;
                readList(reread, defaultFile);
            }
        };
        DialogAnswerer answers;
        answers.hold = [&] {
            rereadOnce();
            return false;
        };
        InputAnswerer input;
        input.texts = QStringList{QStringLiteral("Hall")};
        input.onBox = rereadOnce;
        m_udp.clear();
        click(button.toLatin1().constData());
        QVERIFY(rereadDone);
        const QStringList requests = sent(m_udp, ops);
        if (name.isEmpty()) {
            QVERIFY2(requests.isEmpty(), qPrintable(requests.join(QLatin1Char(' '))));
            QCOMPARE(this->toast(), toast);
        } else {
            QCOMPARE(requests.size(), 1);
            QCOMPARE(parse(requests.first()).value(QLatin1String("name")).toString(), name);
        }
    }

    // An import over a slot asks first; the file chosen after it goes into the slot only while
    // the slot still holds what the question replaced, and after the store the page deletes that
    // program, not whatever the slot shows by then.
    void importReplacesTheNamedProgram()
    {
        const QString file = m_dir.filePath(QStringLiteral("hall.dt"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"config":{"version":"4","nodeArr":[]},"name":"Hall"})");
        }
        DialogAnswerer answers;
        ModalCatcher modal;
        bool reread = false;
        answers.hold = [&] {
            if (!reread) {
                reread = true;
                readList({QStringLiteral("01_Alpha"), QStringLiteral("02_Gamma")});
            }
            return false;
        };
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        click("pb_import");
        QVERIFY(reread);
        QVERIFY(sent(m_tcp, QStringLiteral("saveConfigToFile")).isEmpty());
        QCOMPARE(toast(), tx("程式%1已改变，未执行操作").arg(QStringLiteral("2 Beta")));

        // Confirmed over Gamma; the slot changes again before the device answers the store.
        answers.hold = nullptr;
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        click("pb_import");
        QCOMPARE(sent(m_tcp, QStringLiteral("saveConfigToFile")).size(), 1);
        readList({QStringLiteral("01_Alpha"), QStringLiteral("02_Delta")});
        m_udp.clear();
        m_page->handleMessage(reply({{"ops", "saveConfigToFile"}, {"name", "02_Hall"}}));
        QCOMPARE(toast(), tx("导入成功"));
        const QStringList deletions = sent(m_udp, QStringLiteral("deleteFile"));
        QCOMPARE(deletions.size(), 1);
        QCOMPARE(parse(deletions.first()).value(QLatin1String("name")).toString(),
                 QStringLiteral("02_Gamma"));
        QCOMPARE(parse(deletions.first()).value(QLatin1String("isUser")).toString(), QStringLiteral("0"));
    }

    // A device that answers a minute late: a list, a deletion, a load and a factory load asked
    // for now and answered after more than half a minute are still taken, each with its message
    // and what follows it.
    void lateAnswersAreTaken()
    {
        DialogAnswerer answers;
        click("pb_delete");
        m_page->checkIndex(1);
        click("pb_load");
        m_page->checkIndex(0);
        click("pb_load");
        m_page->setDevice(kDev, &m_data);
        QCOMPARE(sent(m_udp, QStringLiteral("deleteFile")).size(), 1);
        QCOMPARE(sent(m_udp, QStringLiteral("loadFromFile")).size(), 1);
        QCOMPARE(sent(m_udp, QStringLiteral("loadFromFactory")).size(), 1);
        QCOMPARE(sent(m_udp, QStringLiteral("getConfigNameArr")).size(), 1);

        // Longer than any wait the page ever had.
        QTest::qWait(31000);

        m_udp.clear();
        m_page->handleMessage(reply({{"ops", "deleteFile"}, {"isUser", "1"}}));
        QCOMPARE(toast(), tx("删除成功"));
        QCOMPARE(sent(m_udp, QStringLiteral("getConfigNameArr")).size(), 1);

        m_page->handleMessage(reply({{"ops", "loadFromFile"}}));
        QCOMPARE(toast(), tx("加载成功"));
        QCOMPARE(sent(m_tcp, QStringLiteral("getConfig")).size(), 1);

        m_page->handleMessage(reply({{"ops", "loadFromFactory"}, {"result", "fail"}}));
        QCOMPARE(toast(), tx("加载失败"));

        // Both list requests are answered, in an order that cannot be told: the page reads again
        // and shows what that read returns.
        m_udp.clear();
        m_page->handleMessage(listReply({QStringLiteral("01_Alpha")}));
        m_page->handleMessage(listReply({QStringLiteral("01_Alpha"), QStringLiteral("04_Late")}));
        QCOMPARE(sent(m_udp, QStringLiteral("getConfigNameArr")).size(), 1);
        m_page->handleMessage(listReply({QStringLiteral("01_Alpha"), QStringLiteral("04_Late")}));
        QCOMPARE(m_page->row(2)->getName(), QString());
        QCOMPARE(m_page->row(4)->getName(), QStringLiteral("Late"));
    }

    // Two list reads in flight, answered in either order: an answer that cannot be told from
    // the other's is not shown as the device's state; once both are in the page reads again and
    // shows what that read returns, never the older list after the newer one.
    void listAnswersInAnyOrder_data()
    {
        QTest::addColumn<bool>("newerFirst");
        QTest::newRow("older answered last") << true;
        QTest::newRow("in order") << false;
    }

    void listAnswersInAnyOrder()
    {
        QFETCH(bool, newerFirst);
        const QStringList older{QStringLiteral("01_Alpha"), QStringLiteral("02_Beta")};
        const QStringList newer{QStringLiteral("01_Alpha"), QStringLiteral("03_New")};
        m_page->setDevice(kDev, &m_data);
        m_page->setDevice(kDev, &m_data);
        m_udp.clear();
        m_page->handleMessage(listReply(newerFirst ? newer : older));
        m_page->handleMessage(listReply(newerFirst ? older : newer));
        // Neither is known to be the newer read's: the page asks once more.
        QCOMPARE(sent(m_udp, QStringLiteral("getConfigNameArr")).size(), 1);
        QCOMPARE(m_page->row(2)->getName(), QStringLiteral("Beta")); // as before the reads
        m_page->handleMessage(listReply(newer));
        QCOMPARE(m_page->row(2)->getName(), QString());
        QCOMPARE(m_page->row(3)->getName(), QStringLiteral("New"));
        QCOMPARE(sent(m_udp, QStringLiteral("getDefaultFile")).size(), 1);
        // Nothing more is owed: a late copy of the older list is no answer of ours.
        m_page->handleMessage(listReply(older));
        QCOMPARE(m_page->row(3)->getName(), QStringLiteral("New"));
    }

    // 20 list reads answered in order, the device changing meanwhile: the rows end on the
    // device's list, not on an answer that happened to be the 16th.
    void manyListReadsInFlight()
    {
        for (int i = 0; i < 20; ++i)
            m_page->setDevice(kDev, &m_data);
        m_udp.clear();
        for (int i = 1; i <= 20; ++i)
            m_page->handleMessage(listReply({QStringLiteral("%1_List").arg(i, 2, 10, QLatin1Char('0'))}));
        QCOMPARE(sent(m_udp, QStringLiteral("getConfigNameArr")).size(), 1);
        m_page->handleMessage(listReply({QStringLiteral("20_List")}));
        QCOMPARE(m_page->row(20)->getName(), QStringLiteral("List"));
        for (int n = 1; n < 20; ++n)
            QCOMPARE(m_page->row(n)->getName(), QString());
    }

    // Each confirmed deletion, load and save gets its message, however many are in flight.
    void everyConfirmationIsTold_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("deletions") << "pb_delete"
                                   << reply({{"ops", "deleteFile"}, {"isUser", "1"}, {"name", "02_Beta"}})
                                   << tx("删除成功");
        QTest::newRow("loads") << "pb_load" << reply({{"ops", "loadFromFile"}}) << tx("加载成功");
        QTest::newRow("saves") << "pb_save"
                               << reply({{"ops", "saveToFile"}, {"name", "02_Beta"}, {"oldName", "02_Beta"}})
                               << tx("保存成功");
    }

    void everyConfirmationIsTold()
    {
        QFETCH(QString, button);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        const int inFlight = 20;
        DialogAnswerer answers;
        InputAnswerer input;
        for (int i = 0; i < inFlight; ++i) {
            input.texts = QStringList{QStringLiteral("Beta")};
            click(button.toLatin1().constData());
        }
        QCOMPARE(sent(m_udp, parse(answer).value(QLatin1String("ops")).toString()).size(), inFlight);
        int told = 0;
        for (int i = 0; i < inFlight; ++i) {
            m_page->snackbar()->button()->setText(QString());
            m_page->handleMessage(answer);
            if (toast() == message)
                ++told;
        }
        QCOMPARE(told, inFlight);
    }

    // While the user's save over program 2 waits, a "succ" that names another old program
    // deletes nothing: the device is read again instead. The save's own answer then deletes the
    // program the user replaced.
    void saveAnswerDeletesOnlyWhatTheUserReplaced()
    {
        InputAnswerer input;
        input.texts = QStringList{QStringLiteral("Hall")};
        click("pb_save");
        QCOMPARE(sent(m_udp, QStringLiteral("saveToFile")).size(), 1);
        m_udp.clear();
        m_page->handleMessage(reply({{"ops", "saveToFile"}, {"name", "02_Hall"}, {"oldName", "01_Alpha"}}));
        QVERIFY2(sent(m_udp, QStringLiteral("deleteFile")).isEmpty(),
                 qPrintable(m_udp.join(QLatin1Char(' '))));
        QCOMPARE(sent(m_udp, QStringLiteral("getConfigNameArr")).size(), 1);
        m_page->handleMessage(reply({{"ops", "saveToFile"}, {"name", "02_Hall"}, {"oldName", "02_Beta"}}));
        QCOMPARE(toast(), tx("保存成功"));
        const QStringList deletions = sent(m_udp, QStringLiteral("deleteFile"));
        QCOMPARE(deletions.size(), 1);
        QCOMPARE(parse(deletions.first()).value(QLatin1String("name")).toString(), QStringLiteral("02_Beta"));
        QCOMPARE(parse(deletions.first()).value(QLatin1String("isUser")).toString(), QStringLiteral("0"));
    }

    // Two list reads overlap and the answer to one is lost: once it is overdue the page reads
    // again and shows that read, without the window being reopened.
    void lostListAnswerIsGivenUp()
    {
        m_page->setDevice(kDev, &m_data);
        m_page->setDevice(kDev, &m_data);
        m_udp.clear();
        const QStringList now{QStringLiteral("01_Alpha"), QStringLiteral("03_New")};
        m_page->handleMessage(listReply(now));
        QCOMPARE(m_page->row(2)->getName(), QStringLiteral("Beta")); // not known to be the newer's
        QVERIFY(m_udp.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(sent(m_udp, QStringLiteral("getConfigNameArr")).size(), 1,
                                  ProgramWaits::kMinGiveUpMs + WaitLimits::generousMs());
        m_page->handleMessage(listReply(now));
        QCOMPARE(m_page->row(2)->getName(), QString());
        QCOMPARE(m_page->row(3)->getName(), QStringLiteral("New"));
        // The label is asked for after the list, and later reads are shown as before.
        QCOMPARE(sent(m_udp, QStringLiteral("getDefaultFile")).size(), 1);
        readList({QStringLiteral("01_Alpha")});
        QCOMPARE(m_page->row(3)->getName(), QString());
    }

    // Program 2 runs; program 1 is loaded and the label read after it is lost. Until a label
    // read is in, no deletion is offered as if program 1 did not run; the page reads the label
    // again once the answer is overdue, and then refuses to delete the program in use.
    void lostLabelAnswerIsGivenUp()
    {
        readList({QStringLiteral("01_Alpha"), QStringLiteral("02_Beta")}, QStringLiteral("02_Beta"));
        QCOMPARE(m_page->currentLabel()->text(), QStringLiteral("2 Beta"));
        DialogAnswerer answers;
        m_page->checkIndex(1);
        click("pb_load");
        m_page->handleMessage(reply({{"ops", "loadFromFile"}}));
        QCOMPARE(toast(), tx("加载成功"));
        m_udp.clear();
        const int questions = answers.questions.size();
        click("pb_delete");
        QCOMPARE(toast(), tx("正在读取当前程式，请稍候"));
        QCOMPARE(answers.questions.size(), questions);
        QVERIFY(sent(m_udp, QStringLiteral("deleteFile")).isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(sent(m_udp, QStringLiteral("getDefaultFile")).size(), 1,
                                  ProgramWaits::kMinGiveUpMs + WaitLimits::generousMs());
        m_page->handleMessage(reply({{"ops", "getDefaultFile"}, {"name", "01_Alpha"}}));
        QCOMPARE(m_page->currentLabel()->text(), QStringLiteral("1 Alpha"));
        click("pb_delete");
        QCOMPARE(toast(), tx("不能删除当前使用的程式"));
        QVERIFY(sent(m_udp, QStringLiteral("deleteFile")).isEmpty());
        // Program 2 no longer runs: its deletion is asked and sent.
        m_page->checkIndex(2);
        click("pb_delete");
        QCOMPARE(sent(m_udp, QStringLiteral("deleteFile")).size(), 1);
    }

    // Nothing of ours waits: a stray answer changes nothing.
    void strayAnswersChangeNothing()
    {
        m_page->handleMessage(listReply({QStringLiteral("07_Stray")}));
        QCOMPARE(m_page->row(7)->getName(), QString());
        QCOMPARE(m_page->row(2)->getName(), QStringLiteral("Beta"));
        m_page->handleMessage(reply({{"ops", "loadFromFactory"}}));
        QVERIFY(m_tcp.isEmpty());
        m_page->handleMessage(reply({{"ops", "deleteFile"}, {"isUser", "1"}}));
        QVERIFY(m_udp.isEmpty());
    }
};

QTEST_MAIN(TestDspProgramOnline)
#include "tst_dspprogramonline.moc"
