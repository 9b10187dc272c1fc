<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DevDspDialog</name>
    <message>
        <source>未连接</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>主页</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>场景</source>
        <translation>场景</translation>
    </message>
    <message>
        <source>(音频处理)</source>
        <translation>(音频处理)</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>连接已断开</translation>
    </message>
    <message>
        <source>DSP Controll</source>
        <translation>DSP Controll</translation>
    </message>
    <message>
        <source>流程图</source>
        <translation>流程图</translation>
    </message>
    <message>
        <source>通道音量</source>
        <translation>通道音量</translation>
    </message>
    <message>
        <source>矩阵</source>
        <translation>矩阵</translation>
    </message>
    <message>
        <source>程式管理</source>
        <translation>程式管理</translation>
    </message>
</context>
</TS>
