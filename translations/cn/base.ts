<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DevWin</name>
    <message>
        <source> 离线模式</source>
        <translation> 离线模式</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>已断开</translation>
    </message>
    <message>
        <source>address in question</source>
        <translation>地址待确认</translation>
    </message>
    <message>
        <source>also announced from %1</source>
        <translation>%1 也以此设备通告</translation>
    </message>
    <message>
        <source>announced from two addresses: %1 and %2</source>
        <translation>此设备以 %1 和 %2 两个地址通告</translation>
    </message>
</context>
<context>
    <name>DeviceWindow</name>
    <message>
        <source>设备已是此名称，未发送</source>
        <translation>设备已是此名称，未发送</translation>
    </message>
    <message>
        <source>设备已是此采样率，未发送</source>
        <translation>设备已是此采样率，未发送</translation>
    </message>
    <message>
        <source>设备已是此位深，未发送</source>
        <translation>设备已是此位深，未发送</translation>
    </message>
    <message>
        <source>自动获取</source>
        <translation>自动获取</translation>
    </message>
    <message>
        <source>手动设置</source>
        <translation>手动设置</translation>
    </message>
    <message>
        <source>是否切换到自动ip？</source>
        <translation>是否切换到自动ip？</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>提交</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>已设置，请关闭页面刷新设备</source>
        <translation>已设置，请关闭页面刷新设备</translation>
    </message>
    <message>
        <source>Please close the page and refresh the device.</source>
        <translation>已设置，请关闭页面刷新设备</translation>
    </message>
    <message>
        <source>ip不能为空</source>
        <translation>ip不能为空</translation>
    </message>
    <message>
        <source>子网掩码不能为空</source>
        <translation>子网掩码不能为空</translation>
    </message>
    <message>
        <source>DNS不能为空</source>
        <translation>DNS不能为空</translation>
    </message>
    <message>
        <source>Valid: 1-223</source>
        <translation>DNS首段有效范围: 1-223</translation>
    </message>
    <message>
        <source>网关不能为空</source>
        <translation>网关不能为空</translation>
    </message>
    <message>
        <source>请输入正确的IP，范围0-255</source>
        <translation>请输入正确的IP，范围0-255</translation>
    </message>
    <message>
        <source>请输入正确的IP2，范围0-255</source>
        <translation>请输入正确的IP2，范围0-255</translation>
    </message>
    <message>
        <source>请输入正确的IP3，范围0-255</source>
        <translation>请输入正确的IP3，范围0-255</translation>
    </message>
    <message>
        <source>请输入正确的子网掩码，范围0-255</source>
        <translation>请输入正确的子网掩码，范围0-255</translation>
    </message>
    <message>
        <source>请输入正确的DNS，范围0-255</source>
        <translation>请输入正确的DNS，范围0-255</translation>
    </message>
    <message>
        <source>请输入正确的网关，范围0-255</source>
        <translation>请输入正确的网关，范围0-255</translation>
    </message>
    <message>
        <source>ip地址和子网掩码可能不匹配，是否确认修改？</source>
        <translation>ip地址和子网掩码可能不匹配，是否确认修改？</translation>
    </message>
    <message>
        <source>IP地址未修改</source>
        <translation>IP地址未修改</translation>
    </message>
    <message>
        <source>设置固定IP地址为:</source>
        <translation>设置固定IP地址为:</translation>
    </message>
    <message>
        <source>, 是否确认？</source>
        <translation>, 是否确认？</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>设置成功</translation>
    </message>
    <message>
        <source>重置IP后，请手动刷新设备列表</source>
        <translation>重置IP后，请手动刷新设备列表</translation>
    </message>
    <message>
        <source>固件版本低。请升级固件到3.1.0及以上或使用3.1.30及以下版本GUI打开。</source>
        <translation>固件版本低。请升级固件到3.1.0及以上或使用3.1.30及以下版本GUI打开。</translation>
    </message>
    <message>
        <source>设置失败,名字不能为空</source>
        <translation>设置失败,名字不能为空</translation>
    </message>
    <message>
        <source>设置失败，不能包含特殊字符</source>
        <translation>设置失败，不能包含特殊字符</translation>
    </message>
    <message>
        <source>设置失败，长度不能过长</source>
        <translation>设置失败，长度不能过长</translation>
    </message>
    <message>
        <source>提示:名字不能为空</source>
        <translation>提示:名字不能为空</translation>
    </message>
    <message>
        <source>提示:名字不能有特殊字符</source>
        <translation>提示:名字不能有特殊字符</translation>
    </message>
    <message>
        <source>提示:名字不能太长</source>
        <translation>提示:名字不能太长</translation>
    </message>
    <message>
        <source>重启设备才可生效，是否修改并重启？</source>
        <translation>重启设备才可生效，是否修改并重启？</translation>
    </message>
    <message>
        <source>切换采样率将加载采样率对应默认配置,是否切换?</source>
        <translation>切换采样率将加载采样率对应默认配置,是否切换?</translation>
    </message>
    <message>
        <source>切换后将删除%1个其他采样率的已存程序,是否继续?</source>
        <translation>切换后将删除%1个其他采样率的已存程序,是否继续?</translation>
    </message>
    <message>
        <source>网络延时不能小于包时间的4倍,请先修改网络延时</source>
        <translation>网络延时不能小于包时间的4倍,请先修改网络延时</translation>
    </message>
    <message>
        <source>网络延时不能小于包时间的4倍</source>
        <translation>网络延时不能小于包时间的4倍</translation>
    </message>
    <message>
        <source>Set Sample Bit Depth Succ!</source>
        <translation>采样位深设置成功</translation>
    </message>
    <message>
        <source>复制成功</source>
        <translation>复制成功</translation>
    </message>
    <message>
        <source>复制失败</source>
        <translation>复制失败</translation>
    </message>
    <message>
        <source>Set Sample Bit Depth Failed!</source>
        <translation>采样位深设置失败</translation>
    </message>
    <message>
        <source>Set succ, Virtual sound card needs to be manually restarted.</source>
        <translation>设置成功，虚拟声卡需要手动重启。</translation>
    </message>
    <message>
        <source>设置成功，即将关闭窗口</source>
        <translation>设置成功，即将关闭窗口</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>设置失败</translation>
    </message>
    <message>
        <source>设置成功，即将重启</source>
        <translation>设置成功，即将重启</translation>
    </message>
    <message>
        <source>重启失败</source>
        <translation>重启失败</translation>
    </message>
    <message>
        <source>设备配置</source>
        <translation>设备配置</translation>
    </message>
    <message>
        <source>传输流</source>
        <translation>传输流</translation>
    </message>
    <message>
        <source>音频处理</source>
        <translation>音频处理</translation>
    </message>
    <message>
        <source>DSP</source>
        <translation>DSP</translation>
    </message>
    <message>
        <source>通道音量</source>
        <translation>通道音量</translation>
    </message>
    <message>
        <source>延迟统计</source>
        <translation>延迟统计</translation>
    </message>
    <message>
        <source>时钟日志</source>
        <translation>时钟日志</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Not Support DSP</source>
        <translation>不支持DSP</translation>
    </message>
    <message>
        <source>Not Support</source>
        <translation>不支持</translation>
    </message>
    <message>
        <source>设备信息</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>Tips：The name cannot contain special characters.</source>
        <translation>提示：名字不能包含特殊字符。</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>设备ID</translation>
    </message>
    <message>
        <source>设备类型</source>
        <translation>设备类型</translation>
    </message>
    <message>
        <source>修改类型</source>
        <translation>修改类型</translation>
    </message>
    <message>
        <source>采样率</source>
        <translation>采样率</translation>
    </message>
    <message>
        <source>包时间</source>
        <translation>包时间</translation>
    </message>
    <message>
        <source>网络延迟</source>
        <translation>网络延迟</translation>
    </message>
    <message>
        <source>Sample Bit Depth</source>
        <translation>采样位深</translation>
    </message>
    <message>
        <source>管理设备锁</source>
        <translation>管理设备锁</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>设备地址</translation>
    </message>
    <message>
        <source>IP地址:</source>
        <translation>IP地址:</translation>
    </message>
    <message>
        <source>固定本地IP</source>
        <translation>固定本地IP</translation>
    </message>
    <message>
        <source>DHCP设置:</source>
        <translation>DHCP设置:</translation>
    </message>
    <message>
        <source>重置IP设置</source>
        <translation>重置IP设置</translation>
    </message>
    <message>
        <source>子网掩码:</source>
        <translation>子网掩码:</translation>
    </message>
    <message>
        <source>DNS服务器:</source>
        <translation>DNS服务器:</translation>
    </message>
    <message>
        <source>网关:</source>
        <translation>网关:</translation>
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
        <translation>提示</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>输入密码:</source>
        <translation>输入密码:</translation>
    </message>
    <message>
        <source>是否进入离线模式？</source>
        <translation>是否进入离线模式？</translation>
    </message>
    <message>
        <source>是否加载上次保存？</source>
        <translation>是否加载上次保存？</translation>
    </message>
    <message>
        <source>上次保存的离线工程无法读取，已另存为 %1，离线工程从空白开始。</source>
        <translation>上次保存的离线工程无法读取，已另存为 %1，离线工程从空白开始。</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>导入成功</translation>
    </message>
    <message>
        <source>上次保存的离线工程 %1 超过 %2 MB，未读取，已另存为 %3，离线工程从空白开始。</source>
        <translation>上次保存的离线工程 %1 超过 %2 MB，未读取，已另存为 %3，离线工程从空白开始。</translation>
    </message>
    <message>
        <source>取消：从空白工程开始，上次保存的工程保持不变；新工程添加设备后，上次的工程另存为带日期的副本。</source>
        <translation>取消：从空白工程开始，上次保存的工程保持不变；新工程添加设备后，上次的工程另存为带日期的副本。</translation>
    </message>
