<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DspDiagramForm</name>
    <message>
        <source>读取配置失败</source>
        <translation>Failed to read the configuration</translation>
    </message>
    <message>
        <source>是否确定保存？</source>
        <translation>Save the changes?</translation>
    </message>
    <message>
        <source>是否确定撤回？</source>
        <translation>Revoke all changes?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>该设备不支持自定义功能!</source>
        <translation>This device does not support custom editing!</translation>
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
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>输入管理密码:</source>
        <translation>Enter the management code:</translation>
    </message>
    <message>
        <source>密码错误!</source>
        <translation>Wrong code!</translation>
    </message>
    <message>
        <source>CPU资源不足</source>
        <translation>Not enough DSP resources</translation>
    </message>
    <message>
        <source>AEC_</source>
        <translation>AEC_</translation>
    </message>
    <message>
        <source>AGC_</source>
        <translation>AGC_</translation>
    </message>
    <message>
        <source>ANS_</source>
        <translation>ANS_</translation>
    </message>
    <message>
        <source>AutoMixer_</source>
        <translation>AutoMixer_</translation>
    </message>
    <message>
        <source>只允许添加一个HPF</source>
        <translation>Only one HPF is allowed</translation>
    </message>
    <message>
        <source>只允许添加一个LPF</source>
        <translation>Only one LPF is allowed</translation>
    </message>
    <message>
        <source>只允许添加一个EQ</source>
        <translation>Only one EQ is allowed</translation>
    </message>
    <message>
        <source>只允许添加一个闪避</source>
        <translation>Only one ducker is allowed</translation>
    </message>
    <message>
        <source>每个通道最多1000个模块</source>
        <translation>A channel holds at most 1000 blocks</translation>
    </message>
    <message>
        <source>延时时长超过限制,不能添加</source>
        <translation>Not enough delay memory; the delay was not added</translation>
    </message>
    <message>
        <source>只能添加一个AEC</source>
        <translation>Only one AEC can be added</translation>
    </message>
    <message>
        <source>AutoMixer通道数已达上限</source>
        <translation>AutoMixer channels are at their limit</translation>
    </message>
    <message>
        <source>延时时长超过限制,不能粘贴延时</source>
        <translation>Not enough delay memory; delays were not pasted</translation>
    </message>
    </context>
<context>
    <name>FormAutoMixer</name>
    <message>
        <source>autoMixer</source>
        <translation>AutoMixer</translation>
    </message>
    <message>
        <source>自动混音通道数量</source>
        <translation>AutoMixer channel count</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
