<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DevWin</name>
    <message>
        <location filename="../src/controller/devicewindow/devwin.cpp" line="+246"/>
        <source> 离线模式</source>
        <translation> 离线模式</translation>
    </message>
    <message>
        <location line="+35"/>
        <location line="+40"/>
        <location line="+19"/>
        <location line="+61"/>
        <source>设备</source>
        <translation>设备</translation>
    </message>
    <message>
        <location line="-79"/>
        <location line="+22"/>
        <location line="+61"/>
        <source>disconnected</source>
        <translation>已断开</translation>
    </message>
</context>
<context>
    <name>DeviceWindow</name>
    <message>
        <location filename="../src/controller/devicewindow/devicewindow_ip.cpp" line="+70"/>
        <source>自动获取</source>
        <translation>自动获取</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>手动设置</source>
        <translation>手动设置</translation>
    </message>
    <message>
        <location line="+96"/>
        <location line="+216"/>
        <source>是否切换到自动ip？</source>
        <translation>是否切换到自动ip？</translation>
    </message>
    <message>
        <location line="-198"/>
        <location line="+32"/>
        <location line="+28"/>
        <location filename="../src/controller/devicewindow/devicewindowform.cpp" line="+370"/>
        <source>修改</source>
        <translation>修改</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>提交</source>
        <translation>提交</translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+156"/>
        <source>已设置，请关闭页面刷新设备</source>
        <translation>已设置，请关闭页面刷新设备</translation>
    </message>
    <message>
        <location line="-155"/>
        <location line="+156"/>
        <source>Please close the page and refresh the device.</source>
        <translation>已设置，请关闭页面刷新设备</translation>
    </message>
    <message>
        <location line="-147"/>
        <source>ip不能为空</source>
        <translation>ip不能为空</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>子网掩码不能为空</source>
        <translation>子网掩码不能为空</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>DNS不能为空</source>
        <translation>DNS不能为空</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Valid: 1-223</source>
        <translation>DNS首段有效范围: 1-223</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>网关不能为空</source>
        <translation>网关不能为空</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的IP，范围0-255</source>
        <translation>请输入正确的IP，范围0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的IP2，范围0-255</source>
        <translation>请输入正确的IP2，范围0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的IP3，范围0-255</source>
        <translation>请输入正确的IP3，范围0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的子网掩码，范围0-255</source>
        <translation>请输入正确的子网掩码，范围0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的DNS，范围0-255</source>
        <translation>请输入正确的DNS，范围0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的网关，范围0-255</source>
        <translation>请输入正确的网关，范围0-255</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>ip地址和子网掩码可能不匹配，是否确认修改？</source>
        <translation>ip地址和子网掩码可能不匹配，是否确认修改？</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>IP地址未修改</source>
        <translation>IP地址未修改</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>设置固定IP地址为:</source>
        <translation>设置固定IP地址为:</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>, 是否确认？</source>
        <translation>, 是否确认？</translation>
    </message>
    <message>
        <location line="+15"/>
        <location filename="../src/controller/devicewindow/devicewindow_settings.cpp" line="+326"/>
        <location line="+81"/>
        <location line="+35"/>
        <location line="+27"/>
        <location line="+108"/>
        <location line="+54"/>
        <source>设置成功</source>
        <translation>设置成功</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>重置IP后，请手动刷新设备列表</source>
        <translation>重置IP后，请手动刷新设备列表</translation>
    </message>
    <message>
        <location filename="../src/controller/devicewindow/devicewindow_settings.cpp" line="-527"/>
        <source>固件版本低。请升级固件到3.1.0及以上或使用3.1.30及以下版本GUI打开。</source>
        <translation>固件版本低。请升级固件到3.1.0及以上或使用3.1.30及以下版本GUI打开。</translation>
    </message>
    <message>
        <location line="+185"/>
        <source>设置失败,名字不能为空</source>
        <translation>设置失败,名字不能为空</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>设置失败，不能包含特殊字符</source>
        <translation>设置失败，不能包含特殊字符</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>设置失败，长度不能过长</source>
        <translation>设置失败，长度不能过长</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>提示:名字不能为空</source>
        <translation>提示:名字不能为空</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>提示:名字不能有特殊字符</source>
        <translation>提示:名字不能有特殊字符</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>提示:名字不能太长</source>
        <translation>提示:名字不能太长</translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+83"/>
        <source>重启设备才可生效，是否修改并重启？</source>
        <translation>重启设备才可生效，是否修改并重启？</translation>
    </message>
    <message>
        <location line="-71"/>
        <source>切换采样率将加载采样率对应默认配置,是否切换?</source>
        <translation>切换采样率将加载采样率对应默认配置,是否切换?</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>切换后将删除%1个其他采样率的已存程序,是否继续?</source>
        <translation>切换后将删除%1个其他采样率的已存程序,是否继续?</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>网络延时不能小于包时间的4倍,请先修改网络延时</source>
        <translation>网络延时不能小于包时间的4倍,请先修改网络延时</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>网络延时不能小于包时间的4倍</source>
        <translation>网络延时不能小于包时间的4倍</translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+132"/>
        <source>Set Sample Bit Depth Succ!</source>
        <translation>采样位深设置成功</translation>
    </message>
    <message>
        <location line="-114"/>
        <source>复制成功</source>
        <translation>复制成功</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>复制失败</source>
        <translation>复制失败</translation>
    </message>
    <message>
        <location line="+109"/>
        <source>Set Sample Bit Depth Failed!</source>
        <translation>采样位深设置失败</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Set succ, Virtual sound card needs to be manually restarted.</source>
        <translation>设置成功，虚拟声卡需要手动重启。</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>设置成功，即将关闭窗口</source>
        <translation>设置成功，即将关闭窗口</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>设置失败</source>
        <translation>设置失败</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>设置成功，即将重启</source>
        <translation>设置成功，即将重启</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>重启失败</source>
        <translation>重启失败</translation>
    </message>
    <message>
        <location filename="../src/controller/devicewindow/devicewindowform.cpp" line="-33"/>
        <source>设备配置</source>
        <translation>设备配置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>传输流</source>
        <translation>传输流</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>音频处理</source>
        <translation>音频处理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DSP</source>
        <translation>DSP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>通道音量</source>
        <translation>通道音量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>延迟统计</source>
        <translation>延迟统计</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>时钟日志</source>
        <translation>时钟日志</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>其他</source>
        <translation>其他</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Not Support DSP</source>
        <translation>不支持DSP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Not Support</source>
        <translation>不支持</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>设备信息</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设备名称</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tips：The name cannot contain special characters.</source>
        <translation>提示：名字不能包含特殊字符。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设备ID</source>
        <translation>设备ID</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设备类型</source>
        <translation>设备类型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>修改类型</source>
        <translation>修改类型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>采样率</source>
        <translation>采样率</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>包时间</source>
        <translation>包时间</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网络延迟</source>
        <translation>网络延迟</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sample Bit Depth</source>
        <translation>采样位深</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>管理设备锁</source>
        <translation>管理设备锁</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>修改密码</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>设备地址</source>
        <translation>设备地址</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>IP地址:</source>
        <translation>IP地址:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>固定本地IP</source>
        <translation>固定本地IP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DHCP设置:</source>
        <translation>DHCP设置:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>重置IP设置</source>
        <translation>重置IP设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>子网掩码:</source>
        <translation>子网掩码:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DNS服务器:</source>
        <translation>DNS服务器:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网关:</source>
        <translation>网关:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>IP2:</source>
        <translation>IP2:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>IP3:</source>
        <translation>IP3:</translation>
    </message>
