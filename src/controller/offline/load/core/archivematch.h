#pragma once

#include "core/devdetail.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct Device_t;

// What the device rows need of an online device.
struct OnlineCandidate
{
    QString devId;
    QString name;
    QString model;
    int chNumRx = 0;
    int chNumTx = 0;
    int phyChNumRx = 0;
    int phyChNumTx = 0;

    static OnlineCandidate fromDetail(const s_dev_detail &d);
};

// What the device rows need of an archived device.
struct ArchivedRow
{
    QString devId;
    QString devName;
    QString devModel;
    QString model;
    int chNumRx = 0;
    int chNumTx = 0;
    int phyChNumRx = 0;
    int phyChNumTx = 0;

    static ArchivedRow fromDevice(const Device_t &d);
};

namespace ArchiveMatch {

// Same model (exact) and the same four channel counts.
bool isCompatible(const OnlineCandidate &online, const ArchivedRow &archived);
// "<model> : <name>【<devId>】", the combo box text of an online device.
QString itemText(const OnlineCandidate &online);
// The devId between the first "【" and the first "】"; empty for "无" or a text without the pair.
QString devIdOfItem(const QString &text);
// The devices whose devId is not in used, in their order.
QList<OnlineCandidate> freeOnlineDevices(const QList<OnlineCandidate> &all, const QStringList &used);
// The automatic choice: the compatible free device with the archived devId, else the first
// compatible free device; empty when none.
QString autoMatch(const ArchivedRow &archived, const QList<OnlineCandidate> &all, const QStringList &used);

} // namespace ArchiveMatch

// The choices of the device rows: one per archived device, an online device given to at most one
// row. Rows offer the devices of their model that no other row holds, in registry order.
class ArchiveChoices
{
public:
    // New rows with their automatic choices; earlier rows win.
    void reset(const QList<ArchivedRow> &rows, const QList<OnlineCandidate> &online);

    int rowCount() const { return m_rows.size(); }
    const ArchivedRow &row(int i) const { return m_rows.at(i); }
    QString choice(int row) const { return m_choices.value(row); }
    // The devices row may choose: its model, not held by another row (its own choice included).
    QList<OnlineCandidate> options(int row) const;
    // Sets a row's choice (empty = none). Refused (false, nothing changed) for a device that is
    // not an option of that row.
    bool choose(int row, const QString &onlineDevId);
    // Archived devId -> chosen online devId, only rows with a choice.
    QMap<QString, QString> devMap() const;
    bool anyChosen() const;
    const QList<OnlineCandidate> &online() const { return m_online; }

private:
    QList<ArchivedRow> m_rows;
    QStringList m_choices;
    QList<OnlineCandidate> m_online;
};
