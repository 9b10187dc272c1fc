<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>ArchiveLoadJob</name>
    <message>
        <source>名字未变，未发送</source>
        <translation>name unchanged, not sent</translation>
    </message>
    <message>
        <source>设备上存档中没有的程式保留: %1</source>
        <translation>Programs of the device that the archive does not hold are kept: %1</translation>
    </message>
    <message>
        <source>加载设备开始...</source>
        <translation>Loading devices...</translation>
    </message>
    <message>
        <source>设备 : </source>
        <translation>Device : </translation>
    </message>
    <message>
        <source> 开始加载...</source>
        <translation> loading...</translation>
    </message>
    <message>
        <source>请先手动修改设备 </source>
        <translation>Please first set device </translation>
    </message>
    <message>
        <source> 采样率为:</source>
        <translation> to the sample rate </translation>
    </message>
    <message>
        <source>设置名字成功</source>
        <translation>Name set</translation>
    </message>
    <message>
        <source>设置采样深度成功</source>
        <translation>Sample depth set</translation>
    </message>
    <message>
        <source>设置延时成功</source>
        <translation>Delay set</translation>
    </message>
    <message>
        <source>设置包时间成功</source>
        <translation>Packet time set</translation>
    </message>
    <message>
        <source>设置时钟优先级成功</source>
        <translation>PTP priority set</translation>
    </message>
    <message>
        <source>设置ptpDscp成功</source>
        <translation>PTP DSCP set</translation>
    </message>
    <message>
        <source>设置流dscp成功</source>
        <translation>Stream DSCP set</translation>
    </message>
    <message>
        <source>设置GPIO成功</source>
        <translation>GPIO set</translation>
    </message>
    <message>
        <source>设置通道名字成功</source>
        <translation>Channel names set</translation>
    </message>
    <message>
        <source>设置通道增益成功</source>
        <translation>Channel gains set</translation>
    </message>
    <message>
        <source>没有空闲的组播地址</source>
        <translation>no free multicast address</translation>
    </message>
    <message>
        <source>清除路由成功</source>
        <translation>Routes cleared</translation>
    </message>
    <message>
        <source>清除组播成功</source>
        <translation>Multicast streams cleared</translation>
    </message>
    <message>
        <source>创建组播成功</source>
        <translation>Multicast streams created</translation>
    </message>
    <message>
        <source>设置单播路由成功</source>
        <translation>Unicast routes set</translation>
    </message>
    <message>
        <source>请先修改设备</source>
        <translation>Please first set device </translation>
    </message>
    <message>
        <source>采样率为:</source>
        <translation> to the sample rate </translation>
    </message>
    <message>
        <source>删除当前配置成功</source>
        <translation>Stored configuration deleted</translation>
    </message>
    <message>
        <source>加载默认配置成功</source>
        <translation>Default configuration loaded</translation>
    </message>
    <message>
        <source>存档中没有第%1个配置</source>
        <translation>the archive holds no configuration %1</translation>
    </message>
    <message>
        <source>加载当前配置成功</source>
        <translation>Current configuration loaded</translation>
    </message>
    <message>
        <source>设置配置成功</source>
        <translation>Configuration set</translation>
    </message>
    <message>
        <source>设置组播路由成功</source>
        <translation>Multicast route set</translation>
    </message>
    <message>
        <source>存档中的IP地址无效: %1</source>
        <translation>invalid IP address in the archive: %1</translation>
    </message>
    <message>
        <source>设置ip成功</source>
        <translation>IP set</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>总耗时%1ms</source>
        <translation>Total time %1 ms</translation>
    </message>
    <message>
        <source>保存第%1配置成功</source>
        <translation>Program %1 saved</translation>
    </message>
    <message>
        <source>存档中没有此设备，未加载</source>
        <translation>not in the archive, not loaded</translation>
    </message>
    <message>
        <source>设备不在线，未加载</source>
        <translation>not online, not loaded</translation>
    </message>
    <message>
        <source>设备不在线，路由未设置</source>
        <translation>not online, routes not set</translation>
    </message>
    <message>
        <source>设备不在线，组播路由和IP未设置</source>
        <translation>not online, multicast routes and IP not set</translation>
    </message>
    <message>
        <source>存档中没有DSP配置，设备的DSP未改动</source>
        <translation>the archive holds no DSP configuration; the device's DSP is left as it is</translation>
    </message>
    <message>
        <source>存档中的DSP配置不适合此设备，设备的DSP未改动: %1</source>
        <translation>the archive's DSP configuration does not fit this device; the device's DSP is left as it is: %1</translation>
    </message>
    <message>
        <source>%1 ms 内无应答</source>
        <translation>no answer within %1 ms</translation>
    </message>
    <message>
        <source>发送失败</source>
        <translation>send failed</translation>
    </message>
    <message>
        <source>TCP连接失败</source>
        <translation>TCP connection failed</translation>
    </message>
    <message>
        <source>设备已离开该地址</source>
        <translation>the device left that address</translation>
    </message>
    <message>
        <source>应答前连接已断开</source>
        <translation>connection closed before the answer</translation>
    </message>
    <message>
        <source>应答长度错误</source>
        <translation>bad answer length</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>cancelled</translation>
    </message>
