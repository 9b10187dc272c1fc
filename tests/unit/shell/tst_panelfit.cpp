// Panels drawn inside a window (the export and import selection, the offline add panel, the
// archive load panel) stay inside the part of the window that shows them, at every size the
// window takes: their buttons and close button are in sight, Escape closes the add and export
// panels, and Tab reaches the add panel's buttons. The placement rule itself is checked directly.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/panelplacement.h"
#include "mainwindow.h"
#include "offline/adddevform.h"
#include "offline/loadofflinedevform.h"
#include "offline/offlinedata.h"
#include "offline/selectparametersform.h"
#include "shell/appstartup.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// r (of w) in window coordinates.
QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Why w is not wholly inside room (window coordinates); empty when it is.
QString outside(const QWidget *w, const QRect &room)
{
    const QRect r = inWindow(w);
    if (room.contains(r))
        return QString();
    return QStringLiteral("%1 at %2,%3 %4x%5 outside %6,%7 %8x%9")
        .arg(w->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(room.x())
        .arg(room.y())
        .arg(room.width())
        .arg(room.height());
}

// A window shaped as the main window: a page larger than the window in a scroll area, the
// panel's host being the page.
struct ScrolledWindow
{
    QWidget window;
    QScrollArea *area = nullptr;
    QWidget *page = nullptr;

    ScrolledWindow(const QSize &windowSize, const QSize &pageSize)
    {
        window.resize(windowSize);
        area = new QScrollArea(&window);
        area->setGeometry(QRect(QPoint(0, 40), windowSize - QSize(0, 40)));
        page = new QWidget;
        page->setFixedSize(pageSize);
        area->setWidget(page);
    }
    QRect room() const { return inWindow(area->viewport()); }
};

} // namespace

