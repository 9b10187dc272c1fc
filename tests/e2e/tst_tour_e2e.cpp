// A walk through the controller as an installer meets it: simulated devices of every family (an
// interface with DSP, one without, a large-matrix host with its unit, a model with a second
// address) that route to each other, every main page, each device's window on each of its pages
// and the DSP window's four pages, in both languages. One picture each.
//
// Run by tests/tools/tour.sh under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb
// (TL_SCREEN applies the program's scaling for that screen); without them the picture cases skip
// and the test checks that each language shows only its own texts: switching to English with
// windows open leaves no Chinese text, and in Chinese no text is left in English, on the pages,
// in the DSP diagram's context menus, in a text field's context menu and in Qt's own dialogs
// (a file dialog, an input box, a message box).

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/topmenuform.h"
#include "showntexts.h"
#include "keyboardreach.h"
#include "unwiredcontrols.h"
#include "waitlimits.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kDsp = QStringLiteral("KVR-0101");     // interface with DSP
const QString kPlain = QStringLiteral("PYX-0202");   // interface without DSP
const QString kHost = QStringLiteral("Q128-0303");   // large-matrix host
const QString kHostUnit = QStringLiteral("QU-0304"); // its unit
const QString kSecond = QStringLiteral("KVRP-0405"); // model with a second address
const QString kSecondUnit = QStringLiteral("KU-0406");

struct Family
{
    QString devId;
    const char *tag;
};

const Family kFamilies[] = {{kDsp, "dsp"}, {kPlain, "plain"}, {kHost, "host"}, {kSecond, "second"}};

QString langTag(bool chinese)
{
    return chinese ? QStringLiteral("chs") : QStringLiteral("en");
}

// Texts with Chinese characters on the shown widgets of every window (the language button's
// "En/中" is the same in both languages).
QStringList shownChineseTexts()
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    QStringList found;
    const auto check = [&](QWidget *w, const QString &text) {
        if (text.contains(cjk) && text != QStringLiteral("En/中"))
            found << QStringLiteral("%1 %2 in %3: %4")
                         .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                              w->window()->objectName(), text);
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *menu = qobject_cast<QMenu *>(top)) {
            for (QAction *a : menu->actions())
                check(menu, a->text());
        }
        check(top, top->windowTitle());
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            if (auto *l = qobject_cast<QLabel *>(w))
                check(w, l->text());
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                check(w, b->text());
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                check(w, e->placeholderText());
            else if (auto *c = qobject_cast<QComboBox *>(w))
                check(w, c->currentText());
        }
    }
    return found;
}

// Names and values the simulated devices give, which the program shows as they come: ids, names,
// models and the simulator's channel and group names.
bool isDeviceText(const QString &text)
{
    static const auto given = ShownTexts::simulatorNames(
        {kDsp, kPlain, kHost, kHostUnit, kSecond, kSecondUnit, QStringLiteral("Stage box"),
         QStringLiteral("Wall panel"), QStringLiteral("Matrix host"), QStringLiteral("Amplifier"),
         QStringLiteral("kvr232"), QStringLiteral("pyx2"), QStringLiteral("q128c0d"), QStringLiteral("kvr1616p")});
    return given(text);
}

} // namespace

