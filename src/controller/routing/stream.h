#pragma once

#include "core/newestrequests.h"
#include "routing/core/mcastreplypairing.h"
#include "routing/core/mcaststreamrules.h"
#include "routing/core/streamtables.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class CustomListWidget;
class FormStreamRoute;
class MySnackbar;
class MyVerticalScrollBar;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class RequestQueue;
class ShowStreamInfoDialog;
class TranslucentLock;
class TransparentLock;
struct Device_t;

// The device window's stream page: tab 0 the device's six route tables, tab 1 its multicast
// transmit streams (creation form and list). Online it keeps only copies of the library record's
// header and reads the tables through the bounded reads at the moment it shows them.
class stream : public QWidget
{
    Q_OBJECT

public:
    // The device went or moved: nothing this page asked of it is waited for any more.
    void endWaits();
    explicit stream(QWidget *parent = nullptr);
    ~stream() override;

    void copyData(const QString &devId);
    // The device's lock on this page: 0 no overlay, 1 read-only, 2 hidden.
    void refreshLock();
    // The page's copy of the device's library record again (after a sample width change, say).
    void updateDevRecord();

    QString devId() const { return m_devId; }
    void createWidget(int count);
    void showToast(const QString &text, bool isSucc);
    bool isMcastIpUsedOffline(const QString &ip) const;
    bool isMcastNameUsedOffline(const Device_t *device, const QString &name) const;

    // For tests and screenshots.
    FormStreamRoute *routeDialog() const { return m_routeDialog; }
    ShowStreamInfoDialog *infoDialog() const { return m_infoDialog; }
    CustomListWidget *streamList() const { return m_sendList; }
    int loadedRows() const { return m_loadedRows; }
    int streamCount() const { return m_streamCount; }
    QStringList pendingDeleteIps() const { return m_pairing.pendingDeleteIps(); }
    QStringList pendingCreateGroups() const { return m_pairing.pendingCreateGroups(); }
    // Creations that timed out and wait for the table read to tell what became of them.
    int undecidedCreations() const { return m_pairing.undecidedCount(); }
    // Anything this page asked of the device still waits: an answer, a read, a timer, a queued send.
    bool waiting() const;
    // A table read asked, or due again because the last one predated a confirmed change.
    bool rereadOnItsWay() const;
    // How long a creation or deletion waits for its reply (tests shorten it).
    void setReplyLimitMs(qint64 ms) { m_pairing.setLimits(ms, 12 * ms); }
    QString lastToast() const { return m_lastToast; }
    QScrollArea *routeScrollArea() const { return m_scrollArea; }
    void setGroupGenerator(const McastGroupGenerator &generator) { m_generator = generator; }

public slots:
    void handleMessage(QString str);
    void change_btGroupclicked(int index);
    void rad_bt_group_clicked();
    void on_creat_bt_clicked();
    void on_send_del_bt_1_clicked();
    void refreshItem();
    void addItem();
    void removeItem();
    void refreshData(int value);
    void onToggled(bool checked);
    void setSelectedRows(QList<int> rows);
    void on_routeWidget_create();
    void loadMoreRouteRows(int value);

signals:
    void sendChangeData(QString);
    void signal_mcast();
    // Every toast the page shows (tests follow them).
    void toastShown(const QString &text, bool isSucc);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    struct ChannelItem
    {
        QString name;
        bool checked = false;
        QString objectName;
    };
    using ReplyHandler = void (stream::*)(const StreamReply &);

    void buildUi();
    QWidget *buildRoutePage();
    QWidget *buildMcastPage();
    void retranslate();
    void applyTabStyles(int selected);
    void styleAddressBoxes(bool custom);
    const s_lib_dev *libRecord() const;

    // Route tables.
    void fillRouteTables();
    void addRouteButtons(StreamTable t, int first, int last, bool firstFill);
    void onRouteDoubleClick(QObject *button);
    void showStreamInfo(int index, const QString &table);

