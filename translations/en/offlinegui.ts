<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AddDevForm</name>
    <message>
        <source>添加离线设备</source>
        <translation>Add offline device</translation>
    </message>
    <message>
        <source>设备类型</source>
        <translation>Device type</translation>
    </message>
    <message>
        <source>图标</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>品牌</source>
        <translation>Brand</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Count</translation>
    </message>
</context>
<context>
    <name>FormAddDev</name>
    <message>
        <source>详情</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>FormCustomContextMenu</name>
    <message>
        <source>删除设备</source>
        <translation>Delete device</translation>
    </message>
    <message>
        <source>创建副本</source>
        <translation>Create copy</translation>
    </message>
</context>
<context>
    <name>TitleWidgetForm</name>
    <message>
        <source>全选</source>
        <translation>All</translation>
    </message>
</context>
<context>
    <name>CustomDevListWidget</name>
    <message>
        <source>是否删除设备 %1？</source>
        <translation>Delete device %1?</translation>
    </message>
</context>
</TS>
