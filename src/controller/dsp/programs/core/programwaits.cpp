#include "dsp/programs/core/programwaits.h"

namespace {

QString stringField(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

const QString kDeleteFile = QStringLiteral("deleteFile");

} // namespace

QString ProgramWaits::kindOf(const QJsonObject &message)
{
    static const QStringList waited = {
        QStringLiteral("getConfigNameArr"), QStringLiteral("getDefaultFile"),  QStringLiteral("saveToFile"),
        QStringLiteral("loadFromFile"),     QStringLiteral("loadFromFactory"), kDeleteFile,
        QStringLiteral("saveConfigToFile"), QStringLiteral("setFactoryConfig")};
    const QString ops = stringField(message, "ops");
    if (!waited.contains(ops) || message.contains(QLatin1String("subTag")))
        return QString();
    if (ops == kDeleteFile)
        return ops + QLatin1Char(':') + stringField(message, "isUser");
    return ops;
}

void ProgramWaits::sent(const QString &kind)
{
    if (kind.isEmpty())
        return;
    m_newest.sent(kind);
    int &owed = m_owed[kind];
    owed = qMin(owed + 1, kMaxOwed);
}

bool ProgramWaits::take(const QJsonObject &reply)
{
    const QString kind = kindOf(reply);
    if (kind.isEmpty())
        return false;
    if (takeKind(kind))
        return true;
    // A failure may come without the repeated "isUser": the user's deletion first.
    if (stringField(reply, "ops") == kDeleteFile && !reply.contains(QLatin1String("isUser")))
        return takeKind(kDeleteFile + QStringLiteral(":1")) || takeKind(kDeleteFile + QStringLiteral(":0"));
    return false;
}

void ProgramWaits::unsent(const QString &kind)
{
    takeKind(kind);
}

bool ProgramWaits::takeKind(const QString &kind)
{
    if (!m_newest.take(kind))
        return false;
    const int owed = m_owed.value(kind) - 1;
    if (owed > 0) {
        m_owed.insert(kind, owed);
        m_newest.sent(kind); // the answers of the requests it replaced are still to come
    } else {
        m_owed.remove(kind);
    }
    return true;
}

void ImportReplacements::remember(const QString &stored, const QString &replaced)
{
    take(stored);
    m_items.append(qMakePair(stored, replaced));
    if (m_items.size() > ProgramWaits::kMaxOwed)
        m_items.removeFirst();
}

QString ImportReplacements::take(const QString &stored)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).first == stored)
            return m_items.takeAt(i).second;
    }
    return QString();
}
