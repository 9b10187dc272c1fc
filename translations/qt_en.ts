<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DevWin</name>
    <message>
        <location filename="../src/controller/devicewindow/devwin.cpp" line="+246"/>
        <source> 离线模式</source>
        <translation> Offline mode</translation>
    </message>
    <message>
        <location line="+35"/>
        <location line="+40"/>
        <location line="+19"/>
        <location line="+61"/>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <location line="-79"/>
        <location line="+22"/>
        <location line="+61"/>
        <source>disconnected</source>
        <translation>disconnected</translation>
    </message>
</context>
<context>
    <name>DeviceWindow</name>
    <message>
        <location filename="../src/controller/devicewindow/devicewindow_ip.cpp" line="+70"/>
        <source>自动获取</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>手动设置</source>
        <translation>Manual</translation>
    </message>
    <message>
        <location line="+96"/>
        <location line="+216"/>
        <source>是否切换到自动ip？</source>
        <translation>Switch to automatic IP?</translation>
    </message>
    <message>
        <location line="-198"/>
        <location line="+32"/>
        <location line="+28"/>
        <location filename="../src/controller/devicewindow/devicewindowform.cpp" line="+370"/>
        <source>修改</source>
        <translation>Edit</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>提交</source>
        <translation>Apply</translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+156"/>
        <source>已设置，请关闭页面刷新设备</source>
        <translation>Done. Please close the page and refresh the device.</translation>
    </message>
    <message>
        <location line="-155"/>
        <location line="+156"/>
        <source>Please close the page and refresh the device.</source>
        <translation>Please close the page and refresh the device.</translation>
    </message>
    <message>
        <location line="-147"/>
        <source>ip不能为空</source>
        <translation>The IP address cannot be empty</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>子网掩码不能为空</source>
        <translation>The subnet mask cannot be empty</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>DNS不能为空</source>
        <translation>The DNS server cannot be empty</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Valid: 1-223</source>
        <translation>Valid: 1-223</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>网关不能为空</source>
        <translation>The gateway cannot be empty</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的IP，范围0-255</source>
        <translation>Enter a valid IP address, each part 0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的IP2，范围0-255</source>
        <translation>Enter a valid IP2, each part 0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的IP3，范围0-255</source>
        <translation>Enter a valid IP3, each part 0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的子网掩码，范围0-255</source>
        <translation>Enter a valid subnet mask, each part 0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的DNS，范围0-255</source>
        <translation>Enter a valid DNS server, each part 0-255</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>请输入正确的网关，范围0-255</source>
        <translation>Enter a valid gateway, each part 0-255</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>ip地址和子网掩码可能不匹配，是否确认修改？</source>
        <translation>The IP address and the subnet mask may not match. Apply anyway?</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>IP地址未修改</source>
        <translation>The IP settings are unchanged</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>设置固定IP地址为:</source>
        <translation>Set the fixed IP address to: </translation>
    </message>
    <message>
        <location line="+0"/>
        <source>, 是否确认？</source>
        <translation>?</translation>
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
        <translation>Set successfully</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>重置IP后，请手动刷新设备列表</source>
        <translation>After the IP reset, please refresh the device list</translation>
    </message>
    <message>
        <location filename="../src/controller/devicewindow/devicewindow_settings.cpp" line="-527"/>
        <source>固件版本低。请升级固件到3.1.0及以上或使用3.1.30及以下版本GUI打开。</source>
        <translation>The firmware is too old. Upgrade it to 3.1.0 or later, or open the device with GUI version 3.1.30 or earlier.</translation>
    </message>
    <message>
        <location line="+185"/>
        <source>设置失败,名字不能为空</source>
        <translation>Failed: the name cannot be empty</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>设置失败，不能包含特殊字符</source>
        <translation>Failed: the name cannot contain special characters</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>设置失败，长度不能过长</source>
        <translation>Failed: the name is too long</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>提示:名字不能为空</source>
        <translation>Tip: the name cannot be empty</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>提示:名字不能有特殊字符</source>
        <translation>Tip: the name cannot contain special characters</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>提示:名字不能太长</source>
        <translation>Tip: the name is too long (30 characters at most)</translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+83"/>
        <source>重启设备才可生效，是否修改并重启？</source>
        <translation>The change takes effect after a restart. Change it and restart the device?</translation>
    </message>
    <message>
        <location line="-71"/>
        <source>切换采样率将加载采样率对应默认配置,是否切换?</source>
        <translation>Switching the sample rate loads that rate&apos;s default configuration. Switch?</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>切换后将删除%1个其他采样率的已存程序,是否继续?</source>
        <translation>Switching deletes %1 stored program(s) of other sample rates. Continue?</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>网络延时不能小于包时间的4倍,请先修改网络延时</source>
        <translation>The network delay must be at least 4 packet times. Change the network delay first.</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>网络延时不能小于包时间的4倍</source>
        <translation>The network delay must be at least 4 packet times</translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+132"/>
        <source>Set Sample Bit Depth Succ!</source>
        <translation>Sample bit depth set</translation>
    </message>
    <message>
        <location line="-114"/>
        <source>复制成功</source>
        <translation>Copied</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>复制失败</source>
        <translation>Copy failed</translation>
    </message>
    <message>
        <location line="+109"/>
        <source>Set Sample Bit Depth Failed!</source>
        <translation>Setting the sample bit depth failed</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Set succ, Virtual sound card needs to be manually restarted.</source>
        <translation>Set. The virtual sound card needs to be restarted by hand.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>设置成功，即将关闭窗口</source>
        <translation>Set successfully. The window closes shortly.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>设置成功，即将重启</source>
        <translation>Set successfully. The device restarts now.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>重启失败</source>
        <translation>Restart failed</translation>
    </message>
    <message>
        <location filename="../src/controller/devicewindow/devicewindowform.cpp" line="-33"/>
        <source>设备配置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>传输流</source>
        <translation>Streams</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>音频处理</source>
        <translation>Audio</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DSP</source>
        <translation>DSP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>通道音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>延迟统计</source>
        <translation>Latency</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>时钟日志</source>
        <translation>Clock log</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Not Support DSP</source>
        <translation>Not Support DSP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Not Support</source>
        <translation>Not Support</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>设备信息</source>
        <translation>Device information</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tips：The name cannot contain special characters.</source>
        <translation>Tips: The name cannot contain special characters.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设备ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设备类型</source>
        <translation>Device type</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>修改类型</source>
        <translation>Edit type</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>采样率</source>
        <translation>Sample rate</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>包时间</source>
        <translation>Packet time</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网络延迟</source>
        <translation>Network delay</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sample Bit Depth</source>
        <translation>Sample Bit Depth</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>管理设备锁</source>
        <translation>Manage lock</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>修改密码</source>
        <translation>Change password</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>设备地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>IP地址:</source>
        <translation>IP address:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>固定本地IP</source>
        <translation>Link-local IP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DHCP设置:</source>
        <translation>DHCP:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>重置IP设置</source>
        <translation>Reset IP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>子网掩码:</source>
        <translation>Subnet mask:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DNS服务器:</source>
        <translation>DNS server:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>网关:</source>
        <translation>Gateway:</translation>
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
        <translation>Tips</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/controller/mainwindow.cpp" line="+900"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输入密码:</source>
        <translation>Enter password:</translation>
    </message>