</context>
<context>
    <name>InformationDialog</name>
    <message>
        <location filename="../src/controller/shell/informationdialog.cpp" line="+50"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>确定</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/controller/mainwindow.cpp" line="+900"/>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>密码</source>
        <translation>密码</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输入密码:</source>
        <translation>输入密码:</translation>
    </message>
</context>
<context>
    <name>MyThread</name>
    <message>
        <location filename="../src/controller/core/replydispatcher.cpp" line="+393"/>
        <source>设备已加锁</source>
        <translation>设备已加锁</translation>
    </message>
</context>
<context>
    <name>RebootDialog</name>
    <message>
        <location filename="../src/controller/shell/rebootdialog.cpp" line="+64"/>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SelectNetDialog</name>
    <message>
        <location filename="../src/controller/shell/selectnetdialog.cpp" line="+103"/>
        <location line="+1"/>
        <source>Choose NetWorkCard</source>
        <translation>选择网卡</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>TopMenuForm</name>
    <message>
        <location filename="../src/controller/shell/topmenuform.ui" line="+80"/>
        <source>  菜单</source>
        <translation>  菜单</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>  设备路由</source>
        <translation>  设备路由</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>  网络信息</source>
        <translation>  网络信息</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>  设备参数</source>
        <translation>  设备参数</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>  设备电平</source>
        <translation>  设备电平</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>  离线设计</source>
        <translation>  离线设计</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>  退出离线模式</source>
        <translation>  退出离线模式</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>导入</source>
        <translation>导入</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>En/中</source>
        <translation>En/中</translation>
    </message>
    <message>
        <location filename="../src/controller/shell/topmenuform.cpp" line="+211"/>
        <location line="+18"/>
        <source>刷新</source>
        <translation>刷新</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>设置网卡</source>
        <translation>设置网卡</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>UpgradeFirmware</source>
        <translation>升级固件</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>维护工具</source>
        <translation>维护工具</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>加载配置</source>
        <translation>加载配置</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>导出配置</source>
        <translation>导出配置</translation>
    </message>
    <message>
        <location line="+199"/>
        <source>请先退出离线模式再切换翻译</source>
        <translation>请先退出离线模式再切换翻译</translation>
    </message>
</context>
<context>
    <name>TranslucentLock</name>
    <message>
        <location filename="../src/controller/devicewindow/translucentlock.cpp" line="+30"/>
        <source>Press ctrl + 0 to unlock</source>
        <translation>按 Ctrl + 0 解锁</translation>
    </message>
</context>
<context>
    <name>TransparentLock</name>
    <message>
        <location filename="../src/controller/devicewindow/transparentlock.cpp" line="+30"/>
        <source>Press ctrl + 0 to unlock</source>
        <translation>按 Ctrl + 0 解锁</translation>
    </message>
</context>
<context>
    <name>reasonToMessage</name>
    <message>
        <location filename="../src/controller/devicewindow/core/reasontomessage.cpp" line="+10"/>
        <source>设置失败,设备已上锁</source>
        <translation>设置失败,设备已上锁</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>密码错误</source>
        <translation>密码错误</translation>
    </message>
</context>
</TS>
