#pragma once

#include "dsp/defaultconfig/core/topologycommands.h"
#include "dsp/model/cdevicedspdata.h"

#include <QDialog>
#include <QJsonObject>

class CBaseChannel;
class CBaseItem;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTextEdit;

// The maintenance tool that writes a device's new default DSP configuration: channel counts and
// sample rate, an optional topology command text, a preview of the channel chains, export to a
// program file and "setFactoryConfig" over a one-shot TCP exchange, then the restart offer.
class ModifyDefaultDspDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ModifyDefaultDspDialog(QWidget *parent = nullptr);

    void showChannelInfo(int analogIn, int netIn, int analogOut, int netOut, int sampleRate);
    // The device's IPv4 address when the editor opened, most significant byte first; kept as
    // given (the send looks the device's address up as it connects, by setDevId's id).
    void setIntValue(quint32 address) { m_address = address; }
    quint32 address() const { return m_address; }
    // The device the configuration goes to: it is sent to its address at the time of sending,
    // and not at all while it has none (gone from the network) or none is named.
    void setDevId(const QString &devId) { m_devId = devId; }

    // Reads the command box into the tables; a refused command is shown in the parse-error window.
    bool parseCommands();
    bool parseCommand(const QString &command);
    // A modal window (no parent) that shows the refused command; returns when it is closed.
    void showParseError(const QString &command);
    // The configuration of the tables, the counts and the rate.
    QJsonObject makeConfigObject() const;
    static QString blockName(CBaseItem *item);
    // The device's answer to "setFactoryConfig", or an error text of the exchange.
    void handleTcpMsg(const QString &reply);
    bool refreshPreview();
    // Writes the export document to fileName through a temporary file; true when it is in place.
    bool exportTo(const QString &fileName);

    const TopologyTables &tables() const { return m_tables; }
    const CDeviceDspData &previewData() const { return m_previewData; }

signals:
    void rebootSignal();

public slots:
    void on_pb_export_clicked();
    void on_pb_setDefault_clicked();
    void on_rb_cmd_clicked();
    void on_rb_preview_clicked();

private:
    void buildForm();
    void retranslate();
    // One column of the preview: a row per channel, a label per block.
    void fillPreviewColumn(QWidget *column, const QList<CBaseChannel *> &channels);

    // The form's widgets, named by their object names (tests find them by those names).
    QLabel *lab_devChInfo = nullptr;
    QSpinBox *sp_inChNum = nullptr;
    QSpinBox *sp_outChNum = nullptr;
    QSpinBox *sp_sampleRate = nullptr;
    QRadioButton *rb_cmd = nullptr;
    QRadioButton *rb_preview = nullptr;
    QTextEdit *te_cmd = nullptr;
    QWidget *preview = nullptr;
    QWidget *sa_in = nullptr;
    QWidget *sa_out = nullptr;
    QPushButton *pb_setDefault = nullptr;
    QPushButton *pb_export = nullptr;
    quint32 m_address = 0;
    QString m_devId;
    TopologyTables m_tables;
    CDeviceDspData m_previewData;
    QLabel *m_inLabel = nullptr;
    QLabel *m_outLabel = nullptr;
    QLabel *m_rateLabel = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QScrollArea *m_scrollIn = nullptr;
    QScrollArea *m_scrollOut = nullptr;
};
