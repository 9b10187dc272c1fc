<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DspDiagramForm</name>
    <message>
        <source>设备的配置已改变，请撤回后重新编辑</source>
        <translation>The device&apos;s configuration has changed. Revoke and edit again</translation>
    </message>
    <message>
        <source>设备的配置已改变，未保存的自定义修改已丢弃</source>
        <translation>The device&apos;s configuration has changed; the unsaved custom edits were dropped</translation>
    </message>
</context>
<context>
    <name>CustomEditsQuestion</name>
    <message>
        <source>DSP自定义编辑的修改尚未保存，关闭窗口将丢弃这些修改。是否关闭？</source>
        <translation>The DSP custom edits are not saved; closing the window drops them. Close it?</translation>
    </message>
    <message>
        <source>DSP自定义编辑的修改尚未保存，退出软件将丢弃这些修改。是否退出？</source>
        <translation>The DSP custom edits are not saved; quitting drops them. Quit?</translation>
    </message>
    <message>
        <source>DSP自定义编辑的修改尚未保存，退出离线模式将关闭设备窗口并丢弃这些修改。是否退出离线模式？</source>
        <translation>The DSP custom edits are not saved; leaving offline mode closes the device windows and drops them. Leave offline mode?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
</context>
</TS>
