/*
 * Turns a block into the texts that leave the model: the copied JSON object, the device requests
 * and the head of the log line. The block classes supply only their parameters; toJson and
 * makeSetBorderProcMsg fetch them through messageParams, with false for the copied block and true
 * for the request.
 */
#include "dsp/model/cbaseitem.h"

#include "dsp/model/blockmessages.h"
#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsontextwriter.h"

#include <QJsonDocument>

CBaseItem::CBaseItem(int type)
    : m_type(type)
{}

CBaseItem::~CBaseItem() = default;

QString CBaseItem::toJson(int inputCount)
{
    Q_UNUSED(inputCount)
    QJsonObject obj;
    obj.insert(QStringLiteral("bypass"), DspJson::boolText(m_bypass));
    obj.insert(QStringLiteral("core"), DspJson::intText(m_core));
    obj.insert(QStringLiteral("groupId"), DspJson::intText(m_groupId));
    obj.insert(QStringLiteral("obj"), messageParams(false));
    obj.insert(QStringLiteral("type"), DspJson::intText(wireType()));
    // Runs after the common keys are set, so a key added here under the same name would replace
    // the common one.
    addJsonExtras(obj);
    return DspJson::compact(obj);
}

QString CBaseItem::makeSetBorderProcMsg(int nodeId, int portIndex, int procIndex, const QString &blockFlag,
                                        int inputCount)
{
    Q_UNUSED(inputCount)
    return ::makeSetBorderProcMsg(nodeId, portIndex, procIndex, messageParams(true), blockFlag);
}

// Sends the bypass value passed in; m_bypass is neither read nor changed.
QString CBaseItem::makeSetBypassMsg(int nodeId, int portIndex, int procIndex, bool bypass,
                                    const QString &blockFlag)
{
    return makeSetBorderProcBypassMsg(nodeId, portIndex, procIndex, bypass, blockFlag);
}

// Parses the text of writeConfigParams back into an object, so that a class can add, replace or
// remove single keys for a message while the values keep their configuration form.
QJsonObject CBaseItem::configParamsObject() const
{
    JsonTextWriter w;
    w.beginObject();
    writeConfigParams(w);
    w.endObject();
    return QJsonDocument::fromJson(w.text()).object();
}

QString CBaseItem::headText() const
{
    return QStringLiteral("isBypass=") + DspJson::boolText(m_bypass) + QStringLiteral(", groupId=") +
           QString::number(m_groupId) + QStringLiteral(", core=") + QString::number(m_core);
}

// Only the structural value counts: two delays that both reserve 48000 samples are the same kind
// whatever their delayNum, while 48000 against 96000 are not.
bool CBaseItem::sameKind(const CBaseItem *a, const CBaseItem *b)
{
    if (!a || !b || a->getType() != b->getType())
        return false;
    switch (a->getType()) {
    case Eq:
        return a->paramInt1() == b->paramInt1();
    case Delay:
        return a->paramInt2() == b->paramInt2();
    case Fir:
        return a->paramInt5() == b->paramInt5();
    case Hlpf:
        return a->paramByte1() == b->paramByte1();
    default:
        return true;
    }
}
