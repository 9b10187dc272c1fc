/*
 * Converts processing blocks to and from the JSON of a configuration. In each direction one
 * overload does the work, on JsonTextWriter or JsonRef, and the QJsonObject overload goes through
 * text to reach it, so the two forms cannot drift apart. The common fields are handled here, while
 * each block class reads and writes its own parameters under "obj".
 */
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

#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

#include <QJsonDocument>

using namespace DspJson;

void itemToJson(const CBaseItem *item, JsonTextWriter &w)
{
    // Nothing at all is written in this case, so a caller should not have put out a key for the
    // block beforehand.
    if (!item || item->wireType() < 0)
        return;
    w.beginObject();
    w.boolField("bypass", item->isBypass());
    w.intField("core", item->getCore());
    w.intField("groupId", item->getGroupId());
    w.key("obj");
    w.beginObject();
    item->writeConfigParams(w);
    w.endObject();
    w.intField("type", item->wireType());
    w.endObject();
}

void itemToJson(const CBaseItem *item, QJsonObject &obj)
{
    if (!item || item->wireType() < 0)
        return;
    JsonTextWriter w;
    itemToJson(item, w);
    // Merges into obj: fields of the same name are replaced and others stay. For an item that
    // writes nothing, the text holds no object and obj is unchanged.
    const QJsonObject block = QJsonDocument::fromJson(w.text()).object();
    for (auto it = block.begin(); it != block.end(); ++it)
        obj.insert(it.key(), it.value());
}

CBaseItem *itemFromJson(const QJsonObject &obj)
{
    JsonDom dom;
    dom.parse(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    return itemFromJson(dom.root());
}

CBaseItem *itemFromJson(const JsonRef &obj)
{
    const JsonRef params = obj.value(QLatin1String("obj"));
    CBaseItem *item = nullptr;
    // These are wire numbers, not getType() values: an EQ is 0 here, while blockLogText has noise
    // gates at 0.
    switch (toInt(obj.value(QLatin1String("type")))) {
    case 0:
        // The band count has to be known at construction, before readConfigParams runs, so it is
        // taken from the length of "eqArr".
        item = new CEqBlockItem(params.value(QLatin1String("eqArr")).size());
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
    // Returns before anything is allocated; callers must test for null.
    default:
        return nullptr;
    }
    item->readConfigParams(params);
    item->setBypass(boolNum(obj.value(QLatin1String("bypass"))));
    item->setCore(toInt(obj.value(QLatin1String("core"))));
    item->setGroupId(toInt(obj.value(QLatin1String("groupId"))));
    return item;
}
