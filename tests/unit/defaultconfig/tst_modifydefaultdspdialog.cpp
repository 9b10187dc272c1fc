// The default-configuration editor offscreen: the device line, the preview, the export file and
// the outcome of a send, with its modal windows answered as a user would.

#include "app/appglobals.h"
#include "dialoganswerer.h"
#include "modalcatcher.h"
#include "dsp/defaultconfig/modifydefaultdspdialog.h"
#include "dsp/model/cdevicedspdata.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// Answers the editor's own modal windows: the parse-error window (its text recorded, closed), the
// file dialog (the queued name chosen, or cancelled) and message boxes (text recorded, OK).
class EditorWindows : public QObject
{
public:
    EditorWindows()
    {
        connect(&m_timer, &QTimer::timeout, this, &EditorWindows::poll);
        m_timer.start(20);
    }

    QStringList parseErrors;
    QStringList boxes;
    int fileDialogs = 0;
    QString fileName; // empty: cancel

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (w->objectName() == QLatin1String("parseErrorWindow")) {
            parseErrors << w->findChild<QPlainTextEdit *>()->toPlainText();
            w->close();
        } else if (auto *files = qobject_cast<QFileDialog *>(w)) {
            // A dialog that comes back refused the name: give up rather than loop.
            if (++fileDialogs > 1 || fileName.isEmpty()) {
                files->reject();
            } else {
                // Typed into the name field: selectFile leaves the field alone once it has focus.
                ModalCatcher::chooseFile(files, fileName);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            boxes << box->text();
            box->accept();
        }
    }

    QTimer m_timer;
};

template<class T> T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// Texts of the preview labels of one column, row by row, left to right.
QList<QStringList> rows(QWidget *column)
{
    QMap<int, QMap<int, QString>> byRow;
    for (QLabel *l : column->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        byRow[l->y()][l->x()] = l->text();
    QList<QStringList> out;
    for (const auto &row : byRow)
        out << row.values();
    return out;
}

} // namespace

class TestModifyDefaultDspDialog : public QObject
{
    Q_OBJECT

private:
    ModifyDefaultDspDialog *m_editor = nullptr;
    EditorWindows *m_windows = nullptr;

    void setUp(int in, int out, const QString &commands)
    {
        child<QSpinBox>(m_editor, "sp_inChNum")->setValue(in);
        child<QSpinBox>(m_editor, "sp_outChNum")->setValue(out);
        child<QTextEdit>(m_editor, "te_cmd")->setPlainText(commands);
    }

private slots:
    void init()
    {
        m_editor = new ModifyDefaultDspDialog;
        m_editor->show();
        m_windows = new EditorWindows;
    }

    void cleanup()
    {
        delete m_windows;
        delete m_editor;
    }

    void deviceLine()
    {
        m_editor->showChannelInfo(2, 8, 4, 6, 44100);
        QCOMPARE(child<QLabel>(m_editor, "lab_devChInfo")->text(),
                 QStringLiteral(
                     "本设备通道信息: 模拟输入2通道，网络输入8通道，模拟输出4通道，网络输出6, 采样率:44100"));
        QCOMPARE(child<QSpinBox>(m_editor, "sp_inChNum")->value(), 10);
        QCOMPARE(child<QSpinBox>(m_editor, "sp_outChNum")->value(), 10);
        QCOMPARE(child<QSpinBox>(m_editor, "sp_sampleRate")->value(), 44100);
    }

    void preview()
    {
        setUp(4, 2,
              QStringLiteral(R"(proc#in#1#[{"type":"0","obj":{"eqArr":[]}},{"type":"1","obj":{}}])"
                             R"(@proc#out#0#[{"type":"6","obj":{}}])"));
        auto *toPreview = child<QRadioButton>(m_editor, "rb_preview");
        auto *toCommands = child<QRadioButton>(m_editor, "rb_cmd");
        QWidget *previewArea = child<QWidget>(m_editor, "preview");
        toPreview->click();
        QVERIFY(previewArea->isVisible());
        const QList<QStringList> in = rows(child<QWidget>(m_editor, "sa_in"));
        QCOMPARE(in.size(), 4);
        QCOMPARE(in.at(0), QStringList{QStringLiteral("通道0")});
        QCOMPARE(in.at(1),
                 (QStringList{QStringLiteral("通道1"), QStringLiteral("EQ"), QStringLiteral("Delay")}));
        QCOMPARE(rows(child<QWidget>(m_editor, "sa_out")).at(0),
                 (QStringList{QStringLiteral("通道0"), QStringLiteral("Limit")}));

        // A command that cannot be read: its window, then back to the commands.
        child<QTextEdit>(m_editor, "te_cmd")->setPlainText(QStringLiteral("proc#in#1#[]@ matrix#(1) "));
        toPreview->click();
        QCOMPARE(m_windows->parseErrors, QStringList{QStringLiteral("matrix#(1)")});
        QVERIFY(toCommands->isChecked());
        QVERIFY(!previewArea->isVisible());

        // No channels at all: nothing shown, and no count goes negative.
        setUp(0, 0, QString());
        toPreview->click();
        QVERIFY(previewArea->isVisible());
        QVERIFY(rows(child<QWidget>(m_editor, "sa_in")).isEmpty());
        QCOMPARE(m_editor->previewData().getNetChInNum(), 0);
        QCOMPARE(m_editor->previewData().getNetChOutNum(), 0);
        QCOMPARE(m_editor->previewData().getInputChannels().size(), 0);
        toCommands->click();
        QVERIFY(!previewArea->isVisible());
    }

