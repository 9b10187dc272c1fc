#pragma once

#include "dsp/programs/core/programslottable.h"
#include "dsp/programs/core/programtransfers.h"
#include "dsp/programs/core/programwaits.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class CDeviceDspData;
class MySnackbar;
class ProgramItemForm;
class QLabel;
class QPushButton;
class QTimer;
class TranslucentLock;
class TransparentLock;
struct Device_t;

// Page 3 of the DSP window: the 21 program slots kept on the device (0 the system default, 1 to
// 20 the user's), the program loaded last, save, load, delete, and program files on the PC.
// Online it speaks the program messages through its two request signals; offline it changes the
// offline record's stored configurations and sends nothing.
class DspProgramForm : public QWidget
{
    Q_OBJECT

public:
    // The device went or moved: nothing this page asked of it is waited for any more.
    void endWaits();
    explicit DspProgramForm(QWidget *parent = nullptr);
    ~DspProgramForm() override;

    void initLocks();
    void refreshLock();
    // With a configuration, asks the device for its program list.
    void setDevice(QString devId, CDeviceDspData *data);
    void setOfflineDev(Device_t *dev);
    void setOfflineData(Device_t *dev, CDeviceDspData *curConfig);
    // Rebuilds the rows from the offline record.
    void refreshList();

    CDeviceDspData *dspData() const { return m_dspData; }
    int curIndex() const { return m_curIndex; }
    const ProgramSlotTable &table() const { return m_table; }
    ProgramItemForm *row(int n) const { return m_rows.value(n, nullptr); }
    QLabel *currentLabel() const { return m_labCurConfig; }
    MySnackbar *snackbar() const { return m_snackbar; }
    TranslucentLock *translucentLock() const { return m_translucent; }
    TransparentLock *transparentLock() const { return m_transparent; }
    QString lastPath() const { return m_lastPath; }

public slots:
    void handleMessage(QString msg);
    // A request of this page was not sent (link down): end any wait for its reply.
    void slot_sendFailed(QString ops);
    void checkIndex(int index);

    void on_pb_save_clicked();
    void on_pb_load_clicked();
    void on_pb_delete_clicked();
    void on_pb_export_clicked();
    void on_pb_convert_clicked();
    void on_pb_import_clicked();
    void on_pb_export_all_clicked();
    void on_pb_import_all_clicked();
    void on_pb_resetfactory_clicked() {}

signals:
    void signal_sendMsg(QString msg);
    void signal_sendTcpMsg(QString msg);
    void signal_import(CDeviceDspData *dspData);

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    using ReplyHandler = void (DspProgramForm::*)(const QJsonObject &, const QString &);

    void buildForm();
    void initUi();
    void retranslate();
    void fitTexts();
    void placeWidgets();
    void showRows();
    void toast(const QString &text, bool succ);
    bool isOffline() const;
    QString systemDefaultText() const;
    QString startPath();
    void saveLastPath(const QString &path);
    // Asks for the name of a save; false when the user cancelled.
    bool askProgramName(const QString &preset, QString *name);
    QString nameProblemText(const QString &name) const;
    void saveOffline(const QString &userName);
    void loadOffline();
    void writeExport(const QJsonObject &program);
    void sendImportHead();
    // Sends a request by UDP; the replies the page acts on count only while a request waits.
    void request(const QString &msg);
    void armGiveUp();
    void onGiveUp();
    // Whether a reply answers a request of ours (ends one wait); else it is logged.
    bool answersOurs(const QJsonObject &reply);
    // Whether a reading (the list, the label) answers a request of ours and is the device's
    // state; when it cannot be told so and it was the last owed, readAgain is sent.
    bool showsDevice(const QJsonObject &reply, const QString &readAgain);
    // A question about row slot was answered: true while the row still holds named (its stored
    // name when the question opened; empty for an empty row), else the user is told and nothing
    // is done. The list may have been read again meanwhile.
    bool stillNamed(int slot, const QString &named, const QString &shown);
    // Asks question, its %1 the row's number and %2 its name; true when the user agreed and the row
    // still holds the program asked about, whose stored name is then in named.
    bool confirmSlot(const QString &question, int slot, QString *named);

    void onNameList(const QJsonObject &reply, const QString &text);
    void onDefaultFile(const QJsonObject &reply, const QString &text);
    void onSaveToFile(const QJsonObject &reply, const QString &text);
    void onLoad(const QJsonObject &reply, const QString &text);
    void onDeleteFile(const QJsonObject &reply, const QString &text);
    void onConfigByName(const QJsonObject &reply, const QString &text);
    void onSaveConfigToFile(const QJsonObject &reply, const QString &text);
    void onSetFactoryConfig(const QJsonObject &reply, const QString &text);

    int m_curIndex = 0;
    QString m_devId;
    CDeviceDspData *m_dspData = nullptr;
    Device_t *m_offlineDev = nullptr;
    ProgramSlotTable m_table;
    ProgramItemForm *m_headerRow = nullptr;
    QList<ProgramItemForm *> m_rows;
    TranslucentLock *m_translucent = nullptr;
    TransparentLock *m_transparent = nullptr;
    MySnackbar *m_snackbar = nullptr;
    QString m_lastPath;
    ProgramExportAll m_exportAll;
    ProgramImportAll m_importAll;
    bool m_singleExportPending = false;
    // Requests whose replies change the rows, the label or the device, or show a result. Their
    // answers may wait in the DSP window while it reads its configuration.
    ProgramWaits m_waits;
    // Gives up the readings whose answers are overdue and reads again.
    QTimer *m_giveUpTimer = nullptr;
    // The label shows the program the device runs, as far as the page knows: false until a
    // label answer is shown, and from a load's "succ" until the next one is.
    bool m_runningKnown = false;
    ImportReplacements m_importReplaces;
    QElapsedTimer m_clock;
    QHash<QString, ReplyHandler> m_replyHandlers;

    QLabel *m_background = nullptr;
    QWidget *m_buttons = nullptr;
    QPushButton *pb_save = nullptr;
    QPushButton *pb_load = nullptr;
    QPushButton *pb_delete = nullptr;
    QPushButton *pb_export = nullptr;
    QPushButton *pb_import = nullptr;
    QPushButton *pb_convert = nullptr;
    QPushButton *pb_export_all = nullptr;
    QPushButton *pb_import_all = nullptr;
    QPushButton *pb_resetfactory = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_labCurConfig = nullptr;

    // A refused name, shown again when the name box reopens.
    static QString s_lastName;
};
