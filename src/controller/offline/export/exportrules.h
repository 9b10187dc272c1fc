#pragma once

// Rules of the export of online devices that need no socket and no widget: the parameter rows of
// the selection dialog, the reading of level values and the paging of the gain and mute lists.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace ExportRules {

// One row of the parameter tree: its group (title type), its place in the group (content type),
// the flag of SelectedParams it sets and its source text (translated in the dialog's context).
struct ParamRow
{
    int titleType;
    int contentType;
    int flag;
    const char *text;
};

// The five group headers, by title type (source texts).
const QList<const char *> &paramGroupTitles();
// The 13 rows in tree order.
const QList<ParamRow> &paramRows();
// The flag a row sets; -1 for a pair that names no row.
int paramFlag(int titleType, int contentType);

// A gain or mute value as the device writes it: "-inf" is -60; the value is held to -60..12.
// Text that is no number reads as -60.
float clampLevel(const QString &text);

// Pages of one gain or mute phase: the receive side from "idStart" 0 until "idNext" reaches the
// device's analog input count, then the transmit side up to its analog output count.
class PagedLevels
{
public:
    enum class Step {
        Request, // send request() next
        Done,    // both sides read
        Failed,  // the device refused, or its pages do not lead to the count
    };

    // mutes: the mute requests (values truncated to integers) instead of the gains.
    PagedLevels(bool mutes, int phyRxCount, int phyTxCount);

    // The request to send for the current page.
    QString request() const;
    bool onTransmitSide() const { return m_tx; }
    // Takes a reply that carries a "result" text (callers treat a missing or empty one as no
    // answer). Values land in rx/tx (gains) or rxMutes/txMutes by channel; a position outside
    // the list is dropped. On Failed, failReason() tells why.
    Step takeReply(const QJsonObject &reply, QList<float> *rxGains, QList<float> *txGains,
                   QList<int> *rxMutes, QList<int> *txMutes);
    QString failReason() const { return m_failReason; }
    // Values that had no place in the lists so far.
    int droppedValues() const { return m_dropped; }

private:
    bool m_mutes;
    int m_rxCount;
    int m_txCount;
    bool m_tx = false;
    int m_idStart = 0;
    int m_dropped = 0;
    QString m_failReason;
};

} // namespace ExportRules
