// The FIR editor on a configuration of its own, without a device: the request it sends over the
// link, the limits of its fields and sliders, the custom type with and without a coefficient
// file, offline changes, replies and the plot.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspfirform.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/cinputchannel.h"
#include "modalcatcher.h"
#include "platform/scalefactors.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtCharts/QChartView>
#include <QtTest>

#include <memory>

namespace {

// Input 0: two delays, then the FIR block at position 2 (block flag "bf_in_ch_0_2").
std::unique_ptr<CDeviceDspData> config(CFirItem **fir)
{
    auto d = std::make_unique<CDeviceDspData>();
    // The counts go in before buildDefaultChannels(), because input 0 has to exist when the blocks
    // are inserted below.
    d->deviceInfo()->chNumIn = 2;
    d->deviceInfo()->chNumOut = 2;
    d->buildDefaultChannels();
    CInputChannel *ch = d->getInputChannels().at(0);
    ch->insertItem(new CDelayItem, 0);
    ch->insertItem(new CDelayItem, 1);
    *fir = new CFirItem;
    // The caller gets a plain pointer to a block that now sits in the chain. The tests don't
    // delete it and use it only while the returned configuration is alive.
    ch->insertItem(*fir, 2);
    return d;
}

// Parses the first argument of the spy's emission i, counted from 0. Text that is not a JSON
// object gives an empty object, so a later comparison fails on an empty value. The index must
// exist, which is why tests compare the spy's size first.
QJsonObject request(const QSignalSpy &spy, int i)
{
    return QJsonDocument::fromJson(spy.at(i).at(0).toString().toUtf8()).object();
}

// The block's parameters travel in the nested "obj". Its numbers are sent as strings, such as
// "taps":"127", so the tests read them with toString(), which would return an empty string for a
// real JSON number.
QJsonObject obj(const QSignalSpy &spy, int i)
{
    return request(spy, i).value(QLatin1String("obj")).toObject();
}

// A device's answer for the block that config() builds. The flag is fixed to input 0, position 2,
// so it matches forms opened with (0, 2); a test that needs another block's reply builds its own
// object.
QString reply(const char *ops, const char *result)
{
    const QJsonObject r{{"ops", ops}, {"result", result}, {"blockFlag", "bf_in_ch_0_2"}};
    return QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
}

// Searches all descendants by object name and class. No match gives null, and most callers use the
// result at once, so the names here must stay equal to the object names set in the form.
template<class W> W *child(QWidget *form, const char *name)
{
    return form->findChild<W *>(QLatin1String(name));
}

// A raised cover lies over the control, later in their parent's stacking order.
bool raisedOver(QWidget *form, const char *cover, const char *control)
{
    QWidget *c = child<QWidget>(form, cover);
    QWidget *w = child<QWidget>(form, control);
    // Qt keeps children() in stacking order and moves a raised widget to the end. Cover and
    // control must share this parent: a control from elsewhere has index -1, and any cover would
    // then count as lying over it.
    const QObjectList &order = c->parentWidget()->children();
    return order.indexOf(c) > order.indexOf(w);
}

// Returns the path of a file inside dir. QFile closes and flushes when f goes out of scope, so the
// bytes are on disk for the reader. QTemporaryDir deletes its folder when destroyed, so the caller
// must keep dir until the import is over.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A custom FIR editor's import, its chooser answered by onDialog; the coefficients it then holds.
QString importWith(const std::function<void(QFileDialog *)> &onDialog)
{
    CFirItem *fir = nullptr;
    auto d = config(&fir);
    // The block is Custom before the form is built, so the type list is not touched and the click
    // on the import button is what asks for a file.
    fir->setParamInt1(CFirItem::Custom);
    fir->setParamInt5(512);
    DspFirForm form(nullptr, d.get(), 0, 2, true, 48000);
    ModalCatcher catcher;
    catcher.onFileDialog = onDialog;
    // click() comes back after the chooser has been answered and the file has been read. The
    // coefficients are therefore taken on the next line without a wait.
    child<QPushButton>(&form, "pb_import")->click();
    return fir->getCoefString();
}

} // namespace

// The tests drive the form through its named child widgets and check three places: the block's
// parameters, the emitted signals and what the widgets then show. Configuration comes before form
// in each test, because the form keeps working on that data and has to go first.
class TestDspFirForm : public QObject
{
    Q_OBJECT

private slots:
    // The mode is a global that outlives a test. With 0 a change goes out as a request; with 3 the
    // same change only asks for a sync. cleanup() also runs after a failed test, so mode 3 cannot
    // leak into the next one.
    void init() { g_workMode = 0; }
    void cleanup() { g_workMode = 0; }