class TestTourE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_stem;

    // The picture cases run only under Xvfb with TL_SCREENSHOT (tests/tools/tour.sh).
    bool shots() const
    {
        return !m_stem.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb");
    }

    bool grab(const QString &name)
    {
        return grabScreen(m_stem + QLatin1Char('-') + name + QStringLiteral(".png"));
    }

    void setLanguage(bool chinese)
    {
        if (chinese)
            m_window->topMenuForm()->on_chinese_bt_clicked();
        else
            m_window->topMenuForm()->on_english_bt_clicked();
    }

    // Runs open, which shows a dialog or menu of Qt's own (most in a loop of their own); once it
    // is shown, look runs and the picture is taken (under the tour), then it is closed.
    bool whileOpen(const std::function<void()> &open, const QString &picture, const std::function<void()> &look)
    {
        bool done = false;
        int shownTicks = 0;
        QTimer timer;
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, [&] {
            QWidget *w = QApplication::activePopupWidget();
            if (!w)
                w = QApplication::activeModalWidget();
            if (done || !w || !w->isVisible())
                return;
            // A few ticks for it to be drawn before the picture.
            if (shots() && ++shownTicks < 15)
                return;
            done = true;
            look();
            if (shots())
                grab(picture);
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
        });
        timer.start();
        open();
        // A text field's menu opens without a loop of its own.
        return done || DevsimRun::waitFor([&] { return done; }, WaitLimits::kGenerousMs);
    }

    // The DSP window of kDsp on its diagram, loaded.
    DspDiagramForm *openDiagram(QPointer<DevDspDialog> *dsp)
    {
        m_window->slot_showDevWindow(kDsp);
        QPointer<DevWin> win = m_window->devWindow(kDsp);
        if (!win)
            return nullptr;
        DeviceWindow *dw = win->deviceWindow();
        if (!DevsimRun::waitFor([&] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs))
            return nullptr;
        dw->form().dsp_bt->click();
        *dsp = dw->dspWindow();
        if (!*dsp || !DevsimRun::waitFor([&] { return !(*dsp)->form().lab_cpuusage->text().isEmpty(); },
                                         WaitLimits::kGenerousMs))
            return nullptr;
        (*dsp)->form().pb_diagram->click();
        DspDiagramForm *diagram = (*dsp)->form().pg_diagram;
        if (!DevsimRun::waitFor([&] { return diagram->dspData() && !diagram->inputForms.isEmpty(); },
                                WaitLimits::kGenerousMs))
            return nullptr;
        // The simulated device's channels start without blocks: one in the page's copy to
        // right-click (nothing is sent).
        if (diagram->inputBlockBts.isEmpty() || diagram->inputBlockBts.at(0).isEmpty()) {
            diagram->dspData()->getInputChannels().at(0)->insertItem(new CCompressItem, 0);
            diagram->refreshChannels();
        }
        if (!DevsimRun::waitFor([&] { return !diagram->inputBlockBts.isEmpty() && !diagram->inputBlockBts.at(0).isEmpty(); },
                                WaitLimits::kGenerousMs))
            return nullptr;
        return diagram;
    }

    // The texts of the diagram's block menu, then of its channel menu, each opened on the first
    // input as a right click opens it.
    QStringList diagramMenuTexts(DspDiagramForm *diagram, const QString &lang,
                                 const std::function<QStringList()> &wrong)
    {
        QStringList found;
        QWidget *blockMenu = diagram->findChild<QWidget *>(QStringLiteral("block_menu"));
        QWidget *channelMenu = diagram->findChild<QWidget *>(QStringLiteral("channel_menu"));
        if (!blockMenu || !channelMenu)
            return {QStringLiteral("no block or channel menu")};
        emit diagram->inputBlockBts.at(0).at(0)->customContextMenuRequested(QPoint());
        QTest::qWait(500);
        if (!blockMenu->isVisible())
            found << QStringLiteral("block menu not shown");
        for (const QString &t : wrong())
            found << QStringLiteral("block menu: ") + t;
        if (shots())
            grab(QStringLiteral("menu-block-") + lang);
        emit diagram->signal_closeall();
        blockMenu->hide();
        QLabel *number = nullptr;
        for (QLabel *l : diagram->findChildren<QLabel *>()) {
            if (l->isVisible() && l->objectName().startsWith(QLatin1String("input:"))) {
                number = l;
                break;
            }
        }
        if (!number)
            return found << QStringLiteral("no channel number to right-click");
        emit number->customContextMenuRequested(QPoint());
        QTest::qWait(500);
        if (!channelMenu->isVisible())
            found << QStringLiteral("channel menu not shown");
        for (const QString &t : wrong())
            found << QStringLiteral("channel menu: ") + t;
        if (shots())
            grab(QStringLiteral("menu-channel-") + lang);
        channelMenu->hide();
        return found;
    }

    // Qt's own dialogs and a text field's context menu as the program opens them; wrong gives the
    // texts shown in the other language.
    QStringList qtDialogTexts(bool chinese, QWidget *field, const std::function<QStringList()> &wrong)
    {
        QStringList found;
        const QString lang = langTag(chinese);
        const auto collect = [&](const char *what) {
            return [&found, &wrong, what] {
                for (const QString &t : wrong())
                    found << QLatin1String(what) + QStringLiteral(": ") + t;
            };
        };
        const QString caption = chinese ? QStringLiteral("选择配置文件") : QStringLiteral("Choose a project file");
        if (!whileOpen([&] { QFileDialog::getOpenFileName(m_window, caption, QDir::tempPath(), QStringLiteral("*.odt;;*.*")); },
                       QStringLiteral("qt-file-") + lang, collect("file dialog")))
            found << QStringLiteral("no file dialog");
        const QString title = chinese ? QStringLiteral("请输入程式名") : QStringLiteral("Enter the program name");
        const QString label =
            chinese ? QStringLiteral("只能包含数字、字符或下划线") : QStringLiteral("Only digits, letters or underscores");
        if (!whileOpen([&] { QInputDialog::getText(m_window, title, label); }, QStringLiteral("qt-input-") + lang,
                       collect("input box")))
            found << QStringLiteral("no input box");
        const QString tips = chinese ? QStringLiteral("提示") : QStringLiteral("Tips");
        const QString text = chinese ? QStringLiteral("导出成功") : QStringLiteral("Exported");
        if (!whileOpen([&] { QMessageBox::information(m_window, tips, text, QMessageBox::Ok | QMessageBox::Cancel); },
                       QStringLiteral("qt-message-") + lang, collect("message box")))
            found << QStringLiteral("no message box");
        if (field) {
            const QPoint at(field->width() / 2, field->height() / 2);
            if (!whileOpen(
                    [&] {
                        QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
                        QCoreApplication::sendEvent(field, &event);
                    },
                    QStringLiteral("menu-field-") + lang, collect("text field menu")))
                found << QStringLiteral("no context menu on the text field");
        }
        return found;
    }

    void closeDevWin(const QString &devId)
    {
        if (DevWin *w = m_window->devWindow(devId))
            w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(devId), WaitLimits::generousMs());
    }


    // Whatever a key opened (a question, a menu): its picture, then Escape on it; if Escape
    // leaves it open, it is closed. Runs beside a key press, which may sit in the opened loop.
    struct Opened
    {
        QPointer<QWidget> widget;
        int ticks = 0;
        bool escaped = false;
    };

    void watchOpened(QTimer *timer, Opened *opened, QWidget *before, const QString &picture)
    {
        timer->setInterval(50);
        connect(timer, &QTimer::timeout, this, [this, opened, before, picture] {
            QWidget *w = QApplication::activePopupWidget();
            if (!w)
                w = QApplication::activeModalWidget();
            if (!w || w == before || !w->isVisible())
                return;
            if (opened->widget != w) {
                opened->widget = w;
                opened->ticks = 0;
                opened->escaped = false;
            }
            if (++opened->ticks < 15)
                return;
            if (!opened->escaped) {
                qInfo().noquote() << picture << "opened" << w->metaObject()->className() << w->objectName()
                                  << w->windowTitle() << shownLabels(w);
                grab(picture + QStringLiteral("-opened"));
                opened->escaped = true;
                QTest::keyClick(QApplication::focusWidget() && QApplication::focusWidget()->window() == w
                                    ? QApplication::focusWidget()
                                    : w,
                                Qt::Key_Escape);
                return;
            }
            if (opened->ticks > 40) {
                qInfo().noquote() << picture << "Escape left it open:" << w->metaObject()->className();
                grab(picture + QStringLiteral("-opened-after-escape"));
                if (auto *dialog = qobject_cast<QDialog *>(w))
                    dialog->reject();
                else
                    w->close();
            }
        });
        timer->start();
    }

    static QString shownLabels(QWidget *w)
    {
        QStringList texts;
        for (QLabel *l : w->findChildren<QLabel *>()) {
            if (l->isVisible() && !l->text().isEmpty())
                texts << l->text();
        }
        return texts.join(QLatin1String(" | "));
    }

    static QString describe(QWidget *w)
    {
        if (!w)
            return QStringLiteral("none");
        return QStringLiteral("%1 \"%2\" (%3)")
            .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                 qobject_cast<QAbstractButton *>(w) ? qobject_cast<QAbstractButton *>(w)->text() : QString());
    }

    bool activate(QWidget *window)
    {
        window->raise();
        window->activateWindow();
        return DevsimRun::waitFor([&] { return QApplication::activeWindow() == window; }, WaitLimits::kGenerousMs);
    }

    // Enter, Escape and Tab on the focused widget of the window open gives, then Alt+F4 through
    // the window manager; a picture after each, and what it did in the log. A window a key
    // closed is opened again for the next key.
    void pressKeysIn(const QString &name, const std::function<QWidget *()> &open)
    {
        const std::pair<const char *, int> keys[] = {
            {"enter", Qt::Key_Return}, {"escape", Qt::Key_Escape}, {"tab", Qt::Key_Tab}, {"altf4", 0}};
        QPointer<QWidget> window;
        for (const auto &key : keys) {
            if (!window || !window->isVisible())
                window = open();
            if (!window) {
                qWarning().noquote() << name << "did not open";
                return;
            }
            QTest::qWait(WaitLimits::scaledMs(1200));
            // The DSP window sits inside its device window's frame: that frame is activated.
            if (!activate(window->window()))
                qInfo().noquote() << name << "not active before" << key.first;
            if (!window->isAncestorOf(QApplication::focusWidget()))
                window->setFocus(Qt::ActiveWindowFocusReason);
            const QString picture = name + QLatin1Char('-') + QLatin1String(key.first);
            QWidget *focusBefore = QApplication::focusWidget();
            qInfo().noquote() << picture << "focus before:" << describe(focusBefore);
            QTimer timer;
            Opened opened;
            watchOpened(&timer, &opened, QApplication::activeModalWidget(), picture);
            if (key.second) {
                QTest::keyClick(focusBefore && (focusBefore == window || window->isAncestorOf(focusBefore))
                                    ? focusBefore
                                    : window.data(),
                                Qt::Key(key.second));
            } else {
                QProcess::execute(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
            }
            // What the key started (a question after a close) has time to open and be answered.
            QTest::qWait(WaitLimits::scaledMs(2500));
            qInfo().noquote() << picture << "after: window" << (window && window->isVisible() ? "shown" : "closed")
                              << "| focus:" << describe(QApplication::focusWidget())
                              << "| active:" << describe(QApplication::activeWindow());
            grab(picture);
            timer.stop();
        }
    }

private slots:
    void initTestCase()
    {
        m_stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        if (shots()) {
            AppStartup::applyScreenScale();
            installFontSubstitutes();
        }
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 6);
        const auto device = [](const QString &id, const QString &ip, const char *name, const char *model,
                               const QString &source) {
            return QJsonObject{{"devId", id},
                               {"ip", ip},
                               {"name", name},
                               {"model", model},
                               {"firmware", "3.1.10"},
                               {"announce", true},
                               {"announceMs", 1000},
                               {"ptpMs", 500},
                               {"routeSrcDevId", source},
                               {"levelsMove", true},
                               {"phyChNumRx", 8},
                               {"phyChNumTx", 8}};
        };
        const auto unit = [](const QString &id, const QString &ip, const QString &owner) {
            return QJsonObject{
                {"devId", id},     {"ip", ip},        {"hostname", QStringLiteral("e") + owner},
                {"phyChNumRx", 8}, {"phyChNumTx", 8}, {"levelsMove", true}};
        };
        QString error;
        QVERIFY2(m_sim.start({device(kDsp, ips.at(0), "Stage box", "kvr232", kPlain),
                              device(kPlain, ips.at(1), "Wall panel", "pyx2", kDsp),
                              device(kHost, ips.at(2), "Matrix host", "q128c0d", kDsp),
                              unit(kHostUnit, ips.at(3), kHost),
                              device(kSecond, ips.at(4), "Amplifier", "kvr1616p", kHost),
                              unit(kSecondUnit, ips.at(5), kSecond)},
                             &error),
                 qPrintable(error));
        SettingsKeys::writeLanguage(true);
        CanSwitchLanguage = true;
        CanShowVolume = true;
        m_window = new MainWindow;
        // As the program starts it: frameless, its title (the configured product name) not drawn.
        m_window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                for (const Family &f : kFamilies) {
                    if (getDevDetail(f.devId).version != QLatin1String("3.1.10"))
                        return false;
                }
                return true;
            },
            WaitLimits::kGenerousMs));
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->companionIpMap.insert(kSecond, ipStringToU32(ips.at(5).toLatin1().constData()));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void mainPages()
    {
        if (!shots())
            QSKIP("pictures only under Xvfb with TL_SCREENSHOT (tests/tools/tour.sh)");
        // The menu's own buttons, so that the menu shows the page as chosen.
        const char *const pages[][2] = {
            {"route", "pbRoute"}, {"clock", "pbClock"}, {"net", "pbNetwork"}, {"level", "pbVolume"}};
        for (const bool chinese : {true, false}) {
            setLanguage(chinese);
            for (const auto &page : pages) {
                if (auto *b = m_window->topMenuForm()->findChild<QPushButton *>(QLatin1String(page[1])))
                    b->click();
                QTest::qWait(2500);
                QVERIFY(grab(QStringLiteral("main-%1-%2").arg(QLatin1String(page[0]), langTag(chinese))));
            }
        }
        if (auto *b = m_window->topMenuForm()->findChild<QPushButton *>(QStringLiteral("pbRoute")))
            b->click();
    }

    // Every control the tour shows answers when used: each shown, enabled button, check box and
    // menu entry of the main window's pages, each device window's pages and the DSP window's pages
    // has a receiver for what it gives.
    void everyControlAnswers()
    {
        setLanguage(false);
        QStringList found;
        // And what the keyboard cannot reach there.
        QStringList unreached;
        // Used by a double click that their page's event filter takes: the stream page's route
        // lists (but the channel list, which only shows) and the diagram's matrix button.
        const auto filtered = [](const QAbstractButton *b) {
            const QString name = b->objectName();
            return (name.startsWith(QLatin1String("listinfo_")) &&
                    !name.startsWith(QLatin1String("listinfo_rtpChArr_"))) ||
                   name == QLatin1String("matrix_bt");
        };
        const auto look = [&found, &unreached, &filtered] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                for (const QString &t : UnwiredControls::find(top, filtered)) {
                    if (!found.contains(t))
                        found << t;
                }
                for (const QString &t : KeyboardReach::find(top)) {
                    if (!unreached.contains(t))
                        unreached << t;
                }
            }
        };
        TopMenuForm *menu = m_window->topMenuForm();
        for (int page : {10, 20, 30, 40}) {
            menu->pageButton(page)->click();
            look();
        }
        menu->pageButton(10)->click();
        for (const Family &f : kFamilies) {
            m_window->slot_showDevWindow(f.devId);
            QPointer<DevWin> win = m_window->devWindow(f.devId);
            QVERIFY(win);
            DeviceWindow *dw = win->deviceWindow();
            // The device has answered: the pages it has are offered.
            QVERIFY(DevsimRun::waitFor([&] { return !dw->form().devname_le->text().isEmpty(); },
                                       WaitLimits::kGenerousMs));
            for (QAbstractButton *b : dw->pageButtons()->buttons()) {
                const int id = dw->pageButtons()->id(b);
                if (id == 3 || id == 7 || !b->isVisible() || !b->isEnabled())
                    continue;
                b->click();
                look();
            }
            dw->pageButtons()->button(0)->click();
            if (f.devId == kDsp) {
                QVERIFY(DevsimRun::waitFor([&] { return dw->form().dsp_bt->isVisible(); },
                                           WaitLimits::kGenerousMs));
                dw->form().dsp_bt->click();
                QPointer<DevDspDialog> dsp = dw->dspWindow();
                QVERIFY(dsp);
                QVERIFY(DevsimRun::waitFor([&] { return !dsp->form().lab_cpuusage->text().isEmpty(); },
                                           WaitLimits::kGenerousMs));
                DevDspDialogForm &form = dsp->form();
                for (QPushButton *page :
                     {form.pb_channelvoice, form.pb_matrix, form.pb_program, form.pb_diagram}) {
                    page->click();
                    look();
                }
                dsp->close();
            }
            closeDevWin(f.devId);
        }
        // The diagram's block and channel menus, and the block editors of the first input.
        QPointer<DevDspDialog> dsp;
        DspDiagramForm *diagram = openDiagram(&dsp);
        QVERIFY(diagram);
        QWidget *blockMenu = diagram->findChild<QWidget *>(QStringLiteral("block_menu"));
        QWidget *channelMenu = diagram->findChild<QWidget *>(QStringLiteral("channel_menu"));
        QVERIFY(blockMenu && channelMenu);
        emit diagram->inputBlockBts.at(0).at(0)->customContextMenuRequested(QPoint());
        QVERIFY(DevsimRun::waitFor([&] { return blockMenu->isVisible(); }, WaitLimits::kGenerousMs));
        look();
        emit diagram->signal_closeall();
        blockMenu->hide();
        for (QLabel *l : diagram->findChildren<QLabel *>()) {
            if (l->isVisible() && l->objectName().startsWith(QLatin1String("input:"))) {
                emit l->customContextMenuRequested(QPoint());
                break;
            }
        }
        QVERIFY(DevsimRun::waitFor([&] { return channelMenu->isVisible(); }, WaitLimits::kGenerousMs));
        look();
        channelMenu->hide();
        for (QPushButton *block : diagram->inputBlockBts.at(0)) {
            emit diagram->signal_closeall();
            block->click();
            block->click();
            if (DevsimRun::waitFor([&] { return !dsp->findChildren<CDragWidget *>().isEmpty(); },
                                   WaitLimits::kGenerousMs))
                look();
        }
        emit diagram->signal_closeall();
        dsp->close();
        closeDevWin(kDsp);
        for (const QString &t : found + unreached)
            qWarning().noquote() << t;
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(QLatin1Char('\n'))));
    }

    void deviceWindows()
    {
        if (!shots())
            QSKIP("pictures only under Xvfb with TL_SCREENSHOT (tests/tools/tour.sh)");
        for (const bool chinese : {true, false}) {
            setLanguage(chinese);
            for (const Family &f : kFamilies) {
                m_window->slot_showDevWindow(f.devId);
                QPointer<DevWin> win = m_window->devWindow(f.devId);
                QVERIFY(win);
                win->raise();
                win->activateWindow();
                DeviceWindow *dw = win->deviceWindow();
                // Every page the device shows, but the DSP window and the hidden maintenance page,
                // which have pictures of their own.
                for (QAbstractButton *b : dw->pageButtons()->buttons()) {
                    const int id = dw->pageButtons()->id(b);
                    if (id == 3 || id == 7 || !b->isVisible() || !b->isEnabled())
                        continue;
                    b->click();
                    QTest::qWait(2000);
                    QVERIFY(grab(QStringLiteral("devwin-%1-%2-%3")
                                     .arg(QLatin1String(f.tag), b->objectName(), langTag(chinese))));
                }
                dw->pageButtons()->button(0)->click();
                closeDevWin(f.devId);
            }
        }
    }

    void dspWindowPages()
    {
        if (!shots())
            QSKIP("pictures only under Xvfb with TL_SCREENSHOT (tests/tools/tour.sh)");
        for (const bool chinese : {true, false}) {
            setLanguage(chinese);
            m_window->slot_showDevWindow(kDsp);
            QPointer<DevWin> win = m_window->devWindow(kDsp);
            QVERIFY(win);
            DeviceWindow *dw = win->deviceWindow();
            QVERIFY(dw->form().dsp_bt->isVisible());
            dw->form().dsp_bt->click();
            QPointer<DevDspDialog> dsp = dw->dspWindow();
            QVERIFY(dsp);
            QVERIFY(DevsimRun::waitFor([&] { return !dsp->form().lab_cpuusage->text().isEmpty(); },
                                       WaitLimits::kGenerousMs));
            DevDspDialogForm &form = dsp->form();
            const QList<QPair<const char *, QPushButton *>> pages{{"diagram", form.pb_diagram},
                                                                  {"mixer", form.pb_channelvoice},
                                                                  {"matrix", form.pb_matrix},
                                                                  {"program", form.pb_program}};
            for (const auto &page : pages) {
                page.second->click();
                QTest::qWait(2000);
                QVERIFY(
                    grab(QStringLiteral("dspwin-%1-%2").arg(QLatin1String(page.first), langTag(chinese))));
            }
            form.pb_diagram->click();
            dsp->close();
            closeDevWin(kDsp);
        }
    }

    // Enter, Escape, Tab and Alt+F4 in each window the tour opens, under a window manager
    // (tour.sh --wm): the main window, a device window, the DSP window.
    void keysInEachWindow()
    {
        if (!shots() || qEnvironmentVariable("TL_WINDOW_MANAGER").isEmpty())
            QSKIP("pictures only under a window manager with TL_SCREENSHOT (tests/tools/tour.sh --wm)");
        for (const bool chinese : {true, false}) {
            setLanguage(chinese);
            const QString lang = langTag(chinese);
            pressKeysIn(QStringLiteral("main-") + lang, [this]() -> QWidget * { return m_window; });
            QVERIFY(m_window->isVisible());
            pressKeysIn(QStringLiteral("devwin-") + lang, [this]() -> QWidget * {
                m_window->slot_showDevWindow(kPlain);
                return m_window->devWindow(kPlain);
            });
            if (m_window->devWindow(kPlain))
                closeDevWin(kPlain);
            pressKeysIn(QStringLiteral("dspwin-") + lang, [this]() -> QWidget * {
                m_window->slot_showDevWindow(kDsp);
                DevWin *win = m_window->devWindow(kDsp);
                if (!win)
                    return nullptr;
                DeviceWindow *dw = win->deviceWindow();
                if (!DevsimRun::waitFor([&] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs))
                    return nullptr;
                if (!dw->dspWindow() || !dw->dspWindow()->isVisible())
                    dw->form().dsp_bt->click();
                DevDspDialog *dsp = dw->dspWindow();
                if (!dsp || !DevsimRun::waitFor([&] { return !dsp->form().lab_cpuusage->text().isEmpty(); },
                                                WaitLimits::kGenerousMs))
                    return nullptr;
                return dsp;
            });
            if (DevWin *win = m_window->devWindow(kDsp)) {
                if (DevDspDialog *dsp = win->deviceWindow()->dspWindow())
                    dsp->close();
                closeDevWin(kDsp);
            }
        }
    }

    // Chinese first, the device and DSP windows open on each page in turn; after the switch to
    // English no shown text is left in Chinese, neither on the page in front nor on the others.
    void languageSwitchWithWindowsOpen()
    {
        setLanguage(true);
        m_window->slot_showDevWindow(kDsp);
        QPointer<DevWin> win = m_window->devWindow(kDsp);
        QVERIFY(win);
        DeviceWindow *dw = win->deviceWindow();
        QVERIFY(DevsimRun::waitFor([&] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs));
        QStringList left;
        const auto look = [&](const QString &where) {
            QTest::qWait(1500);
            for (const QString &t : shownChineseTexts())
                left << where + QStringLiteral(": ") + t;
        };
        // Each device window page, switched while it is shown.
        for (QAbstractButton *b : dw->pageButtons()->buttons()) {
            const int id = dw->pageButtons()->id(b);
            if (id == 3 || id == 7 || !b->isVisible() || !b->isEnabled())
                continue;
            setLanguage(true);
            b->click();
            QTest::qWait(1500);
            setLanguage(false);
            look(b->objectName());
        }
        // The DSP window's pages.
        setLanguage(true);
        dw->form().dsp_bt->click();
        QPointer<DevDspDialog> dsp = dw->dspWindow();
        QVERIFY(dsp);
        QVERIFY(DevsimRun::waitFor([&] { return !dsp->form().lab_cpuusage->text().isEmpty(); },
                                   WaitLimits::kGenerousMs));
        DevDspDialogForm &form = dsp->form();
        for (QPushButton *page : {form.pb_diagram, form.pb_channelvoice, form.pb_matrix, form.pb_program}) {
            setLanguage(true);
            page->click();
            QTest::qWait(1500);
            setLanguage(false);
            look(page->objectName());
        }
        for (const QString &t : left)
            qWarning().noquote() << t;
        form.pb_diagram->click();
        dsp->close();
        closeDevWin(kDsp);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // The DSP diagram's block and channel menus in each language, after switches back and forth
    // with the window open.
    void diagramMenusFollowTheLanguage()
    {
        setLanguage(true);
        QPointer<DevDspDialog> dsp;
        DspDiagramForm *diagram = openDiagram(&dsp);
        QVERIFY(diagram);
        const auto english = [] { return ShownTexts::latinTexts(isDeviceText); };
        QStringList left = diagramMenuTexts(diagram, QStringLiteral("chs"), english);
        setLanguage(false);
        QTest::qWait(500);
        left << diagramMenuTexts(diagram, QStringLiteral("en"), shownChineseTexts);
        setLanguage(true);
        QTest::qWait(500);
        for (const QString &t : diagramMenuTexts(diagram, QStringLiteral("chs-again"), english))
            left << QStringLiteral("after switching back: ") + t;
        dsp->close();
        closeDevWin(kDsp);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // Qt's own dialogs (a file dialog, an input box, a message box) and a text field's context
    // menu speak the language chosen in the program, after a switch too.
    void qtDialogsAndMenus()
    {
        m_window->slot_showDevWindow(kDsp);
        QPointer<DevWin> win = m_window->devWindow(kDsp);
        QVERIFY(win);
        QLineEdit *field = nullptr;
        for (QLineEdit *e : win->findChildren<QLineEdit *>()) {
            // A field with Qt's own edit menu.
            if (e->isVisible() && e->isEnabled() && e->contextMenuPolicy() == Qt::DefaultContextMenu &&
                !qobject_cast<QAbstractSpinBox *>(e->parentWidget())) {
                field = e;
                break;
            }
        }
        QVERIFY(field);
        QStringList left;
        for (const bool chinese : {true, false, true}) {
            setLanguage(chinese);
            QTest::qWait(300);
            const auto wrong = chinese ? std::function<QStringList()>([] { return ShownTexts::latinTexts(isDeviceText); })
                                       : std::function<QStringList()>(shownChineseTexts);
            for (const QString &t : qtDialogTexts(chinese, field, wrong))
                left << langTag(chinese) + QStringLiteral(": ") + t;
        }
        closeDevWin(kDsp);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // In Chinese, every window the tour opens shows no text made only of English words but the
    // terms every language keeps and what the devices named themselves.
    void chineseShowsNoEnglish()
    {
        setLanguage(true);
        QStringList left;
        const auto look = [&](const QString &where) {
            QTest::qWait(1200);
            for (const QString &t : ShownTexts::latinTexts(isDeviceText))
                left << where + QStringLiteral(": ") + t;
        };
        const char *const pages[] = {"pbRoute", "pbClock", "pbNetwork", "pbVolume"};
        for (const char *page : pages) {
            if (auto *b = m_window->topMenuForm()->findChild<QPushButton *>(QLatin1String(page)))
                b->click();
            look(QLatin1String(page));
        }
        if (auto *b = m_window->topMenuForm()->findChild<QPushButton *>(QStringLiteral("pbRoute")))
            b->click();
        for (const Family &f : kFamilies) {
            m_window->slot_showDevWindow(f.devId);
            QPointer<DevWin> win = m_window->devWindow(f.devId);
            QVERIFY(win);
            DeviceWindow *dw = win->deviceWindow();
            for (QAbstractButton *b : dw->pageButtons()->buttons()) {
                const int id = dw->pageButtons()->id(b);
                if (id == 3 || id == 7 || !b->isVisible() || !b->isEnabled())
                    continue;
                b->click();
                look(QLatin1String(f.tag) + QLatin1Char(' ') + b->objectName());
            }
            dw->pageButtons()->button(0)->click();
            if (f.devId != kDsp)
                closeDevWin(f.devId);
        }
        DeviceWindow *dw = m_window->devWindow(kDsp)->deviceWindow();
        QVERIFY(DevsimRun::waitFor([&] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs));
        dw->form().dsp_bt->click();
        QPointer<DevDspDialog> dsp = dw->dspWindow();
        QVERIFY(dsp);
        QVERIFY(DevsimRun::waitFor([&] { return !dsp->form().lab_cpuusage->text().isEmpty(); },
                                   WaitLimits::kGenerousMs));
        DevDspDialogForm &form = dsp->form();
        for (QPushButton *page : {form.pb_channelvoice, form.pb_matrix, form.pb_program, form.pb_diagram}) {
            page->click();
            look(page->objectName());
        }
        // The block editors of the first input, each alone in its frame.
        DspDiagramForm *diagram = form.pg_diagram;
        if (!diagram->inputBlockBts.isEmpty()) {
            for (QPushButton *block : diagram->inputBlockBts.at(0)) {
                emit diagram->signal_closeall();
                block->click();
                block->click();
                if (DevsimRun::waitFor([&] { return !dsp->findChildren<CDragWidget *>().isEmpty(); },
                                       WaitLimits::kGenerousMs))
                    look(QStringLiteral("editor ") + block->objectName());
            }
            emit diagram->signal_closeall();
        }
        for (const QString &t : left)
            qWarning().noquote() << t;
        dsp->close();
        closeDevWin(kDsp);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestTourE2e)
#include "tst_tour_e2e.moc"
