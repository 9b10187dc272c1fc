<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SelectParametersForm</name>
    <message>
        <source> ：设备已不存在，未导出</source>
        <translation> ：设备已不存在，未导出</translation>
    </message>
</context>
</TS>
