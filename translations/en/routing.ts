<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CellRouteForm</name>
    <message>
        <source>+ 
接收
设备</source>
        <translation>+ 
Recv
List</translation>
    </message>
    <message>
        <source>+ 发送设备</source>
        <translation>+ SendList</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Recv</translation>
    </message>
</context>
</TS>
