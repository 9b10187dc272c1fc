<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DspAutomixChForm</name>
    <message>
        <source>输入通道1</source>
        <translation>Input 1</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>直通</source>
        <translation>Bypass</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Always on</translation>
    </message>
    <message>
        <source>前置静音</source>
        <translation>Pre-mute</translation>
    </message>
    <message>
        <source>后置静音</source>
        <translation>Post-mute</translation>
    </message>
    <message>
        <source>优先级:</source>
        <translation>Priority:</translation>
    </message>
    <message>
        <source>处理前</source>
        <translation>Pre-process</translation>
    </message>
    <message>
        <source>处理后</source>
        <translation>Post-process</translation>
    </message>
    <message>
        <source>未开启</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>请求中</source>
        <translation>Requesting</translation>
    </message>
    <message>
        <source>已开启</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>DspAutomixForm</name>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Cpu is up limit, please reduce functions</source>
        <translation>Cpu is up limit, please reduce functions</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Set failed</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>最多选择%1个通道</source>
        <translation>Select at most %1 channels</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Conform</source>
        <translation>Conform</translation>
    </message>
    <message>
        <source>Selected Channels:</source>
        <translation>Selected Channels:</translation>
    </message>
    <message>
        <source>SetChannels</source>
        <translation>SetChannels</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Gate</source>
        <translation>Gate</translation>
    </message>
    <message>
        <source>Slope:</source>
        <translation>Slope:</translation>
    </message>
    <message>
        <source>ChNumLimit:</source>
        <translation>ChNumLimit:</translation>
    </message>
    <message>
        <source>NomAttenuate:</source>
        <translation>NomAttenuate:</translation>
    </message>
    <message>
        <source>LeaveLastOn:</source>
        <translation>LeaveLastOn:</translation>
    </message>
    <message>
        <source>DuckDb:</source>
        <translation>DuckDb:</translation>
    </message>
    <message>
        <source>DuckAttackMs:</source>
        <translation>DuckAttackMs:</translation>
    </message>
    <message>
        <source>DuckReleaseMs:</source>
        <translation>DuckReleaseMs:</translation>
    </message>
    <message>
        <source>DecayDb:</source>
        <translation>DecayDb:</translation>
    </message>
    <message>
        <source>TrigDb:</source>
        <translation>TrigDb:</translation>
    </message>
    <message>
        <source>HoldMs:</source>
        <translation>HoldMs:</translation>
    </message>
    <message>
        <source>AttackMs:</source>
        <translation>AttackMs:</translation>
    </message>
    <message>
        <source>ReleaseMs:</source>
        <translation>ReleaseMs:</translation>
    </message>
</context>
<context>
    <name>MicControlDialog</name>
    <message>
        <source>话筒参数控制</source>
        <translation>Microphone parameters</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>回声消除:</source>
        <translation>Echo cancellation:</translation>
    </message>
    <message>
        <source>1级</source>
        <translation>Level 1</translation>
    </message>
    <message>
        <source>2级</source>
        <translation>Level 2</translation>
    </message>
    <message>
        <source>3级</source>
        <translation>Level 3</translation>
    </message>
    <message>
        <source>自适应反馈抑制:</source>
        <translation>Feedback suppression:</translation>
    </message>
    <message>
        <source>%1级</source>
        <translation>Level %1</translation>
    </message>
    <message>
        <source>AI降噪:</source>
        <translation>AI noise reduction:</translation>
    </message>
    <message>
        <source>自动增益:</source>
        <translation>Automatic gain:</translation>
    </message>
    <message>
        <source>麦克风输入增益:</source>
        <translation>Microphone gain:</translation>
    </message>
    <message>
        <source>耳机信号源:</source>
        <translation>Earphone source:</translation>
    </message>
    <message>
        <source>远端信号</source>
        <translation>Far end</translation>
    </message>
    <message>
        <source>本地监听</source>
        <translation>Local monitor</translation>
    </message>
    <message>
        <source>本地参考信号增益:</source>
        <translation>Local reference gain:</translation>
    </message>
    <message>
        <source>远程参考信号增益:</source>
        <translation>Remote reference gain:</translation>
    </message>
    <message>
        <source>实时传译输入增益:</source>
        <translation>Interpreting input gain:</translation>
    </message>
    <message>
        <source>回声消除输出增益:</source>
        <translation>AEC output gain:</translation>
    </message>
    <message>
        <source>反馈抑制输出增益:</source>
        <translation>AFC output gain:</translation>
    </message>
    <message>
        <source>实时传译输出增益:</source>
        <translation>Interpreting output gain:</translation>
    </message>
    <message>
        <source>保存参数</source>
        <translation>Save parameters</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
</TS>
