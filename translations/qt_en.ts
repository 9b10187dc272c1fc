<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>InformationDialog</name>
    <message>
        <location filename="../src/controller/shell/informationdialog.cpp" line="66"/>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <location filename="../src/controller/shell/informationdialog.cpp" line="67"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/controller/mainwindow.cpp" line="8"/>
        <source>No device pages yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RebootDialog</name>
    <message>
        <location filename="../src/controller/shell/rebootdialog.cpp" line="71"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../src/controller/shell/rebootdialog.cpp" line="72"/>
        <source>取消</source>
        <translation>Cancel</translation>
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
