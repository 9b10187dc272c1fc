#pragma once

// Steps the DSP editor end-to-end tests share: opening a device's DSP window from the main window,
// opening a block editor from the diagram and reading what the device received.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace DspWindowBed {

// Opens devId's device window and its DSP window, then waits until drawn(diagram) holds;
// null when either window or the drawing does not come.
inline DevDspDialog *openDspWindow(MainWindow *main, const QString &devId,
                                   const std::function<bool(DspDiagramForm *)> &drawn)
{
    main->slot_showDevWindow(devId);
    DevWin *win = main->devWindow(devId);
    if (!win)
        return nullptr;
    DeviceWindow *dw = win->deviceWindow();
    if (!DevsimRun::waitFor([dw] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs))
        return nullptr;
    dw->form().dsp_bt->click();
    DevDspDialog *w = dw->dspWindow();
    if (!w)
        return nullptr;
    DspDiagramForm *page = w->form().pg_diagram;
    if (!DevsimRun::waitFor([page, &drawn] { return page->dspData() && drawn(page); },
                            WaitLimits::kGenerousMs))
        return nullptr;
    return w;
}

inline DspDiagramForm *openDiagram(MainWindow *main, const QString &devId,
                                   const std::function<bool(DspDiagramForm *)> &drawn)
{
    DevDspDialog *w = openDspWindow(main, devId, drawn);
    return w ? w->form().pg_diagram : nullptr;
}

// Opens the editor of input ch, block b with a double click and returns it (the one named id,
// by default "ch_b_1"; only a shown one when visibleOnly).
template<class Editor>
Editor *openBlockEditor(DspDiagramForm *page, int ch, int b, QString id = QString(), bool visibleOnly = false)
{
    QPushButton *button = page->inputBlockBts.at(ch).at(b);
    button->click();
    button->click();
    if (id.isEmpty())
        id = QStringLiteral("%1_%2_1").arg(ch).arg(b);
    Editor *found = nullptr;
    DevsimRun::waitFor(
        [&] {
            for (Editor *e : page->window()->findChildren<Editor *>())
                if (e->objectName() == id && (!visibleOnly || e->isVisible()))
                    found = e;
            return found != nullptr;
        },
        WaitLimits::kGenerousMs);
    return found;
}

// devId's open DSP window; null when its device window or the DSP window is not open.
inline DevDspDialog *shownDspWindow(MainWindow *main, const QString &devId)
{
    DevWin *win = main->devWindow(devId);
    return win ? win->deviceWindow()->dspWindow() : nullptr;
}

// Opens the diagram's add menu at the "+" named plus and presses the entry named entry (of the
// menu or of a submenu); false when either is not there.
inline bool addBlock(DspDiagramForm *page, const QString &plus, const QString &entry)
{
    auto *button = page->findChild<QPushButton *>(plus);
    auto *menu = page->findChild<QWidget *>(QStringLiteral("addWidget"));
    if (!button || !menu || !button->isVisibleTo(page))
        return false;
    button->click();
    if (!menu->isVisible())
        return false;
    auto *item = page->findChild<QPushButton *>(entry);
    if (!item)
        return false;
    item->click();
    return true;
}

// The text of the note the diagram shows at its foot; empty when none is shown.
inline QString toastText(DspDiagramForm *page)
{
    MySnackbar *bar = page->findChild<MySnackbar *>();
    return bar ? bar->button()->text() : QString();
}

// How many blocks input (or output) row shows in the diagram.
inline int shownBlocks(DspDiagramForm *page, bool isInput, int row)
{
    int n = 0;
    for (QPushButton *b : (isInput ? page->inputBlockBts : page->outputBlockBts).at(row))
        n += b->isVisibleTo(page) ? 1 : 0;
    return n;
}

