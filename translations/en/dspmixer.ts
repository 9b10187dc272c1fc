<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>Channel</name>
    <message>
        <source>输入通道</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>输出通道</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>组增益</source>
        <translation>Groups</translation>
    </message>
</context>
<context>
    <name>DspChannelPage</name>
    <message>
        <source>离线模式下不能改动在线设备</source>
        <translation>Offline mode: the online device is not changed</translation>
    </message>
    <message>
        <source>Jump To:</source>
        <translation>Jump To:</translation>
    </message>
    <message>
        <source>设备已加锁</source>
        <translation>Device locked</translation>
    </message>
</context>
<context>
    <name>DspGroupForm</name>
    <message>
        <source>离线模式下不能改动在线设备</source>
        <translation>Offline mode: the online device is not changed</translation>
    </message>
    <message>
        <source>组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>设备已加锁</source>
        <translation>Device locked</translation>
    </message>
    <message>
        <source>设置失败,名字不能为空</source>
        <translation>Set failed, the name must not be empty</translation>
    </message>
    <message>
        <source>设置失败,名字不能有特殊字符</source>
        <translation>Set failed, the name must not contain special characters</translation>
    </message>
    <message>
        <source>设置失败,名字不能太长</source>
        <translation>Set failed, the name is too long</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set successfully</translation>
    </message>
    <message>
        <source>设置失败,请重新设置</source>
        <translation>Set failed, please set it again</translation>
    </message>
</context>
<context>
    <name>DspInChannelForm</name>
    <message>
        <source>输入</source>
        <translation>In</translation>
    </message>
    <message>
        <source>网络输入</source>
        <translation>Net In</translation>
    </message>
    <message>
        <source>autoMixer</source>
        <translation>AutoMixer</translation>
    </message>
    <message>
        <source>aec</source>
        <translation>AEC</translation>
    </message>
</context>
<context>
    <name>DspOutChannelForm</name>
    <message>
        <source>输出</source>
        <translation>Out</translation>
    </message>
    <message>
        <source>网络输出</source>
        <translation>Net Out</translation>
    </message>
</context>
<context>
    <name>FormChannel</name>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Invert</translation>
    </message>
</context>
<context>
    <name>FormGroup</name>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
</context>
</TS>
