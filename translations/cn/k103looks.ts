<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>DspMatrixForm</name>
    <message>
        <source>增益共享</source>
        <translation>增益共享</translation>
    </message>
    <message>
        <source>Set 0</source>
        <translation>置0</translation>
    </message>
</context>
</TS>
