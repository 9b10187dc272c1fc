<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DevDspDialog</name>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>主页</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>场景</source>
        <translation>Scenes</translation>
    </message>
    <message>
        <source>(音频处理)</source>
        <translation>(Audio processing)</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>DSP Controll</source>
        <translation>DSP Control</translation>
    </message>
    <message>
        <source>流程图</source>
        <translation>Diagram</translation>
    </message>
    <message>
        <source>通道音量</source>
        <translation>Channel volume</translation>
    </message>
    <message>
        <source>矩阵</source>
        <translation>Matrix</translation>
    </message>
    <message>
        <source>程式管理</source>
        <translation>Programs</translation>
    </message>
</context>
</TS>