</context>
<context>
    <name>LoadOfflineDevForm</name>
    <message>
        <source>加载离线存档</source>
        <translation>Load Offline Archive</translation>
    </message>
    <message>
        <source>选择导入设备参数</source>
        <translation>Parameters to load</translation>
    </message>
    <message>
        <source>离线存档设备</source>
        <translation>Archived devices</translation>
    </message>
    <message>
        <source>选择在线设备</source>
        <translation>Online devices</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>存档不保存麦克风增益和幻象电源，请手动设置。</source>
        <translation>Archiving does not preserve mic gain/phantom power – configure manually.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确认加载</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>设备信息</source>
        <translation>Device info</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>通道名称</source>
        <translation>Channel names</translation>
    </message>
    <message>
        <source>通道增益</source>
        <translation>Channel gains</translation>
    </message>
    <message>
        <source>设备参数</source>
        <translation>Device parameters</translation>
    </message>
    <message>
        <source>采样率</source>
        <translation>Sample rate</translation>
    </message>
    <message>
        <source>采样深度</source>
        <translation>Sample depth</translation>
    </message>
    <message>
        <source>网络延迟</source>
        <translation>Network delay</translation>
    </message>
    <message>
        <source>包大小</source>
        <translation>Packet size</translation>
    </message>
    <message>
        <source>PTP 时钟优先级</source>
        <translation>PTP priority</translation>
    </message>
    <message>
        <source>PTP Dscp 优先级</source>
        <translation>PTP DSCP</translation>
    </message>
    <message>
        <source>流 Dscp 优先级</source>
        <translation>Stream DSCP</translation>
    </message>
    <message>
        <source>网络配置</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>IP 地址配置</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>路由配置</source>
        <translation>Routes</translation>
    </message>
    <message>
        <source>设备路由</source>
        <translation>Device routes</translation>
    </message>
    <message>
        <source>DSP</source>
        <translation>DSP</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set successfully</translation>
    </message>
    <message>
        <source>请选择要加载的设备</source>
        <translation>Please choose the devices to load</translation>
    </message>
    <message>
        <source>请至少选择一个参数</source>
        <translation>Please choose at least one parameter</translation>
    </message>
    <message>
        <source>刷新成功</source>
        <translation>Refreshed</translation>
    </message>
    <message>
        <source>加载成功</source>
        <translation>Loaded successfully</translation>
    </message>
    <message>
        <source>加载完成，%1项失败：%2</source>
        <translation>Load finished, %1 failed: %2</translation>
    </message>
</context>
<context>
    <name>OnlineDevForm</name>
    <message>
        <source>离线设备</source>
        <translation>Offline device</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
</TS>