    void lowPassRequestText()
    {
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        // Any type but the first will do as a start: setCurrentIndex() on the row already shown
        // emits no change, and no request would follow.
        fir->setParamInt1(CFirItem::HighPass);
        fir->setFreq1(1000);
        DspFirForm form(nullptr, d.get(), 0, 2, true, 48000);
        QSignalSpy tcp(&form, &DspBlockBaseForm::signal_sendTcpMsg);
        QSignalSpy udp(&form, &DspBlockBaseForm::signal_sendMsg);
        child<QComboBox>(&form, "cb_type")->setCurrentIndex(0);
        QCOMPARE(tcp.size(), 1);
        QCOMPARE(udp.size(), 0);
        // The whole text is compared, so a renamed key or a number sent without quotes fails here.
        // QJsonObject writes its keys in alphabetical order. The taps value is one less than the
        // 128 that the list shows.
        QCOMPARE(tcp.at(0).at(0).toString(),
                 QStringLiteral(
                     "{\"blockFlag\":\"bf_in_ch_0_2\",\"nodeId\":\"0\",\"obj\":{\"arr\":[],"
                     "\"attDb\":\"21\",\"firType\":\"0\",\"freq0\":\"1000\",\"freq1\":\"20001\","
                     "\"maxTaps\":\"512\",\"taps\":\"127\",\"winType\":\"0\"},\"ops\":\"setBorderProc\","
                     "\"portIndex\":\"0\",\"procIndex\":\"2\",\"uiTag\":\"dspUiTag\"}"));
        // The bypass goes by UDP.
        fir->setBypass(true);
        // setBypass() changed the block alone. Reloading brings the button in step with it, so
        // that the click starts from the bypassed state.
        form.updateUI();
        child<QPushButton>(&form, "pushButton")->click();
        QCOMPARE(udp.size(), 1);
        QCOMPARE(request(udp, 0).value(QLatin1String("ops")).toString(),
                 QStringLiteral("setBorderProcBypass"));
        QVERIFY(fir->isBypass()); // until the device confirms
    }

    void tapsList()
    {
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        fir->setParamInt4(300); // not a table value
        DspFirForm form(nullptr, d.get(), 0, 2, true, 48000);
        QSignalSpy tcp(&form, &DspBlockBaseForm::signal_sendTcpMsg);
        auto *taps = child<QComboBox>(&form, "cb_taps");
        QStringList shown;
        for (int i = 0; i < taps->count(); ++i)
            shown << taps->itemText(i);
        QCOMPARE(shown, QString("128 160 192 224 256 320 384 448 512").split(QLatin1Char(' ')));
        // The block stores one less than the list shows, so 256 would be 255 and 320 would be 319.
        // The stored 300 matches no row, and the first one is shown.
        QCOMPARE(taps->currentIndex(), 0);
        // Row 0 is already current and choosing it now would send nothing, so the test goes to row
        // 4 first. That row reads "256" and stores 255; coming back to row 0 gives the second
        // request.
        taps->setCurrentIndex(4);
        QCOMPARE(fir->paramInt4(), 255);
        taps->setCurrentIndex(0);
        QCOMPARE(fir->paramInt4(), 127);
        QCOMPARE(tcp.size(), 2);
        QCOMPARE(obj(tcp, 1).value(QLatin1String("taps")).toString(), QStringLiteral("127"));
    }

