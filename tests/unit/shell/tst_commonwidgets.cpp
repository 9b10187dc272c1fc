/*
 * Drives the shell's shared widgets through real Qt events and checks what they draw, emit and
 * store. Mouse tests go through a few small helpers that build an event and deliver it
 * synchronously, so a result can be checked on the next line. Tests that depend on window geometry
 * show the widget and wait for its exposure first. The scale factors and the language switches are
 * globals shared with the application code, so they are set to known values before the code that
 * reads them runs.
 */
#include "app/appglobals.h"
#include "routing/formstream.h"
#include "shell/customlistwidget.h"
#include "shell/framelesswidget.h"
#include "shell/mcastwin.h"
#include "shell/myhorizontalscrollbar.h"
#include "shell/myslider.h"
#include "shell/titleinfoform.h"
#include "shell/widgethelpers.h"
#include "waitlimits.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// The global position is worked out from the widget's place at the moment of sending, so local and
// global coordinates agree. sendEvent returns only after the widget has handled the event.
void send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A move with no button held. The frame picks its resize region from this, so a hover has to come
// before the press that starts a resize.
void hover(QWidget *w, QPoint p)
{
    send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}
void press(QWidget *w, QPoint p)
{
    send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}
// Qt reports a move with NoButton as its cause and the held buttons separately; the held left
// button is what sets a drag apart from a hover.
void drag(QWidget *w, QPoint p)
{
    send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}
// The held buttons are those left after the event, hence none here although the left button caused
// it.
void release(QWidget *w, QPoint p)
{
    send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

} // namespace

