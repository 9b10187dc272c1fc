<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>FormChannelVoice</name>
    <message>
        <source>静音</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>话放增益</source>
        <translation>话放增益</translation>
    </message>
    <message>
        <source>幻象电源</source>
        <translation>幻象电源</translation>
    </message>
</context>
<context>
    <name>NewDelayCounter</name>
    <message>
        <source>  平均延迟(微秒)</source>
        <translation>  平均延迟(微秒)</translation>
    </message>
    <message>
        <source>  最大延迟(微秒)</source>
        <translation>  最大延迟(微秒)</translation>
    </message>
    <message>
        <source>  统计总数</source>
        <translation>  统计总数</translation>
    </message>
    <message>
        <source>清除数据</source>
        <translation>清除数据</translation>
    </message>
    <message>
        <source>暂无活跃通道</source>
        <translation>暂无活跃通道</translation>
    </message>
    <message>
        <source>清除失败</source>
        <translation>清除失败</translation>
    </message>
</context>
<context>
    <name>channelVoice</name>
    <message>
        <source>输入通道</source>
        <translation>输入通道</translation>
    </message>
    <message>
        <source>输出通道</source>
        <translation>输出通道</translation>
    </message>
    <message>
        <source>Analog jump to:</source>
        <translation>模拟跳转到:</translation>
    </message>
    <message>
        <source>Net jump to:</source>
        <translation>网络跳转到:</translation>
    </message>
    <message>
        <source>设置失败,名字不能为空</source>
        <translation>设置失败,名字不能为空</translation>
    </message>
    <message>
        <source>设置失败,名字不能有特殊字符</source>
        <translation>设置失败,名字不能有特殊字符</translation>
    </message>
    <message>
        <source>设置失败,名字不能太长</source>
        <translation>设置失败,名字不能太长</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>设置成功</translation>
    </message>
    <message>
        <source>获取物理通道电平失败，是否重新获取？</source>
        <translation>获取物理通道电平失败，是否重新获取？</translation>
    </message>
    <message>
        <source>获取网络通道电平失败，是否重新获取？</source>
        <translation>获取网络通道电平失败，是否重新获取？</translation>
    </message>
    <message>
        <source>获取物理通道增益失败，是否重新获取？</source>
        <translation>获取物理通道增益失败，是否重新获取？</translation>
    </message>
    <message>
        <source>获取静音失败，是否重新获取？</source>
        <translation>获取静音失败，是否重新获取？</translation>
    </message>
</context>
</TS>
