<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DeviceItemForm</name>
    <message>
        <location filename="../src/upgrader/deviceitemform.ui" line="+9" />
        <source>QWidget{background-color:transparent;color:#FFA9A9B7;}</source>
        <translation type="unfinished" />
    </message>
</context>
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
    <message>
        <location filename="../src/upgrader/mainwindow.ui" line="+44" />
        <source>...</source>
        <translation type="unfinished" />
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
</TS>