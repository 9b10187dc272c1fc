<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DevWin</name>
    <message>
        <source> 离线模式</source>
        <translation> Offline mode</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>disconnected</translation>
    </message>
    <message>
        <source>address in question</source>
        <translation>address in question</translation>
    </message>
    <message>
        <source>also announced from %1</source>
        <translation>also announced from %1</translation>
    </message>
    <message>
        <source>announced from two addresses: %1 and %2</source>
        <translation>announced from two addresses: %1 and %2</translation>
    </message>
</context>
<context>
    <name>DeviceWindow</name>
    <message>
        <source>设备已是此名称，未发送</source>
        <translation>The device already has this name: nothing sent</translation>
    </message>
    <message>
        <source>设备已是此采样率，未发送</source>
        <translation>The device already runs at this sample rate: nothing sent</translation>
    </message>
    <message>
        <source>设备已是此位深，未发送</source>
        <translation>The device already uses this bit depth: nothing sent</translation>
    </message>
    <message>
        <source>自动获取</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>手动设置</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>是否切换到自动ip？</source>
        <translation>Switch to automatic IP?</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>提交</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>已设置，请关闭页面刷新设备</source>
        <translation>Done. Please close the page and refresh the device.</translation>
    </message>
    <message>
        <source>Please close the page and refresh the device.</source>
        <translation>Please close the page and refresh the device.</translation>
    </message>
    <message>
        <source>ip不能为空</source>
        <translation>The IP address cannot be empty</translation>
    </message>
    <message>
        <source>子网掩码不能为空</source>
        <translation>The subnet mask cannot be empty</translation>
    </message>
    <message>
        <source>DNS不能为空</source>
        <translation>The DNS server cannot be empty</translation>
    </message>
    <message>
        <source>Valid: 1-223</source>
        <translation>Valid: 1-223</translation>
    </message>
    <message>
        <source>网关不能为空</source>
        <translation>The gateway cannot be empty</translation>
    </message>
    <message>
        <source>请输入正确的IP，范围0-255</source>
        <translation>Enter a valid IP address, each part 0-255</translation>
    </message>
    <message>
        <source>请输入正确的IP2，范围0-255</source>
        <translation>Enter a valid IP2, each part 0-255</translation>
    </message>
    <message>
        <source>请输入正确的IP3，范围0-255</source>
        <translation>Enter a valid IP3, each part 0-255</translation>
    </message>
    <message>
        <source>请输入正确的子网掩码，范围0-255</source>
        <translation>Enter a valid subnet mask, each part 0-255</translation>
    </message>
    <message>
        <source>请输入正确的DNS，范围0-255</source>
        <translation>Enter a valid DNS server, each part 0-255</translation>
    </message>
    <message>
        <source>请输入正确的网关，范围0-255</source>
        <translation>Enter a valid gateway, each part 0-255</translation>
    </message>
    <message>
        <source>ip地址和子网掩码可能不匹配，是否确认修改？</source>
        <translation>The IP address and the subnet mask may not match. Apply anyway?</translation>
    </message>
    <message>
        <source>IP地址未修改</source>
        <translation>The IP settings are unchanged</translation>
    </message>
    <message>
        <source>设置固定IP地址为:</source>
        <translation>Set the fixed IP address to: </translation>
    </message>
    <message>
        <source>, 是否确认？</source>
        <translation>?</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set successfully</translation>
    </message>
    <message>
        <source>重置IP后，请手动刷新设备列表</source>
        <translation>After the IP reset, please refresh the device list</translation>
    </message>
    <message>
        <source>固件版本低。请升级固件到3.1.0及以上或使用3.1.30及以下版本GUI打开。</source>
        <translation>The firmware is too old. Upgrade it to 3.1.0 or later, or open the device with GUI version 3.1.30 or earlier.</translation>
    </message>
    <message>
        <source>设置失败,名字不能为空</source>
        <translation>Failed: the name cannot be empty</translation>
    </message>
    <message>
        <source>设置失败，不能包含特殊字符</source>
        <translation>Failed: the name cannot contain special characters</translation>
    </message>
    <message>
        <source>设置失败，长度不能过长</source>
        <translation>Failed: the name is too long</translation>
    </message>
    <message>
        <source>提示:名字不能为空</source>
        <translation>Tip: the name cannot be empty</translation>
    </message>
    <message>
        <source>提示:名字不能有特殊字符</source>
        <translation>Tip: the name cannot contain special characters</translation>
    </message>
    <message>
        <source>提示:名字不能太长</source>
        <translation>Tip: the name is too long (30 characters at most)</translation>
    </message>
    <message>
        <source>重启设备才可生效，是否修改并重启？</source>
        <translation>The change takes effect after a restart. Change it and restart the device?</translation>
    </message>
    <message>
        <source>切换采样率将加载采样率对应默认配置,是否切换?</source>
        <translation>Switching the sample rate loads that rate&apos;s default configuration. Switch?</translation>
    </message>
    <message>
        <source>切换后将删除%1个其他采样率的已存程序,是否继续?</source>
        <translation>Switching deletes %1 stored program(s) of other sample rates. Continue?</translation>
    </message>
    <message>
        <source>网络延时不能小于包时间的4倍,请先修改网络延时</source>
        <translation>The network delay must be at least 4 packet times. Change the network delay first.</translation>
    </message>
    <message>
        <source>网络延时不能小于包时间的4倍</source>
        <translation>The network delay must be at least 4 packet times</translation>
    </message>
    <message>
        <source>Set Sample Bit Depth Succ!</source>
        <translation>Sample bit depth set</translation>
    </message>
    <message>
        <source>复制成功</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>复制失败</source>
        <translation>Copy failed</translation>
    </message>
    <message>
        <source>Set Sample Bit Depth Failed!</source>
        <translation>Setting the sample bit depth failed</translation>
    </message>
    <message>
        <source>Set succ, Virtual sound card needs to be manually restarted.</source>
        <translation>Set. The virtual sound card needs to be restarted by hand.</translation>
    </message>
    <message>
        <source>设置成功，即将关闭窗口</source>
        <translation>Set successfully. The window closes shortly.</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>设置成功，即将重启</source>
        <translation>Set successfully. The device restarts now.</translation>
    </message>
    <message>
        <source>重启失败</source>
        <translation>Restart failed</translation>
    </message>
    <message>
        <source>设备配置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>传输流</source>
        <translation>Streams</translation>
    </message>
    <message>
        <source>音频处理</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>DSP</source>
        <translation>DSP</translation>
    </message>
    <message>
        <source>通道音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>延迟统计</source>
        <translation>Latency</translation>
    </message>
    <message>
        <source>时钟日志</source>
        <translation>Clock log</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Not Support DSP</source>
        <translation>Not Support DSP</translation>
    </message>
    <message>
        <source>Not Support</source>
        <translation>Not Support</translation>
    </message>
    <message>
        <source>设备信息</source>
        <translation>Device information</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>Tips：The name cannot contain special characters.</source>
        <translation>Tips: The name cannot contain special characters.</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>设备类型</source>
        <translation>Device type</translation>
    </message>
    <message>
        <source>修改类型</source>
        <translation>Edit type</translation>
    </message>
    <message>
        <source>采样率</source>
        <translation>Sample rate</translation>
    </message>
    <message>
        <source>包时间</source>
        <translation>Packet time</translation>
    </message>
    <message>
        <source>网络延迟</source>
        <translation>Network delay</translation>
    </message>
    <message>
        <source>Sample Bit Depth</source>
        <translation>Sample bit depth</translation>
    </message>
    <message>
        <source>管理设备锁</source>
        <translation>Manage lock</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <source>IP地址:</source>
        <translation>IP address:</translation>
    </message>
    <message>
        <source>固定本地IP</source>
        <translation>Link-local IP</translation>
    </message>
    <message>
        <source>DHCP设置:</source>
        <translation>DHCP:</translation>
    </message>
    <message>
        <source>重置IP设置</source>
        <translation>Reset IP</translation>
    </message>
    <message>
        <source>子网掩码:</source>
        <translation>Subnet mask:</translation>
    </message>
    <message>
        <source>DNS服务器:</source>
        <translation>DNS server:</translation>
    </message>
    <message>
        <source>网关:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>IP2:</source>
        <translation>IP2:</translation>
    </message>
    <message>
        <source>IP3:</source>
        <translation>IP3:</translation>
    </message>