// Closes devId's device window; false when it stays.
inline bool closeDevWindow(MainWindow *main, const QString &devId)
{
    if (DevWin *w = main->devWindow(devId))
        w->close();
    return DevsimRun::waitFor([main, devId] { return !main->devWindow(devId); }, WaitLimits::kGenerousMs);
}

// Requests of one "ops" (and blockFlag, unless empty) the device received on UDP, in order.
inline QList<QJsonObject> receivedRequests(const DevsimRun &sim, const QString &devId, const char *ops,
                                           const QString &flag = QString())
{
    QList<QJsonObject> out;
    for (const QJsonObject &e : sim.entries(QStringLiteral("in"), devId)) {
        const QJsonObject r =
            QJsonDocument::fromJson(e.value(QLatin1String("text")).toString().toUtf8()).object();
        if (r.value(QLatin1String("ops")).toString() == QLatin1String(ops) &&
            (flag.isEmpty() || r.value(QLatin1String("blockFlag")).toString() == flag))
            out.append(r);
    }
    return out;
}

// Entries of one direction of devSim's log for devId whose text holds needle, in order.
inline QList<QJsonObject> loggedWith(const DevsimRun &sim, const char *dir, const QString &devId,
                                     const QString &needle)
{
    QList<QJsonObject> hits;
    for (const QJsonObject &e : sim.entries(QLatin1String(dir), devId))
        if (e.value(QLatin1String("text")).toString().contains(needle))
            hits << e;
    return hits;
}

// For pictures (TL_SCREENSHOT under Xvfb): the fonts and the scaling the program gives itself on
// the screen (TL_SCREEN). Call before the main window is made.
inline void scaleForScreenshots()
{
    if (qEnvironmentVariable("TL_SCREENSHOT").isEmpty() ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    installFontSubstitutes();
    AppStartup::applyScreenScale();
}

// The editor tests' start: the simulated devices, then the main window in English (scaled for
// pictures), shown once ready() holds. False, with *error set, when either does not come.
inline bool startMainWindow(DevsimRun &sim, const QJsonArray &devices, MainWindow **window, bool (*ready)(),
                            QString *error)
{
    if (!sim.start(devices, error))
        return false;
    SettingsKeys::writeLanguage(false);
    scaleForScreenshots();
    *window = new MainWindow;
    (*window)->show();
    if (DevsimRun::waitFor(ready, WaitLimits::kGenerousMs))
        return true;
    *error = QStringLiteral("the simulated devices did not get ready");
    return false;
}

// The end of a test: the main window, then the simulated devices.
inline void stopMainWindow(DevsimRun &sim, MainWindow **window)
{
    delete *window;
    *window = nullptr;
    sim.stop();
}

// Switches the program's language as the top menu does; screenshot cases take both languages.
inline void setLanguage(MainWindow *main, bool chinese)
{
    CanSwitchLanguage = true;
    if (chinese)
        main->topMenuForm()->on_chinese_bt_clicked();
    else
        main->topMenuForm()->on_english_bt_clicked();
    QTest::qWait(300);
}

// The picture name's language part.
inline QString languageTag(bool chinese)
{
    return chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
}

// One picture of each named editor of input ch (block index, name), stem-name-lang.png, each
// opened alone in its frame.
inline bool grabBlockEditors(DspDiagramForm *page, int ch, const QList<QPair<int, QString>> &shots,
                             const QString &stem, bool chinese)
{
    for (const auto &shot : shots) {
        emit page->signal_closeall();
        QTest::qWait(200);
        QPushButton *button = page->inputBlockBts.at(ch).at(shot.first);
        button->click();
        button->click();
        if (!DevsimRun::waitFor([page] { return !page->window()->findChildren<CDragWidget *>().isEmpty(); },
                                WaitLimits::kGenerousMs))
            return false;
        QTest::qWait(900);
        if (!grabScreen(stem + QLatin1Char('-') + shot.second + languageTag(chinese) + QStringLiteral(".png")))
            return false;
    }
    return true;
}

} // namespace DspWindowBed
