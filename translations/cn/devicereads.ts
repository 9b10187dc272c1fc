<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>devtest</name>
    <message>
        <source>设备已是该值，未发送</source>
        <translation>设备已是该值，未发送</translation>
    </message>
</context>
</TS>
