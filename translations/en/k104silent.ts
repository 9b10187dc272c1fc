<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>channelVoice</name>
    <message>
        <source>读取失败，点击重新读取</source>
        <translation>Reading failed: click to read again</translation>
    </message>
</context>
<context>
    <name>MyThread</name>
    <message>
        <source>设备未应答，设置未生效：%1</source>
        <translation>No answer from %1, the setting did not take effect</translation>
    </message>
</context>
</TS>
