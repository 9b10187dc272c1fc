// What a user sees of a device window, restored (not maximised) as well: messages inside the part
// of the window on screen wherever it is scrolled, the thin dark scroll bars, the keyboard's way
// through the settings page and its address form; and the settings page's changes while the
// device is silent, refused where they are made, each control back at the device's value.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "devicewindow/managelock.h"
#include "devicewindow/managepasswd.h"
#include "dialoganswerer.h"
#include "dsp/window/devdspdialog.h"
#include "dispatchfixture.h"
#include "pvo_lib/DevManager.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtTest>

namespace {

const QString kId = QStringLiteral("SB-0101");
const QString kIp = QStringLiteral("127.0.3.9");

QString tx(const char *source)
{
    return QCoreApplication::translate("DeviceWindow", source);
}

void addDevice(bool fixedIp = false)
{
    DispatchFixture::addDevice(kId, kIp,
                               {{"pFrameNum", "12"}, {"delayUs", "5000"}, {"model", "kvr232"}, {"name", "Stage box"}});
    updateDevDetail(kId, [fixedIp](s_dev_detail &d) {
        d.model = QStringLiteral("kvr232");
        d.version = QStringLiteral("3.1.10");
        d.sampleRateArr = QStringList{QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("96000")};
        d.packetTimeDivArr = QStringList{QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")};
        d.sampleByteNum = 3;
        if (fixedIp) {
            d.isFixedIp = 1;
            d.fixedIp.ip = QStringLiteral("127.0.3.9/8");
            d.fixedIp.gw = QStringLiteral("127.0.0.1");
            d.fixedIp.dns = QStringLiteral("8.8.8.8");
        }
    });
}

QStringList changesSent(const QSignalSpy &spy)
{
    QStringList ops;
    for (const QList<QVariant> &args : spy) {
        const QString op =
            QJsonDocument::fromJson(args.first().toString().toUtf8()).object().value(QLatin1String("ops")).toString();
        if (!op.startsWith(QLatin1String("get")))
            ops << op;
    }
    return ops;
}

// The toast's place once slid in, within the scroll area's view.
bool toastInView(DevWin &w)
{
    MySnackbar *toast = w.deviceWindow()->toastBar();
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QWidget *view = scroll->viewport();
    const QRect shown = toast->shownGeometry();
    const QRect inView(toast->parentWidget()->mapTo(view, shown.topLeft()), shown.size());
    return toast->isVisible() && view->rect().contains(inView);
}

QScrollArea *scrollOf(DevWin &w)
{
    return w.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
}

} // namespace

class TestDevWinView : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;
    double m_scale = 1;

private slots:
    void initTestCase()
    {
        // The offscreen screen is 800 x 600: at half scale the restored window (1280 x 720 scaled)
        // fits on it and is smaller than the window's contents, as on a desktop.
        m_scale = newAdjScale;
        newAdjScale = 0.5;
    }

    void cleanupTestCase() { newAdjScale = m_scale; }

    void init()
    {
        g_workMode = 0;
        g_isChinese = false;
        m_fixture = new DispatchFixture;
    }

    void cleanup()
    {
        delete m_fixture;
        m_fixture = nullptr;
    }

    // A message (here a refused rename) shows inside the view, however the window is sized and
    // scrolled, and stays there when the view scrolls while it shows.
    void messageShowsInTheView_data()
    {
        QTest::addColumn<bool>("restored");
        QTest::addColumn<double>("across"); // horizontal scroll, share of its range
        QTest::addColumn<double>("down");
        QTest::addColumn<bool>("scrollWhileShown");
        QTest::newRow("maximised") << false << 0.0 << 0.0 << false;
        QTest::newRow("restored, as it opens") << true << -1.0 << 0.0 << false;
        QTest::newRow("restored, top left") << true << 0.0 << 0.0 << false;
        QTest::newRow("restored, right edge") << true << 1.0 << 0.0 << false;
        QTest::newRow("restored, half way down") << true << 0.5 << 0.5 << false;
        QTest::newRow("restored, far corner") << true << 1.0 << 1.0 << false;
        QTest::newRow("restored, scrolled while it shows") << true << 0.0 << 0.0 << true;
    }

