<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DspAecForm</name>
    <message>
        <source>近端信号</source>
        <translation>Near-end signal</translation>
    </message>
    <message>
        <source>远端信号</source>
        <translation>Far-end signal</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>级</source>
        <translation> level</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Cpu is up limit, please reduce functions</source>
        <translation>Cpu is up limit, please reduce functions</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Set failed</translation>
    </message>
</context>
<context>
    <name>DspChAecForm</name>
    <message>
        <source>参考信号：</source>
        <translation>Reference:</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>级</source>
        <translation> level</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Cpu is up limit, please reduce functions</source>
        <translation>Cpu is up limit, please reduce functions</translation>
    </message>
</context>
<context>
    <name>DspDuckerForm</name>
    <message>
        <source>TrigDb:</source>
        <translation>TrigDb:</translation>
    </message>
    <message>
        <source>DuckDb:</source>
        <translation>DuckDb:</translation>
    </message>
    <message>
        <source>HoldMs:</source>
        <translation>HoldMs:</translation>
    </message>
    <message>
        <source>AttackMs:</source>
        <translation>AttackMs:</translation>
    </message>
    <message>
        <source>ReleaseMs:</source>
        <translation>ReleaseMs:</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Reduce</source>
        <translation>Reduce</translation>
    </message>
    <message>
        <source>Ref Signal:</source>
        <translation>Ref Signal:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
</context>
</TS>