</context>
<context>
    <name>InformationDialog</name>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>输入密码:</source>
        <translation>Enter password:</translation>
    </message>
    <message>
        <source>是否进入离线模式？</source>
        <translation>Enter offline mode?</translation>
    </message>
    <message>
        <source>是否加载上次保存？</source>
        <translation>Load the last saved project?</translation>
    </message>
    <message>
        <source>上次保存的离线工程无法读取，已另存为 %1，离线工程从空白开始。</source>
        <translation>The last saved offline project could not be read. It was kept as %1 and the offline project starts empty.</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>Import succeeded</translation>
    </message>
    <message>
        <source>上次保存的离线工程 %1 超过 %2 MB，未读取，已另存为 %3，离线工程从空白开始。</source>
        <translation>The last saved offline project %1 is larger than %2 MB and was not read. It was kept as %3 and the offline project starts empty.</translation>
    </message>
    <message>
        <source>取消：从空白工程开始，上次保存的工程保持不变；新工程添加设备后，上次的工程另存为带日期的副本。</source>
        <translation>Cancel: start empty. The saved project stays, kept as a dated copy once you add devices.</translation>
    </message>
</context>
<context>
    <name>MyThread</name>
    <message>
        <source>网络繁忙，设置未发送到 %1</source>
        <translation>Network busy: the change was not sent to %1</translation>
    </message>
    <message>
        <source>连接已断开，设置未发送到 %1</source>
        <translation>The connection was lost before the change could leave: it was not sent to %1</translation>
    </message>
    <message>
        <source>设备已加锁</source>
        <translation>Device locked</translation>
    </message>
    <message>
        <source>路由设置失败</source>
        <translation>Route not set</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>设备地址已改变，设置未发送到 %1</source>
        <translation>The device moved to another address before the change could leave: it was not sent to %1</translation>
    </message>
