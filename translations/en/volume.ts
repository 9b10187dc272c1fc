<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>FormChannelVoice</name>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>话放增益</source>
        <translation>Preamp gain</translation>
    </message>
    <message>
        <source>幻象电源</source>
        <translation>Phantom power</translation>
    </message>
</context>
<context>
    <name>NewDelayCounter</name>
    <message>
        <source>  平均延迟(微秒)</source>
        <translation>  Average delay (µs)</translation>
    </message>
    <message>
        <source>  最大延迟(微秒)</source>
        <translation>  Maximum delay (µs)</translation>
    </message>
    <message>
        <source>  统计总数</source>
        <translation>  Total packets</translation>
    </message>
    <message>
        <source>清除数据</source>
        <translation>Clear data</translation>
    </message>
    <message>
        <source>暂无活跃通道</source>
        <translation>There is no active stream</translation>
    </message>
    <message>
        <source>清除失败</source>
        <translation>Clearing failed</translation>
    </message>
</context>
<context>
    <name>channelVoice</name>
    <message>
        <source>输入通道</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>输出通道</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>Analog jump to:</source>
        <translation>Analog jump to:</translation>
    </message>
    <message>
        <source>Net jump to:</source>
        <translation>Net jump to:</translation>
    </message>
    <message>
        <source>设置失败,名字不能为空</source>
        <translation>Failed: the name must not be empty</translation>
    </message>
    <message>
        <source>设置失败,名字不能有特殊字符</source>
        <translation>Failed: the name must not contain special characters</translation>
    </message>
    <message>
        <source>设置失败,名字不能太长</source>
        <translation>Failed: the name is too long</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set successfully</translation>
    </message>
    <message>
        <source>获取物理通道电平失败，是否重新获取？</source>
        <translation>Reading the analog channel levels failed. Try again?</translation>
    </message>
    <message>
        <source>获取网络通道电平失败，是否重新获取？</source>
        <translation>Reading the network channel levels failed. Try again?</translation>
    </message>
    <message>
        <source>获取物理通道增益失败，是否重新获取？</source>
        <translation>Reading the analog channel gains failed. Try again?</translation>
    </message>
    <message>
        <source>获取静音失败，是否重新获取？</source>
        <translation>Reading the mutes failed. Try again?</translation>
    </message>
</context>
</TS>