    void frequencyLimitsAndEdges()
    {
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        fir->setParamInt1(CFirItem::BandPass);
        DspFirForm form(nullptr, d.get(), 0, 2, true, 48000);
        QSignalSpy tcp(&form, &DspBlockBaseForm::signal_sendTcpMsg);
        auto *dsHpf = child<QDoubleSpinBox>(&form, "ds_hpf");
        auto *dsLpf = child<QDoubleSpinBox>(&form, "ds_lpf");
        auto *slHpf = child<QSlider>(&form, "slider_hpf");
        auto *slLpf = child<QSlider>(&form, "slider_lpf");

        // The field cuts 20000 to 19999.9, which leaves the high edge room to stand 0.1 above it,
        // at 20000.0.
        dsHpf->setValue(20000);
        QCOMPARE(fir->getFreq0(), 19999.9f);
        QCOMPARE(fir->getFreq1(), 20000.0f); // pushed to freq0 + 0.1
        QCOMPARE(dsLpf->value(), 20000.0);
        // The mirror case at the bottom: 20 is raised to 20.1, so that the low edge can still
        // follow 0.1 below, at 20.0.
        dsLpf->setValue(20);
        QCOMPARE(fir->getFreq1(), 20.1f);
        QCOMPARE(fir->getFreq0(), float(20.1f - 0.1)); // pushed down with it
        // The slider is coarser than the field. Asked for 2850 it stops at 2849, which is 19900
        // Hz, and the high edge, left at 20.1 by the step before, is pushed up to 19901.
        slHpf->setValue(2850);
        QCOMPARE(fir->getFreq0(), 19900.0f);
        QCOMPARE(slHpf->value(), 2849);
        QCOMPARE(fir->getFreq1(), 19901.0f); // the slider pushes by 1 Hz once it reaches
        // The high edge's slider stops at 1 instead of 0, which gives 20.1 Hz, the same floor as
        // its field.
        slLpf->setValue(0);
        QCOMPARE(fir->getFreq1(), 20.1f);
        QCOMPARE(slLpf->value(), 1);

        // Reaching the high edge through the field (one decimal): the high edge moves 0.1 above.
        dsLpf->setValue(1000);
        dsHpf->setValue(1000);
        QCOMPARE(fir->getFreq0(), 1000.0f);
        QCOMPARE(fir->getFreq1(), 1000.1f);
        QCOMPARE(dsLpf->value(), 1000.1);
        // The count is taken after the edges have settled. QDoubleSpinBox emits valueChanged()
        // only when its value differs, so a repeated 1000 must leave the count as it is.
        const int before = tcp.size();
        dsHpf->setValue(1000); // the same value again sends nothing
        QCOMPARE(tcp.size(), before);
        // One request carries both edges, the typed one and the one pushed along with it.
        const QJsonObject last = obj(tcp, tcp.size() - 1);
        QCOMPARE(last.value(QLatin1String("freq0")).toString(), QStringLiteral("1000"));
        QCOMPARE(last.value(QLatin1String("freq1")).toString(), QStringLiteral("1000.1"));
    }

    void customWithStoredCoefficientsSendsThem()
    {
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        fir->setParamInt2(4); // Kaiser
        // A number, a quoted number and an exponent in one text: all three kinds count as
        // coefficients, which gives the 3 checked below.
        fir->setCoefString(QStringLiteral("[0.5,\"-0.25\",1e-05]"));
        DspFirForm form(nullptr, d.get(), 0, 2, true, 48000);
        QSignalSpy tcp(&form, &DspBlockBaseForm::signal_sendTcpMsg);
        ModalCatcher catcher;
        bool asked = false;
        // No chooser is expected here. If one opens it is rejected at once, so the test reaches
        // its check of the flag instead of waiting on a modal dialog.
        catcher.onFileDialog = [&asked](QFileDialog *dialog) {
            asked = true;
            dialog->reject();
        };
        QVERIFY(!raisedOver(&form, "cover_attdb", "cb_attdb"));
        child<QComboBox>(&form, "cb_type")->setCurrentIndex(3);
        QVERIFY(!asked);
        QCOMPARE(tcp.size(), 1);
        // For a custom filter taps is the number of coefficients itself, 3 for 3, without the one
        // taken off for the rows of the taps list.
        QCOMPARE(obj(tcp, 0).value(QLatin1String("taps")).toString(), QStringLiteral("3"));
        QCOMPARE(obj(tcp, 0).value(QLatin1String("arr")).toArray().size(), 3);
        QVERIFY(raisedOver(&form, "cover_attdb", "cb_attdb")); // covered after the change ...
        QVERIFY(child<QTextBrowser>(&form, "textbrowser_customfir")->isVisibleTo(&form));
        form.updateUI();
        QVERIFY(!raisedOver(&form, "cover_attdb", "cb_attdb")); // ... usable after a reload
        QVERIFY(!raisedOver(&form, "cover_custom", "pb_import"));
    }