</context>
<context>
    <name>MyThread</name>
    <message>
        <source>网络繁忙，设置未发送到 %1</source>
        <translation>网络繁忙，设置未发送到 %1</translation>
    </message>
    <message>
        <source>连接已断开，设置未发送到 %1</source>
        <translation>连接已断开，设置未发送到 %1</translation>
    </message>
    <message>
        <source>设备已加锁</source>
        <translation>设备已加锁</translation>
    </message>
    <message>
        <source>路由设置失败</source>
        <translation>路由设置失败</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>设备地址已改变，设置未发送到 %1</source>
        <translation>设备地址已改变，设置未发送到 %1</translation>
    </message>
</context>
<context>
    <name>RebootDialog</name>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>%1 已存在，是否替换？</source>
        <translation>%1 已存在，是否替换？</translation>
    </message>
</context>
<context>
    <name>SelectNetDialog</name>
    <message>
        <source>Choose NetWorkCard</source>
        <translation>选择网卡</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>TopMenuForm</name>
    <message>
        <source>  菜单</source>
        <translation>  菜单</translation>
    </message>
    <message>
        <source>  设备路由</source>
        <translation>  设备路由</translation>
    </message>
    <message>
        <source>  网络信息</source>
        <translation>  网络信息</translation>
    </message>
    <message>
        <source>  设备参数</source>
        <translation>  设备参数</translation>
    </message>
    <message>
        <source>  设备电平</source>
        <translation>  设备电平</translation>
    </message>
    <message>
        <source>  离线设计</source>
        <translation>  离线设计</translation>
    </message>
    <message>
        <source>  退出离线模式</source>
        <translation>  退出离线模式</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>En/中</source>
        <translation>En/中</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>设置网卡</source>
        <translation>设置网卡</translation>
    </message>
    <message>
        <source>UpgradeFirmware</source>
        <translation>升级固件</translation>
    </message>
    <message>
        <source>维护工具</source>
        <translation>维护工具</translation>
    </message>
    <message>
        <source>加载配置</source>
        <translation>加载配置</translation>
    </message>
    <message>
        <source>导出配置</source>
        <translation>导出配置</translation>
    </message>
    <message>
        <source>请先退出离线模式再切换翻译</source>
        <translation>请先退出离线模式再切换翻译</translation>
    </message>
    <message>
        <source>正在加载配置到设备，请稍后再试</source>
        <translation>正在加载配置到设备，请稍后再试</translation>
    </message>
    <message>
        <source>选择配置文件</source>
        <translation>选择配置文件</translation>
    </message>
    <message>
        <source>打开文件出错</source>
        <translation>打开文件出错</translation>
    </message>
    <message>
        <source>配置文件不合法</source>
        <translation>配置文件不合法</translation>
    </message>
    <message>
        <source>无法打开文件:</source>
        <translation>无法打开文件:</translation>
    </message>
    <message>
        <source>是否保存并退出离线模式？</source>
        <translation>是否保存并退出离线模式？</translation>
    </message>
    <message>
        <source>是否不保存并退出离线模式？</source>
        <translation>是否不保存并退出离线模式？</translation>
    </message>
    <message>
        <source>文件 %1 超过 %2 MB，未读取</source>
        <translation>文件 %1 超过 %2 MB，未读取</translation>
    </message>
    <message>
        <source>上次保存的工程已另存为同一文件夹中的 %1</source>
        <translation>上次保存的工程已另存为同一文件夹中的 %1</translation>
    </message>
</context>
<context>
    <name>TranslucentLock</name>
    <message>
        <source>Press ctrl + 0 to unlock</source>
        <translation>按 Ctrl + 0 解锁</translation>
    </message>
</context>
<context>
    <name>TransparentLock</name>
    <message>
        <source>Press ctrl + 0 to unlock</source>
        <translation>按 Ctrl + 0 解锁</translation>
    </message>
</context>
<context>
    <name>reasonToMessage</name>
    <message>
        <source>设置失败,设备已上锁</source>
        <translation>设置失败,设备已上锁</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>密码错误</translation>
    </message>
</context>
<context>
    <name>ValueBoxes</name>
    <message>
        <source>%1 超出范围 %2</source>
        <translation>%1 超出范围 %2</translation>
    </message>
    <message>
        <source>%1 超出精度：最多 %2 位小数</source>
        <translation>%1 超出精度：最多 %2 位小数</translation>
    </message>
    <message>
        <source>最多 %1 个字符</source>
        <translation>最多 %1 个字符</translation>
    </message>
</context>
</TS>
