#pragma once

#include "core/devicesend.h"
#include "offline/offlinedevice.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>

// The GPIO lines of the maintenance page and the two request chains that move them: reading line
// after line ("getGpioInfo" with index 0, 1, ...) and saving line after line ("setGpioInfo"),
// each request sent only after the previous reply. Replies that do not fit the chain are dropped.
class GpioChain
{
public:
    static constexpr int kMaxLines = 64;
    static constexpr int kMaxCommand = 128;
    static constexpr int kMaxProgram = 19;   // programs 1..20
    static constexpr int kMinGainStep = -600; // tenths of a dB
    static constexpr int kMaxGainStep = 120;

    // A line as the panel can show it and the device can hold it: each choice clamped into its
    // range (channel ids into the channels of their side, rxCount or txCount, when those are
    // known, >= 0; `channelId` counts the side `channelDirection` names), the gain
    // step into kMinGainStep..kMaxGainStep and the command cut to kMaxCommand characters.
    static GpioInfo fitLine(GpioInfo g, int rxCount = -1, int txCount = -1);

    enum class Step {
        Ignored, // not for this chain (dropped; see lastError())
        Next,    // send the request for nextIndex()
        Loaded,  // the read chain ended: lines() holds every line
        Saved,   // the save chain ended with success
        Failed,  // the device refused
        Checked, // the lines read again before a save: lines() holds the user's edits on them
    };

    // A "getGpioInfo" reply. Index 0 starts a new list; any other index must be the next line.
    Step onGetReply(const QJsonObject &reply);
    // Starts a save of every line; false when there is nothing to save.
    bool startSave();
    // A save first reads the lines again (send the request for nextIndex()): another controller
    // may have changed them since they were read. False when there is nothing to save.
    bool startCheck();
    void cancelCheck() { m_checking = false; }
    bool checking() const { return m_checking; }
    // Each field the user changed (mine differs from read) as the user left it, the others as
    // the device holds them now.
    static GpioInfo mergeEdits(const GpioInfo &read, const GpioInfo &mine, const GpioInfo &device);
    // A "setGpioInfo" reply of the line being saved.
    Step onSetReply(const QJsonObject &reply);

    // The device's receive and transmit channel counts, for the channel ids of lines read next.
    void setChannelCounts(int rxCount, int txCount);

    int nextIndex() const { return m_next; }
    bool saving() const { return m_saving; }
    QString lastError() const { return m_error; }

    const QList<GpioInfo> &lines() const { return m_lines; }
    // Replaces the list (offline project lines); the current line becomes 1.
    void setLines(const QList<GpioInfo> &lines);
    GpioInfo *line(int number); // 1-based; null outside the list
    int current() const { return m_current; }
    // Makes line n current; false (and nothing changed) when n is outside the list.
    bool select(int n);
    GpioInfo *currentLine() { return line(m_current); }

    // The "setGpioInfo" request of line index (0-based), gain step under "gainStepIndex".
    QString setRequest(const QString &devId, int index) const;
    static QString getRequest(const QString &devId, int index);
    static QString testRequest(const QString &devId, bool high);

private:
    QList<GpioInfo> m_lines;
    QList<GpioInfo> m_read;    // the lines as the device last reported them
    bool m_checking = false;
    QList<GpioInfo> m_reading; // lines of a read chain in progress
    int m_num = 0;             // line count the read chain announced
    int m_next = 0;
    int m_current = 1;
    bool m_saving = false;
    int m_rxCount = -1; // unknown
    int m_txCount = -1;
    QString m_error;
};

// Where a GPIO request goes.
struct GpioTarget
{
    enum Via { ChangeData, Udp, Nowhere };
    Via via = ChangeData;
    uint32_t ip = 0;
    quint16 port = 0;
    // The board a Udp request names: its address is looked up again as it leaves.
    DeviceBoard board = DeviceBoard::Own;
};

enum class GpioRequestKind { Get, Set, Test };

struct GpioRouteInput
{
    QString devId;
    QString model;          // the record's model text
    QString announcedModel; // devModel
    uint32_t ownIp = 0;
    uint32_t unitIp = 0;   // the QHB32 unit of a large-matrix host, 0 when none
    uint32_t secondIp = 0; // the companion board of a p model, 0 when none
};

// Attached unit of a large-matrix host (port 12000), second address of a p model (12002), own
// address of kvr0808/kvr1616 for reads and tests (12002), else the main request path (9992).
GpioTarget gpioRoute(GpioRequestKind kind, const GpioRouteInput &in);