    void cancelledFileRestoresTheType()
    {
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        fir->setParamInt1(CFirItem::HighPass);
        DspFirForm form(nullptr, d.get(), 0, 2, true, 48000);
        QSignalSpy tcp(&form, &DspBlockBaseForm::signal_sendTcpMsg);
        ModalCatcher catcher; // cancels the chooser
        child<QComboBox>(&form, "cb_type")->setCurrentIndex(3);
        // The block has no coefficients, so choosing the custom type asks for a file. The old type
        // comes back through the event loop, not within setCurrentIndex(), hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(child<QComboBox>(&form, "cb_type")->currentIndex(), 1,
                                  WaitLimits::generousMs());
        QCOMPARE(fir->paramInt1(), int(CFirItem::HighPass));
        // A single request in all, and it names the restored type 1: the custom type that was
        // given up is not sent.
        QCOMPARE(tcp.size(), 1);
        QCOMPARE(obj(tcp, 0).value(QLatin1String("firType")).toString(), QStringLiteral("1"));
        QVERIFY(raisedOver(&form, "cover_custom", "pb_import"));
    }

    void importedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxTaps");
        QTest::addColumn<QString>("tip");        // empty: stored and sent
        QTest::addColumn<QString>("storedText"); // the block's text afterwards
        // Must equal the text importedFiles() puts into the block before the import, since a
        // refused file has to leave that text alone.
        const QString before = QStringLiteral("[9]");
        // The byte order mark and the carriage returns are dropped, while each value keeps its
        // spelling: "1E-3" is not rewritten as 0.001. The literal is split after \xBF because a
        // hex escape takes every hex digit that follows, and the 0 of "0.5" would become part of
        // it.
        QTest::newRow("crlf lines") << QByteArray("\xEF\xBB\xBF"
                                                  "0.5\r\n-0.25\r\n1E-3\r\n")
                                    << 512 << QString() << "[\"0.5\",\"-0.25\",\"1E-3\"]";
        // The semicolons are accepted as separators; it is the count, five values against a limit
        // of four, that refuses the file.
        QTest::newRow("too many") << QByteArray("1;2;3;4;5") << 4 << "Fir taps must less then 4" << before;
        // Commas within lines that are themselves separate rows are refused as a whole, not read
        // as four values.
        QTest::newRow("lines of commas")
            << QByteArray("1,2\n3,4\n") << 512 << "Parsing error, please verify the file format" << before;
        // A well-formed JSON array, but its one element is not a number.
        QTest::newRow("nothing usable")
            << QByteArray("[null]") << 512 << "Parsing error, please verify the file format" << before;
    }

    void importedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxTaps);
        QFETCH(QString, tip);
        QFETCH(QString, storedText);
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        fir->setParamInt1(CFirItem::Custom);
        fir->setParamInt5(maxTaps);
        fir->setCoefString(QStringLiteral("[9]"));
        DspFirForm form(nullptr, d.get(), 0, 2, true, 48000);
        QSignalSpy tcp(&form, &DspBlockBaseForm::signal_sendTcpMsg);
        QSignalSpy tips(&form, &DspBlockBaseForm::signal_showTips);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "coef.txt", bytes);
        ModalCatcher catcher;
        catcher.onFileDialog = [path](QFileDialog *dialog) { ModalCatcher::chooseFile(dialog, path); };
        child<QPushButton>(&form, "pb_import")->click();
        QCOMPARE(fir->getCoefString(), storedText);
        // An empty tip in the row means the file is accepted: one request and no message.
        // Otherwise it is the other way round, one message and no request.
        if (tip.isEmpty()) {
            QCOMPARE(tips.size(), 0);
            QCOMPARE(tcp.size(), 1);
            QCOMPARE(obj(tcp, 0).value(QLatin1String("taps")).toString(), QStringLiteral("3"));
            // The coefficients are sent as the strings found in the file, not as JSON numbers.
            QCOMPARE(obj(tcp, 0).value(QLatin1String("arr")).toArray(), QJsonArray({"0.5", "-0.25", "1E-3"}));
            QCOMPARE(child<QTextBrowser>(&form, "textbrowser_customfir")->toPlainText(), storedText);
        } else {
            QCOMPARE(tcp.size(), 0);
            QCOMPARE(tips.size(), 1);
            QCOMPARE(tips.at(0).at(0).toString(), tip);
            QCOMPARE(tips.at(0).at(1).toBool(), false);
        }
    }

    // The next coefficient file is looked for where the last one was, in a new editor too.
    void importStartsInTheLastFolder()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "coef.txt", QByteArray("0.5\n0.25\n"));
        QString shown;
        // Each pass makes a new configuration and a new form. The first leaves the folder behind
        // by choosing the file; the second overwrites shown, so the check after the loop sees
        // where the second chooser opened.
        for (int pass = 0; pass < 2; ++pass) {
            const QString coefs = importWith([&](QFileDialog *dialog) {
                shown = dialog->directory().absolutePath();
                ModalCatcher::chooseFile(dialog, path);
            });
            QCOMPARE(coefs, QStringLiteral("[\"0.5\",\"0.25\"]"));
        }
        QCOMPARE(shown, QDir(dir.path()).absolutePath());
    }

    // A coefficient file without an extension is listed under the import's "*.*".
    void importListsANameWithoutExtension()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "coefs", QByteArray("0.5\n0.25\n"));
        QStringList names;
        const QString coefs = importWith([&](QFileDialog *dialog) {
            // The folder is set by hand, so the test does not depend on where an earlier import
            // ended.
            dialog->setDirectory(dir.path());
            names = ModalCatcher::listedNames(dialog, dir.path(), {QStringLiteral("coefs")});
            ModalCatcher::chooseFile(dialog, path);
        });
        QCOMPARE(names, QStringList{QStringLiteral("coefs")});
        QCOMPARE(coefs, QStringLiteral("[\"0.5\",\"0.25\"]"));
    }

    void editorClosedWhileTheChooserRuns()
    {
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        // On the heap because the callback deletes it. QPointer turns null at that moment, which
        // is what the wait below looks for.
        QPointer<DspFirForm> form = new DspFirForm(nullptr, d.get(), 0, 2, true, 48000);
        QSignalSpy tcp(form.data(), &DspBlockBaseForm::signal_sendTcpMsg);
        ModalCatcher catcher;
        // Destroys the form from inside its own chooser, so the code that opened the chooser
        // resumes without a form and must not touch its members.
        catcher.onFileDialog = [&form](QFileDialog *) { delete form.data(); };
        child<QComboBox>(form.data(), "cb_type")->setCurrentIndex(3);
        QTRY_VERIFY_WITH_TIMEOUT(!form, WaitLimits::generousMs());
        // Gives anything still queued a turn; a late request would then show in the count. The spy
        // and the block both outlive the form, so they can still be read.
        QTest::qWait(50);
        QCOMPARE(tcp.size(), 0);
        QCOMPARE(fir->paramInt1(), int(CFirItem::Custom)); // left as chosen; nothing else touched
    }

    void offlineChangesSyncAndRedraw()
    {
        g_workMode = 3;
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        fir->setParamInt1(CFirItem::Custom); // no coefficients: a silent plot
        DspFirForm form(nullptr, d.get(), 0, 2, true, 48000);
        QVERIFY(form.plottedPoints().isEmpty());
        QSignalSpy tcp(&form, &DspBlockBaseForm::signal_sendTcpMsg);
        QSignalSpy udp(&form, &DspBlockBaseForm::signal_sendMsg);
        QSignalSpy synced(&form, &DspBlockBaseForm::signal_syncLinkChannel);
        child<QComboBox>(&form, "cb_type")->setCurrentIndex(0);
        QCOMPARE(form.plottedPoints().size(), 950);
        child<QComboBox>(&form, "cb_window")->setCurrentIndex(4);
        // The block keeps the attenuation itself, 50, and not the row number 29.
        child<QComboBox>(&form, "cb_attdb")->setCurrentIndex(29);
        QCOMPARE(fir->paramInt3(), 50);
        child<QPushButton>(&form, "pushButton")->click();
        // One sync for each of the four changes: type, window, attenuation and bypass.
        QCOMPARE(synced.size(), 4);
        QCOMPARE(tcp.size() + udp.size(), 0);
        QCOMPARE(synced.at(0).at(2).toInt(), 2);
    }

    void replies()
    {
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        fir->setParamInt1(CFirItem::BandPass);
        DspFirForm form(nullptr, d.get(), 0, 2, true, 48000);
        QSignalSpy synced(&form, &DspBlockBaseForm::signal_syncLinkChannel);
        QSignalSpy tips(&form, &DspBlockBaseForm::signal_showTips);
        child<QDoubleSpinBox>(&form, "ds_hpf")->setValue(800);
        // A refusal is told to the user but rolls nothing back: the typed 800 stays in the block
        // and in the field.
        form.handleMessage(reply("setBorderProc", "fail"));
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.at(0).at(0).toString(), QStringLiteral("Set Failed!"));
        QCOMPARE(fir->getFreq0(), 800.0f); // kept in the block and on screen
        QCOMPARE(child<QDoubleSpinBox>(&form, "ds_hpf")->value(), 800.0);
        // "succ" reloads the controls from the block.
        fir->setFreq1(5000);
        // The 5000 was written to the block behind the form's back, so the field can show it only
        // if this reply reloads the controls. The single sync also shows that the refusal before
        // it caused none.
        form.handleMessage(reply("setBorderProc", "succ"));
        QCOMPARE(synced.size(), 1);
        QCOMPARE(child<QDoubleSpinBox>(&form, "ds_lpf")->value(), 5000.0);
        // Another block's reply is not ours.
        QJsonObject other{{"ops", "setBorderProc"}, {"result", "fail"}, {"blockFlag", "bf_in_ch_0_1"}};
        form.handleMessage(QString::fromUtf8(QJsonDocument(other).toJson()));
        QCOMPARE(tips.size(), 1);
        form.handleMessage(reply("setBorderProcBypass", "fail"));
        QCOMPARE(tips.at(1).at(0).toString(), QStringLiteral("Set Bypass Failed!"));
    }

    void oversizedStoredBlockIsPlottedQuietly()
    {
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        fir->setParamInt1(CFirItem::Custom);
        fir->setParamInt5(4);
        // Eight coefficients against a limit of four. The first four, 1,0,0,0, are a unit impulse
        // with a flat response; if 5 to 8 took part, the curve would leave 0 dB and the loop below
        // would fail.
        const QString text = QStringLiteral("[1,0,0,0,5,6,7,8]");
        fir->setCoefString(text);
        fir->setParamInt4(4095);
        QSignalSpy *tips = nullptr;
        DspFirForm form(nullptr, d.get(), 0, 2, true, 0); // no rate in the configuration either
        tips = new QSignalSpy(&form, &DspBlockBaseForm::signal_showTips);
        const QVector<QPointF> pts = form.plottedPoints();
        QCOMPARE(pts.size(), 950);
        for (const QPointF &p : pts)
            QVERIFY(std::abs(p.y()) < 1e-6); // a unit impulse: 0 dB everywhere
        // The cut to four is made for the plot alone; the block keeps all eight values.
        QCOMPARE(fir->getCoefString(), text);
        QCOMPARE(tips->size(), 0);
        delete tips;
    }

    // The plot's top label "+6" stands 6 dB above "0dB": Qt Charts drops a label that overlaps its
    // neighbour or passes the plot's top, so the plot must leave it room at every screen size.
    void plotTopLabelHasRoom_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }

    void plotTopLabelHasRoom()
    {
        QFETCH(QSize, screen);
        const ScaleFactors f = computeScaleFactors(screen.width(), screen.height(), screen.width(), screen.height());
        // The scale factors are globals shared by all widgets. They are put back as soon as the
        // form and its frame are built, ahead of the first check that could return early and leave
        // them changed.
        const double saved[] = {newAdjScale, newAdjFontScale};
        newAdjScale = f.newAdjScale;
        newAdjFontScale = f.newAdjFontScale;
        CFirItem *fir = nullptr;
        auto d = config(&fir);
        // Made on the heap because it becomes a child of the frame, which deletes it.
        auto *form = new DspFirForm(nullptr, d.get(), 0, 2, true, 48000);
        CDragWidget frame(nullptr, form, QPoint(0, 0), QStringLiteral("editor"));
        newAdjScale = saved[0];
        newAdjFontScale = saved[1];
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame, WaitLimits::generousMs()));
        // Layout requests are posted events. They have to run before the labels are measured, or
        // the positions would be those from before the layout.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        auto *view = form->findChild<QtCharts::QChartView *>(QStringLiteral("firChartView"));
        QVERIFY(view);
        QStringList shown;
        for (QGraphicsItem *item : view->scene()->items()) {
            // The scene also holds lines and other shapes, for which the cast gives null. Hidden
            // and empty texts are skipped too, so a label that Qt Charts dropped is absent from
            // shown and fails the check after the loop.
            auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            if (!text || !text->isVisible() || text->toPlainText().isEmpty())
                continue;
            shown << text->toPlainText();
            // Inside the view, not cut at its top.
            const QRectF r = text->mapToScene(text->boundingRect()).boundingRect();
            QVERIFY2(r.top() >= 0.0, qPrintable(text->toPlainText()));
        }
        for (const char *label : {"+6", "0dB", "-90", "20Hz", "20K"})
            QVERIFY2(shown.contains(QLatin1String(label)), qPrintable(shown.join(QLatin1Char(' '))));
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDspFirForm)
#include "tst_dspfirform.moc"