</context>
<context>
    <name>MyThread</name>
    <message>
        <location filename="../src/controller/core/replydispatcher.cpp" line="+393"/>
        <source>设备已加锁</source>
        <translation>Device locked</translation>
    </message>
</context>
<context>
    <name>RebootDialog</name>
    <message>
        <location filename="../src/controller/shell/rebootdialog.cpp" line="+64"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SelectNetDialog</name>
    <message>
        <location filename="../src/controller/shell/selectnetdialog.cpp" line="+103"/>
        <location line="+1"/>
        <source>Choose NetWorkCard</source>
        <translation>Choose network adapter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TopMenuForm</name>
    <message>
        <location filename="../src/controller/shell/topmenuform.ui" line="+80"/>
        <source>  菜单</source>
        <translation>  Menu</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>  设备路由</source>
        <translation>  Routing</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>  网络信息</source>
        <translation>  Network info</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>  设备参数</source>
        <translation>  Parameters</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>  设备电平</source>
        <translation>  Levels</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>  离线设计</source>
        <translation>  Offline design</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>  退出离线模式</source>
        <translation>  Leave offline mode</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>导出</source>
        <translation>Export</translation>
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
        <translation>Refresh</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>设置网卡</source>
        <translation>Network adapter</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>UpgradeFirmware</source>
        <translation>Upgrade firmware</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>维护工具</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>加载配置</source>
        <translation>Load project</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+18"/>
        <source>导出配置</source>
        <translation>Export project</translation>
    </message>
    <message>
        <location line="+199"/>
        <source>请先退出离线模式再切换翻译</source>
        <translation>Leave offline mode before switching the language</translation>
    </message>
</context>
<context>
    <name>TranslucentLock</name>
    <message>
        <location filename="../src/controller/devicewindow/translucentlock.cpp" line="+30"/>
        <source>Press ctrl + 0 to unlock</source>
        <translation>Press ctrl + 0 to unlock</translation>
    </message>
</context>
<context>
    <name>TransparentLock</name>
    <message>
        <location filename="../src/controller/devicewindow/transparentlock.cpp" line="+30"/>
        <source>Press ctrl + 0 to unlock</source>
        <translation>Press ctrl + 0 to unlock</translation>
    </message>
</context>
<context>
    <name>reasonToMessage</name>
    <message>
        <location filename="../src/controller/devicewindow/core/reasontomessage.cpp" line="+10"/>
        <source>设置失败,设备已上锁</source>
        <translation>Failed: the device is locked</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>密码错误</source>
        <translation>Password error</translation>
    </message>
</context>
</TS>
