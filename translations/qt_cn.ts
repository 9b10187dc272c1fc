<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DevWin</name>
    <message>
        <location filename="../src/controller/devicewindow/devwin.cpp" line="+38" />
        <source>设备</source>
        <translation>设备</translation>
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
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1" />
        <source>确定</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/controller/mainwindow.cpp" line="+899" />
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+1" />
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1" />
        <source>密码</source>
        <translation>密码</translation>
    </message>
    <message>
        <location line="+1" />
        <source>输入密码:</source>
        <translation>输入密码:</translation>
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
        <translation>设备已加锁</translation>
    </message>
</context>
<context>
    <name>RebootDialog</name>
    <message>
        <location filename="../src/controller/shell/rebootdialog.cpp" line="+74" />
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+1" />
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SelectNetDialog</name>
    <message>
        <location filename="../src/controller/shell/selectnetdialog.cpp" line="+113" />
        <location line="+1" />
        <source>Choose NetWorkCard</source>
        <translation>选择网卡</translation>
    </message>
    <message>
        <location line="+1" />
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+1" />
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>TopMenuForm</name>
    <message>
        <location filename="../src/controller/shell/topmenuform.ui" line="+80" />
        <source>  菜单</source>
        <translation>  菜单</translation>
    </message>
    <message>
        <location line="+50" />
        <source>  设备路由</source>
        <translation>  设备路由</translation>
    </message>
    <message>
        <location line="+31" />
        <source>  网络信息</source>
        <translation>  网络信息</translation>
    </message>
    <message>
        <location line="+31" />
        <source>  设备参数</source>
        <translation>  设备参数</translation>
    </message>
    <message>
        <location line="+31" />
        <source>  设备电平</source>
        <translation>  设备电平</translation>
    </message>
    <message>
        <location line="+31" />
        <source>  离线设计</source>
        <translation>  离线设计</translation>
    </message>
    <message>
        <location line="+37" />
        <source>  退出离线模式</source>
        <translation>  退出离线模式</translation>
    </message>
    <message>
        <location line="+75" />
        <source>导入</source>
        <translation>导入</translation>
    </message>
    <message>
        <location line="+22" />
        <source>导出</source>
        <translation>导出</translation>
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
        <translation>刷新</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>设置网卡</source>
        <translation>设置网卡</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>UpgradeFirmware</source>
        <translation>升级固件</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>维护工具</source>
        <translation>维护工具</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>加载配置</source>
        <translation>加载配置</translation>
    </message>
    <message>
        <location line="-17" />
        <location line="+18" />
        <source>导出配置</source>
        <translation>导出配置</translation>
    </message>
    <message>
        <location line="+199" />
        <source>请先退出离线模式再切换翻译</source>
        <translation>请先退出离线模式再切换翻译</translation>
    </message>
</context>
</TS>