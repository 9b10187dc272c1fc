<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CellRouteForm</name>
    <message>
        <source>+ 
接收
设备</source>
        <translation>+ 
接收
设备</translation>
    </message>
    <message>
        <source>+ 发送设备</source>
        <translation>+ 发送设备</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>接收</translation>
    </message>
</context>
</TS>
