// The microphone dialog: showing a record sends nothing, each control sends its set command,
// Ctrl+F10 uncovers the hidden rows, Escape does not close it, and a save reports success only
// once the processor confirms the store.

#include "dsp/diagram/miccontroldialog.h"
#include "dsp/model/micinfo.h"
#include "modalcatcher.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

// The tests reach the dialog's controls directly and read the outgoing commands from a signal spy,
// so no processor is needed. The dialog writes each change into the record it was given as well as
// sending it.
class TestMicControlDialog : public QObject
{
    Q_OBJECT

private slots:
    void showingARecordSendsNothing()
    {
        MicControlDialog dialog;
        // The spy is attached before the record is shown, otherwise commands sent while the
        // controls are being filled would be missed.
        QSignalSpy sent(&dialog, &MicControlDialog::signal_sendToUartMsg);
        MicInfo info;
        info.aecLev = 2;
        info.ancLev = 12;
        // The order is microphone, local reference, remote reference, live input. 20 is valid for
        // a microphone but not for the remote reference, whose box must show no choice and not a
        // wrong one.
        info.inChGain = {52, -3, 20, 0};
        info.inChMute = {1, 1, 0, 1};
        info.outChMute = {0, 1, 0};
        info.earphoneSrc = 1;
        dialog.setMicInfo(&info);
        QCOMPARE(sent.size(), 0);
        QCOMPARE(dialog.cb_aec->currentIndex(), 2);
        QCOMPARE(dialog.cb_ans->currentText().left(2), QStringLiteral("12"));
        QCOMPARE(dialog.cb_micgain->currentText(), QStringLiteral("52dB"));
        QCOMPARE(dialog.cb_localrefgain->currentText(), QStringLiteral("-3dB"));
        QCOMPARE(dialog.cb_remoterefgain->currentIndex(), -1); // 20 dB is not on a ±6 dB list
        QCOMPARE(dialog.cb_liveingain->currentText(), QStringLiteral("0dB"));
        QVERIFY(dialog.pb_localrefmute->isChecked());
        QVERIFY(!dialog.pb_remoterefmute->isChecked());
        QVERIFY(dialog.pb_afcoutmute->isChecked());
        QCOMPARE(dialog.cb_earphone->currentIndex(), 1);
        QVERIFY(!dialog.isChanged());
    }

