// The upgrade tool's windows, offscreen and without network traffic: scale factors, language,
// device rows, the device list built from a discovery table, the firmware file choice and the
// refusals of the start button. The upgrade run itself is tested in the network test bed.

#include "deviceitemform.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "mythread.h"
#include "platform/fontsubstitutes.h"
#include "platform/scalefactors.h"
#include "qtowntexts.h"
#include "serverprocess.h"
#include "showntexts.h"
#include "upgraderglobals.h"
#include "upgraderscale.h"
#include "waitlimits.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the text of a discovery answer, one key=value field per line after the greeting. The
// arguments go in as they are: an empty host still yields the line "hostname=", which the device
// list test relies on for a device without a name.
QByteArray reply(const QByteArray &ip, const QByteArray &board, const QByteArray &host,
                 const QByteArray &firmware)
{
    return "iAmTambrelLink!\nip=" + ip + "\nboard_model=" + board + "\nhostname=" + host +
           "\nfirmware=" + firmware + '\n';
}

// Replaces the shared discovery table with the given answers, parsed in list order, so a test can
// address a device by its position in recs. An empty list just clears the table. The mutex is held
// from the clearing to the last parse, so no other holder of the lock can see a half-filled table.
void fillTable(const QList<QByteArray> &replies)
{
    QMutexLocker lock(&g_linkDevTableMutex);
    g_linkDevTable.clear();
    for (const QByteArray &r : replies)
        LinkProto::parseUdp(g_linkDevTable, r.constData(), LinkParseVariant::Upgrader);
}

