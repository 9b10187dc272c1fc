<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>devtest</name>
    <message>
        <source>设备已是该值，未发送</source>
        <translation>The device holds this value already; nothing was sent</translation>
    </message>
</context>
</TS>