// QtTest runs the private slots as tests, and a slot with the suffix _data supplies the rows for
// the slot of the same name.
class TestCommonWidgets : public QObject
{
    Q_OBJECT

private slots:
    // A button's corners stay round at every scale: the radius is kept within half its height, in
    // whole pixels (the scaled 10 x 1.067 on a 21 px button drew square corners).
    void buttonCornersStayRound_data()
    {
        QTest::addColumn<double>("wanted");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920") << 10.0 << QSize(60, 20);
        // Half of 21 is 10.5, while 10.67 rounds to 11 and two such corners need 22 px, so this
        // row fails unless the radius is reduced.
        QTest::newRow("1366") << 10.67 << QSize(64, 21);
        QTest::newRow("small") << 7.1 << QSize(42, 14);
        QTest::newRow("tall") << 5.0 << QSize(90, 30);
    }
    void buttonCornersStayRound()
    {
        QFETCH(double, wanted);
        QFETCH(QSize, size);
        const double radius = cornerRadius(wanted, size);
        QVERIFY(radius <= wanted);
        // Checked after rounding, since even 10.5 on a 21 px button rounds up to 11 and no longer
        // fits.
        QVERIFY(2 * qRound(radius) <= qMin(size.width(), size.height()));
        QWidget back;
        back.setStyleSheet(QStringLiteral("QWidget{background-color:white;}"));
        // Leaves 10 px of white on each side of the button, so pixel (10, 10) of the grab is the
        // button's own top-left corner.
        back.resize(size + QSize(20, 20));
        auto *b = new QPushButton(QStringLiteral("OK"), &back);
        b->setStyleSheet(QStringLiteral("QPushButton{background-color:rgb(33,34,39);border:1px solid #555555;"
                                        "border-radius:%1px;}")
                             .arg(radius));
        b->setGeometry(QRect(QPoint(10, 10), size));
        const QImage image = back.grab().toImage();
        // The button's corner pixel is the background's, not the border's.
        QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::white));
        // The centre must show the fill; without this a button that was not painted at all would
        // pass the corner check.
        QCOMPARE(QColor(image.pixel(10 + size.width() / 2, 10 + size.height() / 2)), QColor(33, 34, 39));
    }

    // QtTest calls this before each test function and each data row, so the pixel values expected
    // below hold at scale 1.0 whatever ran earlier.
    void init() { adjScale = newAdjScale = adjFontScale = newAdjFontScale = 1.0; }

    void regions_data()
    {
        // The rows assume a 400 x 300 frame with a margin of 3, which reaches both ways from the
        // edge: y = 3 is still top, x = 403 still right, and x = 404 is outside.
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("region");
        QTest::newRow("inside") << QPoint(200, 150) << 1;
        QTest::newRow("left") << QPoint(0, 150) << 2;
        QTest::newRow("right") << QPoint(399, 150) << 3;
        QTest::newRow("top") << QPoint(200, 3) << 4;
        QTest::newRow("top-left") << QPoint(-3, -3) << 5;
        QTest::newRow("top-right") << QPoint(403, 2) << 6;
        QTest::newRow("bottom") << QPoint(200, 297) << 7;
        QTest::newRow("bottom-left") << QPoint(1, 299) << 8;
        QTest::newRow("bottom-right") << QPoint(400, 300) << 9;
        QTest::newRow("outside") << QPoint(404, 150) << 0;
    }

    void regions()
    {
        QFETCH(QPoint, pos);
        QTEST(FramelessWidget::regionAt(pos, QSize(400, 300), 3), "region");
    }

    // Edge and corner drags resize the window within its limits; after a release nothing resizes
    // until the pointer hovers again.
    void frameResize()
    {
        QWidget window;
        window.setGeometry(100, 100, 400, 300);
        auto *frame = new FramelessWidget(&window);
        frame->setGeometry(0, 0, 400, 300);
        frame->setMinimumSize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitLimits::generousMs()));
        // Read only after exposure, because the window system may place the window somewhere other
        // than requested. The expected rectangles are in global coordinates.
        const QPoint g = window.mapToGlobal(QPoint(0, 0));
        // Only the spy is connected to the signal here, so the window keeps its 400 x 300 and the
        // later cases start from the same geometry.
        QSignalSpy resized(frame, &FramelessWidget::resizeWindow);

        // Left edge, wider: the left side moves, the right stays.
        hover(frame, QPoint(1, 150));
        press(frame, QPoint(1, 150));
        // From x = 1 to -49 is 50 px to the left: the left side moves by -50 and the width grows
        // from 400 to 450.
        drag(frame, QPoint(-49, 150));
        QCOMPARE(resized.count(), 1);
        QCOMPARE(resized.takeFirst().at(0).toRect(), QRect(g.x() - 50, g.y(), 450, 300));
        release(frame, QPoint(-49, 150));

        // Left edge below the minimum width: nothing.
        hover(frame, QPoint(1, 150));
        press(frame, QPoint(1, 150));
        // 150 px to the right would leave a width of 250, under the minimum of 300.
        drag(frame, QPoint(151, 150));
        QCOMPARE(resized.count(), 0);
        release(frame, QPoint(151, 150));

        // Bottom-left corner: the width is refused, the height still applies.
        hover(frame, QPoint(1, 299));
        QCOMPARE(frame->region(), 8);
        press(frame, QPoint(1, 299));
        // The same 150 px is refused for the width, but 50 px down gives a height of 350, so one
        // signal still comes with x and width unchanged.
        drag(frame, QPoint(151, 349));
        QCOMPARE(resized.count(), 1);
        QCOMPARE(resized.takeFirst().at(0).toRect(), QRect(g.x(), g.y(), 400, 350));
        release(frame, QPoint(151, 349));

        // Pressing again without a hover first: inside region, no resize.
        press(frame, QPoint(1, 150));
        drag(frame, QPoint(-40, 150));
        QCOMPARE(resized.count(), 0);
    }

    void listSelection()
    {
        CustomListWidget list;
        list.resize(200, 300);
        QList<FormStream *> rows;
        for (int i = 0; i < 5; ++i) {
            auto *item = new QListWidgetItem(&list);
            // Five rows of 30 px fill only half of the 300 px list, which leaves blank space for
            // the click at y = 280.
            item->setSizeHint(QSize(180, 30));
            auto *row = new FormStream;
            // The item must already be in the list; the list then owns the row widget, so the
            // pointers in rows are valid only while the list lives.
            list.setItemWidget(item, row);
            rows.append(row);
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, WaitLimits::generousMs()));
        // Item views take their mouse input on the viewport, and visualItemRect gives its
        // coordinates.
        QWidget *vp = list.viewport();
        QSignalSpy picked(&list, &CustomListWidget::signal_itemSelected);
        const auto centre = [&](int r) { return list.visualItemRect(list.item(r)).center(); };

        // A rubber band over rows 0 to 2 toggles each of their boxes once, on release.
        press(vp, centre(0));
        drag(vp, centre(1));
        drag(vp, centre(2));
        // Nothing may be toggled while the band is still being drawn, or a row crossed twice would
        // flip back.
        for (FormStream *row : rows)
            QVERIFY(!row->uiWidgetAt2()->isChecked());
        release(vp, centre(2));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.takeFirst().at(0).value<QList<int>>(), (QList<int>{0, 1, 2}));
        QCOMPARE(rows[0]->uiWidgetAt2()->isChecked() && rows[1]->uiWidgetAt2()->isChecked() &&
                     rows[2]->uiWidgetAt2()->isChecked(),
                 true);
        QVERIFY(!rows[3]->uiWidgetAt2()->isChecked());
        QVERIFY(rows[1]->styleSheet().contains(QStringLiteral("rgba(124, 137, 250, 0.40)")));

        // A click on row 3 toggles its box and selects only it.
        press(vp, centre(3));
        release(vp, centre(3));
        QCOMPARE(picked.takeFirst().at(0).value<QList<int>>(), QList<int>{3});
        QVERIFY(rows[3]->uiWidgetAt2()->isChecked());
        // Row 0 lost its selection but keeps its tick: selection and box state are separate.
        QVERIFY(rows[0]->uiWidgetAt2()->isChecked());

        // A click below the rows clears the selection and reports nothing selected.
        press(vp, QPoint(100, 280));
        release(vp, QPoint(100, 280));
        QCOMPARE(picked.takeFirst().at(0).value<QList<int>>(), QList<int>{});
        QVERIFY(list.selectedItems().isEmpty());
    }

    void sliderJumps()
    {
        MySlider slider;
        slider.setRange(0, 100);
        slider.resize(20, 100);
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider, WaitLimits::generousMs()));
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // The press alone sets the value, counted from the bottom: 10 px below the top of 100 px
        // gives 89. A page step from 0 would not get there.
        QCOMPARE(slider.value(), 89);
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }

    void scrollBarJumps()
    {
        MyHorizontalScrollBar bar;
        bar.setRange(0, 100);
        bar.setPageStep(0);
        bar.resize(200, 16);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, WaitLimits::generousMs()));
        QSignalSpy moved(&bar, &QScrollBar::valueChanged);
        QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(50, 8));
        QVERIFY(!moved.isEmpty());
        // 50 px of 200 is a quarter of the range, so 25. The first change is the one compared, as
        // the same press may cause more.
        QCOMPARE(moved.first().at(0).toInt(), 25);
        QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(50, 8));
    }

    void streamWindowReportsItsKey()
    {
        McastWin win;
        QSignalSpy closed(&win, &McastWin::mcastWinClosed);
        // The address is read with its highest byte first: 0xEF is 239, followed by 1, 2 and 3.
        win.showStream(0xEF010203u);
        win.show();
        win.close();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("239.1.2.3"));
        // The same window is used again, so the new key must replace the old one before the second
        // close reports it.
        win.showOfflineStream(QStringLiteral("239.9.9.9"));
        win.close();
        QCOMPARE(closed.at(1).at(0).toString(), QStringLiteral("239.9.9.9"));
    }

    void scaleTree()
    {
        QWidget form;
        form.setGeometry(0, 0, 200, 100);
        auto *label = new QLabel(&form);
        label->setGeometry(10, 10, 100, 21);
        label->setMinimumSize(50, 20);
        label->setFont(QFont(QStringLiteral("Arial"), 9));
        auto *pixel = new QLabel(&form);
        QFont px = pixel->font();
        // A font sized in pixels has no point size (Qt returns -1), so it has to be scaled through
        // its pixel size.
        px.setPixelSize(13);
        pixel->setFont(px);
        auto *spin = new QSpinBox(&form);
        // The spin box lays out this inner editor itself, so the scaling must leave its geometry
        // alone.
        auto *inner = spin->findChild<QLineEdit *>(QStringLiteral("qt_spinbox_lineedit"));
        QVERIFY(inner);
        const QRect innerBefore = inner->geometry();

        scaleWidgetTree(&form, 1.5f, 1.25f);
        // Geometry is cut to whole pixels: 21 x 1.5 is 31.5 and becomes 31, whereas fonts are
        // rounded up.
        QCOMPARE(label->geometry(), QRect(15, 15, 150, 31));
        QCOMPARE(label->minimumSize(), QSize(75, 30));
        // QWIDGETSIZE_MAX means no limit was set, so it must not be multiplied.
        QCOMPARE(label->maximumWidth(), QWIDGETSIZE_MAX);
        QCOMPARE(label->font().pointSize(), 12); // 11.25 rounded up
        QCOMPARE(pixel->font().pixelSize(), 17); // 16.25 rounded up
        QCOMPARE(inner->geometry(), innerBefore);
        QCOMPARE(form.size(), QSize(300, 150));
    }

    void comboDisplayField()
    {
        QComboBox combo;
        combo.addItems({QStringLiteral("44100"), QStringLiteral("48000")});
        setComboAdaptiveLineEdit(&combo, 120, 30, true);
        QLineEdit *edit = combo.lineEdit();
        // A combo box has a line edit only while it is editable; read-only keeps the user from
        // typing into it.
        QVERIFY(edit);
        QCOMPARE(edit->objectName(), QStringLiteral("lintEditAdptive"));
        QVERIFY(edit->isReadOnly());
        QCOMPARE(combo.itemData(1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        combo.setCurrentIndex(1);
        QCOMPARE(edit->text(), QStringLiteral("48000"));
        QCOMPARE(combo.currentIndex(), 1);
    }

    void titlePanel()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("appConfig.txt"));
        const auto write = [&](const QByteArray &text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        // Cleared first, so that a true value afterwards can only come from loading the file.
        CanSwitchLanguage = false;
        g_isChinese = false;
        // Covers the accepted forms: mixed line endings, spaces around the equals sign, 0 for off,
        // and a switch with nothing after the equals sign, which counts as on.
        write("title=Demo\r\nCanShow=1\r\nCanJump = 1\r\nCanShowOffline=0\r\nCanSwitchLanguage=\r\n"
              "#About\nInterLinkage: https://example.invalid/help\n#"
              "\xe5\x85\xb3\xe4\xba\x8e"
              "#\n");
        TitleInfoForm panel(nullptr, path);
        QVERIFY(panel.canShow() && panel.canJump());
        QVERIFY(!panel.canShowOffline() && !panel.canShowHelp());
        QVERIFY(CanSwitchLanguage);
        QCOMPARE(panel.linkText(), QStringLiteral("https://example.invalid/help"));
        QVERIFY(panel.infoLabel()->text().contains(QStringLiteral("href=\"https://example.invalid/help\"")));

        // A switch removed from the file stays on until the program restarts.
        write("title=Demo\n");
        panel.loadAppConfig();
        QVERIFY(panel.canShow());
        // Unlike the switches, the label text is rebuilt on each load, so it empties once the
        // section is gone.
        QVERIFY(panel.infoLabel()->text().isEmpty());

        // A file that does not exist leaves the switches off and the label empty.
        TitleInfoForm missing(nullptr, dir.filePath(QStringLiteral("none.txt")));
        QVERIFY(!missing.canShow() && !missing.canShowHelp());
        QVERIFY(missing.infoLabel()->text().isEmpty());
    }
};

// Widgets need a QApplication, which this macro creates because QtWidgets is included.
QTEST_MAIN(TestCommonWidgets)
#include "tst_commonwidgets.moc"
