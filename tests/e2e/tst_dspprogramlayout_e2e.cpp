// Programs made for another channel layout, against a simulated device of 3 inputs and 2 outputs:
// an import of such a file (alone or among all programs) is refused before anything reaches the
// device; a stored one that is loaded leaves a configuration the window cannot take, which it
// tells in the window (at once and when reopened) while its program list stays usable, and
// loading a program that fits mends it. While the device runs the other layout no control of the
// diagram, the channel page or the matrix reaches it, and the notice outlasts the load ticks.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotNotice
// (both languages), which otherwise skips.

#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "dialoganswerer.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspgroupform.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/mixer/formgroup.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/programs/programitemform.h"
#include "dspwindowbed.h"
#include "modalcatcher.h"
#include "shell/informationdialog.h"
#include "shell/loadingform.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kDev = QStringLiteral("LAY-0101");

// A current-format configuration of `in` inputs and `out` outputs, without nodes.
QJsonObject layoutConfig(int in, int out)
{
    const auto bank = [](int n) {
        QJsonArray comm;
        QJsonArray ports;
        for (int i = 0; i < n; ++i) {
            comm.append(QJsonObject{{"gainDb", "0"}, {"groupId", "-1"}, {"inverse", "0"}, {"mute", "0"}});
            ports.append(QJsonObject{{"core", "0"}, {"procArr", QJsonArray()}});
        }
        return QJsonObject{{"commArr", comm},
                           {"obj", QJsonObject{{"portArr", ports}}},
                           {"portNum", QString::number(n)},
                           {"type", "0"}};
    };
    QJsonArray rows;
    for (int r = 0; r < out; ++r) {
        QJsonArray mutes;
        for (int j = 0; j < in; ++j)
            mutes.append("1");
        rows.append(QJsonObject{{"mode", "0"}, {"muteArr", mutes}});
    }
    const QJsonObject matrix{
        {"obj", QJsonObject{{"portArr", rows}}}, {"portNum", QString::number(out)}, {"type", "1"}};
    QJsonArray groups;
    for (int g = 1; g <= 16; ++g)
        groups.append(QJsonObject{{"gainDb", "0"}, {"mute", "0"}, {"name", QStringLiteral("Group%1").arg(g)}});
    return QJsonObject{{"customStr", QString()},
                       {"groupArr", groups},
                       {"nodeArr", QJsonArray{bank(in), matrix, bank(out)}},
                       {"sampleRate", "48000"},
                       {"version", "4"}};
}

QJsonObject device(const QString &ip)
{
    // Programs the window cannot read: one without its matrix and output nodes, one whose first
    // input runs a block of wrong kinds.
    QJsonObject broken = layoutConfig(3, 2);
    QJsonArray nodes = broken.value(QLatin1String("nodeArr")).toArray();
    broken.insert(QStringLiteral("nodeArr"), QJsonArray{nodes.first()});
    QJsonObject garbled = layoutConfig(3, 2);
    QJsonObject inputs = nodes.first().toObject();
    QJsonArray ports = inputs.value(QLatin1String("obj")).toObject().value(QLatin1String("portArr")).toArray();
    ports.replace(0, QJsonObject{{"core", "0"},
                                 {"procArr", QJsonArray{QJsonObject{{"type", QJsonObject{{"a", 1}}},
                                                                    {"bypass", QJsonArray()},
                                                                    {"obj", "oops"}}}}});
    inputs.insert(QStringLiteral("obj"), QJsonObject{{"portArr", ports}});
    nodes.replace(0, inputs);
    garbled.insert(QStringLiteral("nodeArr"), nodes);
    const QJsonArray programs{QJsonObject{{"name", "01_speech"}, {"config", layoutConfig(3, 2)}},
                              QJsonObject{{"name", "03_huge"}, {"config", layoutConfig(8, 8)}},
                              QJsonObject{{"name", "04_broken"}, {"config", broken}},
                              QJsonObject{{"name", "05_garbled"}, {"config", garbled}}};
    return QJsonObject{{"devId", kDev},          {"ip", ip},
                       {"name", kDev},           {"model", "kvr208"},
                       {"firmware", "3.1.10"},   {"announce", true},
                       {"announceMs", 1000},     {"chNumRx", "2"},
                       {"chNumTx", "1"},         {"phyChNumRx", "1"},
                       {"phyChNumTx", "1"},      {"dspConfig", layoutConfig(3, 2)},
                       {"dspPrograms", programs}};
}

bool ready()
{
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 2 && d.txChNameList.size() == 1;
}

