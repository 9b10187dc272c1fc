// The factory test dialog laid out as the program scales it for a 1920 x 1080 and a 1366 x 768
// screen, in both languages: no control of the signal test page lies over another, and every
// label and button shows its whole text.

#include "app/appglobals.h"
#include "platform/fontsubstitutes.h"
#include "tools/testsignaldialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTranslator>
#include <QtTest>

class TstFactoryLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void controlsKeepApart_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("chinese");
        // newAdjScale and newAdjFontScale at 96 DPI: the screen width (at most 16:9 of its height)
        // / 1280 / 1.5.
        QTest::newRow("1920x1080, chinese") << 1.0 << true;
        QTest::newRow("1920x1080, english") << 1.0 << false;
        QTest::newRow("1366x768, chinese") << 0.711 << true;
        QTest::newRow("1366x768, english") << 0.711 << false;
    }
    void controlsKeepApart()
    {
        QFETCH(double, scale);
        QFETCH(bool, chinese);
        newAdjScale = newAdjFontScale = scale;
        adjScale = adjFontScale = scale * 1.5;
        g_isChinese = chinese;
        QTranslator english;
        if (!chinese) {
            QVERIFY(english.load(QCoreApplication::applicationDirPath() + QStringLiteral("/qt_en.qm")));
            QCoreApplication::installTranslator(&english);
        }
        TestSignalDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QList<QWidget *> shown;
        for (QWidget *w : dialog.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The page's own controls as they show: not the provisioning page over them, the tab
            // frame, the toast or the two controls drawn outside the dialog.
            if (!w->isVisibleTo(&dialog) || !dialog.rect().contains(w->geometry()) || w->objectName().isEmpty() ||
                w->objectName() == QLatin1String("wid_tab"))
                continue;
            shown << w;
        }
        QVERIFY(shown.size() > 15);
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown.at(i)->geometry().intersects(shown.at(j)->geometry()),
                         qPrintable(shown.at(i)->objectName() + QStringLiteral(" over ") + shown.at(j)->objectName()));
        }
        for (QWidget *w : qAsConst(shown)) {
            QString text;
            int room = 0;
            if (auto *l = qobject_cast<QLabel *>(w)) {
                text = l->text();
                room = l->contentsRect().width();
            } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
                text = b->text();
                room = b->width() - 4; // the button's frame
            }
            if (text.isEmpty())
                continue;
            const int needs = w->fontMetrics().horizontalAdvance(text);
            QVERIFY2(needs <= room, qPrintable(QStringLiteral("%1 \"%2\" needs %3, has %4")
                                                   .arg(w->objectName(), text)
                                                   .arg(needs)
                                                   .arg(room)));
        }
        // A text that starts at its label's left edge keeps clear of the control before it.
        for (QWidget *w : qAsConst(shown)) {
            auto *l = qobject_cast<QLabel *>(w);
            if (!l || l->text().isEmpty() || !(l->alignment() & Qt::AlignLeft))
                continue;
            for (QWidget *before : qAsConst(shown)) {
                const QRect b = before->geometry();
                const bool sameRow = b.top() < l->geometry().bottom() && l->geometry().top() < b.bottom();
                if (before == w || !sameRow || b.right() >= l->x())
                    continue;
                QVERIFY2(l->x() - b.right() > int(6 * scale),
                         qPrintable(QStringLiteral("%1 starts %2 px after %3")
                                        .arg(l->objectName())
                                        .arg(l->x() - b.right())
                                        .arg(before->objectName())));
            }
        }
        // The page tabs read as large as the buttons of the page.
        const QFont page = dialog.findChild<QWidget *>(QStringLiteral("pb_lock"))->font();
        for (const char *name : {"pb_tab_test", "pb_tab_modifytype"}) {
            auto *tab = dialog.findChild<QAbstractButton *>(QLatin1String(name));
            QVERIFY2(tab, name);
            QVERIFY2(QFontInfo(tab->font()).pixelSize() >= QFontInfo(page).pixelSize(),
                     qPrintable(QStringLiteral("%1: %2 px beside %3 px")
                                    .arg(QLatin1String(name))
                                    .arg(QFontInfo(tab->font()).pixelSize())
                                    .arg(QFontInfo(page).pixelSize())));
            const int needs = tab->fontMetrics().horizontalAdvance(tab->text());
            QVERIFY2(needs <= tab->width() - 4, qPrintable(tab->text()));
        }
        QCoreApplication::removeTranslator(&english);
        g_isChinese = true;
    }
};

QTEST_MAIN(TstFactoryLayout)
#include "tst_factorylayout.moc"
