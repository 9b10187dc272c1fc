/*
 * Packs texts into frames of a four-byte little-endian length followed by UTF-8, and cuts a
 * received byte stream back into texts. The reader keeps an unfinished frame in m_buffer between
 * calls, while m_offset marks how much of it is already used.
 */
#include "dspframe.h"

#include <QTextCodec>

namespace {

constexpr int kHeaderBytes = 4;

qint32 readLength(const char *p)
{
    // Unsigned bytes prevent sign extension: 2C 01 00 00 reads as 300, and a set top bit makes the
    // result negative, which feed rejects.
    const auto b = reinterpret_cast<const unsigned char *>(p);
    const quint32 v = quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
    return qint32(v);
}

} // namespace

QByteArray encodeDspFrame(const QString &message)
{
    const QByteArray payload = message.toUtf8();
    const quint32 n = quint32(payload.size());
    QByteArray frame;
    frame.reserve(kHeaderBytes + payload.size());
    frame.append(char(n & 0xff));
    frame.append(char((n >> 8) & 0xff));
    frame.append(char((n >> 16) & 0xff));
    frame.append(char((n >> 24) & 0xff));
    frame.append(payload);
    return frame;
}

DspFrameReader::Status DspFrameReader::feed(const QByteArray &chunk, QStringList *frames, qint32 *badLength)
{
    m_buffer.append(chunk);
    Status status = Status::Ok;
    while (m_buffer.size() - m_offset >= kHeaderBytes) {
        const qint32 length = readLength(m_buffer.constData() + m_offset);
        if (length <= 0 || length > kMaxPayload) {
            if (badLength)
                *badLength = length;
            status = Status::BadLength;
            // After a wrong length the next frame's start cannot be found, so the whole buffer
            // goes. Frames already appended stay in the list.
            reset();
            return status;
        }
        // The header stays in the buffer too and is read again with the next chunk.
        if (m_buffer.size() - m_offset - kHeaderBytes < length)
            break;
        // Strict decoding: a lenient one would hand on replacement characters as if read.
        QTextCodec::ConverterState state;
        const QString text = QTextCodec::codecForMib(106)->toUnicode(m_buffer.constData() + m_offset + kHeaderBytes,
                                                                     length, &state);
        // remainingChars catches a character cut off at the end of the payload.
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            reset();
            return Status::BadText;
        }
        if (frames)
            frames->append(text);
        // A payload of 300 bytes moves the offset by 304.
        m_offset += kHeaderBytes + length;
    }
    // Drop what was used once per chunk, so a large frame arriving in many chunks is not moved
    // again for every chunk.
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    return status;
}

void DspFrameReader::reset()
{
    m_buffer.clear();
    m_offset = 0;
}
