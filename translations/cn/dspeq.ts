<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DspEqHlpBlockForm</name>
    <message>
        <source>高通</source>
        <translation>高通</translation>
    </message>
    <message>
        <source>低通</source>
        <translation>低通</translation>
    </message>
    <message>
        <source>全通相位图</source>
        <translation>全通相位图</translation>
    </message>
    <message>
        <source>EQ全直通</source>
        <translation>EQ全直通</translation>
    </message>
    <message>
        <source>增益全置零</source>
        <translation>增益全置零</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>增益</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>频率</translation>
    </message>
    <message>
        <source>带宽</source>
        <translation>带宽</translation>
    </message>
    <message>
        <source>Set Failed!</source>
        <translation>设置失败！</translation>
    </message>
</context>
<context>
    <name>DspEqSingleForm</name>
    <message>
        <source>Peq</source>
        <translation>参量均衡</translation>
    </message>
    <message>
        <source>Low shelf</source>
        <translation>低架</translation>
    </message>
    <message>
        <source>High shelf</source>
        <translation>高架</translation>
    </message>
    <message>
        <source>All pass filter</source>
        <translation>全通滤波器</translation>
    </message>
    <message>
        <source>直通</source>
        <translation>直通</translation>
    </message>
</context>
</TS>