    void messageShowsInTheView()
    {
        QFETCH(bool, restored);
        QFETCH(double, across);
        QFETCH(double, down);
        QFETCH(bool, scrollWhileShown);
        addDevice();
        DevWin w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, WaitLimits::generousMs()));
        w.setDevInfo(kId);
        if (restored)
            w.on_max_min_bt_clicked();
        QScrollArea *scroll = scrollOf(w);
        if (restored)
            QTRY_VERIFY_WITH_TIMEOUT(scroll->viewport()->width() < scroll->widget()->width(),
                                     WaitLimits::generousMs());
        QScrollBar *h = scroll->horizontalScrollBar();
        QScrollBar *v = scroll->verticalScrollBar();
        if (across >= 0)
            h->setValue(int(h->maximum() * across));
        v->setValue(int(v->maximum() * down));

        DeviceWindow *dw = w.deviceWindow();
        dw->form().devname_le->setText(QStringLiteral("Stage/box"));
        dw->applyDevName();
        QCOMPARE(dw->toastBar()->button()->text(), tx("设置失败，不能包含特殊字符"));
        QVERIFY(toastInView(w));
        if (scrollWhileShown) {
            h->setValue(h->maximum());
            v->setValue(v->maximum());
            QVERIFY(toastInView(w));
            w.on_max_min_bt_clicked(); // maximised meanwhile
            QVERIFY(toastInView(w));
        }
    }

    // Restored on the DSP page, the window keeps that page's own page buttons (at its left
    // edge) in view.
    void restoredDspPageKeepsItsButtons()
    {
        addDevice();
        updateDevDetail(kId, [](s_dev_detail &d) {
            d.model = QStringLiteral("kvr208");
            d.devModel = QStringLiteral("kvr0808p");
        });
        DevWin w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, WaitLimits::generousMs()));
        w.setDevInfo(kId);
        QAbstractButton *dsp = w.deviceWindow()->pageButtons()->button(3);
        QVERIFY(dsp && dsp->isVisible());
        QTest::mouseClick(dsp, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.deviceWindow()->dspWindow() && w.deviceWindow()->dspWindow()->isVisible(),
                                 WaitLimits::generousMs());
        auto *restore = w.findChild<QPushButton *>(QStringLiteral("max_min_bt"));
        QVERIFY(restore);
        QTest::mouseClick(restore, Qt::LeftButton);
        QScrollArea *scroll = scrollOf(w);
        QTRY_VERIFY_WITH_TIMEOUT(scroll->viewport()->width() < scroll->widget()->width(),
                                 WaitLimits::generousMs());
        QWidget *view = scroll->viewport();
        for (const char *name : {"pb_diagram", "pb_channelvoice"}) {
            auto *b = w.deviceWindow()->dspWindow()->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(b, name);
            const QRect at(b->mapTo(view, QPoint()), b->size());
            QVERIFY2(view->rect().contains(at),
                     qPrintable(QStringLiteral("%1 at x %2 in a view of %3").arg(name).arg(at.x()).arg(view->width())));
        }
    }

    // On a window wider than the maintenance page is drawn (a maximised one on a large screen),
    // the page sits in its middle, under the centred page buttons, at its drawn width.
    void maintenancePageCentred()
    {
        addDevice();
        DeviceWindow dw;
        dw.copyData(kId);
        dw.resize(1900, 900);
        dw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dw, WaitLimits::generousMs()));
        QAbstractButton *other = dw.pageButtons()->button(7);
        QVERIFY(other && other->isVisible());
        QTest::mouseClick(other, Qt::LeftButton);
        QWidget *page = dw.findChild<QWidget *>(QStringLiteral("devtest"));
        QTRY_VERIFY_WITH_TIMEOUT(page && page->isVisible(), WaitLimits::generousMs());
        QWidget *container = page->parentWidget();
        QVERIFY2(page->width() == page->sizeHint().width() && page->width() < container->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(page->width()).arg(container->width())));
        const int middle = page->geometry().center().x();
        QVERIFY2(qAbs(middle - container->width() / 2) <= 2,
                 qPrintable(QStringLiteral("middle at %1 of %2").arg(middle).arg(container->width())));
    }

    // The restored window's bars: thin (8 px scaled), dark, no arrow buttons.
    void scrollBarsAreThinAndDark()
    {
        addDevice();
        DevWin w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, WaitLimits::generousMs()));
        w.setDevInfo(kId);
        w.on_max_min_bt_clicked();
        QScrollArea *scroll = scrollOf(w);
        QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->isVisible() && scroll->horizontalScrollBar()->isVisible(),
                                 WaitLimits::generousMs());
        for (QScrollBar *bar : {scroll->verticalScrollBar(), scroll->horizontalScrollBar()}) {
            const bool vertical = bar->orientation() == Qt::Vertical;
            const QSize hint = bar->sizeHint();
            QCOMPARE(vertical ? hint.width() : hint.height(), int(8 * newAdjScale));
            QStyleOptionSlider opt;
            opt.initFrom(bar);
            opt.orientation = bar->orientation();
            if (!vertical)
                opt.state |= QStyle::State_Horizontal;
            opt.minimum = bar->minimum();
            opt.maximum = bar->maximum();
            opt.sliderPosition = opt.sliderValue = bar->value();
            opt.singleStep = bar->singleStep();
            opt.pageStep = bar->pageStep();
            opt.subControls = QStyle::SC_All;
            for (QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
                QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, arrow, bar).isEmpty());
            // The window's dark, not the style's light grey.
            const QImage look = bar->grab().toImage();
            const QColor track = look.pixelColor(look.width() / 2, look.height() - 1);
            QVERIFY2(track.lightness() < 100, qPrintable(track.name()));
        }
    }

    // Tab down the settings page as it reads; in the address form round ip, mask, DNS, gateway
    // (and the units shown), so what is typed lands in the next field of the form.
    void tabOrder_data()
    {
        QTest::addColumn<bool>("secondUnit");
        QTest::newRow("one address") << false;
        QTest::newRow("with a second unit") << true;
    }

    void tabOrder()
    {
        QFETCH(bool, secondUnit);
        addDevice(true);
        if (secondUnit) {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(kId, 0x7f000363u);
        }
        DevWin w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, WaitLimits::generousMs()));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, WaitLimits::generousMs()));
        w.setDevInfo(kId);
        DeviceWindow *dw = w.deviceWindow();
        const DeviceWindowForm &ui = dw->form();
        QCOMPARE(ui.choose_ip_comb->currentIndex(), 1); // manual, with its form shown

        const auto walk = [&](QWidget *from, int steps, bool forward) {
            from->setFocus(Qt::OtherFocusReason);
            QStringList names;
            for (int i = 0; i < steps; ++i) {
                QWidget *at = QApplication::focusWidget();
                if (!at)
                    break;
                QTest::keyClick(at, forward ? Qt::Key_Tab : Qt::Key_Backtab);
                names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            }
            return names;
        };
        QCOMPARE(walk(ui.devname_le, 8, true),
                 (QStringList{"devid_le", "dev_type_le", "samplerate_comb", "PacketTimeDiv_comb", "netdelay_comb",
                              "combo_sampleByteNum", "choose_ip_comb", "ip_le"}));

        ui.changeIp_bt->click(); // edit
        QStringList ring{"netmask_le", "dns_le", "gateway_le"};
        if (secondUnit)
            ring << "le_ip2";
        ring << "ip_le";
        QCOMPARE(walk(ui.ip_le, ring.size(), true), ring);
        QStringList back = ring;
        std::reverse(back.begin(), back.end());
        back.removeFirst();
        back << "ip_le";
        QCOMPARE(walk(ui.ip_le, back.size(), false), back);

        // Typed after a Tab from the address: the mask field takes it.
        ui.ip_le->setFocus(Qt::OtherFocusReason);
        ui.netmask_le->clear();
        QTest::keyClick(ui.ip_le, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("255.0.0.0"));
        QCOMPARE(ui.netmask_le->text(), QStringLiteral("255.0.0.0"));
    }

    // While the window says the device is silent, each change of the settings page is refused
    // there: nothing is sent, nothing is asked, the message says why and the control shows the
    // device's value again. Once it answers again, the same change goes.
    void changesWhileSilentAreRefusedOnThePage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("ops");
        QTest::newRow("name") << "name" << "setDevName";
        QTest::newRow("sample rate") << "rate" << "setSampleRate";
        QTest::newRow("packet time") << "packet" << "setPacketTimeDiv";
        QTest::newRow("network delay") << "delay" << "setDelayUs";
        QTest::newRow("sample width") << "width" << "setSampleByteNum";
        QTest::newRow("automatic address") << "auto" << "setIp";
        QTest::newRow("reset address") << "reset" << "setIp";
        QTest::newRow("manual address") << "manual" << "setIp";
        QTest::newRow("link-local address") << "linkLocal" << "setIp";
        // Dialogs that would send: not opened (with the device back they open, as always).
        QTest::newRow("password dialog") << "password" << "";
        QTest::newRow("lock dialog") << "lock" << "";
    }

    void changesWhileSilentAreRefusedOnThePage()
    {
        QFETCH(QString, change);
        QFETCH(QString, ops);
        const bool fixed = change == QLatin1String("auto") || change == QLatin1String("reset");
        addDevice(fixed);
        DeviceWindow dw;
        dw.copyData(kId);
        const DeviceWindowForm &ui = dw.form();
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        const auto shown = [&] {
            return QStringList{ui.devname_le->text(),        ui.samplerate_comb->currentText(),
                               ui.PacketTimeDiv_comb->currentText(), ui.netdelay_comb->currentText(),
                               ui.combo_sampleByteNum->currentText(), QString::number(ui.choose_ip_comb->currentIndex()),
                               ui.ip_le->text(), ui.netmask_le->text(), QString::number(ui.netWidget->isHidden())};
        };
        const QStringList before = shown();
        const auto make = [&] {
            if (change == QLatin1String("name")) {
                ui.devname_le->setText(QStringLiteral("Front of house"));
                dw.applyDevName();
            } else if (change == QLatin1String("rate")) {
                ui.samplerate_comb->setCurrentIndex(ui.samplerate_comb->findText(QStringLiteral("96000")));
                dw.on_samplerate_comb_activated(QStringLiteral("96000"));
            } else if (change == QLatin1String("packet")) {
                ui.PacketTimeDiv_comb->setCurrentIndex(ui.PacketTimeDiv_comb->findText(QStringLiteral("0.5ms")));
                dw.on_PacketTimeDiv_comb_activated(QStringLiteral("0.5ms"));
            } else if (change == QLatin1String("delay")) {
                ui.netdelay_comb->setCurrentIndex(ui.netdelay_comb->findText(QStringLiteral("6ms")));
                dw.on_netdelay_comb_activated(QStringLiteral("6ms"));
            } else if (change == QLatin1String("width")) {
                ui.combo_sampleByteNum->setCurrentIndex(0);
                dw.on_combo_sampleByteNum_activated(QStringLiteral("16 Bits"));
            } else if (change == QLatin1String("auto")) {
                ui.choose_ip_comb->setCurrentIndex(0);
            } else if (change == QLatin1String("reset")) {
                ui.pb_resetip->click();
            } else if (change == QLatin1String("manual")) {
                ui.choose_ip_comb->setCurrentIndex(1);
                ui.changeIp_bt->click();
                ui.ip_le->setText(QStringLiteral("192.168.1.20"));
                ui.netmask_le->setText(QStringLiteral("255.255.255.0"));
                ui.dns_le->setText(QStringLiteral("192.168.1.1"));
                ui.gateway_le->setText(QStringLiteral("192.168.1.1"));
                ui.changeIp_bt->click();
            } else if (change == QLatin1String("password")) {
                dw.on_pb_edit_clicked();
            } else if (change == QLatin1String("lock")) {
                dw.on_pb_manage_clicked();
            } else {
                dw.on_pb_setLocalFixIp_clicked();
            }
        };

        dw.setDeviceSilent(true);
        // A dialog that opens all the same is closed again, so the check fails instead of waiting
        // (shown, so that an open dialog counts as visible).
        dw.show();
        bool dialogOpened = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            for (QDialog *d : {static_cast<QDialog *>(dw.passwdDialog()), static_cast<QDialog *>(dw.lockDialog())}) {
                if (d->isVisible()) {
                    dialogOpened = true;
                    d->reject();
                }
            }
        });
        closer.start(20);
        {
            DialogAnswerer answerer;
            make();
            QVERIFY2(answerer.questions.isEmpty(), qPrintable(answerer.questions.join(QLatin1Char('|'))));
        }
        closer.stop();
        QVERIFY(!dialogOpened);
        QVERIFY2(changesSent(sent).isEmpty(), qPrintable(changesSent(sent).join(QLatin1Char(' '))));
        QVERIFY(m_fixture->sent().isEmpty());
        QCOMPARE(dw.toastBar()->button()->text(), QStringLiteral("Not connected, not sent"));
        QVERIFY(dw.toastBar()->button()->styleSheet().contains(QLatin1String("rgb(255,0,0)")));
        QCOMPARE(shown(), before);
        QVERIFY(ui.ip_le->isReadOnly()); // a form being edited is left
        if (ops.isEmpty())
            return;

        // The device answers again: the same change goes.
        dw.setDeviceSilent(false);
        {
            DialogAnswerer answerer;
            make();
        }
        QVERIFY2(changesSent(sent).contains(ops), qPrintable(changesSent(sent).join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestDevWinView)
#include "tst_devwinview.moc"
