/*
 * Builds a run's URL path from 128 random bits and the encoded file name.
 */
#include "core/runpath.h"

#include <QRandomGenerator>
#include <QUrl>

namespace RunPath {

QByteArray make(const QString &firmwareFileName)
{
    // Each word is padded to eight digits: 0x1f becomes 0000001f.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray token;
    for (quint32 w : words)
        token += QByteArray::number(w, 16).rightJustified(8, '0');
    return '/' + token + '/' + QUrl::toPercentEncoding(firmwareFileName);
}

} // namespace RunPath
