<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BlockEditorConventions</name>
    <message>
        <source>Control is locked</source>
        <translation>Control is locked</translation>
    </message>
    <message>
        <source>BYPASS</source>
        <translation>BYPASS</translation>
    </message>
</context>
<context>
    <name>DspFbeForm</name>
    <message>
        <source>1级</source>
        <translation>Level 1</translation>
    </message>
    <message>
        <source>2级</source>
        <translation>Level 2</translation>
    </message>
    <message>
        <source>3级</source>
        <translation>Level 3</translation>
    </message>
    <message>
        <source>Set Failed!</source>
        <translation>Set Failed!</translation>
    </message>
    <message>
        <source>FeedbackEliminator</source>
        <translation>FeedbackEliminator</translation>
    </message>
</context>
<context>
    <name>DspNoisegateForm</name>
    <message>
        <source>已开启</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>OpenTime</source>
        <translation>OpenTime</translation>
    </message>
    <message>
        <source>CloseTime</source>
        <translation>CloseTime</translation>
    </message>
</context>
<context>
    <name>DspSignalGenForm</name>
    <message>
        <source>信号类型:</source>
        <translation>Signal type:</translation>
    </message>
    <message>
        <source>正弦波</source>
        <translation>Sine</translation>
    </message>
    <message>
        <source>白噪声</source>
        <translation>White noise</translation>
    </message>
    <message>
        <source>粉红噪声</source>
        <translation>Pink noise</translation>
    </message>
    <message>
        <source>频率:</source>
        <translation>Frequency:</translation>
    </message>
    <message>
        <source>音量:</source>
        <translation>Level:</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
</context>
<context>
    <name>DspDelayBlockForm</name>
    <message>
        <source>Delay</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>Sample Dots</source>
        <translation>Sample Dots</translation>
    </message>
    <message>
        <source>Milli Seconds</source>
        <translation>Milli Seconds</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Meter</translation>
    </message>
    <message>
        <source>Feet</source>
        <translation>Feet</translation>
    </message>
</context>
</TS>
