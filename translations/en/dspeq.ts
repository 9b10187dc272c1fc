<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DspEqHlpBlockForm</name>
    <message>
        <source>高通</source>
        <translation>High-pass</translation>
    </message>
    <message>
        <source>低通</source>
        <translation>Low-pass</translation>
    </message>
    <message>
        <source>全通相位图</source>
        <translation>APF phase</translation>
    </message>
    <message>
        <source>EQ全直通</source>
        <translation>EQ bypass</translation>
    </message>
    <message>
        <source>增益全置零</source>
        <translation>All 0 dB</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Freq</translation>
    </message>
    <message>
        <source>带宽</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Set Failed!</source>
        <translation>Set Failed!</translation>
    </message>
</context>
<context>
    <name>DspEqSingleForm</name>
    <message>
        <source>Peq</source>
        <translation>Peq</translation>
    </message>
    <message>
        <source>Low shelf</source>
        <translation>Low shelf</translation>
    </message>
    <message>
        <source>High shelf</source>
        <translation>High shelf</translation>
    </message>
    <message>
        <source>All pass filter</source>
        <translation>All pass filter</translation>
    </message>
    <message>
        <source>直通</source>
        <translation>Bypass</translation>
    </message>
</context>
</TS>