    void exportFile_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("target"); // relative: in the test folder; "": the dialog is cancelled
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("savedAs"); // "": as the target

        QTest::newRow("written") << QString() << QStringLiteral("default.dt")
                                 << QStringList{QStringLiteral("导出成功")} << true << QString();
        // Found again by the program page's import, which lists "*.dt".
        QTest::newRow("bare name") << QString() << QStringLiteral("default")
                                   << QStringList{QStringLiteral("导出成功")} << true << QStringLiteral("default.dt");
        QTest::newRow("cancelled") << QString() << QString() << QStringList() << false << QString();
        QTest::newRow("parse error") << QStringLiteral("xyz") << QStringLiteral("default.dt") << QStringList()
                                     << false << QString();
    }

    void exportFile()
    {
        QFETCH(QString, commands);
        QFETCH(QString, target);
        QFETCH(QStringList, boxes);
        QFETCH(bool, written);
        QFETCH(QString, savedAs);

        QTemporaryDir dir;
        m_windows->fileName = target.isEmpty() ? QString() : dir.filePath(target);
        const QString path = target.isEmpty() ? QString() : dir.filePath(savedAs.isEmpty() ? target : savedAs);
        setUp(0, 0, commands);
        m_editor->findChild<QPushButton *>(QStringLiteral("pb_export"))->click();

        QCOMPARE(m_windows->boxes, boxes);
        QCOMPARE(m_windows->fileDialogs, commands.isEmpty() ? 1 : 0);
        QCOMPARE(m_windows->parseErrors.size(), commands.isEmpty() ? 0 : 1);
        QCOMPARE(QFile::exists(path), written);
        if (!written)
            return;
        QCOMPARE(QFile::exists(m_windows->fileName), m_windows->fileName == path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(doc.keys(), (QStringList{QStringLiteral("config"), QStringLiteral("name")}));
        QCOMPARE(doc.value(QLatin1String("name")).toString(), QStringLiteral("userGenerate"));
        const QJsonArray nodes =
            doc.value(QLatin1String("config")).toObject().value(QLatin1String("nodeArr")).toArray();
        QCOMPARE(nodes.size(), 3);
        for (const QJsonValue &n : nodes)
            QCOMPARE(n.toObject()
                         .value(QLatin1String("obj"))
                         .toObject()
                         .value(QLatin1String("portArr"))
                         .toArray()
                         .size(),
                     0);
    }

    // No file can be made there: nothing is written, and success is not claimed.
    void exportFailure()
    {
        QVERIFY(!m_editor->exportTo(QStringLiteral("/proc/tl-default.dt")));
        QVERIFY(!QFile::exists(QStringLiteral("/proc/tl-default.dt")));
    }

    void outcome_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("reboots");

        const QString succ = QStringLiteral(R"({"ops":"setFactoryConfig","result":"succ"})");
        const QString restart = QStringLiteral("设置成功,重启后生效,是否立刻重启？");
        QTest::newRow("restart now") << succ << true << restart << 1;
        QTest::newRow("restart later") << succ << false << restart << 0;
        QTest::newRow("refused") << QStringLiteral(
                                        R"({"ops":"setFactoryConfig","result":"fail","reason":"busy"})")
                                 << true << QStringLiteral("设置失败") << 0;
        QTest::newRow("error text") << QStringLiteral("等待数据超时 ") << true
                                    << QStringLiteral("等待数据超时 ") << 0;
    }

    void outcome()
    {
        QFETCH(QString, reply);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(int, reboots);

        DialogAnswerer answerer;
        answerer.answers << answer;
        QSignalSpy reboot(m_editor, &ModifyDefaultDspDialog::rebootSignal);
        m_editor->handleTcpMsg(reply);
        QCOMPARE(answerer.questions, QStringList{question});
        QCOMPARE(reboot.count(), reboots);
        // Only the accepted restart closes the editor.
        QCOMPARE(m_editor->isVisible(), reboots == 0);
    }

    // With the device gone (no address now) "set as factory" sends nothing and says so in the
    // editor, in the user's language; the button stays usable.
    void setFactoryWhileGone_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("told");
        QTest::newRow("english") << false << QStringLiteral("Not connected, not sent");
        QTest::newRow("chinese") << true << QStringLiteral("连接已断开，未发送");
    }

    void setFactoryWhileGone()
    {
        QFETCH(bool, chinese);
        const bool wasChinese = g_isChinese;
        g_isChinese = chinese;
        DialogAnswerer answerer;
        answerer.answers << true;
        m_editor->showChannelInfo(2, 2, 2, 2, 48000);
        // Where it was when the editor opened (loopback: a regression sends nowhere else).
        m_editor->setIntValue(0x7F000001U);
        m_editor->setDevId(QStringLiteral("GONE-01"));
        auto *send = child<QPushButton>(m_editor, "pb_setDefault");
        send->click();
        g_isChinese = wasChinese;
        QTEST(answerer.questions.value(0), "told");
        QCOMPARE(answerer.questions.size(), 1);
        QVERIFY(send->isEnabled()); // no exchange under way
    }
};

QTEST_MAIN(TestModifyDefaultDspDialog)
#include "tst_modifydefaultdspdialog.moc"