QString labelText(QWidget *w, const char *name)
{
    auto *label = w->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Rows as "ip|name|id|type|version|status", in list order.
QStringList rows(MainWindow &window)
{
    QStringList out;
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lv_devlist"));
    for (int i = 0; i < list->count(); ++i) {
        QWidget *row = list->itemWidget(list->item(i));
        QStringList parts;
        for (const char *n : {"lab_ip", "lab_name", "lab_id", "lab_type", "lab_version", "lab_status"})
            parts << labelText(row, n);
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// symlink() does not look at the target, which is what lets makeKind() create a dangling link with
// the same call. It fails if something already exists at link, so the caller has to clear that
// path first.
bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool makeFile(const QString &path)
{
    QFile f(path);
    // Opening for writing creates the file or empties an existing one. The 8 is the length of
    // "firmware", so a short write counts as a failure. The content does not matter to these
    // tests, only that a regular file is there.
    return f.open(QIODevice::WriteOnly) && f.write("firmware") == 8;
}

// Puts at path what kind names ("named pipe", "folder", "missing", "link to a file", ...), in
// place of whatever was there.
bool makeKind(const QString &kind, const QString &path)
{
    // Removing a link takes away the link and not what it points to. The result is ignored because
    // there may be nothing at path yet; mkfifo() and symlink() would fail on a leftover. Only path
    // is cleared, not the ".target" beside it, so "link to a pipe" works once per folder.
    QFile::remove(path);
    const QString target = path + QStringLiteral(".target");
    if (kind == QLatin1String("named pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("link to a pipe"))
        return ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0 && makeLink(target, path);
    if (kind == QLatin1String("link to a device"))
        return makeLink(QStringLiteral("/dev/null"), path);
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("link to a file"))
        return makeFile(target) && makeLink(target, path);
    if (kind == QLatin1String("dangling link"))
        return makeLink(target + QStringLiteral(".gone"), path);
    // "missing" needs no more than the removal above. An unknown kind returns false, so a misspelt
    // word in a data row fails the caller's QVERIFY instead of silently testing a missing file.
    return kind == QLatin1String("missing");
}

// Finds the check box of row i through the list each time. Rebuilding the list may replace the row
// widgets, so the pointer should be fetched again after rebuildDevList() rather than kept. The
// index must be that of an existing row, as nothing here checks it.
QCheckBox *rowBox(MainWindow &window, int i)
{
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lv_devlist"));
    return list->itemWidget(list->item(i))->findChild<QCheckBox *>(QStringLiteral("cb_select"));
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds each test the rows of its _data
// slot. The tests talk to the tool through globals (language, scale factors, device maps, firmware
// path, discovery table) and through Config.ini, so init() has to put all of these back before the
// next one starts.
class TestUpgrader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_cwd;
    QString m_oldCwd;

private slots:
    void initTestCase()
    {
        // "./Config.ini" is relative to the current folder.
        m_oldCwd = QDir::currentPath();
        // With the temporary folder as current folder, the Config.ini files written by the tests
        // and the windows land there and not in the folder the test was started from. m_cwd
        // removes the folder when the test object is destroyed.
        QVERIFY(QDir::setCurrent(m_cwd.path()));
    }

    // Leaves the temporary folder before m_cwd deletes it, since some systems refuse to remove a
    // folder that is a process's current one.
    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    // Runs before each test function and again before each data row, so a row never inherits the
    // language, scale, chosen file or devices of the one before. A test that needs other values
    // sets them after this, and before it builds its window or row.
    void init()
    {
        g_isChinese = false;
        adjScale = 1.0;
        adjFontScale = 1.0;
        g_devNameMap.clear();
        g_devModelMap.clear();
        g_firmwarePath.clear();
        fillTable({});
        // A remembered lastDirPath would otherwise reach the next test's window through its
        // constructor and show up as its lastPath().
        QFile::remove(QStringLiteral("Config.ini"));
    }

    void scaleFactors_data()
    {
        QTest::addColumn<QList<int>>("screen"); // desktop pixels W, H, then the scaled screen cx, cy
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("fontScale");
        // The expected factors fit a width divided by 1560. The window factor comes from the
        // desktop pixels, 2560 / 1560 = 1.641, and the font factor from the scaled screen: at 150
        // % that is 1920 / 1560 = 1.2308 for the window but 1280 / 1560 = 0.8205 for the fonts.
        QTest::newRow("2560x1440 at 100 %") << QList<int>{2560, 1440, 2560, 1440} << 1.641 << 1.641;
        QTest::newRow("1920x1080 at 150 %") << QList<int>{1920, 1080, 1280, 720} << 1.2308 << 0.8205;
        // A screen wider than 16:9 counts only as wide as its height allows: 1080 * 16 / 9 = 1920,
        // and 1920 / 1560 = 1.2308 instead of the 1.641 that 2560 would give.
        QTest::newRow("2560x1080 counts as 16:9") << QList<int>{2560, 1080, 2560, 1080} << 1.2308 << 1.2308;
        QTest::newRow("1560 wide is the drawn size") << QList<int>{1560, 1000, 1560, 1000} << 1.0 << 1.0;
        QTest::newRow("1280x1024 at 125 %") << QList<int>{1280, 1024, 1024, 819} << 0.8205 << 0.6564;
    }

    void scaleFactors()
    {
        QFETCH(QList<int>, screen);
        QFETCH(double, scale);
        QFETCH(double, fontScale);
        const UpgraderScaleFactors s =
            computeUpgraderScaleFactors(screen.at(0), screen.at(1), screen.at(2), screen.at(3));
        // The table holds rounded factors, so an exact comparison would fail: 2560 / 1560 is
        // 1.641026 against 1.641. The tolerance of 0.0005 covers the rounding and still tells
        // neighbouring results apart.
        QVERIFY2(qAbs(s.adjScale - scale) < 0.0005, qPrintable(QString::number(s.adjScale)));
        QVERIFY2(qAbs(s.adjFontScale - fontScale) < 0.0005, qPrintable(QString::number(s.adjFontScale)));
    }

    void languageFromArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("title");
        // Without an argument the tool is Chinese, just as with "1". Any other word in these rows,
        // "0" as well as "en", gives English, so the argument is a switch and not a language code.
        QTest::newRow("none") << QStringList{QStringLiteral("NodeFlasher")} << true
                              << QStringLiteral("升级固件");
        QTest::newRow("1") << QStringList{QStringLiteral("NodeFlasher"), QStringLiteral("1")} << true
                           << QStringLiteral("升级固件");
        QTest::newRow("0") << QStringList{QStringLiteral("NodeFlasher"), QStringLiteral("0")} << false
                           << QStringLiteral("UpgradeFirmware");
        QTest::newRow("anything else") << QStringList{QStringLiteral("NodeFlasher"), QStringLiteral("en")}
                                       << false << QStringLiteral("UpgradeFirmware");
    }

    void languageFromArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, chinese);
        QFETCH(QString, title);
        // The flag has to be set before windowTitleText() is called: that function takes no
        // argument, and its title is expected to follow the global.
        g_isChinese = languageIsChinese(args);
        QCOMPARE(g_isChinese, chinese);
        QCOMPARE(windowTitleText(), title);
    }

    void windowTexts_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("texts"); // step 1, 2, 3, refresh, select all, start, columns
        QTest::newRow("Chinese") << true
                                 << QStringList{"1. 选择网卡:", "2. 选择固件:", "3. 刷新设备:", "刷新",
                                                "全选",         "开始升级",     "IP地址",       "设备名称",
                                                "设备ID",       "类型",         "版本",         "状态"};
        QTest::newRow("English") << false << QStringList{"1. SelectNetAdapter:",
                                                         "2. SelectFirmware:",
                                                         "3. RefreshDevice:",
                                                         "Refresh",
                                                         "SelectAll",
                                                         "StartUpgrade",
                                                         "IP Address",
                                                         "Device Name",
                                                         "Device ID",
                                                         "Type",
                                                         "Version",
                                                         "Status"};
    }

    void windowTexts()
    {
        QFETCH(bool, chinese);
        QFETCH(QStringList, texts);
        // Set before the window is built, because the texts are read straight after construction
        // with no later call that could translate them.
        g_isChinese = chinese;
        MainWindow w;
        QStringList got;
        // The texts are gathered in the order of the data rows: three step labels, three buttons
        // and boxes, six column heads. Comparing the whole list at once means a swapped pair fails
        // as well as a wrong word.
        for (const char *n : {"lab_selectnetadaptor", "lab_selectfirmware", "lab_refreshdev"})
            got << labelText(&w, n);
        got << w.findChild<QPushButton *>(QStringLiteral("pb_refresh"))->text()
            << w.findChild<QCheckBox *>(QStringLiteral("cb_checkall"))->text()
            << w.findChild<QPushButton *>(QStringLiteral("pb_upgrade"))->text();
        for (const char *n : {"lab_list_addr", "lab_list_devname", "lab_list_devid", "lab_list_type",
                              "lab_list_version", "lab_list_status"})
            got << labelText(&w, n);
        QCOMPARE(got, texts);
        // The window is never shown here, so isVisible() would be false for its children in any
        // case. isHidden() tells whether the cover itself is hidden, and so would stay out of
        // sight when the window is shown.
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("cover"))->isHidden());
        QVERIFY(labelText(&w, "lab_filename").isEmpty());
        QVERIFY(labelText(&w, "lab_devNum").isEmpty());
        QVERIFY(!w.isUpgrading());
    }

    void windowIsScaled()
    {
        // Two different factors, so that a geometry scaled with the font factor, or the reverse,
        // would be noticed. They must be in place before the constructor runs, as nothing
        // afterwards asks the window to scale again.
        adjScale = 1.25;
        adjFontScale = 1.5;
        MainWindow w;
        QCOMPARE(w.size(), QSize(1250, 750));
        // Fractions are dropped, not rounded: 687 is what 550 * 1.25 = 687.5 gives, and the height
        // 32 is what 26 * 1.25 = 32.5 gives. Rounding up would move these widgets by one pixel.
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("pb_upgrade"))->geometry(), QRect(475, 687, 300, 32));
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("lv_devlist"))->geometry(), QRect(66, 212, 1126, 426));
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("cb_netadapter"))->geometry(),
                 QRect(587, 15, 301, 30));
        // Each font scaled once from its own size, inherited or not.
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("lab_list_addr"))->font().pointSize(), 15);
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("lab_filename"))->font().pointSize(), 13);
    }

    // The adapter list opens with 30 px items in the window's grey, the chosen one in blue.
    void adapterListItemsAreStyled()
    {
        adjScale = adjFontScale = 1.0;
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *adapters = w.findChild<QComboBox *>(QStringLiteral("cb_netadapter"));
        QVERIFY(adapters);
        // The test machine's adapters, and two more so the list has rows to look at.
        adapters->addItem(QStringLiteral("adapter A"));
        adapters->addItem(QStringLiteral("adapter B"));
        // Makes the last entry the chosen one, so the checks can use the last two rows however
        // many adapters the machine has.
        adapters->setCurrentIndex(adapters->count() - 1);
        QTest::mouseClick(adapters, Qt::LeftButton);
        QAbstractItemView *view = adapters->view();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), WaitLimits::generousMs());
        const QModelIndex chosen = view->model()->index(adapters->count() - 1, 0);
        const QModelIndex other = view->model()->index(adapters->count() - 2, 0);
        // The popup can be visible before its rows are laid out. Waiting for a valid rectangle
        // keeps the height and colour checks from reading an empty one.
        QTRY_VERIFY_WITH_TIMEOUT(view->visualRect(chosen).isValid(), WaitLimits::generousMs());
        QCOMPARE(view->visualRect(other).height(), 30);
        const QImage look = view->viewport()->grab().toImage();
        // Samples the background near the right edge at half height, away from the left where the
        // short names are drawn. The rectangles and the grabbed image both use the viewport's
        // coordinates, so no offset is needed.
        const auto colourAt = [&look](const QRect &r) { return look.pixelColor(r.right() - 3, r.center().y()); };
        QCOMPARE(colourAt(view->visualRect(chosen)).name(), QStringLiteral("#4696ff"));
        QCOMPARE(colourAt(view->visualRect(other)).name(), QColor(82, 83, 88).name());
        adapters->hidePopup();
    }

    // What a device announces is never taken as markup.
    void deviceRowShowsDeviceTextAsWritten()
    {
        DeviceItemForm row;
        // Qt's labels detect rich text by themselves unless told otherwise, so this name would
        // show in bold and the image tag would make the label look for a local file.
        const QString markup = QStringLiteral("<b>bold</b> <img src=\"file:///etc/hostname\">");
        row.setData(0, QStringLiteral("192.0.2.10"), markup, markup, markup, QStringLiteral("a &lt; b"));
        for (const char *name : {"lab_name", "lab_id", "lab_type", "lab_version"}) {
            auto *label = row.findChild<QLabel *>(QLatin1String(name));
            QVERIFY(label);
            // Comparing text() alone would prove nothing, since a label returns its source string
            // even when it draws it as markup. The format is what decides how it is shown.
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(labelText(&row, "lab_name"), markup);
        QCOMPARE(labelText(&row, "lab_version"), QStringLiteral("a &lt; b"));
    }

    // The worker prints every datagram it receives on the technician's terminal: a device's text
    // must not clear or rewrite it.
    void datagramIsPrintedSafely()
    {
        // The length of 49 is given because the last byte is a NUL, which a constructor without a
        // length would stop at. The literal is split after \x9b because the following 2 would
        // otherwise be read as another hex digit.
        const QByteArray text("hostname=dev-a upgrade \x1b[2J\x1b[Hinstall=1\r\x9b"
                              "2J\xc2\x9b\xe5\xae\x8c\0",
                              49);
        // Control characters come out as visible \x.. text: the escape, the carriage return, the
        // lone byte 0x9b, and c2 9b, which is the same control character in UTF-8. The printable
        // character e5 ae 8c passes through unchanged, and the final NUL turns into a blank before
        // the line feed.
        QCOMPARE(datagramLine(text.size(), QStringLiteral("192.0.2.10"), 9999, text),
                 QByteArray("len=49, ip=192.0.2.10, port=9999, buf=hostname=dev-a upgrade "
                            "\\x1b[2J\\x1b[Hinstall=1\\x0d\\x9b2J\\xc2\\x9b\xe5\xae\x8c \n"));
    }

    void deviceRowFill_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("version");
        // The version shown ends before the first dash, so "2.4.10-rc1-g12" becomes "2.4.10".
        // Without a dash the whole text stays, and with a dash in front nothing is left.
        QTest::newRow("with a build tag") << QStringLiteral("2.4.10-rc1-g12") << QStringLiteral("2.4.10");
        QTest::newRow("plain") << QStringLiteral("2.4.10") << QStringLiteral("2.4.10");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("dash first") << QStringLiteral("-x") << QString();
    }

    void deviceRowFill()
    {
        QFETCH(QString, firmware);
        QFETCH(QString, version);
        DeviceItemForm row;
        // Checked beforehand so that the test can see setData() take the check away again.
        // Otherwise an unchecked box at the end would prove nothing.
        row.setChecked(true);
        QSignalSpy spy(&row, &DeviceItemForm::signal_checkChanged);
        // The first argument is the row's index, which the signal later carries. The board comes
        // before the display name and the id, while the row shows them in another order, hence the
        // distinct values for the checks below.
        row.setData(3, QStringLiteral("192.0.2.10"), QStringLiteral("TLB-1"), QStringLiteral("Stage"),
                    QStringLiteral("dev1"), firmware);
        QCOMPARE(labelText(&row, "lab_ip"), QStringLiteral("192.0.2.10"));
        QCOMPARE(labelText(&row, "lab_name"), QStringLiteral("Stage"));
        QCOMPARE(labelText(&row, "lab_id"), QStringLiteral("dev1"));
        QCOMPARE(labelText(&row, "lab_type"), QStringLiteral("TLB-1"));
        QCOMPARE(labelText(&row, "lab_version"), version);
        QCOMPARE(labelText(&row, "lab_status"), QStringLiteral("Online"));
        QVERIFY(!row.findChild<QCheckBox *>()->isChecked());

        // The box reports the row's index.
        spy.clear();
        auto *box = row.findChild<QCheckBox *>();
        QStyleOptionButton opt;
        opt.initFrom(box);
        // A check box reacts only on its indicator and its text, so a click in the middle of a
        // wide box could miss both. The style is asked where it draws the indicator.
        const QPoint indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box).center();
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        QCOMPARE(spy.size(), 2);
        // The first click checks and the second unchecks, each reported with the index 3 given to
        // setData(). A row that kept a default index would fail here.
        QCOMPARE(spy.at(0), (QVariantList{3, true}));
        QCOMPARE(spy.at(1), (QVariantList{3, false}));
    }

    void deviceRowStatus_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // The words must match exactly. A trailing blank, a line feed, another case or an empty
        // word falls back to "Online", so text that is almost a status word never shows as
        // progress or success.
        QTest::newRow("start") << "start"
                               << "Uploading..."
                               << "上传中...";
        QTest::newRow("transport=0") << "transport=0"
                                     << "UploadFailed"
                                     << "上传失败";
        QTest::newRow("transport=1") << "transport=1"
                                     << "Installing..."
                                     << "安装中...";
        QTest::newRow("install=0") << "install=0"
                                   << "InstallFailed"
                                   << "安装失败";
        QTest::newRow("install=1") << "install=1"
                                   << "InstallSuccess"
                                   << "安装成功";
        // The tool's own words: no answer within the time limit, and a run stopped before the end.
        QTest::newRow("noAnswer") << "noAnswer"
                                  << "NoResponse"
                                  << "无应答";
        QTest::newRow("stopped") << "stopped"
                                 << "Stopped"
                                 << "已停止";
        QTest::newRow("trailing blank") << "install=1 "
                                        << "Online"
                                        << "在线";
        QTest::newRow("line feed") << "start\n"
                                   << "Online"
                                   << "在线";
        QTest::newRow("other case") << "Start"
                                    << "Online"
                                    << "在线";
        QTest::newRow("empty") << ""
                               << "Online"
                               << "在线";
    }

    void deviceRowStatus()
    {
        QFETCH(QString, word);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // Both languages are run within one data row. The flag is set before the row is built and
        // filled, and a new row each time keeps the text of the first language from surviving into
        // the second pass.
        for (bool zh : {false, true}) {
            g_isChinese = zh;
            DeviceItemForm row;
            row.setData(0, QString(), QString(), QString(), QString(), QString());
            row.setStatus(word);
            QCOMPARE(labelText(&row, "lab_status"), zh ? chinese : english);
        }
    }

    void deviceRowIsScaled()
    {
        adjScale = 1.5;
        adjFontScale = 1.2;
        DeviceItemForm row;
        // The row grows by the window factor and its fonts by the font factor. 1365 x 45 is 910 x
        // 30 times 1.5, and fractions are dropped again: 9 points times 1.2 is 10.8 and shows as
        // 10.
        QCOMPARE(row.size(), QSize(1365, 45));
        QCOMPARE(row.findChild<QWidget *>(QStringLiteral("lab_status"))->geometry(), QRect(1110, 0, 256, 46));
        QCOMPARE(row.findChild<QWidget *>(QStringLiteral("lab_ip"))->font().pointSize(), 12);
        QCOMPARE(row.findChild<QWidget *>(QStringLiteral("cb_select"))->font().pointSize(), 10);
    }

    void deviceListFromDiscovery()
    {
        fillTable({reply("192.0.2.11", "TLB-2", "dev-b", "3.0.1-beta"),
                   reply("192.0.2.10", "TLB-1", "dev-a", "2.4.10"),
                   reply("192.0.2.12", "TLB-1", "dev-a", "9.9.9"), // the same device answering twice
                   reply("192.0.2.13", "TLB-1", "", "1.0")});      // no host name: no row
        {
            QMutexLocker lock(&g_linkDevTableMutex);
            qstrcpy(g_linkDevTable.recs[0].status, "transport=0"); // a status a run left behind
        }
        // The maps are keyed by host name. For dev-a they supply the display name and replace the
        // announced board TLB-1 with TLX-8; dev-b has no entry, so its name stays empty and its
        // own board is shown. An entry for dev-z, which did not answer, must not create a row.
        g_devNameMap.insert(QStringLiteral("dev-a"), QStringLiteral("StageLeft"));
        g_devModelMap.insert(QStringLiteral("dev-a"), QStringLiteral("TLX-8"));
        g_devNameMap.insert(QStringLiteral("dev-z"), QStringLiteral("Nobody"));

        MainWindow w;
        w.rebuildDevList();
        QCOMPARE(rows(w), (QStringList{"192.0.2.11||dev-b|TLB-2|3.0.1|UploadFailed",
                                       "192.0.2.10|StageLeft|dev-a|TLX-8|2.4.10|Online"}));
        QCOMPARE(labelText(&w, "lab_devNum"), QStringLiteral("DevNumber: 2"));

        // Select all checks every row; a rebuilt list starts unchecked.
        auto *all = w.findChild<QCheckBox *>(QStringLiteral("cb_checkall"));
        all->setChecked(true);
        QVERIFY(rowBox(w, 0)->isChecked() && rowBox(w, 1)->isChecked());
        w.rebuildDevList();
        QVERIFY(!rowBox(w, 0)->isChecked() && !rowBox(w, 1)->isChecked());

        fillTable({});
        // The language changes after the window was built, yet the count label is expected in
        // Chinese, so its text has to be made anew at each rebuild.
        g_isChinese = true;
        w.rebuildDevList();
        QVERIFY(rows(w).isEmpty());
        QCOMPARE(labelText(&w, "lab_devNum"), QStringLiteral("设备数量: 0"));
    }

    void firmwareFileIsRemembered()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.dl"));
        const QString second = dir.filePath(QStringLiteral("b.tar.gz"));
        for (const QString &p : {first, second}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The temporary QSettings object is destroyed at the end of the statement, which writes
        // the value out before the window below reads it.
        QSettings(QStringLiteral("./Config.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("lastDirPath"), first);

        MainWindow w;
        QCOMPARE(w.lastPath(), first);
        ModalCatcher catcher;
        QStringList offered;
        // Set before the click, because the dialog is opened and answered while mouseClick() is
        // still running: the lines after it already read what this handler stored. The handler
        // captures by reference, so these variables have to outlive the click.
        catcher.onFileDialog = [&](QFileDialog *d) {
            offered = d->selectedFiles();
            QCOMPARE(d->nameFilters().first(), QStringLiteral("*.dl *.sn *.tar.gz"));
            ModalCatcher::chooseFile(d, second);
        };
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_file")), Qt::LeftButton);
        QCOMPARE(offered, QStringList{first}); // the dialog opens on the remembered file
        QCOMPARE(labelText(&w, "lab_filename"), second);
        QCOMPARE(g_firmwarePath, second);
        QCOMPARE(QSettings(QStringLiteral("./Config.ini"), QSettings::IniFormat)
                     .value(QStringLiteral("lastDirPath"))
                     .toString(),
                 second);

        // Cancelled: nothing changes.
        catcher.onFileDialog = [](QFileDialog *d) { d->reject(); };
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_file")), Qt::LeftButton);
        QCOMPARE(labelText(&w, "lab_filename"), second);
        QCOMPARE(w.lastPath(), second);

        // A second window, built while the first still exists, already knows the path. It must
        // therefore be stored when the file is picked, not when the window closes.
        MainWindow next;
        QCOMPARE(next.lastPath(), second);
    }

    // The firmware picker, Qt's own file dialog, speaks the language of the tool's argument.
    void firmwarePickerInTheToolsLanguage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("title");
        QTest::newRow("Chinese") << QStringList{QStringLiteral("NodeFlasher")} << QStringLiteral("文件");
        QTest::newRow("English") << QStringList{QStringLiteral("NodeFlasher"), QStringLiteral("0")}
                                 << QStringLiteral("File");
    }

    void firmwarePickerInTheToolsLanguage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, title);
        QtOwnTexts qtTexts;
        // Applied before the window is built, and it also sets g_isChinese, which is read below.
        // qtTexts is declared first in this scope so that it outlives the window and the dialog
        // using its texts.
        applyLanguage(qtTexts, args);
        MainWindow w;
        ModalCatcher catcher;
        QStringList texts;
        QString shownTitle;
        catcher.onFileDialog = [&](QFileDialog *d) {
            shownTitle = d->windowTitle();
            for (QLabel *l : d->findChildren<QLabel *>())
                texts << l->text();
            for (QPushButton *b : d->findChildren<QPushButton *>())
                texts << b->text();
            d->reject();
        };
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_file")), Qt::LeftButton);
        // Keeps the language under test before the global is overwritten on the next line. The
        // loop below decides by this copy, so reading g_isChinese there instead would check the
        // English picker as Chinese.
        const bool chinese = g_isChinese;
        g_isChinese = true;
        QCOMPARE(shownTitle, title);
        // Makes sure the dialog really yielded texts. With an empty list the loop below would pass
        // without checking anything.
        QVERIFY(texts.size() >= 4);
        for (const QString &t : texts) {
            if (t.trimmed().isEmpty())
                continue;
            if (chinese)
                QVERIFY2(!ShownTexts::isUntranslatedLatin(t, [](const QString &) { return false; }), qPrintable(t));
            else
                QVERIFY2(!ShownTexts::hasChinese(t), qPrintable(t));
        }
    }

    // Only a regular file, or a link to one, is taken as firmware: the file server would wait for
    // good on a named pipe and never end a device file. A folder cannot be picked in the dialog,
    // but a file can become one between the pick and its check.
    void pickedFirmwareMustBeARegularFile_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("afterPick"); // put in place once the dialog has closed
        QTest::addColumn<QString>("box");    // empty: taken
        const QString english =
            QStringLiteral("Tips|Not a valid firmware file, please choose a regular file");
        QTest::newRow("named pipe") << false << "named pipe" << false << english;
        QTest::newRow("named pipe, Chinese")
            << true << "named pipe" << false << QStringLiteral("提示|不是合法的固件文件，请选择普通文件");
        QTest::newRow("link to a pipe") << false << "link to a pipe" << false << english;
        // A kind that starts with a slash is used as the path itself. Leave afterPick false for
        // such a row: makeKind() begins by removing its path, which must not happen to a real
        // device file.
        QTest::newRow("device file") << false << "/dev/null" << false << english;
        QTest::newRow("link to a device") << false << "link to a device" << false << english;
        // A folder or a missing file cannot be chosen in the dialog, so these rows pick a regular
        // file first and exchange it afterwards. The other kinds are in place from the start.
        QTest::newRow("folder") << false << "folder" << true << english;
        QTest::newRow("gone") << false << "missing" << true
                              << QStringLiteral("Tips|Cannot read the firmware file");
        QTest::newRow("link to a file") << false << "link to a file" << false << QString();
    }

    void pickedFirmwareMustBeARegularFile()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, kind);
        QFETCH(bool, afterPick);
        QFETCH(QString, box);
        g_isChinese = chinese;
        QTemporaryDir dir;
        // An earlier choice is remembered first, so that the test can tell a kept path from one
        // overwritten by the refused file.
        const QString earlier = dir.filePath(QStringLiteral("earlier.dl"));
        QVERIFY(makeFile(earlier));
        QSettings(QStringLiteral("./Config.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("lastDirPath"), earlier);
        QString path = dir.filePath(QStringLiteral("fw.dl"));
        if (kind.startsWith(QLatin1Char('/'))) {
            if (!QFileInfo::exists(kind))
                QSKIP("no such device file");
            path = kind;
        } else {
            QVERIFY(afterPick ? makeFile(path) : makeKind(kind, path));
        }
        fillTable({reply("192.0.2.10", "TLB-1", "dev-a", "1.0")});
        MainWindow w;
        w.rebuildDevList();
        // With a device checked, the missing file is the only reason left for Start to refuse at
        // the end of this test.
        rowBox(w, 0)->setChecked(true);
        ModalCatcher catcher;
        catcher.onFileDialog = [&](QFileDialog *d) {
            ModalCatcher::chooseFile(d, path);
            if (afterPick)
                QVERIFY(makeKind(kind, path));
        };
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_file")), Qt::LeftButton);
        // The accepted case ends here: no box was shown and the path is taken as picked, link
        // included, not replaced by the file it points to.
        if (box.isEmpty()) {
            QCOMPARE(catcher.boxes, QStringList());
            QCOMPARE(labelText(&w, "lab_filename"), path);
            QCOMPARE(g_firmwarePath, path);
            return;
        }
        // Boxes are recorded as "title|text". Comparing with a list of one also proves that the
        // refusal was shown just once.
        QCOMPARE(catcher.boxes, QStringList{box});
        // Nothing of the refused file is kept, not even as the place to start the next time.
        QVERIFY(labelText(&w, "lab_filename").isEmpty());
        QVERIFY(g_firmwarePath.isEmpty());
        QCOMPARE(w.lastPath(), earlier);
        QCOMPARE(QSettings(QStringLiteral("./Config.ini"), QSettings::IniFormat)
                     .value(QStringLiteral("lastDirPath"))
                     .toString(),
                 earlier);
        // So Start has no file to serve and starts nothing.
        catcher.boxes.clear();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_upgrade")), Qt::LeftButton);
        QCOMPARE(catcher.boxes, QStringList{uiText("提示|请选择文件", "Tips|Please select firmware")});
        QVERIFY(!w.isUpgrading());
        QCOMPARE(g_serverProcess->state(), QProcess::NotRunning);
        QVERIFY(!g_upgradeThread->isRunning());
    }

    // The file is looked at again at Start: what was picked may have been replaced since.
    void startRefusesAFileReplacedSincePicked_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("named pipe") << false << "named pipe"
                                    << QStringLiteral(
                                           "Tips|Not a valid firmware file, please choose a regular file");
        QTest::newRow("folder, Chinese")
            << true << "folder" << QStringLiteral("提示|不是合法的固件文件，请选择普通文件");
        QTest::newRow("link to a device")
            << false << "link to a device"
            << QStringLiteral("Tips|Not a valid firmware file, please choose a regular file");
        QTest::newRow("gone") << false << "missing" << QStringLiteral("Tips|Cannot read the firmware file");
        QTest::newRow("dangling link, Chinese")
            << true << "dangling link" << QStringLiteral("提示|无法读取固件文件");
    }

    void startRefusesAFileReplacedSincePicked()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, kind);
        QFETCH(QString, box);
        g_isChinese = chinese;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.sn"));
        QVERIFY(makeFile(path));
        fillTable({reply("192.0.2.10", "TLB-1", "dev-a", "1.0")});
        MainWindow w;
        w.rebuildDevList();
        // Rules out the refusal for a missing device, so the box seen below can only come from the
        // file.
        rowBox(w, 0)->setChecked(true);
        ModalCatcher catcher;
        catcher.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, path); };
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_file")), Qt::LeftButton);
        QCOMPARE(labelText(&w, "lab_filename"), path);
        // The exchange happens after the pick was accepted, which the label check above has
        // confirmed, and before Start. The path stays the same and only what lies behind it
        // changes.
        QVERIFY(makeKind(kind, path));

        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_upgrade")), Qt::LeftButton);
        QCOMPARE(catcher.boxes, QStringList{box});
        QVERIFY(!w.isUpgrading());
        QCOMPARE(g_serverProcess->state(), QProcess::NotRunning);
        QVERIFY(!g_upgradeThread->isRunning());
        {
            // The record is read under the table's mutex. The row's box is checked, but the flag
            // in the table is still unset, so ticking a box does not by itself mark a device for
            // the run.
            QMutexLocker lock(&g_linkDevTableMutex);
            QVERIFY(!g_linkDevTable.recs[0].selected); // the run never began
        }
    }

    // Under Xvfb with QT_QPA_PLATFORM=xcb and TL_SCREENSHOT=<png>: the window and its refusal of a
    // named pipe as a user sees them (TL_SCREENSHOT_LANG=0 for English, TL_SCREEN for the scaling).
    void screenshotRefusedPick()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        g_isChinese = languageIsChinese(
            {QStringLiteral("NodeFlasher"), qEnvironmentVariable("TL_SCREENSHOT_LANG", QStringLiteral("1"))});
        installFontSubstitutes();
        // init() has set the factors to 1.0, so the real scaling is worked out here, before the
        // window is built with it.
        initUpgraderScale();
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("fw.dl"));
        QVERIFY(makeKind(QStringLiteral("named pipe"), pipe));
        MainWindow w;
        w.setWindowTitle(windowTitleText());
        // Off the screen's middle, so the picture shows the box over the tool.
        w.move(w.screen()->availableGeometry().topLeft());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, WaitLimits::generousMs()));
        bool grabbed = false;
        QTimer poll;
        // Both the file dialog and the message box open inside the single click below, which
        // returns only after they are closed. The timer keeps firing in their event loops and
        // handles whichever is active: first the dialog, then the box.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                ModalCatcher::chooseFile(dialog, pipe);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // Stopped before the wait, because qWait() processes events and the timer would
                // enter this handler a second time for the same box. The half second gives the
                // screen time to draw it.
                poll.stop();
                QTest::qWait(500);
                // Captures the whole screen rather than one widget, so the picture has the box and
                // the tool together. The call blocks until the program ends, which keeps the box
                // open meanwhile; only exit code 0 counts as a picture taken.
                grabbed = QProcess::execute(QStringLiteral("/usr/bin/import"),
                                            {QStringLiteral("-window"), QStringLiteral("root"), shot}) == 0;
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start(50);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_file")), Qt::LeftButton);
        QVERIFY(grabbed);
    }

    void startIsRefused_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("box");
        // No device is checked in this row either, and still the box asks for the firmware: the
        // missing file is reported ahead of the missing device.
        QTest::newRow("no file") << false << false << QStringLiteral("Tips|Please select firmware");
        QTest::newRow("no file, Chinese") << true << false << QStringLiteral("提示|请选择文件");
        QTest::newRow("no device checked") << false << true << QStringLiteral("Tips|Please select devices");
    }

    void startIsRefused()
    {
        QFETCH(bool, chinese);
        QFETCH(bool, withFile);
        QFETCH(QString, box);
        g_isChinese = chinese;
        fillTable({reply("192.0.2.10", "TLB-1", "dev-a", "1.0")});
        MainWindow w;
        w.rebuildDevList();
        ModalCatcher catcher;
        // Kept to the end: Start looks at the file again.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/fwXXXXXX.sn"));
        if (withFile) {
            // open() creates the file and replaces the XXXXXX in its name, so fileName() is a path
            // that can be picked only from here on. The object deletes the file when it goes out
            // of scope.
            QVERIFY(file.open());
            catcher.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file.fileName()); };
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_file")), Qt::LeftButton);
            QCOMPARE(labelText(&w, "lab_filename"), file.fileName());
        }
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_upgrade")), Qt::LeftButton);
        QCOMPARE(catcher.boxes, QStringList{box});
        QVERIFY(!w.isUpgrading());
        QCOMPARE(g_serverProcess->state(), QProcess::NotRunning);
        QVERIFY(!g_upgradeThread->isRunning());
    }

    // The tool's box opens over the tool, wherever its window is, not in the middle of the screen;
    // it has no parent, so the window's style sheet does not reach it.
    void messageBoxIsCentredOnTheTool_data()
    {
        QTest::addColumn<QPoint>("corner"); // of the window, from the screen's top left
        QTest::newRow("near the top left") << QPoint(10, 10);
        // With the size of 460 x 320 set in the test, this corner puts the window's far edges at
        // 790 and 580 from the screen's top left, so the screen has to be at least that large for
        // the window to fit.
        QTest::newRow("lower right") << QPoint(330, 260);
    }

    void messageBoxIsCentredOnTheTool()
    {
        QFETCH(QPoint, corner);
        MainWindow w;
        w.resize(460, 320);
        const QRect screen = w.screen()->availableGeometry();
        w.move(screen.topLeft() + corner);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Under a window manager (TL_WINDOW_MANAGER): its frame is known, as when a user clicks.
        if (!qEnvironmentVariable("TL_WINDOW_MANAGER").isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(w.frameGeometry().top() < w.geometry().top(), WaitLimits::generousMs());
        QRect boxInside;
        // Starts as a pointer other than null, so the check for no parent below can pass only if
        // the handler really saw the box.
        QWidget *boxParent = &w;
        QString text;
        QTimer answer;
        // The box's inside, within the frame it gets (as wide as the tool's) of the tool's middle.
        const auto centred = [&w](const QRect &inside) {
            // The frame is what the window manager adds around the window. Without one both
            // geometries are equal and the distance allowed is just 2 pixels; with 2 pixels added
            // in width and 25 in height it would be 2 + 25 + 2 = 29. The distance is the sum of
            // the horizontal and vertical offsets.
            const QSize frame = w.frameGeometry().size() - w.geometry().size();
            return (inside.center() - w.frameGeometry().center()).manhattanLength() <=
                   frame.width() + frame.height() + 2;
        };
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped first, since qWaitFor() processes events and the timer would otherwise run
            // this handler again while it is waiting. The result of the wait is dropped on
            // purpose: even after a timeout the box must be closed, or the click below would never
            // return.
            answer.stop();
            // A window manager frames and places it after it shows; the check below tells.
            (void)QTest::qWaitFor([&] { return centred(box->geometry()); }, WaitLimits::generousMs());
            // Position, parent and text are copied before Ok is clicked, because the box may be
            // gone once the click has closed it.
            boxInside = box->geometry();
            boxParent = box->parentWidget();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(10);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("pb_upgrade")), Qt::LeftButton);
        // No file was picked in this test, so Start answers with this box. The variable starts
        // empty, so a match also shows that the handler ran.
        QCOMPARE(text, QStringLiteral("Please select firmware"));
        QCOMPARE(boxParent, nullptr);
        QVERIFY(screen.contains(boxInside));
        QVERIFY2(centred(boxInside), qPrintable(QStringLiteral("box %1,%2 %3x%4, window centre %5,%6")
                                                    .arg(boxInside.x())
                                                    .arg(boxInside.y())
                                                    .arg(boxInside.width())
                                                    .arg(boxInside.height())
                                                    .arg(w.frameGeometry().center().x())
                                                    .arg(w.frameGeometry().center().y())));
    }
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in this
// source file, so the moc output included below has to come after it for its slots and meta-object
// to be compiled in.
QTEST_MAIN(TestUpgrader)
#include "tst_upgrader.moc"
