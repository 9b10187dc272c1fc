#include "dsp/model/blockjson.h"

#include "dsp/model/cchaecitem.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cduckeritem.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/cexpanditem.h"
#include "dsp/model/cfbeitem.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/model/climititem.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/csignalgen.h"
#include "dsp/model/dspjsonvalues.h"

#include <QJsonArray>

using namespace DspJson;

void itemToJson(const CBaseItem *item, QJsonObject &obj)
{
    if (!item || item->wireType() < 0)
        return;
    QJsonObject params;
    item->writeConfigParams(params);
    obj.insert(QStringLiteral("bypass"), boolText(item->isBypass()));
    obj.insert(QStringLiteral("core"), intText(item->getCore()));
    obj.insert(QStringLiteral("groupId"), intText(item->getGroupId()));
    obj.insert(QStringLiteral("obj"), params);
    obj.insert(QStringLiteral("type"), intText(item->wireType()));
}

CBaseItem *itemFromJson(const QJsonObject &obj)
{
    const QJsonObject params = obj.value(QLatin1String("obj")).toObject();
    CBaseItem *item = nullptr;
    switch (toInt(obj.value(QLatin1String("type")))) {
    case 0:
        item = new CEqBlockItem(params.value(QLatin1String("eqArr")).toArray().size());
        break;
    case 1:
        item = new CDelayItem;
        break;
    case 2:
        item = new CCompressItem;
        break;
    case 3:
        item = new CFbeItem;
        break;
    case 4:
        item = new CHlpfItem;
        break;
    case 5:
        item = new CFirItem;
        break;
    case 6:
        item = new CLimitItem;
        break;
    case 7:
        item = new CNoisegateItme;
        break;
    case 8:
        item = new CExpandItem;
        break;
    case 9:
        item = new CSignalGen;
        break;
    case 10:
        item = new CChAecItem;
        break;
    case 11:
        item = new CDuckerItem;
        break;
    default:
        return nullptr;
    }
    item->readConfigParams(params);
    item->setBypass(boolNum(obj.value(QLatin1String("bypass"))));
    item->setCore(toInt(obj.value(QLatin1String("core"))));
    item->setGroupId(toInt(obj.value(QLatin1String("groupId"))));
    return item;
}
