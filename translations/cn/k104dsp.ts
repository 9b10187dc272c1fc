<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DspProgramForm</name>
    <message>
        <source>以下程式的通道与设备不符，未导入任何程式：</source>
        <translation>以下程式的通道与设备不符，未导入任何程式：</translation>
    </message>
</context>
</TS>