class TestPanelFit : public QObject
{
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QSize>("designed");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("visible");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("room enough: designed, centred")
            << QSize(400, 300) << QSize(100, 100) << QRect(0, 0, 1000, 800) << QRect(300, 250, 400, 300);
        QTest::newRow("page scrolled: centred in the shown part")
            << QSize(400, 300) << QSize(100, 100) << QRect(0, 500, 1000, 400) << QRect(300, 550, 400, 300);
        QTest::newRow("too tall: shrinks to the room less the margins")
            << QSize(400, 700) << QSize(100, 100) << QRect(0, 0, 1000, 500) << QRect(300, 10, 400, 480);
        QTest::newRow("smaller than its minimum: the minimum, from the top left")
            << QSize(400, 700) << QSize(100, 600) << QRect(0, 0, 1000, 500) << QRect(300, 0, 400, 600);
    }
    void placement()
    {
        QFETCH(QSize, designed);
        QFETCH(QSize, minimum);
        QFETCH(QRect, visible);
        QFETCH(QRect, placed);
        QCOMPARE(PanelPlacement::place(designed, minimum, visible, 10), placed);
        // Kept where it is while it fits, moved back inside when not.
        QCOMPARE(PanelPlacement::keep(placed.topLeft(), designed, minimum, visible, 10), placed);
        const QRect pushed = PanelPlacement::keep(placed.topLeft() + QPoint(5000, 5000), designed, minimum,
                                                  visible, 10);
        QCOMPARE(pushed.size(), placed.size());
        QVERIFY(pushed.right() <= qMax(visible.right(), placed.right()));
        QVERIFY(pushed.bottom() <= qMax(visible.bottom(), placed.bottom()));
    }

    // The export panel of the main window, opened as the user does, at the window's sizes: the
    // panel, its buttons and its close button lie in the part of the page the window shows;
    // Escape closes it as Cancel does.
    void exportPanelInTheMainWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("maximised") << "maximised";
        QTest::newRow("restored by its button") << "restored";
        QTest::newRow("opened maximised, then restored") << "restored after";
        QTest::newRow("restored, scrolled down, opened") << "scrolled";
    }
    void exportPanelInTheMainWindow()
    {
        QFETCH(QString, how);
        AppStartup::applyScreenScale();
        g_workMode = 3;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitLimits::generousMs()));
        TopMenuForm *menu = window.topMenuForm();
        menu->updateWorkMode();
        auto *maxMin = window.findChild<QPushButton *>(QStringLiteral("max_min_bt"));
        auto *area = window.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
        QVERIFY(maxMin && area);
        if (how != QLatin1String("maximised") && how != QLatin1String("restored after")) {
            QTest::mouseClick(maxMin, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(window.size(), window.minimumSize(), WaitLimits::generousMs());
        }
        if (how == QLatin1String("scrolled"))
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        auto *exportButton = menu->findChild<QPushButton *>(QStringLiteral("export_bt"));
        QVERIFY(exportButton && exportButton->isVisible());
        QTest::mouseClick(exportButton, Qt::LeftButton);
        SelectParametersForm *panel = menu->parametersForm();
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), WaitLimits::generousMs());
        if (how == QLatin1String("restored after")) {
            QTest::mouseClick(maxMin, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(window.size(), window.minimumSize(), WaitLimits::generousMs());
        }
        const QRect room = inWindow(area->viewport());
        QStringList out;
        out << outside(panel, room);
        for (const char *name : {"cancel_bt", "export_bt", "close_bt"})
            out << outside(panel->findChild<QPushButton *>(QLatin1String(name)), room);
        out.removeAll(QString());
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        g_workMode = 0;
        OfflineData::destroyInstance();
    }

    // The add and archive load panels over a page larger than its window: inside the shown part,
    // shrunk, their fixed parts scrolling. The add panel closes on Escape, and Tab reaches its Add
    // and close buttons.
    void addAndLoadPanelsFit_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("add, small window") << "add" << QSize(910, 512);
        QTest::newRow("add, large window") << "add" << QSize(1366, 768);
        QTest::newRow("load, small window") << "load" << QSize(910, 512);
        QTest::newRow("load, large window") << "load" << QSize(1366, 768);
    }
    void addAndLoadPanelsFit()
    {
        QFETCH(QString, panel);
        QFETCH(QSize, windowSize);
        newAdjScale = 0.711;
        adjScale = 1.067;
        g_workMode = 3;
        ScrolledWindow host(windowSize, QSize(1366, 716));
        host.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&host.window, WaitLimits::generousMs()));
        QWidget *shown = nullptr;
        QStringList buttons;
        if (panel == QLatin1String("add")) {
            auto *add = new AddDevForm(host.page, QStringLiteral(TL_TEST_DATA_DIR "/offline/listcatalogue"));
            add->showForType(host.page, add->typeButtons().isEmpty()
                                            ? 0
                                            : add->typeButtons().first()->objectName().section(QLatin1Char(':'), 0, 0).toInt());
            shown = add;
            buttons << QStringLiteral("close_bt");
        } else {
            auto *load = new LoadOfflineDevForm(host.page);
            load->show();
            shown = load;
            buttons << QStringLiteral("closeBt");
        }
        QTRY_VERIFY_WITH_TIMEOUT(shown->isVisible(), WaitLimits::generousMs());
        const QRect room = host.room();
        QStringList out;
        out << outside(shown, room);
        for (const QString &name : buttons)
            out << outside(shown->findChild<QPushButton *>(name), room);
        out.removeAll(QString());
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
        if (panel == QLatin1String("add")) {
            // Tab goes round the panel: an Add button and the close button are on the way.
            QStringList reached;
            for (int i = 0; i < 60; ++i) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown, Qt::Key_Tab);
                if (QWidget *f = QApplication::focusWidget())
                    reached << f->objectName();
            }
            QVERIFY2(reached.contains(QStringLiteral("add_bt")), qPrintable(reached.join(QLatin1Char(','))));
            QVERIFY2(reached.contains(QStringLiteral("close_bt")), qPrintable(reached.join(QLatin1Char(','))));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!shown->isVisible());
        }
        delete shown;
        g_workMode = 0;
        OfflineData::destroyInstance();
    }
};

QTEST_MAIN(TestPanelFit)
#include "tst_panelfit.moc"
