<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DspBlockBaseForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Cpu is up limit, please reduce functions</source>
        <translation>Cpu is up limit, please reduce functions</translation>
    </message>
    <message>
        <source>Set Failed!</source>
        <translation>Set Failed!</translation>
    </message>
    <message>
        <source>Set Bypass Failed!</source>
        <translation>Set Bypass Failed!</translation>
    </message>
</context>
<context>
    <name>DspDiagramForm</name>
    <message>
        <source>-NoiseGate</source>
        <translation>-NoiseGate</translation>
    </message>
    <message>
        <source>-EQ &amp; Xover</source>
        <translation>-EQ &amp; Xover</translation>
    </message>
    <message>
        <source>-Delay</source>
        <translation>-Delay</translation>
    </message>
    <message>
        <source>-Fbe</source>
        <translation>-Fbe</translation>
    </message>
    <message>
        <source>-Compress</source>
        <translation>-Compress</translation>
    </message>
    <message>
        <source>-Limit</source>
        <translation>-Limit</translation>
    </message>
    <message>
        <source>-Fir</source>
        <translation>-Fir</translation>
    </message>
    <message>
        <source>-SignalGen</source>
        <translation>-SignalGen</translation>
    </message>
    <message>
        <source>-Expand</source>
        <translation>-Expand</translation>
    </message>
    <message>
        <source>-AEC</source>
        <translation>-AEC</translation>
    </message>
    <message>
        <source>-Ducker</source>
        <translation>-Ducker</translation>
    </message>
    <message>
        <source>复制成功</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>类型不同无法粘贴</source>
        <translation>Different block types cannot be pasted</translation>
    </message>
    <message>
        <source>不能粘贴给同一功能块</source>
        <translation>Cannot paste onto the same block</translation>
    </message>
    <message>
        <source>粘贴成功</source>
        <translation>Pasted</translation>
    </message>
    <message>
        <source>粘贴失败</source>
        <translation>Paste failed</translation>
    </message>
    <message>
        <source>输出通道不能粘贴给输入通道</source>
        <translation>An output channel cannot be pasted onto an input channel</translation>
    </message>
    <message>
        <source>输入通道不能粘贴给输出通道</source>
        <translation>An input channel cannot be pasted onto an output channel</translation>
    </message>
    <message>
        <source>不能粘贴给同一通道</source>
        <translation>Cannot paste onto the same channel</translation>
    </message>
    <message>
        <source>通道完全相同才能进行链接</source>
        <translation>Only channels with identical blocks can be linked</translation>
    </message>
    <message>
        <source>没有功能块无法链接</source>
        <translation>Channels without blocks cannot be linked</translation>
    </message>
    <message>
        <source>链接成功</source>
        <translation>Linked</translation>
    </message>
    <message>
        <source>取消链接成功</source>
        <translation>Unlinked</translation>
    </message>
</context>
</TS>
