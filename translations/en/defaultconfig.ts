<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ModifyDefaultDspDialog</name>
    <message>
        <source>设备已离开原地址，默认配置未确认</source>
        <translation>The device left its address; the default configuration is not confirmed</translation>
    </message>
    <message>
        <source>连接失败，请关闭设备详情窗口重新打开</source>
        <translation>Connection failed. Close the device window and open it again.</translation>
    </message>
    <message>
        <source>本设备通道数：</source>
        <translation>Channels of this device:</translation>
    </message>
    <message>
        <source>输入通道数：</source>
        <translation>Inputs:</translation>
    </message>
    <message>
        <source>输出通道数：</source>
        <translation>Outputs:</translation>
    </message>
    <message>
        <source>采样率：</source>
        <translation>Sample rate:</translation>
    </message>
    <message>
        <source>高级配置（可选）</source>
        <translation>Advanced configuration (optional)</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>设置为默认</source>
        <translation>Set as default</translation>
    </message>
    <message>
        <source>导出到文件</source>
        <translation>Export to file</translation>
    </message>
    <message>
        <source>本设备通道信息: 模拟输入</source>
        <translation>This device: analog inputs </translation>
    </message>
    <message>
        <source>通道，网络输入</source>
        <translation>, network inputs </translation>
    </message>
    <message>
        <source>通道，模拟输出</source>
        <translation>, analog outputs </translation>
    </message>
    <message>
        <source>通道，网络输出</source>
        <translation>, network outputs </translation>
    </message>
    <message>
        <source>, 采样率:</source>
        <translation>, sample rate: </translation>
    </message>
    <message>
        <source>命令解析异常</source>
        <translation>Command cannot be parsed</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>设置成功,重启后生效,是否立刻重启？</source>
        <translation>Set. It takes effect after a restart. Restart now?</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Ch </translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>*.dt</source>
        <translation>*.dt</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>导出成功</source>
        <translation>Exported</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
</context>
</TS>