    // The gain lists start at -6 dB and rise by 1 dB, so index 0 is -6, index 6 is 0 and index 58
    // is 52 dB. The level lists start at 0, so there the index is the value sent.
    void controlsSendTheirSetCommands_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("command");
        QTest::newRow("local reference -6 dB") << "cb_localrefgain" << 0 << "IGs2-6\r\n";
        QTest::newRow("local reference 0 dB") << "cb_localrefgain" << 6 << "IGs20\r\n";
        QTest::newRow("microphone 52 dB") << "cb_micgain" << 58 << "IGs152\r\n";
        QTest::newRow("echo cancellation level 3") << "cb_aec" << 3 << "IEs13\r\n";
        QTest::newRow("noise reduction level 12") << "cb_ans" << 12 << "INs112\r\n";
        QTest::newRow("earphone local") << "cb_earphone" << 1 << "ITs31\r\n";
        QTest::newRow("live output +6 dB") << "cb_liveoutgain" << 12 << "OVs36\r\n";
    }

    void controlsSendTheirSetCommands()
    {
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(QString, command);
        MicControlDialog dialog;
        MicInfo info;
        // A combo box reports a change only when its index really changes. With a gain of 0 the
        // local reference would already stand at index 6, and choosing it would send nothing.
        info.inChGain = {1, 1, 1, 1}; // every row starts away from the index chosen
        info.outChGain = {1, 1, 1};
        dialog.setMicInfo(&info);
        QSignalSpy sent(&dialog, &MicControlDialog::signal_sendToUartMsg);
        // The control is looked up by object name, so the names in the rows must match those set
        // in the dialog.
        auto *combo = dialog.findChild<QComboBox *>(control);
        QVERIFY(combo);
        combo->setCurrentIndex(index);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().at(0).toString(), command);
        QVERIFY(dialog.isChanged());
        if (control == QLatin1String("cb_localrefgain"))
            QCOMPARE(info.inChGain[1], index - 6);
    }

    // The second click on the same button sends the opposite state, so the last command is OMs10
    // and the record is back at 0.
    void muteButtons()
    {
        MicControlDialog dialog;
        MicInfo info;
        dialog.setMicInfo(&info);
        QSignalSpy sent(&dialog, &MicControlDialog::signal_sendToUartMsg);
        dialog.pb_liveinmute->click();
        dialog.pb_aecoutmute->click();
        dialog.pb_aecoutmute->click();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("IMs41\r\n"));
        QCOMPARE(sent.at(2).at(0).toString(), QStringLiteral("OMs10\r\n"));
        QCOMPARE(info.inChMute[3], 1);
        QCOMPARE(info.outChMute[0], 0);
    }

    void keys()
    {
        MicControlDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, WaitLimits::generousMs()));
        QVERIFY(dialog.hide_cover->isVisible());
        // A QDialog closes on Escape by default, so this holds only as long as the dialog
        // intercepts the key.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // F10 without Ctrl must leave the cover in place.
        QTest::keyClick(&dialog, Qt::Key_F10);
        QVERIFY(dialog.hide_cover->isVisible());
        QTest::keyClick(&dialog, Qt::Key_F10, Qt::ControlModifier);
        QVERIFY(!dialog.hide_cover->isVisible());
        QVERIFY(dialog.cb_localrefgain->isVisible());
    }

    // The notice first; the store once it is closed, then the processor's confirmation is
    // waited for, and only a missing one is told.
    void saveStoresOnceTheNoticeIsClosed()
    {
        // The catcher has to exist before the first save: it records the message boxes the dialog
        // opens and closes them, which lets the save go on.
        ModalCatcher catcher;
        MicControlDialog dialog;
        MicInfo info;
        dialog.setMicInfo(&info);
        QSignalSpy sent(&dialog, &MicControlDialog::signal_sendToUartMsg);
        dialog.show();

        // Nothing changed: only the notice.
        QTest::mouseClick(dialog.pb_save, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, WaitLimits::generousMs());
        QCOMPARE(sent.size(), 0);

        dialog.cb_afc->setCurrentIndex(1);
        QCOMPARE(sent.size(), 1);
        QTest::mouseClick(dialog.pb_save, Qt::LeftButton);
        QCOMPARE(sent.size(), 1); // the notice is open
        // The store goes out from the event loop after the notice has closed, so it has to be
        // waited for and cannot be compared straight after the click.
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 2, WaitLimits::generousMs());
        QCOMPARE(catcher.boxes.size(), 2);
        QCOMPARE(sent.last().at(0).toString(), QStringLiteral("SSs1\r\n"));
        // An answer to a set command can arrive while the store is pending and must not end the
        // wait.
        dialog.slot_uartAnswer(QStringLiteral("IFs11")); // not the store's answer
        QVERIFY(dialog.isSaving());
        dialog.slot_uartAnswer(QStringLiteral("SSs1"));
        QVERIFY(!dialog.isSaving());
        // The confirmation has cleared the changed state, so this save shows the notice and sends
        // no store.
        QTest::mouseClick(dialog.pb_save, Qt::LeftButton); // nothing new to store
        QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 3, WaitLimits::generousMs());
        QCOMPARE(sent.size(), 2);
        QCOMPARE(catcher.boxes.at(0), catcher.boxes.at(2)); // the same notice each time

        // No answer within 2 s: failure, and the next save stores again.
        QTest::mouseClick(dialog.pb_localrefmute, Qt::LeftButton);
        QTest::mouseClick(dialog.pb_save, Qt::LeftButton);
        // Box four is the notice and box five the failure, which comes only after the dialog's own
        // timeout, so the wait limit must be longer than those 2 s. The four commands are the echo
        // setting, the first store, the mute and the second store.
        QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 5, WaitLimits::generousMs());
        QCOMPARE(sent.size(), 4);
        QVERIFY(catcher.boxes.at(4) != catcher.boxes.at(0));
        // An unconfirmed store leaves the changes marked as unsaved. Without that the next save
        // would send nothing and the settings would never be stored.
        QVERIFY(dialog.isChanged());
        QTest::mouseClick(dialog.pb_save, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 5, WaitLimits::generousMs());
        QCOMPARE(sent.last().at(0).toString(), QStringLiteral("SSs1\r\n"));
    }
};

// Widgets need a full application object, and the notice and the timeout need its event loop.
QTEST_MAIN(TestMicControlDialog)
#include "tst_miccontroldialog.moc"
