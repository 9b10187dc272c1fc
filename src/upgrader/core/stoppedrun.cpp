/*
 * Keeps the devices that still owe a final upgrade word after a run stopped, and matches late
 * answers to them. The list is built from the device table. It shrinks when take() accepts an
 * answer, whose word it copies into the matching rows, or when forget() lets a device go.
 */
#include "core/stoppedrun.h"

#include <cstring>

StoppedRun StoppedRun::fromTable(const LinkDevTable &table)
{
    QList<Device> devices;
    for (int i = 0; i < kLinkDevTableSize; ++i) {
        const LinkDevRecord &rec = table.recs[i];
        if (!table.isInUse(i, LinkParseVariant::Upgrader) || !rec.selected ||
            LinkProto::isFinalUpgradeWord(QByteArray(rec.status)))
            continue;
        devices.append({QByteArray(rec.hostname), rec.ip});
    }
    return StoppedRun(devices);
}

bool StoppedRun::take(LinkDevTable &table, const LinkProto::UpgradeStatusAnswer &answer, uint32_t sender)
{
    // An entry's address defaults to 0, so a zero sender must not reach the comparison.
    if (sender == 0 || !LinkProto::isFinalUpgradeWord(answer.word))
        return false;
    int at = -1;
    for (int i = 0; i < m_devices.size() && at < 0; ++i) {
        if (m_devices.at(i).hostname == answer.hostname && m_devices.at(i).commandedIp == sender)
            at = i;
    }
    if (at < 0)
        return false;
    m_devices.removeAt(at);
    bool changed = false;
    for (LinkDevRecord &rec : table.recs) {
        if (rec.hostname[0] == '\0' || answer.hostname != rec.hostname)
            continue;
        const int n = qMin(answer.word.size(), LinkProto::kFieldMax);
        std::memcpy(rec.status, answer.word.constData(), static_cast<size_t>(n));
        rec.status[n] = '\0';
        changed = true;
    }
    return changed;
}

void StoppedRun::forget(const QByteArray &hostname)
{
    // Backwards, because removeAt() shifts the later entries down.
    for (int i = m_devices.size() - 1; i >= 0; --i) {
        if (m_devices.at(i).hostname == hostname)
            m_devices.removeAt(i);
    }
}
