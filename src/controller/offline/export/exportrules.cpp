/*
 * Holds the fixed tables behind the parameter tree and the logic that reads gains and mutes page
 * by page, without doing any I/O itself. A caller sends what PagedLevels::request() returns, hands
 * the answer to takeReply(), and repeats while that returns Step::Request. Both calls share the
 * side and start index kept in the object, so they must alternate. Values pass through
 * clampLevel() on their way into the caller's lists.
 */
#include "offline/export/exportrules.h"

#include "core/devrequests.h"
#include "offline/offlinedata.h"
#include "truncint.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cmath>

namespace ExportRules {

const QList<const char *> &paramGroupTitles()
{
    // QT_TRANSLATE_NOOP leaves the source text as it is and merely marks it for lupdate, so the
    // static list does not depend on the language in use when it is first built. A title's index
    // is the titleType used in paramRows().
    static const QList<const char *> titles = {QT_TRANSLATE_NOOP("SelectParametersForm", "设备信息"),
                                               QT_TRANSLATE_NOOP("SelectParametersForm", "设备参数"),
                                               QT_TRANSLATE_NOOP("SelectParametersForm", "网络配置"),
                                               QT_TRANSLATE_NOOP("SelectParametersForm", "路由配置"),
                                               QT_TRANSLATE_NOOP("SelectParametersForm", "DSP")};
    return titles;
}

const QList<ParamRow> &paramRows()
{
    static const QList<ParamRow> rows = {
        {0, 0, SelectedParams::DevName, QT_TRANSLATE_NOOP("SelectParametersForm", "设备名称")},
        {0, 1, SelectedParams::ChName, QT_TRANSLATE_NOOP("SelectParametersForm", "通道名称")},
        {0, 2, SelectedParams::ChGain, QT_TRANSLATE_NOOP("SelectParametersForm", "通道增益")},
        {1, 0, SelectedParams::SampleRate, QT_TRANSLATE_NOOP("SelectParametersForm", "采样率")},
        {1, 1, SelectedParams::SampleDepth, QT_TRANSLATE_NOOP("SelectParametersForm", "采样深度")},
        {1, 2, SelectedParams::NetworkDelay, QT_TRANSLATE_NOOP("SelectParametersForm", "网络延迟")},
        {1, 3, SelectedParams::PacketSize, QT_TRANSLATE_NOOP("SelectParametersForm", "包大小")},
        {1, 4, SelectedParams::PtpPriority, QT_TRANSLATE_NOOP("SelectParametersForm", "PTP 时钟优先级")},
        {1, 5, SelectedParams::PtpDscp, QT_TRANSLATE_NOOP("SelectParametersForm", "PTP Dscp 优先级")},
        {1, 6, SelectedParams::StreamDscp, QT_TRANSLATE_NOOP("SelectParametersForm", "流 Dscp 优先级")},
        {2, 0, SelectedParams::Ip, QT_TRANSLATE_NOOP("SelectParametersForm", "IP 地址配置")},
        {3, 0, SelectedParams::Route, QT_TRANSLATE_NOOP("SelectParametersForm", "设备路由")},
        {4, 0, SelectedParams::Dsp, QT_TRANSLATE_NOOP("SelectParametersForm", "DSP")},
    };
    return rows;
}

int paramFlag(int titleType, int contentType)
{
    // A linear search over the table: (1, 4) gives SelectedParams::PtpPriority, while (2, 1)
    // matches no row and falls through to -1.
    for (const ParamRow &row : paramRows()) {
        if (row.titleType == titleType && row.contentType == contentType)
            return row.flag;
    }
    return -1;
}

float clampLevel(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("-inf"), Qt::CaseInsensitive) == 0)
        return -60.0f;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || std::isnan(v))
        return -60.0f;
    return float(qBound(-60.0, v, 12.0));
}

PagedLevels::PagedLevels(bool mutes, int phyRxCount, int phyTxCount)
    : m_mutes(mutes)
    , m_rxCount(qMax(0, phyRxCount))
    , m_txCount(qMax(0, phyTxCount))
{}

QString PagedLevels::request() const
{
    const QString start = QString::number(m_idStart);
    if (m_mutes)
        return m_tx ? msgGetAllPhyMuteTx(start) : msgGetAllPhyMuteRx(start);
    return m_tx ? msgGetAllPhyGainDbTx(start) : msgGetAllPhyGainDbRx(start);
}

namespace {

// Returns the number of values dropped, 0 or 1, so that the caller can add it straight to
// m_dropped. A null list counts as a drop too.
template<typename T> int store(QList<T> *list, int position, T value)
{
    if (!list || position < 0 || position >= list->size())
        return 1;
    (*list)[position] = value;
    return 0;
}

} // namespace

PagedLevels::Step PagedLevels::takeReply(const QJsonObject &reply, QList<float> *rxGains,
                                         QList<float> *txGains, QList<int> *rxMutes, QList<int> *txMutes)
{
    if (reply.value(QLatin1String("result")).toString() != QLatin1String("succ")) {
        m_failReason = QStringLiteral("refused");
        return Step::Failed;
    }
    const QJsonArray arr = reply.value(QLatin1String("arr")).toArray();
    const QJsonValue nextValue = reply.value(QLatin1String("idNext"));
    bool ok = true;
    // idNext may come as text or as a number. A missing one reads as -1, which the check below
    // refuses.
    const int idNext = nextValue.isString() ? nextValue.toString().toInt(&ok) : nextValue.toInt(-1);
    const int count = m_tx ? m_txCount : m_rxCount;
    const int n = arr.size();
    // Every page must move on and stay within the count, so a device can never keep the phase
    // paging for ever.
    if (!ok || idNext > count || (idNext != count && idNext <= m_idStart) || idNext - n < 0) {
        m_failReason = QStringLiteral("idNext %1 after idStart %2 of %3 channels")
                           .arg(nextValue.isString() ? nextValue.toString() : QString::number(idNext))
                           .arg(m_idStart)
                           .arg(count);
        return Step::Failed;
    }
    for (int i = 0; i < n; ++i) {
        // idNext is the channel after the page, so the page is placed by counting back from it:
        // idNext 16 with 8 values fills channels 8 to 15. The check above keeps this from going
        // below 0.
        const int channel = idNext - n + i;
        const float v =
            clampLevel(arr.at(i).isString() ? arr.at(i).toString() : QString::number(arr.at(i).toDouble()));
        if (m_mutes)
            m_dropped += store(m_tx ? txMutes : rxMutes, channel, truncToInt(double(v)));
        else
            m_dropped += store(m_tx ? txGains : rxGains, channel, v);
    }
    // The end of the receive side switches to transmit and starts again at 0. A side with no
    // channels still takes one request, whose reply must carry idNext 0.
    if (idNext == count) {
        if (m_tx)
            return Step::Done;
        m_tx = true;
        m_idStart = 0;
        return Step::Request;
    }
    m_idStart = idNext;
    return Step::Request;
}

} // namespace ExportRules
