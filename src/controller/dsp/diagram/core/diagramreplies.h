#pragma once

#include <QJsonObject>
#include <QString>

class CDeviceDspData;

// What the diagram does with one DSP reply: the model change is made here, the page then redraws,
// toasts and emits what the outcome says.
struct DiagramReplyOutcome
{
    enum Redraw { NoRedraw, InputColumn, OutputColumn, BothColumns, FixButtons, Rebuild };

    Redraw redraw = NoRedraw;
    // For FixButtons: side (0 inputs, 1 outputs), index and node kind of the row.
    int fixSide = 0;
    int fixIndex = -1;
    bool fixAec = false;
    bool fixAutoMixer = false;
    // Toast source text (the page's translation context), empty for none.
    const char *toast = nullptr;
    bool toastSucc = false;
    QString sendRequest; // a request to send (the "getVersion" after a saved configuration)
    bool groupListChanged = false;
    bool channelNamesChanged = false;
    bool linkGroupsChanged = false;
    bool clearLinkGroups = false;
    bool lockChanged = false;
    bool bypassSync = false;
    bool syncIsInput = false;
    int syncChannel = -1;
    int syncBlock = -1;
    bool hidePopups = false;
    QString uartText;   // "back" of a serial-bridge answer, line breaks removed
    bool passOn = true; // the reply goes on to the editors
};

// Keyed by "ops": one small handler per command.
class DiagramReplies
{
public:
    // data may be null: nothing changes then, the toasts still follow the result.
    static DiagramReplyOutcome handle(CDeviceDspData *data, const QString &text);
    static DiagramReplyOutcome handle(CDeviceDspData *data, const QJsonObject &reply);
};