</context>
<context>
    <name>RebootDialog</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>%1 已存在，是否替换？</source>
        <translation>%1 already exists. Do you want to replace it?</translation>
    </message>
</context>
<context>
    <name>SelectNetDialog</name>
    <message>
        <source>Choose NetWorkCard</source>
        <translation>Choose network adapter</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TopMenuForm</name>
    <message>
        <source>  菜单</source>
        <translation>  Menu</translation>
    </message>
    <message>
        <source>  设备路由</source>
        <translation>  Routing</translation>
    </message>
    <message>
        <source>  网络信息</source>
        <translation>  Network info</translation>
    </message>
    <message>
        <source>  设备参数</source>
        <translation>  Parameters</translation>
    </message>
    <message>
        <source>  设备电平</source>
        <translation>  Levels</translation>
    </message>
    <message>
        <source>  离线设计</source>
        <translation>  Offline design</translation>
    </message>
    <message>
        <source>  退出离线模式</source>
        <translation>  Leave offline mode</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>En/中</source>
        <translation>En/中</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>设置网卡</source>
        <translation>Network adapter</translation>
    </message>
    <message>
        <source>UpgradeFirmware</source>
        <translation>Upgrade firmware</translation>
    </message>
    <message>
        <source>维护工具</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <source>加载配置</source>
        <translation>Load project</translation>
    </message>
    <message>
        <source>导出配置</source>
        <translation>Export project</translation>
    </message>
    <message>
        <source>请先退出离线模式再切换翻译</source>
        <translation>Leave offline mode before switching the language</translation>
    </message>
    <message>
        <source>正在加载配置到设备，请稍后再试</source>
        <translation>A project is being loaded onto the devices. Try again later.</translation>
    </message>
    <message>
        <source>选择配置文件</source>
        <translation>Choose a project file</translation>
    </message>
    <message>
        <source>打开文件出错</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>配置文件不合法</source>
        <translation>The project file is not valid</translation>
    </message>
    <message>
        <source>无法打开文件:</source>
        <translation>Cannot save the file: </translation>
    </message>
    <message>
        <source>是否保存并退出离线模式？</source>
        <translation>Save and leave offline mode?</translation>
    </message>
    <message>
        <source>是否不保存并退出离线模式？</source>
        <translation>Leave offline mode without saving?</translation>
    </message>
    <message>
        <source>文件 %1 超过 %2 MB，未读取</source>
        <translation>The file %1 is larger than %2 MB and was not read</translation>
    </message>
    <message>
        <source>上次保存的工程已另存为同一文件夹中的 %1</source>
        <translation>The last saved project was kept in the same folder as %1</translation>
    </message>
</context>
<context>
    <name>TranslucentLock</name>
    <message>
        <source>Press ctrl + 0 to unlock</source>
        <translation>Press ctrl + 0 to unlock</translation>
    </message>
</context>
<context>
    <name>TransparentLock</name>
    <message>
        <source>Press ctrl + 0 to unlock</source>
        <translation>Press ctrl + 0 to unlock</translation>
    </message>
</context>
<context>
    <name>reasonToMessage</name>
    <message>
        <source>设置失败,设备已上锁</source>
        <translation>Failed: the device is locked</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Password error</translation>
    </message>
</context>
<context>
    <name>ValueBoxes</name>
    <message>
        <source>%1 超出范围 %2</source>
        <translation>%1 is out of range %2</translation>
    </message>
    <message>
        <source>%1 超出精度：最多 %2 位小数</source>
        <translation>%1 has too many decimals: at most %2</translation>
    </message>
    <message>
        <source>最多 %1 个字符</source>
        <translation>At most %1 characters</translation>
    </message>
</context>
</TS>
