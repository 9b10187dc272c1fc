<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DspDiagramForm</name>
    <message>
        <source>设备的配置已改变，请撤回后重新编辑</source>
        <translation>设备的配置已改变，请撤回后重新编辑</translation>
    </message>
    <message>
        <source>设备的配置已改变，未保存的自定义修改已丢弃</source>
        <translation>设备的配置已改变，未保存的自定义修改已丢弃</translation>
    </message>
</context>
<context>
    <name>CustomEditsQuestion</name>
    <message>
        <source>DSP自定义编辑的修改尚未保存，关闭窗口将丢弃这些修改。是否关闭？</source>
        <translation>DSP自定义编辑的修改尚未保存，关闭窗口将丢弃这些修改。是否关闭？</translation>
    </message>
    <message>
        <source>DSP自定义编辑的修改尚未保存，退出软件将丢弃这些修改。是否退出？</source>
        <translation>DSP自定义编辑的修改尚未保存，退出软件将丢弃这些修改。是否退出？</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>是</source>
        <translation>是</translation>
    </message>
    <message>
        <source>否</source>
        <translation>否</translation>
    </message>
</context>
</TS>