QJsonObject fixture(const char *name)
{
    QFile f(QStringLiteral(TL_TEST_DATA_DIR "/dsp/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

QString tx(const char *source)
{
    return QCoreApplication::translate("DspProgramForm", source);
}

} // namespace

class TestDspProgramLayoutE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QTemporaryDir m_dir;

    QList<QJsonObject> logged(const char *dir, const char *ops) const
    {
        QList<QJsonObject> hits;
        for (const QJsonObject &e : m_sim.entries(QLatin1String(dir), kDev)) {
            const QJsonObject r =
                QJsonDocument::fromJson(e.value(QLatin1String("text")).toString().toUtf8()).object();
            if (r.value(QLatin1String("ops")).toString() == QLatin1String(ops))
                hits << r;
        }
        return hits;
    }

    // A fresh DSP window, once its program list is in (the diagram may have nothing to show).
    DevDspDialog *openWindow()
    {
        if (!DspWindowBed::closeDevWindow(m_window, kDev))
            return nullptr;
        const int lists = logged("out", "getConfigNameArr").size();
        m_window->slot_showDevWindow(kDev);
        DevWin *win = m_window->devWindow(kDev);
        if (!win)
            return nullptr;
        DeviceWindow *dw = win->deviceWindow();
        if (!DevsimRun::waitFor([dw] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs))
            return nullptr;
        QTest::mouseClick(dw->form().dsp_bt, Qt::LeftButton);
        DevDspDialog *w = dw->dspWindow();
        if (!w || !DevsimRun::waitFor([&] { return logged("out", "getConfigNameArr").size() > lists; },
                                      WaitLimits::kGenerousMs))
            return nullptr;
        QTest::qWait(200);
        return w;
    }

    static DspProgramForm *programPage(DevDspDialog *w)
    {
        QTest::mouseClick(w->form().pb_program, Qt::LeftButton);
        return w->form().pg_program;
    }

    static QString toast(DspProgramForm *page) { return page->snackbar()->button()->text(); }

    static void press(DspProgramForm *page, const char *name)
    {
        QTest::mouseClick(page->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    }

    static bool noticeShown(DevDspDialog *w, const QString &notice = QStringLiteral("load another program"))
    {
        const QLabel *title = w->form().title_name_le;
        return title->isVisible() && title->text().contains(notice);
    }

    // The notice is read whole: its lines fit the label (which the page, scrolled if need be,
    // shows).
    static QString noticeCut(DevDspDialog *w)
    {
        const QLabel *title = w->form().title_name_le;
        const QRect need = QFontMetrics(title->font())
                               .boundingRect(QRect(0, 0, title->width(), 100000),
                                             title->wordWrap() ? int(Qt::TextWordWrap) : 0, title->text());
        if (need.width() <= title->width() && need.height() <= title->height())
            return QString();
        return QStringLiteral("needs %1x%2, has %3x%4 in a window of %5x%6")
            .arg(need.width())
            .arg(need.height())
            .arg(title->width())
            .arg(title->height())
            .arg(title->window()->width())
            .arg(title->window()->height());
    }

    // Loads program row n as the user does: the row, Load, OK.
    void load(DspProgramForm *page, int n)
    {
        DialogAnswerer answers;
        QTest::mouseClick(page->row(n), Qt::LeftButton);
        const int loads = logged("in", "loadFromFile").size();
        press(page, "pb_load");
        QVERIFY(DevsimRun::waitFor([&] { return logged("out", "loadFromFile").size() > loads; },
                                   WaitLimits::kGenerousMs));
    }

    // The live control `which` of a window drawn on the device's layout, its page shown as the
    // user shows it, with the request it sends.
    static QPushButton *liveControl(DevDspDialog *w, const QString &which, QString *ops)
    {
        if (which == QLatin1String("strip mute")) {
            QTest::mouseClick(w->form().pb_diagram, Qt::LeftButton);
            *ops = QStringLiteral("setMute");
            const QList<FormDspDiagramInput *> &strips = w->form().pg_diagram->inputForms;
            return strips.size() > 2 ? strips.at(2)->mute_bt : nullptr; // "Rx 2"
        }
        if (which == QLatin1String("channel mute") || which == QLatin1String("group mute")) {
            QTest::mouseClick(w->form().pb_channelvoice, Qt::LeftButton);
            Channel *page = w->form().pg_channelvoice;
            if (which == QLatin1String("channel mute")) {
                *ops = QStringLiteral("setMute");
                const QList<FormChannel *> &strips = page->inChannel()->strips();
                return strips.size() > 2 ? strips.at(2)->getMuteBt() : nullptr;
            }
            QTest::mouseClick(page->groupButton(), Qt::LeftButton);
            *ops = QStringLiteral("setGroupMute");
            const QList<FormGroup *> &groups = page->group()->strips();
            return groups.isEmpty() ? nullptr : groups.at(0)->getMuteBt();
        }
        QTest::mouseClick(w->form().pb_matrix, Qt::LeftButton);
        *ops = QStringLiteral("setMatrixMute");
        return w->form().pg_matrix->crossButton(0, 0);
    }

    // Two more load ticks of the window have reached the device.
    bool twoLoadTicks()
    {
        const int polls = logged("in", "getCpuUsage").size();
        return DevsimRun::waitFor([&] { return logged("in", "getCpuUsage").size() >= polls + 2; },
                                  WaitLimits::kGenerousMs);
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        QString error;
        QVERIFY2(DspWindowBed::startMainWindow(m_sim, {device(DevsimRun::deviceAddresses().value(0))}, &m_window,
                                               ready, &error),
                 qPrintable(error));
    }

    void cleanupTestCase() { DspWindowBed::stopMainWindow(m_sim, &m_window); }

    // The file's layout against the device's 3 inputs and 2 outputs, into program row `row` (0: the
    // device's default): only a program that fits reaches the device.
    void importChecksTheLayout_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("stored");
        QTest::newRow("the device's layout") << layoutConfig(3, 2) << 6 << true;
        QTest::newRow("more channels, within the bank limit") << layoutConfig(8, 8) << 6 << false;
        QTest::newRow("more inputs than a bank holds") << layoutConfig(600, 2) << 6 << false;
        QTest::newRow("the device's inputs, fewer outputs") << layoutConfig(3, 1) << 6 << false;
        QTest::newRow("an old program of another model") << fixture("program_v3.json") << 6 << false;
        QTest::newRow("as the default, of another layout") << layoutConfig(8, 8) << 0 << false;
    }

    void importChecksTheLayout()
    {
        QFETCH(QJsonObject, config);
        QFETCH(int, row);
        QFETCH(bool, stored);
        QVERIFY(!config.isEmpty());
        DevDspDialog *w = openWindow();
        QVERIFY(w);
        DspProgramForm *page = programPage(w);
        const QString path = m_dir.filePath(QStringLiteral("import.dt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{"config", config}, {"name", "other"}}).toJson(QJsonDocument::Compact));
        file.close();

        ModalCatcher modal;
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, path); };
        DialogAnswerer answers; // the replacement and the conversion questions: OK
        const int saves = logged("tcp-in", "saveConfigToFile").size();
        const int defaults = logged("tcp-in", "setFactoryConfig").size();
        QTest::mouseClick(page->row(row), Qt::LeftButton);
        press(page, "pb_import");
        if (stored) {
            QTRY_COMPARE_WITH_TIMEOUT(toast(page), tx("导入成功"), WaitLimits::generousMs());
            QCOMPARE(logged("tcp-in", "saveConfigToFile").size(), saves + 1);
            QCOMPARE(logged("tcp-in", "saveConfigToFile").last().value(QLatin1String("name")).toString(),
                     QStringLiteral("06_other"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(toast(page), tx("导入失败,通道不匹配"), WaitLimits::generousMs());
            QTest::qWait(300);
            QCOMPARE(logged("tcp-in", "saveConfigToFile").size(), saves);
            QCOMPARE(logged("tcp-in", "setFactoryConfig").size(), defaults);
        }
    }

    // An all-programs file of another device: one program of another layout among them keeps the
    // device's programs, none is deleted or replaced, and the message names it.
    void importAllChecksTheLayout()
    {
        DevDspDialog *w = openWindow();
        QVERIFY(w);
        DspProgramForm *page = programPage(w);
        const auto reply = [](const QString &name, const QJsonObject &config) {
            return QString::fromUtf8(QJsonDocument(QJsonObject{{"config", config},
                                                               {"name", name},
                                                               {"ops", "getConfigByName"},
                                                               {"result", "succ"}})
                                         .toJson(QJsonDocument::Compact));
        };
        const QString path = m_dir.filePath(QStringLiteral("all.dtl"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonArray{reply("01_speech", layoutConfig(3, 2)),
                                            reply("04_wide", layoutConfig(16, 16))})
                       .toJson(QJsonDocument::Compact));
        file.close();

        ModalCatcher modal;
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, path); };
        DialogAnswerer answers;
        const int saves = logged("tcp-in", "saveConfigToFile").size();
        const int deletions = logged("in", "deleteFile").size();
        press(page, "pb_import_all");
        QTRY_COMPARE_WITH_TIMEOUT(answers.messages.size(), 1, WaitLimits::generousMs());
        QVERIFY2(answers.messages.first().contains(QLatin1String("04_wide")), qPrintable(answers.messages.first()));
        QVERIFY(!answers.messages.first().contains(QLatin1String("01_speech")));
        QTest::qWait(300);
        QCOMPARE(logged("tcp-in", "saveConfigToFile").size(), saves);
        QCOMPARE(logged("in", "deleteFile").size(), deletions);
    }

    // The device runs a program of 8 inputs and 8 outputs: the window says so, reopened too, its
    // program list works, and loading a program that fits brings the diagram back.
    void loadedOtherLayoutIsTold()
    {
        DevDspDialog *w = openWindow();
        QVERIFY(w);
        DspProgramForm *page = programPage(w);
        QTRY_COMPARE_WITH_TIMEOUT(page->row(3)->getName(), QStringLiteral("huge"), WaitLimits::generousMs());
        load(page, 3);
        QTRY_VERIFY_WITH_TIMEOUT(noticeShown(w), WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(page->currentLabel()->text(), QStringLiteral("3 huge"), WaitLimits::generousMs());
        // Whole, what to do included, in either language (English last, as the test goes on), in
        // the window as large and as small as it goes.
        for (const bool chinese : {true, false}) {
            DspWindowBed::setLanguage(m_window, chinese);
            w = openWindow();
            QVERIFY(w);
            QTRY_VERIFY_WITH_TIMEOUT(
                noticeShown(w, chinese ? QStringLiteral("加载其他程式") : QStringLiteral("load another program")),
                WaitLimits::generousMs());
            QWidget *top = w->window();
            const QSize largest = top->maximumSize().boundedTo(top->screen()->availableGeometry().size());
            for (const QSize &size : {largest, top->minimumSize()}) {
                top->resize(size);
                QTRY_VERIFY2_WITH_TIMEOUT(noticeCut(w).isEmpty(), qPrintable(noticeCut(w)), WaitLimits::generousMs());
            }
            top->showMaximized();
        }
        page = programPage(w);

        // Reopened: the notice, no loading cover, and the program list to mend it from.
        w = openWindow();
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(noticeShown(w), WaitLimits::generousMs());
        for (LoadingForm *cover : w->findChildren<LoadingForm *>())
            QVERIFY(!cover->isVisible());
        page = w->form().pg_program;
        QVERIFY(page->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(page->row(1)->getName(), QStringLiteral("speech"), WaitLimits::generousMs());

        load(page, 1);
        DspDiagramForm *diagram = w->form().pg_diagram;
        QTRY_VERIFY_WITH_TIMEOUT(diagram->dspData() && diagram->dspData()->getInputChannels().size() == 3,
                                 WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(w), WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(page->currentLabel()->text(), QStringLiteral("1 speech"),
                                  WaitLimits::generousMs());
    }

    // The device runs a program of 8 inputs and 8 outputs while the window shows its 3 and 2: a
    // control would act on another channel than it names, so none reaches the device, and the
    // notice stays in view; a program that fits gives the controls back.
    // A program whose configuration the window cannot read is the same: what is shown is no longer
    // what the device runs.
    void liveControlsHeldWhileAnotherLayoutRuns_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("notice");
        const QString other = QStringLiteral("load another program");
        const QString unread = QStringLiteral("The configuration file is illegal");
        QTest::newRow("diagram strip") << QStringLiteral("strip mute") << 3 << other;
        QTest::newRow("channel page") << QStringLiteral("channel mute") << 3 << other;
        QTest::newRow("group") << QStringLiteral("group mute") << 3 << other;
        QTest::newRow("matrix crosspoint") << QStringLiteral("matrix crosspoint") << 3 << other;
        QTest::newRow("diagram strip, program without a matrix") << QStringLiteral("strip mute") << 4 << other;
        QTest::newRow("diagram strip, unreadable program") << QStringLiteral("strip mute") << 5 << unread;
        QTest::newRow("matrix, unreadable program") << QStringLiteral("matrix crosspoint") << 5 << unread;
    }

    void liveControlsHeldWhileAnotherLayoutRuns()
    {
        QFETCH(QString, which);
        QFETCH(int, program);
        QFETCH(QString, notice);
        DevDspDialog *w = openWindow();
        QVERIFY(w);
        // From the device's own layout, whatever an earlier case left it running.
        DspProgramForm *page = programPage(w);
        QTRY_COMPARE_WITH_TIMEOUT(page->row(3)->getName(), QStringLiteral("huge"), WaitLimits::generousMs());
        load(page, 1);
        DspDiagramForm *diagram = w->form().pg_diagram;
        QTRY_VERIFY_WITH_TIMEOUT(diagram->dspData() && diagram->dspData()->getInputChannels().size() == 3 &&
                                     !noticeShown(w),
                                 WaitLimits::generousMs());
        // The control's page seen once while it was live (a group list is drawn when first shown).
        QString ops;
        QVERIFY(liveControl(w, which, &ops));
        const int answers = logged("tcp-out", "getConfig").size();
        load(programPage(w), program);
        QTRY_VERIFY_WITH_TIMEOUT(logged("tcp-out", "getConfig").size() > answers, WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(noticeShown(w, notice), WaitLimits::generousMs());

        QPushButton *control = liveControl(w, which, &ops);
        QVERIFY(control);
        const int before = logged("in", qPrintable(ops)).size();
        QTest::mouseClick(control, Qt::LeftButton);
        QVERIFY(twoLoadTicks());
        QCOMPARE(logged("in", qPrintable(ops)).size(), before);
        QVERIFY2(noticeShown(w, notice), qPrintable(w->form().title_name_le->text()));

        // A program of the device's layout: the controls act again, the notice goes.
        load(programPage(w), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(w, notice), WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(page->currentLabel()->text(), QStringLiteral("1 speech"),
                                  WaitLimits::generousMs());
        control = liveControl(w, which, &ops);
        QVERIFY(control);
        QTest::mouseClick(control, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(logged("in", qPrintable(ops)).size() > before, WaitLimits::generousMs());
    }

    void screenshotNotice()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        for (const bool chinese : {true, false}) {
            DspWindowBed::setLanguage(m_window, chinese);
            DevDspDialog *w = openWindow();
            QVERIFY(w);
            DspProgramForm *page = programPage(w);
            QTRY_COMPARE_WITH_TIMEOUT(page->row(3)->getName(), QStringLiteral("huge"), WaitLimits::generousMs());
            load(page, 3);
            QTRY_VERIFY_WITH_TIMEOUT(!w->form().title_name_le->text().isEmpty(), WaitLimits::generousMs());
            w = openWindow();
            QVERIFY(w);
            QTest::qWait(1500);
            QVERIFY(grabScreen(stem + QStringLiteral("-notice") + DspWindowBed::languageTag(chinese) +
                               QStringLiteral(".png")));
            w->window()->showNormal();
            QTest::qWait(1000);
            QVERIFY(grabScreen(stem + QStringLiteral("-notice-restored") + DspWindowBed::languageTag(chinese) +
                               QStringLiteral(".png")));
            w->window()->showMaximized();
            QTest::qWait(500);
            load(w->form().pg_program, 1);

            // The refusal of an all-programs file of another layout, while its box is open.
            const QString path = m_dir.filePath(QStringLiteral("shot.dtl"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QJsonArray replies;
            for (const char *name : {"02_lecture_hall", "05_wide_stage", "09_outdoor_festival"})
                replies.append(QString::fromUtf8(
                    QJsonDocument(QJsonObject{{"config", layoutConfig(16, 16)}, {"name", name}})
                        .toJson(QJsonDocument::Compact)));
            file.write(QJsonDocument(replies).toJson(QJsonDocument::Compact));
            file.close();
            ModalCatcher modal;
            modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, path); };
            DialogAnswerer answers;
            int polls = 0;
            bool grabbed = false;
            answers.hold = [&] {
                if (!qobject_cast<InformationDialog *>(QApplication::activeModalWidget()))
                    return false; // the question before: answered
                if (++polls < 40)
                    return true;
                if (!grabbed)
                    grabbed = grabScreen(stem + QStringLiteral("-importall") + DspWindowBed::languageTag(chinese) +
                                         QStringLiteral(".png"));
                return false;
            };
            press(w->form().pg_program, "pb_import_all");
            QTRY_VERIFY_WITH_TIMEOUT(grabbed, WaitLimits::generousMs());
        }
    }
};

QTEST_MAIN(TestDspProgramLayoutE2e)
#include "tst_dspprogramlayout_e2e.moc"
