#include "app/appglobals.h"
#include "shell/detaildialog.h"
#include "shell/loadingform.h"
#include "shell/mysnackbar.h"

#include "waitlimits.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <QtWidgets>

namespace {

// Where a widget stood at each move and when it was first hidden, counted from construction or
// the last restart(): a slow run still sees every step of an animation, if late.
class MoveRecorder : public QObject
{
public:
    explicit MoveRecorder(QWidget *watched)
    {
        watched->installEventFilter(this);
        restart();
    }
    void restart()
    {
        ys.clear();
        hiddenAfterMs = -1;
        clock.start();
    }

    QList<int> ys;
    qint64 hiddenAfterMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            ys << static_cast<QMoveEvent *>(event)->pos().y();
        else if (event->type() == QEvent::Hide && hiddenAfterMs < 0)
            hiddenAfterMs = clock.elapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer clock;
};

} // namespace

// The toast bar, the loading overlay and the result list.
class TestFeedbackWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init() { adjScale = newAdjScale = adjFontScale = newAdjFontScale = 1.0; }

    void toastShowsThenHides()
    {
        QWidget host;
        host.resize(800, 600);
        host.show();
        MySnackbar bar(&host);
        MoveRecorder moves(&bar);
        bar.showMessage(QStringLiteral("设置成功"), true, 0);
        QVERIFY(bar.isVisible());
        // 4 characters: 40 px wider than the base 200, centred on the host, resting on its bottom edge.
        QCOMPARE(bar.width(), 240);
        QCOMPARE(bar.x(), (800 - 240) / 2);
        QVERIFY(bar.button()->styleSheet().contains(QStringLiteral("rgb(85,188,179)")));
        // Up in half a second, a second's pause fully up, down in half a second: gone after 2 s.
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isVisible(), WaitLimits::generousMs());
        QVERIFY2(moves.ys.contains(600 - bar.height()), qPrintable(QString::number(moves.ys.size())));
        QCOMPARE(moves.ys.last(), 600);
        QVERIFY2(moves.hiddenAfterMs >= 1900, qPrintable(QString::number(moves.hiddenAfterMs)));
    }

    // A second message cuts off the first and runs its own full 2 s from the bottom edge.
    void secondMessageRestarts()
    {
        QWidget host;
        host.resize(800, 600);
        host.show();
        MySnackbar bar(&host);
        MoveRecorder moves(&bar);
        bar.showMessage(QStringLiteral("first"), true, 0);
        // Cut off once fully up, half a second into its 2 s.
        QTRY_COMPARE_WITH_TIMEOUT(bar.y(), 600 - bar.height(), WaitLimits::generousMs());
        QVERIFY(bar.isVisible());
        moves.restart();
        bar.showMessage(QStringLiteral("second"), false, 0);
        QCOMPARE(bar.y(), 600);
        QCOMPARE(bar.button()->text(), QStringLiteral("second"));
        QVERIFY(bar.button()->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
        // Visible past the first message's end: hidden only after the second one's own 2 s.
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isVisible(), WaitLimits::generousMs());
        QVERIFY2(moves.ys.contains(600 - bar.height()), qPrintable(QString::number(moves.ys.size())));
        QVERIFY2(moves.hiddenAfterMs >= 1900, qPrintable(QString::number(moves.hiddenAfterMs)));
    }

    // A text of wide characters (Chinese) fits its bar whole, in both colours: the bar grows with
    // the text's drawn width, not only with its count of characters; never past its window.
    void toastHoldsWideText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("success");
        QTest::newRow("chinese red")
            << QStringLiteral("设备当前的DSP配置不是3路输入、2路输出，无法显示，请在“程式管理”中加载其他程式")
            << false;
        QTest::newRow("chinese green") << QStringLiteral("已导出全部设备的程式与参数到所选文件") << true;
    }

    void toastHoldsWideText()
    {
        QFETCH(QString, text);
        QFETCH(bool, success);
        QWidget host;
        host.resize(1300, 600);
        host.show();
        MySnackbar bar(&host);
        bar.showMessage(text, success, 0);
        QVERIFY(bar.isVisible());
        const int drawn = bar.button()->fontMetrics().horizontalAdvance(text);
        QVERIFY2(bar.button()->contentsRect().width() >= drawn,
                 qPrintable(QStringLiteral("%1 < %2").arg(bar.button()->contentsRect().width()).arg(drawn)));
        QVERIFY(bar.width() <= host.width());
    }

    void toastWithoutParentShowsNothing()
    {
        MySnackbar bar(nullptr);
        bar.showMessage(QStringLiteral("x"), true, 0);
        QVERIFY(!bar.isVisible());
        QCOMPARE(bar.button()->text(), QStringLiteral("x"));
    }

    void countdown_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("timeoutText");
        QTest::addColumn<int>("hideAfterMs"); // -1: stays
        QTest::newRow("0 hides at the first tick") << 0 << "Connection timeout" << 1000;
        QTest::newRow("1 hides at the second tick, silently") << 1 << "" << 2000;
        QTest::newRow("-1 never hides") << -1 << "Connection timeout" << -1;
    }

    void countdown()
    {
        QFETCH(int, seconds);
        QFETCH(QString, timeoutText);
        QFETCH(int, hideAfterMs);
        QWidget host;
        host.show();
        LoadingForm overlay(&host);
        overlay.initLoading(5, timeoutText, true);
        QSignalSpy reported(&overlay, &LoadingForm::signal_showDialog);
        QElapsedTimer clock;
        overlay.setCountdown(seconds);
        clock.start();
        overlay.show();
        if (hideAfterMs < 0) {
            QTest::qWait(2300); // two ticks and more: nothing may hide it
            QVERIFY(overlay.isVisible());
            QCOMPARE(reported.count(), 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!overlay.isVisible(), WaitLimits::generousMs());
        QVERIFY2(clock.elapsed() >= hideAfterMs - 100, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(overlay.countdown(), -1);
        if (timeoutText.isEmpty()) {
            QCOMPARE(reported.count(), 0);
        } else {
            QCOMPARE(reported.count(), 1);
            QCOMPARE(reported.at(0).at(0).toString(), timeoutText);
            QCOMPARE(reported.at(0).at(1).toBool(), true);
        }
    }

    // The animation costs a frame decode per step: an overlay that is not shown does not run it.
    void animationRunsOnlyWhileShown()
    {
        QWidget host;
        host.show();
        LoadingForm overlay(&host);
        overlay.initLoading(5, QString(), false);
        overlay.hide();
        QMovie *movie = nullptr;
        for (QLabel *label : overlay.findChildren<QLabel *>()) {
            if (label->movie())
                movie = label->movie();
        }
        QVERIFY(movie);
        QVERIFY(movie->isValid());
        QCOMPARE(movie->state(), QMovie::Paused);
        overlay.show();
        QCOMPARE(movie->state(), QMovie::Running);
        overlay.hide();
        QCOMPARE(movie->state(), QMovie::Paused);
    }

    void progress()
    {
        LoadingForm overlay;
        overlay.initLoading(-1, QString(), false);
        overlay.setProgressMax(10);
        overlay.setProgressValue(4);
        overlay.setProgressValue(0); // one step more, not a reset
        QCOMPARE(overlay.progressBar()->value(), 5);
        overlay.setCountdown(-1);
        QVERIFY(overlay.progressBar()->isHidden());
        overlay.setLoadingText(QStringLiteral("Exporting..."));
        QCOMPARE(overlay.loadingText(), QStringLiteral("Exporting..."));
        QCOMPARE(overlay.textLabel()->text(), QStringLiteral("Exporting..."));
    }

    // Below half the percentage stands on the light part of the bar: never white there, and
    // still white where it crosses the filled part.
    void progressTextOnBothParts_data()
    {
        QTest::addColumn<int>("value"); // of 10
        QTest::addColumn<bool>("onFilled");
        QTest::newRow("light part") << 2 << false;
        QTest::newRow("filled part") << 8 << true;
    }
    void progressTextOnBothParts()
    {
        QFETCH(int, value);
        QFETCH(bool, onFilled);
        LoadingForm overlay;
        overlay.initLoading(-1, QString(), false);
        overlay.setProgressMax(10);
        overlay.setProgressValue(value);
        QProgressBar *bar = overlay.progressBar();
        QCOMPARE(bar->value(), value);
        const QImage image = bar->grab().toImage();
        // The middle of the bar, where the text is.
        int white = 0;
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() * 4 / 10; x < image.width() * 6 / 10; ++x) {
                const QColor c = image.pixelColor(x, y);
                white += c.red() > 245 && c.green() > 245 && c.blue() > 245 ? 1 : 0;
                dark += c.red() < 110 && c.green() < 110 && c.blue() < 110 ? 1 : 0;
            }
        }
        if (onFilled) {
            QVERIFY2(white > 0, qPrintable(QString::number(white)));
        } else {
            QVERIFY2(white == 0, qPrintable(QString::number(white)));
            QVERIFY2(dark > 0, qPrintable(QString::number(dark)));
        }
    }

    void detailLines()
    {
        DetailDialog dialog;
        dialog.appendLine(QStringLiteral("dev1: <gain> & mute ok"), true);
        QVERIFY(!dialog.hasFailure());
        dialog.appendLine(QStringLiteral("dev2: failed"), false);
        QVERIFY(dialog.hasFailure());
        const QString plain = dialog.textEdit()->toPlainText();
        QVERIFY2(plain.contains(QStringLiteral("<gain> & mute")), qPrintable(plain));
        QVERIFY(plain.contains(QStringLiteral("dev2: failed")));
        // One line a paragraph, each in its colour.
        QCOMPARE(plain, QStringLiteral("dev1: <gain> & mute ok\ndev2: failed"));
        const QTextDocument *doc = dialog.textEdit()->document();
        QCOMPARE(doc->blockCount(), 2);
        QCOMPARE(doc->lastBlock().begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
        QCOMPARE(doc->firstBlock().begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
        // Closing only hides it; the lines stay.
        dialog.show();
        dialog.close();
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.textEdit()->toPlainText().contains(QStringLiteral("dev2")));
        dialog.clearText();
        QVERIFY(!dialog.hasFailure());
        QVERIFY(dialog.textEdit()->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestFeedbackWidgets)
#include "tst_feedbackwidgets.moc"
