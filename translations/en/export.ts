<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>OnlineExportJob</name>
    <message>
        <source> ：获取通道名称失败:</source>
        <translation> : reading channel names failed: </translation>
    </message>
    <message>
        <source> ：程式 %1 未导出: %2</source>
        <translation> : program %1 not exported: %2</translation>
    </message>
    <message>
        <source>应答的程式名不符</source>
        <translation>the answer names another program</translation>
    </message>
    <message>
        <source>不是合法的配置</source>
        <translation>not a valid configuration</translation>
    </message>
    <message>
        <source>旧版本配置无法转换</source>
        <translation>the old-version configuration cannot be converted</translation>
    </message>
    <message>
        <source>配置与设备不符</source>
        <translation>the configuration does not fit the device</translation>
    </message>
    <message>
        <source>导出在线设备开始...设备数量为</source>
        <translation>Exporting online devices... devices: </translation>
    </message>
    <message>
        <source> 开始解析...</source>
        <translation> reading...</translation>
    </message>
    <message>
        <source> 导出完成</source>
        <translation> export done</translation>
    </message>
    <message>
        <source> ：设备已离线，未导出</source>
        <translation> : the device is offline, not exported</translation>
    </message>
    <message>
        <source> ：获取Ip失败:</source>
        <translation> : reading the address failed: </translation>
    </message>
    <message>
        <source> 获取IP成功</source>
        <translation> address read</translation>
    </message>
    <message>
        <source> ：获取ptp dscp,流dscp失败:</source>
        <translation> : reading PTP DSCP and stream DSCP failed: </translation>
    </message>
    <message>
        <source> 获取ptp成功</source>
        <translation> PTP settings read</translation>
    </message>
    <message>
        <source> ：获取静音失败:</source>
        <translation> : reading mutes failed: </translation>
    </message>
    <message>
        <source> ：获取增益失败:</source>
        <translation> : reading gains failed: </translation>
    </message>
    <message>
        <source> 获取静音成功</source>
        <translation> mutes read</translation>
    </message>
    <message>
        <source> 获取增益成功</source>
        <translation> gains read</translation>
    </message>
    <message>
        <source> ：获取通道增益和幻象电源失败:</source>
        <translation> : reading mic gains and phantom power failed: </translation>
    </message>
    <message>
        <source> 获取通道增益和幻象电源成功</source>
        <translation> mic gains and phantom power read</translation>
    </message>
    <message>
        <source> ：tcp连接失败，dsp配置导出失败</source>
        <translation> : TCP connection failed, DSP configuration not exported</translation>
    </message>
    <message>
        <source> 设置usb通道数成功</source>
        <translation> USB channel counts read</translation>
    </message>
    <message>
        <source> ：获取dsp配置失败:</source>
        <translation> : reading the DSP program list failed: </translation>
    </message>
    <message>
        <source> ：设置dsp配置失败:</source>
        <translation> : reading a DSP program failed: </translation>
    </message>
    <message>
        <source> 获取dsp配置列表成功</source>
        <translation> DSP program list read</translation>
    </message>
    <message>
        <source> ：获取上次加载失败:</source>
        <translation> : reading the last loaded program failed: </translation>
    </message>
    <message>
        <source> 设置dsp上次加载成功</source>
        <translation> last loaded DSP program read</translation>
    </message>
    <message>
        <source>  ：获取当前配置失败:</source>
        <translation> : reading the live configuration failed: </translation>
    </message>
    <message>
        <source> 设置当前dsp配置成功</source>
        <translation> live DSP configuration read</translation>
    </message>
    <message>
        <source>开始写入文件...</source>
        <translation>Writing the file...</translation>
    </message>
    <message>
        <source>文件写入失败：</source>
        <translation>Writing the file failed: </translation>
    </message>
    <message>
        <source>导出在线设备结束</source>
        <translation>Export of online devices finished</translation>
    </message>
</context>
<context>
    <name>SelectParametersForm</name>
    <message>
        <source>设备信息</source>
        <translation>Device information</translation>
    </message>
    <message>
        <source>设备参数</source>
        <translation>Device parameters</translation>
    </message>
    <message>
        <source>网络配置</source>
        <translation>Network settings</translation>
    </message>
    <message>
        <source>路由配置</source>
        <translation>Routes</translation>
    </message>
    <message>
        <source>DSP</source>
        <translation>DSP</translation>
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
        <translation>PTP clock priority</translation>
    </message>
    <message>
        <source>PTP Dscp 优先级</source>
        <translation>PTP DSCP priority</translation>
    </message>
    <message>
        <source>流 Dscp 优先级</source>
        <translation>Stream DSCP priority</translation>
    </message>
    <message>
        <source>IP 地址配置</source>
        <translation>IP address settings</translation>
    </message>
    <message>
        <source>设备路由</source>
        <translation>Device routes</translation>
    </message>
    <message>
        <source>选择导出设备</source>
        <translation>Devices to export</translation>
    </message>
    <message>
        <source>选择导入设备</source>
        <translation>Devices to import</translation>
    </message>
    <message>
        <source>选择导出参数</source>
        <translation>Parameters to export</translation>
    </message>
    <message>
        <source>选择导入参数</source>
        <translation>Parameters to import</translation>
    </message>
    <message>
        <source>确认导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>确认导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>加载离线存档</source>
        <translation>Load offline archive</translation>
    </message>
    <message>
        <source>导出离线存档</source>
        <translation>Export offline archive</translation>
    </message>
    <message>
        <source>导出在线存档</source>
        <translation>Export online archive</translation>
    </message>
    <message>
        <source>存档不保存麦克风增益和幻象电源，请手动设置。</source>
        <translation>Archiving does not preserve mic gain/phantom power – configure manually.</translation>
    </message>
    <message>
        <source>在线设备列表</source>
        <translation>Online devices</translation>
    </message>
    <message>
        <source>请至少选择一个设备</source>
        <translation>Select at least one device</translation>
    </message>
    <message>
        <source>请至少选择一个参数</source>
        <translation>Select at least one parameter</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>文件创建失败</source>
        <translation>The file cannot be created</translation>
    </message>
    <message>
        <source>导出异常，请尝试重新导出</source>
        <translation>Export stalled, please export again</translation>
    </message>
    <message>
        <source>导出成功</source>
        <translation>Export succeeded</translation>
    </message>
    <message>
        <source>文件写入失败</source>
        <translation>Writing the file failed</translation>
    </message>
    <message>
        <source>导出失败设备数量：%1</source>
        <translation>Export failed for %1 device(s)</translation>
    </message>
</context>
</TS>
