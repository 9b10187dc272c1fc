<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>DspMatrixForm</name>
    <message>
        <source>清除所有路由</source>
        <translation>Clear all routes</translation>
    </message>
    <message>
        <source>重置全部增益</source>
        <translation>Reset all gains</translation>
    </message>
    <message>
        <source>全部增益共享</source>
        <translation>Share all gains</translation>
    </message>
    <message>
        <source>取消增益共享</source>
        <translation>Cancel gain share</translation>
    </message>
    <message>
        <source>输入跳转到：</source>
        <translation>Go to input:</translation>
    </message>
    <message>
        <source>输出跳转到：</source>
        <translation>Go to output:</translation>
    </message>
    <message>
        <source>设备已加锁</source>
        <translation>The device is locked</translation>
    </message>
    <message>
        <source>置0</source>
        <translation>Set to 0 dB</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Out</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>In</translation>
    </message>
    <message>
        <source>只完成了一部分：设备已断开，其余更改未发送</source>
        <translation>Only partly done: the device is not connected, the rest was not sent</translation>
    </message>
    <message>
        <source>只完成了一部分：设备没有确认全部更改</source>
        <translation>Only partly done: the device did not confirm every change</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set successfully</translation>
    </message>
</context>
</TS>
