<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DevWin</name>
    <message>
        <location filename="../src/controller/devicewindow/devwin.cpp" line="+38" />
        <source>设备</source>
        <translation>Device</translation>
    </message>
</context>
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
        <location filename="../src/controller/mainwindow.cpp" line="+899" />
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1" />
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+1" />
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <location line="+1" />
        <source>输入密码:</source>
        <translation>Enter password:</translation>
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
<context>
    <name>SelectNetDialog</name>
    <message>
        <location filename="../src/controller/shell/selectnetdialog.cpp" line="+113" />
        <location line="+1" />
        <source>Choose NetWorkCard</source>
        <translation>Choose network adapter</translation>
    </message>
    <message>
        <location line="+1" />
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
    <name>TopMenuForm</name>
    <message>
        <location filename="../src/controller/shell/topmenuform.ui" line="+80" />
        <source>  菜单</source>
        <translation>  Menu</translation>
    </message>
    <message>
        <location line="+50" />
        <source>  设备路由</source>
        <translation>  Routing</translation>
    </message>
    <message>
        <location line="+31" />
        <source>  网络信息</source>
        <translation>  Network info</translation>
    </message>
    <message>
        <location line="+31" />
        <source>  设备参数</source>
        <translation>  Parameters</translation>
    </message>
    <message>
        <location line="+31" />
        <source>  设备电平</source>
        <translation>  Levels</translation>
    </message>
    <message>
        <location line="+31" />
        <source>  离线设计</source>
        <translation>  Offline design</translation>
    </message>
    <message>
        <location line="+37" />
        <source>  退出离线模式</source>
        <translation>  Leave offline mode</translation>
    </message>
    <message>
        <location line="+75" />
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <location line="+22" />
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <location line="+47" />
        <source>En/中</source>
        <translation>En/中</translation>
    </message>
    <message>
        <location filename="../src/controller/shell/topmenuform.cpp" line="+211" />
        <location line="+18" />
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>设置网卡</source>
        <translation>Network adapter</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>UpgradeFirmware</source>
        <translation>Upgrade firmware</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>维护工具</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>加载配置</source>
        <translation>Load project</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>导出配置</source>
        <translation>Export project</translation>
    </message>
    <message>
        <location line="+199" />
        <source>请先退出离线模式再切换翻译</source>
        <translation>Leave offline mode before switching the language</translation>
    </message>
</context>
</TS>