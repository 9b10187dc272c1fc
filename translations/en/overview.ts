<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>ClockForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>修改失败</source>
        <translation>Change failed</translation>
    </message>
</context>
<context>
    <name>ClockItemForm</name>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>设备类型</source>
        <translation>Device type</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>IP地址</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>同步状态</source>
        <translation>Sync state</translation>
    </message>
    <message>
        <source>主/从</source>
        <translation>Role</translation>
    </message>
    <message>
        <source>修改时钟优先级</source>
        <translation>Change the clock priority</translation>
    </message>
    <message>
        <source>发送/接受带宽</source>
        <translation>Recv/Send bandwidth</translation>
    </message>
</context>
<context>
    <name>DevVolumeItemForm</name>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
</context>
<context>
    <name>DevVolumeTitleForm</name>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>模拟输入(dBFS)</source>
        <translation>Analog in (dBFS)</translation>
    </message>
    <message>
        <source>网络输入(dBFS)</source>
        <translation>Network in (dBFS)</translation>
    </message>
    <message>
        <source>模拟输出(dBFS)</source>
        <translation>Analog out (dBFS)</translation>
    </message>
    <message>
        <source>网络输出(dBFS)</source>
        <translation>Network out (dBFS)</translation>
    </message>
</context>
<context>
    <name>DialogChangePriority</name>
    <message>
        <source>时钟优先级</source>
        <translation>Clock priority</translation>
    </message>
    <message>
        <source>时 钟 优 先 级</source>
        <translation>Clock priority</translation>
    </message>
    <message>
        <source>0-255, 0&gt;255</source>
        <translation>0-255</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请输入规定的数字,范围0-255</source>
        <translation>Please enter a number from 0 to 255</translation>
    </message>
</context>
<context>
    <name>FormClockTitle</name>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>设备类型</source>
        <translation>Device type</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>IP地址</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>同步状态</source>
        <translation>Sync state</translation>
    </message>
    <message>
        <source>主/从</source>
        <translation>Role</translation>
    </message>
    <message>
        <source>时钟优先级</source>
        <translation>Clock priority</translation>
    </message>
    <message>
        <source>Recv/Send Bandwidth</source>
        <translation>Recv/Send Bandwidth</translation>
    </message>
</context>
<context>
    <name>FormNetTitle</name>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>设备类型</source>
        <translation>Device type</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>Device ID</translation>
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
        <translation>Latency</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>运行时间</source>
        <translation>Uptime</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Ascending</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Descending</translation>
    </message>
</context>
<context>
    <name>NetStateForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>NetStateItemForm</name>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>设备类型</source>
        <translation>Device type</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>Device ID</translation>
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
        <translation>Latency</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>运行时间</source>
        <translation>Uptime</translation>
    </message>
</context>
</TS>
