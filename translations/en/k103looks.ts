<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>DspMatrixForm</name>
    <message>
        <source>增益共享</source>
        <translation>Gain sharing</translation>
    </message>
    <message>
        <source>Set 0</source>
        <translation>Set 0</translation>
    </message>
</context>
</TS>
