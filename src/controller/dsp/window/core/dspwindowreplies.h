#pragma once

#include "core/newestrequests.h"

#include <QString>

// Which replies the DSP window acts on, and its reads of the configuration. A reply that starts
// a read ("getVersion", and "setConfig", whose success makes the diagram ask for the version) or
// writes the device information ("getCustomStr") counts only while a request of this window for
// it waits: anyone on the network can send one, and each read moves a whole configuration. The
// newest request of each waits for its answer however late it comes, until the window closes.
// One read is in flight at a time, until its answer or the link's end; one asked for meanwhile
// follows when it ends.
class DspWindowReplies
{
public:
    // The device went or moved: no request waits for its answer (a read in flight ends with
    // its link).
    void endWaits() { m_waits.clear(); }
    // The "ops" of a request text; a long one (a configuration, put last) is not parsed whole.
    static QString opsOf(const QString &request);
    // Whether a reply of ops needs a request of ours.
    static bool isGated(const QString &ops);
    // Level and load polls: their answers touch no configuration and never wait for a read.
    static bool isPoll(const QString &ops);

    // A request of the window went out: its answer is expected.
    void sent(const QString &ops);
    // Whether the window acts on a reply of ops: true for replies that need no request, else
    // true ends the wait of the newest request.
    bool take(const QString &ops);
    // Forgets a request that did not go out.
    void unsent(const QString &ops);

    // The window wants its configuration: true, send the request now; false, a read is in
    // flight and another follows once it ends.
    bool askConfig();
    bool readInFlight() const { return m_inFlight; }
    // The read ended (answered, unreadable, the link lost or not sent): true when another one
    // was asked for meanwhile; the window sends it now.
    bool endRead();

private:
    NewestRequests m_waits;
    bool m_inFlight = false;
    bool m_again = false;
};
