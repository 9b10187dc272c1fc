<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DspProgramForm</name>
    <message>
        <source>加载程式%1 %2</source>
        <translation>加载程式%1 %2</translation>
    </message>
    <message>
        <source>删除程式%1 %2</source>
        <translation>删除程式%1 %2</translation>
    </message>
</context>
</TS>
