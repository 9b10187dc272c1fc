#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Frames of the DSP service's TCP link, both directions: a signed 32-bit little-endian byte count,
// then that many bytes of compact UTF-8 JSON. No other header, no trailer.

// One message as one frame.
QByteArray encodeDspFrame(const QString &message);

// Cuts a received byte stream into whole frames, whatever chunks the network delivers: several
// frames in one chunk, a header split across chunks, a payload split anywhere. A payload is
// decoded from UTF-8 once, when its last byte is in.
class DspFrameReader
{
public:
    // Far above any configuration (tens of KB); a larger announced length can only be garbage or
    // an attempt to make us buffer without end.
    static constexpr qint32 kMaxPayload = 16 * 1024 * 1024;

    enum class Status {
        Ok,        // everything consumed; frames may have been completed
        BadLength, // a header announced 0 or less, or more than kMaxPayload: the stream is lost
        BadText,   // a whole frame was not UTF-8: it is not handed on, and the peer can't be trusted
    };

    // Appends chunk and appends every completed payload to frames. After BadLength the reader
    // holds nothing; badLength (when given) receives the announced length. The caller drops the
    // connection then: nothing after a bad header can be trusted. BadText: the frames before the
    // bad one are in frames, the reader holds nothing.
    Status feed(const QByteArray &chunk, QStringList *frames, qint32 *badLength = nullptr);
    // Forgets any partial frame (a new connection starts at a header).
    void reset();
    // Bytes held for the frame in progress (header included).
    int pending() const { return m_buffer.size() - m_offset; }

private:
    QByteArray m_buffer;
    int m_offset = 0; // start of the unread part of m_buffer
};
