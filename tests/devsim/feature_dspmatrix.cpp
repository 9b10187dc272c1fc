// The DSP matrix requests of a simulated device on UDP port 8999, answered from the matrix node
// of the DSP service's live configuration (feature_dsphooks.h): "getMatrix" (the whole row of an
// output), "getMatrixBatch" (12 entries from "idStart"), "setMatrixGain", "setMatrixMute" and
// "setMatrixMode" (stored, "isBatch" echoed); and the four level requests "getAllPhyVolumeDbRx",
// "getAllVolumeDbRx", "getAllPhyVolumeDbTx", "getAllVolumeDbTx" with "uiTag" "dspUiTag" on 9995.
//
// Record keys:
//   "matrixDropPercent" (number 0 to 100, 0): that share of matrix replies is not sent (spread
//       evenly over the requests)
//   "matrixLevel" (text, "-60"): every entry of the level replies, 8 per request
//   "fail" / "silent" (see SimFeature) apply to these requests too.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr quint16 kDspPort = 8999;
constexpr quint16 kMeterPort = 9995;
constexpr int kBatch = 12;

// Serves two ports. Level polls on the meter port get a constant reply built from the record;
// matrix requests are read from and written to the live configuration, which is fetched anew for
// each request, so no copy of the matrix is kept here. The state held between requests is the
// counter that decides which matrix replies to drop.
class DspMatrixFeature : public SimFeature
{
public:
    explicit DspMatrixFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {
        // Clamped because dropThis() relies on 0 to 100: within that range its running total grows
        // by at most one per request. A record value of 150 acts as 100.
        m_dropPercent = qBound(0, number(info.record, "matrixDropPercent", 0), 100);
        m_level = text(info.record, "matrixLevel", QStringLiteral("-60"));
    }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (text(request, "uiTag") != QLatin1String("dspUiTag"))
            return false;
        const QString ops = text(request, "ops");
        QJsonObject answer;
        // Prefix and substring together cover the four level requests. They are answered here,
        // ahead of the matrix path, so "matrixDropPercent" does not touch them.
        if (port == kMeterPort && ops.startsWith(QLatin1String("getAll")) &&
            ops.contains(QLatin1String("VolumeDb"))) {
            answer = result(request, true);
            answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
            QJsonArray arr;
            for (int i = 0; i < 8; ++i)
                arr.append(m_level);
            answer.insert(QStringLiteral("arr"), arr);
            if (!isSilent(request))
                reply(kMeterPort, finish(answer));
            return true;
        }
        if (port != kDspPort || !ops.contains(QLatin1String("Matrix")))
            return false;
        // False means the operation is not one handled here, and the request is passed on. A
        // refused request still returns true, with the refusal in the answer.
        if (!answerFor(ops, request, &answer))
            return false;
        // Echoes addressing fields but never overwrites what the answer already holds.
        for (const char *key : {"uiTag", "outIndex", "inIndex", "idStart", "isBatch"}) {
            if (request.contains(QLatin1String(key)) && !answer.contains(QLatin1String(key)))
                answer.insert(QLatin1String(key), request.value(QLatin1String(key)));
        }
        // Setters get their values back as sent, even when refused. The "get" replies skip this,
        // so their "mode" stays the stored one.
        if (ops.startsWith(QLatin1String("set"))) {
            for (const char *key : {"val", "mute", "mode"}) {
                if (request.contains(QLatin1String(key)))
                    answer.insert(QLatin1String(key), request.value(QLatin1String(key)));
            }
        }
        // By now a setter has already changed the configuration, so a silent or dropped reply
        // loses only the answer, not the change. Silent requests do not reach dropThis() and so do
        // not advance its counter.
        if (isSilent(request) || dropThis())
            return true;
        reply(kDspPort, finish(answer));
        return true;
    }

