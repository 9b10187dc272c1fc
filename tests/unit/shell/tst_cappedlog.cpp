// The text model of the capped log views (clock event log, debug log view): exactly the newest
// characters, whatever the lines' lengths and however often the view takes its steps.

#include "core/cappedlog.h"

#include <QtTest>

namespace {

// A view as the steps leave it.
void applyStep(QString &view, const CappedLog::Step &step)
{
    if (step.replaceAll) {
        view = step.append;
        return;
    }
    QVERIFY(step.dropFront <= view.size());
    view.remove(0, step.dropFront);
    view += step.append;
}

QString eventLine(int n, int length)
{
    QString line = QStringLiteral("{\"devId\":\"D1\",\"event\":\"masterOffset\",\"offset\":\"%1\"").arg(n);
    line += QString(qMax(0, length - line.size() - 1), QLatin1Char('x')) + QLatin1Char('}');
    return line;
}

} // namespace

class TestCappedLog : public QObject
{
    Q_OBJECT

private slots:
    void keepsExactlyTheNewestCharacters_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("takeEvery"); // lines between the view's steps; 0: once at the end
        QTest::newRow("full log, a step per line") << 100000 << 4000 << 1;
        QTest::newRow("full log, a step per frame") << 100000 << 4000 << 7;
        QTest::newRow("hidden all along") << 100000 << 4000 << 0;
        QTest::newRow("lines longer than the cap") << 50 << 40 << 3;
        QTest::newRow("cap of one") << 1 << 30 << 2;
    }

    void keepsExactlyTheNewestCharacters()
    {
        QFETCH(int, cap);
        QFETCH(int, lines);
        QFETCH(int, takeEvery);
        CappedLog log(cap);
        QString all;
        QString view;
        quint32 seed = 7;
        for (int i = 0; i < lines; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int length = cap < 100 ? int(seed % 120) : 20 + int(seed % 90);
            const QString line = eventLine(i, length);
            all += (i ? QStringLiteral("\n") : QString()) + line;
            log.appendLine(line);
            QCOMPARE(log.length(), qMin(cap, all.size()));
            if (takeEvery && (i + 1) % takeEvery == 0) {
                applyStep(view, log.take());
                QCOMPARE(view.size(), qMin(cap, all.size()));
                QCOMPARE(view, all.right(cap));
                QVERIFY(!log.hasPending());
            }
        }
        applyStep(view, log.take());
        QCOMPARE(log.text(), all.right(cap));
        QCOMPARE(view, log.text());
        // Nothing new: the next step does nothing.
        const CappedLog::Step idle = log.take();
        QVERIFY(!idle.replaceAll);
        QCOMPARE(idle.dropFront, 0);
        QVERIFY(idle.append.isEmpty());
    }

    // What waits for a view out of sight is held to the cap: the view replaces its text once.
    void waitingLinesAreCapped()
    {
        CappedLog log(100);
        log.appendLine(QString(60, QLatin1Char('a')));
        QString view;
        applyStep(view, log.take());
        for (int i = 0; i < 1000; ++i)
            log.appendLine(QString(30, QLatin1Char('b' + i % 3)));
        const CappedLog::Step step = log.take();
        QVERIFY(step.replaceAll);
        QCOMPARE(step.append.size(), 100);
        applyStep(view, step);
        QCOMPARE(view, log.text());
        // The first line of an empty log has no separator before it, and a clear empties it.
        log.clear();
        log.appendLine(QStringLiteral("one"));
        QCOMPARE(log.take().append, QStringLiteral("one"));
        log.appendLine(QStringLiteral("two"));
        QCOMPARE(log.take().append, QStringLiteral("\ntwo"));
    }

    // Text typed into an editable view counts towards the cap and leaves from the front with the
    // next line's trim.
    void typedTextCounts()
    {
        CappedLog log(20);
        log.appendLine(QStringLiteral("0123456789"));
        QString view;
        applyStep(view, log.take());
        view += QStringLiteral("typed");
        log.viewEdited(view);
        QCOMPARE(log.text(), QStringLiteral("0123456789typed"));
        QVERIFY(!log.hasPending());
        log.appendLine(QStringLiteral("abcdef"));
        applyStep(view, log.take());
        QCOMPARE(view, QStringLiteral("0123456789typed\nabcdef").right(20));
        QCOMPARE(view, log.text());
        // A view the user emptied takes the next line without a separator.
        log.appendLine(QStringLiteral("waits"));
        log.viewEdited(QString());
        QCOMPARE(log.text(), QStringLiteral("waits"));
    }

    // Counted as a text document holds the line, so the view's length is the log's.
    void linesAsTheDocumentHoldsThem_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("plain");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
        QTest::newRow("CR") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
        QTest::newRow("separators") << QString::fromUtf8("a\u2029b\u2028c") << QStringLiteral("a\nb\nc");
        QTest::newRow("no-break space") << QString::fromUtf8("a\u00a0b") << QStringLiteral("a b");
        QTest::newRow("markup stays text") << QStringLiteral("<b>x</b>") << QStringLiteral("<b>x</b>");
    }

    void linesAsTheDocumentHoldsThem()
    {
        QFETCH(QString, line);
        QFETCH(QString, plain);
        QCOMPARE(CappedLog::plainLine(line), plain);
    }
};

QTEST_GUILESS_MAIN(TestCappedLog)
#include "tst_cappedlog.moc"
