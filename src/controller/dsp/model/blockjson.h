#pragma once

#include <QJsonObject>

class CBaseItem;
class JsonRef;
class JsonTextWriter;

// Fills obj with the block object of a configuration's "procArr": "bypass", "core", "groupId",
// "obj" and the wire "type". An EQ band is not a block and writes nothing.
void itemToJson(const CBaseItem *item, QJsonObject &obj);
// The same block object written as the next value of w.
void itemToJson(const CBaseItem *item, JsonTextWriter &w);

// A new block (owned by the caller) of the class the object's "type" names, or null when the
// type is none of the twelve. A missing "type" reads as 0, an EQ block: the element keeps its
// place in the chain so the blocks after it keep their positions on the device.
CBaseItem *itemFromJson(const QJsonObject &obj);
// The same from a value of a JsonDom; a value that is not an object reads as an empty one.
CBaseItem *itemFromJson(const JsonRef &obj);
