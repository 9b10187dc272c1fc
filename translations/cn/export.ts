<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>OnlineExportJob</name>
    <message>
        <source> ：获取通道名称失败:</source>
        <translation> ：获取通道名称失败:</translation>
    </message>
    <message>
        <source> ：程式 %1 未导出: %2</source>
        <translation> ：程式 %1 未导出: %2</translation>
    </message>
    <message>
        <source>应答的程式名不符</source>
        <translation>应答的程式名不符</translation>
    </message>
    <message>
        <source>不是合法的配置</source>
        <translation>不是合法的配置</translation>
    </message>
    <message>
        <source>旧版本配置无法转换</source>
        <translation>旧版本配置无法转换</translation>
    </message>
    <message>
        <source>配置与设备不符</source>
        <translation>配置与设备不符</translation>
    </message>
    <message>
        <source>导出在线设备开始...设备数量为</source>
        <translation>导出在线设备开始...设备数量为</translation>
    </message>
    <message>
        <source> 开始解析...</source>
        <translation> 开始解析...</translation>
    </message>
    <message>
        <source> 导出完成</source>
        <translation> 导出完成</translation>
    </message>
    <message>
        <source> ：设备已离线，未导出</source>
        <translation> ：设备已离线，未导出</translation>
    </message>
    <message>
        <source> ：获取Ip失败:</source>
        <translation> ：获取Ip失败:</translation>
    </message>
    <message>
        <source> 获取IP成功</source>
        <translation> 获取IP成功</translation>
    </message>
    <message>
        <source> ：获取ptp dscp,流dscp失败:</source>
        <translation> ：获取ptp dscp,流dscp失败:</translation>
    </message>
    <message>
        <source> 获取ptp成功</source>
        <translation> 获取ptp成功</translation>
    </message>
    <message>
        <source> ：获取静音失败:</source>
        <translation> ：获取静音失败:</translation>
    </message>
    <message>
        <source> ：获取增益失败:</source>
        <translation> ：获取增益失败:</translation>
    </message>
    <message>
        <source> 获取静音成功</source>
        <translation> 获取静音成功</translation>
    </message>
    <message>
        <source> 获取增益成功</source>
        <translation> 获取增益成功</translation>
    </message>
    <message>
        <source> ：获取通道增益和幻象电源失败:</source>
        <translation> ：获取通道增益和幻象电源失败:</translation>
    </message>
    <message>
        <source> 获取通道增益和幻象电源成功</source>
        <translation> 获取通道增益和幻象电源成功</translation>
    </message>
    <message>
        <source> ：tcp连接失败，dsp配置导出失败</source>
        <translation> ：tcp连接失败，dsp配置导出失败</translation>
    </message>
    <message>
        <source> 设置usb通道数成功</source>
        <translation> 设置usb通道数成功</translation>
    </message>
    <message>
        <source> ：获取dsp配置失败:</source>
        <translation> ：获取dsp配置失败:</translation>
    </message>
    <message>
        <source> ：设置dsp配置失败:</source>
        <translation> ：设置dsp配置失败:</translation>
    </message>
    <message>
        <source> 获取dsp配置列表成功</source>
        <translation> 获取dsp配置列表成功</translation>
    </message>
    <message>
        <source> ：获取上次加载失败:</source>
        <translation> ：获取上次加载失败:</translation>
    </message>
    <message>
        <source> 设置dsp上次加载成功</source>
        <translation> 设置dsp上次加载成功</translation>
    </message>
    <message>
        <source>  ：获取当前配置失败:</source>
        <translation>  ：获取当前配置失败:</translation>
    </message>
    <message>
        <source> 设置当前dsp配置成功</source>
        <translation> 设置当前dsp配置成功</translation>
    </message>
    <message>
        <source>开始写入文件...</source>
        <translation>开始写入文件...</translation>
    </message>
    <message>
        <source>文件写入失败：</source>
        <translation>文件写入失败：</translation>
    </message>
    <message>
        <source>导出在线设备结束</source>
        <translation>导出在线设备结束</translation>
    </message>
</context>
<context>
    <name>SelectParametersForm</name>
    <message>
        <source>设备信息</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>设备参数</source>
        <translation>设备参数</translation>
    </message>
    <message>
        <source>网络配置</source>
        <translation>网络配置</translation>
    </message>
    <message>
        <source>路由配置</source>
        <translation>路由配置</translation>
    </message>
    <message>
        <source>DSP</source>
        <translation>DSP</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>通道名称</source>
        <translation>通道名称</translation>
    </message>
    <message>
        <source>通道增益</source>
        <translation>通道增益</translation>
    </message>
    <message>
        <source>采样率</source>
        <translation>采样率</translation>
    </message>
    <message>
        <source>采样深度</source>
        <translation>采样深度</translation>
    </message>
    <message>
        <source>网络延迟</source>
        <translation>网络延迟</translation>
    </message>
    <message>
        <source>包大小</source>
        <translation>包大小</translation>
    </message>
    <message>
        <source>PTP 时钟优先级</source>
        <translation>PTP 时钟优先级</translation>
    </message>
    <message>
        <source>PTP Dscp 优先级</source>
        <translation>PTP Dscp 优先级</translation>
    </message>
    <message>
        <source>流 Dscp 优先级</source>
        <translation>流 Dscp 优先级</translation>
    </message>
    <message>
        <source>IP 地址配置</source>
        <translation>IP 地址配置</translation>
    </message>
    <message>
        <source>设备路由</source>
        <translation>设备路由</translation>
    </message>
    <message>
        <source>选择导出设备</source>
        <translation>选择导出设备</translation>
    </message>
    <message>
        <source>选择导入设备</source>
        <translation>选择导入设备</translation>
    </message>
    <message>
        <source>选择导出参数</source>
        <translation>选择导出参数</translation>
    </message>
    <message>
        <source>选择导入参数</source>
        <translation>选择导入参数</translation>
    </message>
    <message>
        <source>确认导出</source>
        <translation>确认导出</translation>
    </message>
    <message>
        <source>确认导入</source>
        <translation>确认导入</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>加载离线存档</source>
        <translation>加载离线存档</translation>
    </message>
    <message>
        <source>导出离线存档</source>
        <translation>导出离线存档</translation>
    </message>
    <message>
        <source>导出在线存档</source>
        <translation>导出在线存档</translation>
    </message>
    <message>
        <source>存档不保存麦克风增益和幻象电源，请手动设置。</source>
        <translation>存档不保存麦克风增益和幻象电源，请手动设置。</translation>
    </message>
    <message>
        <source>在线设备列表</source>
        <translation>在线设备列表</translation>
    </message>
    <message>
        <source>请至少选择一个设备</source>
        <translation>请至少选择一个设备</translation>
    </message>
    <message>
        <source>请至少选择一个参数</source>
        <translation>请至少选择一个参数</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>导出失败</translation>
    </message>
    <message>
        <source>文件创建失败</source>
        <translation>文件创建失败</translation>
    </message>
    <message>
        <source>导出异常，请尝试重新导出</source>
        <translation>导出异常，请尝试重新导出</translation>
    </message>
    <message>
        <source>导出成功</source>
        <translation>导出成功</translation>
    </message>
    <message>
        <source>文件写入失败</source>
        <translation>文件写入失败</translation>
    </message>
    <message>
        <source>导出失败设备数量：%1</source>
        <translation>导出失败设备数量：%1</translation>
    </message>
</context>
</TS>
