<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>SelectParametersForm</name>
    <message>
        <source> ：设备已不存在，未导出</source>
        <translation> : the device is gone, not exported</translation>
    </message>
</context>
</TS>
