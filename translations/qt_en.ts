<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>InformationDialog</name>
    <message>
        <location filename="../src/controller/shell/informationdialog.cpp" line="+66" />
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <location line="+1" />
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/controller/mainwindow.cpp" line="+43" />
        <source>No device pages yet</source>
        <translation>No device pages yet</translation>
    </message>
</context>
<context>
    <name>MyThread</name>
    <message>
        <location filename="../src/controller/core/replydispatcher.cpp" line="+399" />
        <source>设备已加锁</source>
        <translation>Device locked</translation>
    </message>
</context>
<context>
    <name>RebootDialog</name>
    <message>
        <location filename="../src/controller/shell/rebootdialog.cpp" line="+74" />
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1" />
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>UpgraderWindow</name>
    <message>
        <location filename="../src/upgrader/upgraderwindow.cpp" line="+8" />
        <source>No devices yet</source>
        <translation>No devices yet</translation>
    </message>
</context>
</TS>