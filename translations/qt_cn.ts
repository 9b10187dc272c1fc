<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/controller/mainwindow.cpp" line="8"/>
        <source>No device pages yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MyThread</name>
    <message>
        <location filename="../src/controller/core/replydispatcher.cpp" line="1"/>
        <source>设备已加锁</source>
        <translation>设备已加锁</translation>
    </message>
</context>
<context>
    <name>UpgraderWindow</name>
    <message>
        <location filename="../src/upgrader/upgraderwindow.cpp" line="8"/>
        <source>No devices yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