private:
    bool dropThis()
    {
        // Drops a reply whenever the integer part of seen * percent / 100 steps up. At 30 percent
        // the totals for requests 3 and 4 are 90 / 100 = 0 and 120 / 100 = 1, so the 4th is
        // dropped, then the 7th and the 10th. 0 drops none, 100 drops every one.
        ++m_seen;
        const qint64 before = (m_seen - 1) * m_dropPercent / 100;
        const qint64 now = m_seen * m_dropPercent / 100;
        return now != before;
    }

    QJsonObject config() const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        return hooks.liveConfig ? hooks.liveConfig() : QJsonObject();
    }

    // Index of the matrix node in "nodeArr": the one whose rows carry "muteArr" (the channel
    // banks have a "portArr" too); -1 without one.
    static int matrixNode(const QJsonArray &nodes)
    {
        for (int n = 0; n < nodes.size(); ++n) {
            const QJsonArray rows = nodes.at(n)
                                        .toObject()
                                        .value(QLatin1String("obj"))
                                        .toObject()
                                        .value(QLatin1String("portArr"))
                                        .toArray();
            // Only the first row is tested, and the first node that matches wins.
            if (!rows.isEmpty() && rows.first().toObject().contains(QLatin1String("muteArr")))
                return n;
        }
        return -1;
    }

    bool answerFor(const QString &ops, const QJsonObject &request, QJsonObject *answer)
    {
        QJsonObject cfg = config();
        QJsonArray nodes = cfg.value(QLatin1String("nodeArr")).toArray();
        const int n = matrixNode(nodes);
        // With n at -1 this yields an empty object, so the rows stay empty and rowOk below turns
        // false.
        QJsonObject node = nodes.at(n).toObject();
        QJsonObject obj = node.value(QLatin1String("obj")).toObject();
        QJsonArray rows = obj.value(QLatin1String("portArr")).toArray();
        bool okO = false;
        // Text that is not a number converts to 0; okO keeps it from being taken for row 0.
        const int o = text(request, "outIndex").toInt(&okO);
        const bool rowOk = n >= 0 && okO && o >= 0 && o < rows.size();
        QJsonObject row = rowOk ? rows.at(o).toObject() : QJsonObject();
        QJsonArray mutes = row.value(QLatin1String("muteArr")).toArray();
        QJsonArray gains = row.value(QLatin1String("gainArr")).toArray();
        // "muteArr" sets the row's width. Missing gains are filled with "0", so with 16 mutes and
        // 10 gains six are added, and an index checked against the mutes is valid for both arrays.
        while (gains.size() < mutes.size())
            gains.append(QStringLiteral("0"));

        if (ops == QLatin1String("getMatrix") || ops == QLatin1String("getMatrixBatch")) {
            *answer = result(request, rowOk, rowOk ? QString() : QStringLiteral("badIndex"));
            if (!rowOk)
                return true;
            answer->insert(QStringLiteral("mode"),
                           row.value(QLatin1String("mode")).toString(QStringLiteral("0")));
            if (ops == QLatin1String("getMatrix")) {
                answer->insert(QStringLiteral("muteArr"), mutes);
                answer->insert(QStringLiteral("gainArr"), gains);
                return true;
            }
            const int start = qMax(0, text(request, "idStart").toInt());
            QJsonArray m;
            QJsonArray g;
            // The last batch may be short: with 16 inputs, "idStart" 12 returns entries 12 to 15.
            // A start past the end gives empty arrays and still succeeds.
            for (int i = start; i < start + kBatch && i < mutes.size(); ++i) {
                m.append(mutes.at(i));
                g.append(gains.at(i));
            }
            answer->insert(QStringLiteral("muteArr"), m);
            answer->insert(QStringLiteral("gainArr"), g);
            return true;
        }
        if (ops != QLatin1String("setMatrixGain") && ops != QLatin1String("setMatrixMute") &&
            ops != QLatin1String("setMatrixMode"))
            return false;
        bool okI = true;
        // The mode belongs to the whole row, so "inIndex" is not read and okI stays true.
        const int i = ops == QLatin1String("setMatrixMode") ? 0 : text(request, "inIndex").toInt(&okI);
        const bool valid =
            rowOk && okI && i >= 0 && (ops == QLatin1String("setMatrixMode") || i < mutes.size());
        *answer = result(request, valid, valid ? QString() : QStringLiteral("badIndex"));
        // Looks at the finished reply, since the "fail" record key can turn a valid request into a
        // failure. This has to come before the edits below, so that a refused setter leaves the
        // configuration as it was.
        const bool refused =
            QJsonDocument::fromJson(finish(*answer)).object().value(QLatin1String("result")).toString() !=
            QLatin1String("succ");
        if (!valid || refused)
            return true;
        if (ops == QLatin1String("setMatrixGain")) {
            gains[i] = text(request, "val");
            row.insert(QStringLiteral("gainArr"), gains);
        } else if (ops == QLatin1String("setMatrixMute")) {
            mutes[i] = text(request, "mute");
            row.insert(QStringLiteral("muteArr"), mutes);
        } else {
            row.insert(QStringLiteral("mode"), text(request, "mode"));
        }
        // Qt's JSON containers hold values, so the edited row is a copy. Each level has to be put
        // back into its parent, from the inside out, or the change is lost.
        rows[o] = row;
        obj.insert(QStringLiteral("portArr"), rows);
        node.insert(QStringLiteral("obj"), obj);
        nodes[n] = node;
        cfg.insert(QStringLiteral("nodeArr"), nodes);
        SimDspHooks &hooks = simDspHooks()[info().devId];
        if (hooks.setLiveConfig)
            hooks.setLiveConfig(cfg);
        return true;
    }

    int m_dropPercent = 0;
    QString m_level;
    qint64 m_seen = 0;
};

} // namespace

SIM_REGISTER_FEATURE(DspMatrixFeature);
