/*
 * Checks the frame that wraps a block editor inside the device window: its layout, dragging,
 * closing and lock overlays. A test creates an editor, hands it to a CDragWidget, which becomes
 * its parent, and then drives the frame directly. The frame reacts to a close request when the id
 * equals the editor's object name. Sizes depend on global scale factors, which are reset before
 * each test.
 */
#include "app/appglobals.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspnoisegateform.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class TstCDragWidget : public QObject
{
    Q_OBJECT

private:
    QWidget *editor(const QString &id)
    {
        // The widget has no parent yet; the frame that receives it takes over its ownership.
        auto *w = new QWidget;
        w->setObjectName(id);
        w->resize(140, 120);
        return w;
    }

private slots:
    // Qt Test calls this before each test function. The pixel values below hold for a scale of
    // 1.0, and the factors are globals that another test could leave changed.
    void init()
    {
        newAdjScale = 1.0;
        newAdjFontScale = 1.0;
    }

    void geometry()
    {
        QWidget parent;
        parent.resize(1000, 600);
        auto *content = editor(QStringLiteral("3_1_1"));
        auto *spin = new QDoubleSpinBox(content);
        // The child must exist before the frame is built, because the constructor enlarges what it
        // finds: at 1.3 times, 10, 30, 50, 20 becomes 13, 39, 65, 26.
        spin->setGeometry(10, 30, 50, 20);
        CDragWidget frame(&parent, content, QPoint(10, 20), QStringLiteral("Mic 1-NoiseGate"));
        // 140 x 120 times 1.3 gives 182 x 156.
        QCOMPARE(frame.size(), QSize(182, 156));
        QCOMPARE(frame.pos(), QPoint(10, 20));
        QCOMPARE(frame.titleLabel()->geometry(), QRect(0, 0, 182, 26));
        QCOMPARE(frame.titleLabel()->text(), QStringLiteral(" Mic 1-NoiseGate"));
        QCOMPARE(frame.closeButton()->geometry(), QRect(156, 1, 26, 26));
        QCOMPARE(frame.translucentOverlay()->geometry(), QRect(2, 26, 178, 128));
        // 26 pixels of the frame stay reachable at any edge: 26 - 182 = -156 and 26 - 156 = -130
        // on one side, 1000 - 26 = 974 and 600 - 26 = 574 on the other.
        QCOMPARE(frame.dragBounds(), QRect(QPoint(-156, -130), QPoint(974, 574)));
        QCOMPARE(spin->locale().decimalPoint(), QLatin1Char('.'));
        QCOMPARE(spin->geometry(), QRect(13, 39, 65, 26));
        QVERIFY(!frame.isVisible());
    }

    void dragStaysInBounds()
    {
        QWidget parent;
        parent.resize(1000, 600);
        CDragWidget frame(&parent, editor(QStringLiteral("a")), QPoint(0, 0), QString());
        parent.show();
        frame.show();
        QTest::mousePress(&frame, Qt::RightButton, Qt::NoModifier, QPoint(50, 10));
        QTest::mouseMove(&frame, QPoint(150, 10));
        QCOMPARE(frame.pos(), QPoint(0, 0)); // a right press does not drag
        QTest::mousePress(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
        // The event is sent by hand so that it can carry a held left button and a position far
        // outside the widget.
        QMouseEvent move(QEvent::MouseMove, QPointF(5000, 5000), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&frame, &move);
        QCOMPARE(frame.pos(), QPoint(974, 574));
        QMouseEvent back(QEvent::MouseMove, QPointF(-9000, -9000), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&frame, &back);
        QCOMPARE(frame.pos(), QPoint(-156, -130));
        QTest::mouseRelease(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    }

    void closeById()
    {
        QWidget parent;
        QPointer<QWidget> in = editor(QStringLiteral("3_1_1"));
        QPointer<QWidget> out = editor(QStringLiteral("3_1_0"));
        // The frames live on the heap because closing makes them delete themselves.
        QPointer<CDragWidget> inFrame = new CDragWidget(&parent, in, QPoint(), QString());
        QPointer<CDragWidget> outFrame = new CDragWidget(&parent, out, QPoint(), QString());
        inFrame->slot_close(QStringLiteral("3_1_1"));
        outFrame->slot_close(QStringLiteral("3_1_1"));
        QVERIFY(!in);
        QVERIFY(out);
        inFrame->slot_close(QStringLiteral("3_1_1")); // a second request deletes nothing more
        // The editor goes at once, but the frame is only scheduled for deletion. No event loop
        // runs here, so the deletion has to be delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!inFrame);
        QVERIFY(outFrame);
        outFrame->slot_closeall();
        QVERIFY(!out);
    }

    void locks()
    {
        QWidget parent;
        CDragWidget frame(&parent, editor(QStringLiteral("x")), QPoint(), QString());
        // First digit translucent, second transparent. The frame is never shown, so isVisible()
        // would be false throughout; isVisibleTo() tells whether an overlay would show with it.
        const auto state = [&frame] {
            return QStringLiteral("%1%2")
                .arg(frame.translucentOverlay()->isVisibleTo(&frame) ? 1 : 0)
                .arg(frame.transparentOverlay()->isVisibleTo(&frame) ? 1 : 0);
        };
        QCOMPARE(CDragWidget::mapLockState(2), 3);
        QCOMPARE(CDragWidget::mapLockState(3), 2);
        QCOMPARE(CDragWidget::mapLockState(7), 0);
        // Setting a state shows nothing yet; setLocked(true) brings up the overlays it selects.
        frame.setLockState(CDragWidget::mapLockState(1));
        QCOMPARE(state(), QStringLiteral("00"));
        frame.setLocked(true);
        QCOMPARE(state(), QStringLiteral("10"));
        frame.setLocked(false);
        frame.setLockState(2);
        frame.setLocked(true);
        QCOMPARE(state(), QStringLiteral("11"));
        frame.setLocked(false);
        QCOMPARE(state(), QStringLiteral("00"));
        // An editor opened on a read-only device is covered at once.
        frame.applyDeviceLock(1);
        QCOMPARE(state(), QStringLiteral("10"));
        frame.setLocked(false);
        frame.applyDeviceLock(2);
        QCOMPARE(state(), QStringLiteral("10"));
        // There is no unlock before this call, so it must also remove the translucent overlay left
        // by the previous one.
        frame.applyDeviceLock(3);
        QCOMPARE(state(), QStringLiteral("01"));
    }

    void editorIdentity()
    {
        QWidget parent;
        auto *form = new DspNoisegateForm(nullptr, nullptr, 3, 0, true);
        QCOMPARE(form->objectName(), QStringLiteral("3_0_1"));
        QCOMPARE(form->size(), QSize(220, 240)); // the noise gate form
        QPointer<QWidget> guard = form;
        CDragWidget frame(&parent, form, QPoint(), QString());
        QCOMPARE(form->parentWidget(), &frame);
        // The id is channel, block and direction, as the form named itself.
        frame.slot_close(QStringLiteral("3_0_1"));
        QVERIFY(!guard);
    }
};

QTEST_MAIN(TstCDragWidget)
#include "tst_cdragwidget.moc"