    // Stream list and chooser.
    void appendStreamRow(const QString &name, const QString &ipPort, const QString &channels);
    void renameRows();
    // The group address a stream-list row shows ("" for no row), and the first row showing one.
    QString rowAddress(int row) const;
    int rowOfAddress(const QString &address) const;
    void updateTotal();
    QList<int> checkedChannels() const;
    // The device's address now. Without one (0) the window would refuse the change named ops: the
    // user is told here, and the caller sends nothing and notes no wait for it.
    bool reachableForChange(const char *ops);
    void createOnline(const McastCreateForm &form);
    void createOffline(const McastCreateForm &form);
    bool knownGroup(const QString &ip) const;

    // Replies.
    void onSetMcastTx(const StreamReply &r);
    void onRouteSet(const StreamReply &r);
    void onClrMcastTx(const StreamReply &r);
    void onClrRxCh(const StreamReply &r);
    // Whether a route reply answers a request of this page still waiting; logs the others.
    bool ownRouteAnswer(const StreamReply &r);
    // A queued deletion that is not to go after all: it waits for nothing.
    void withdrawDeletion(const QString &text);
    // Settles the requests that waited too long for their reply.
    void onReplyTimeout();
    void armReplyTimer();
    // Asks the device's table again when replies could not be paired; lists it once read.
    void syncWithDevice();
    void checkReread();
    // The stream list as the device's table (as last read) and our confirmed changes give it,
    // and as it is shown.
    QList<StreamTables::McastRow> deviceRows(bool *readAgain);
    QList<StreamTables::McastRow> shownRows() const;
    // Lists the device's table again when a completed read shows other streams than the list.
    void followDeviceTable();
    // Says what became of the creations whose answer could not be paired, from the table read.
    void tellCreations();

    QString m_devId;
    StreamDevHeader m_header;
    bool m_haveRecord = false;
    Device_t *m_offlineDevice = nullptr;
    QList<ChannelItem> m_channelItems;
    int m_firstRow = 0;
    int m_maxFirstRow = 0;
    int m_streamCount = 0;
    int m_loadedRows = 30;
    QList<int> m_selectedRows;
    McastReplyPairing m_pairing;
    // Route settings and clearings sent from this page, the newest of each kind and channel
    // waiting for its answer however late: only such an answer relabels a route or shows a
    // success. The waits end with the page.
    NewestRequests m_routeWaits;
    QElapsedTimer m_clock;
    QTimer *m_replyTimer = nullptr;
    QTimer *m_rereadTimer = nullptr;
    QTimer *m_readAgainTimer = nullptr;
    int m_rereadSince = -1;
    QString m_groupIpText;
    QString m_portText;
    QString m_lastToast;
    McastGroupGenerator m_generator;
    QHash<QString, ReplyHandler> m_replyHandlers;
    RequestQueue *m_requestQueue = nullptr;

    QWidget *m_switchWidget = nullptr;
    QPushButton *m_mulStreamButton = nullptr;
    QPushButton *m_unicastStreamButton = nullptr;
    QStackedWidget *m_stack = nullptr;
    QButtonGroup *m_tabGroup = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_listInfo = nullptr;
    QGridLayout *m_routeGrid = nullptr;
    QHash<QString, QPushButton *> m_routeButtons;

    QLabel *m_createTitle = nullptr;
    QLabel *m_nameCaption = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_addressCaption = nullptr;
    QRadioButton *m_autoRadio = nullptr;
    QRadioButton *m_customRadio = nullptr;
    QLabel *m_ipCaption = nullptr;
    QLineEdit *m_ipEdits[4] = {};
    QLineEdit *m_portEdit = nullptr;
    QLabel *m_offsetCaption = nullptr;
    QLineEdit *m_offsetEdit = nullptr;
    QLabel *m_channelCaption = nullptr;
    CustomListWidget *m_channelList = nullptr;
    MyVerticalScrollBar *m_channelBar = nullptr;
    QPushButton *m_createButton = nullptr;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_headers[3] = {};
    CustomListWidget *m_sendList = nullptr;
    QPushButton *m_deleteButton = nullptr;

    MySnackbar *m_snackbar = nullptr;
    FormStreamRoute *m_routeDialog = nullptr;
    ShowStreamInfoDialog *m_infoDialog = nullptr;
    TranslucentLock *m_translucentLock = nullptr;
    TransparentLock *m_transparentLock = nullptr;
    QString m_selectedTabStyle;
    QString m_tabStyle;
};
