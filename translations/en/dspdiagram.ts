<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ChannelItemForm</name>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>程式名称</source>
        <translation>Program name</translation>
    </message>
</context>
<context>
    <name>DiagramStripBase</name>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>设置失败,名字不能为空</source>
        <translation>Set failed, the name cannot be empty</translation>
    </message>
    <message>
        <source>设置失败,名字不能有特殊字符</source>
        <translation>Set failed, the name cannot contain special characters</translation>
    </message>
    <message>
        <source>设置失败,名字不能太长</source>
        <translation>Set failed, the name is too long</translation>
    </message>
    <message>
        <source>是否取消链接？</source>
        <translation>Unlink these channels?</translation>
    </message>
    <message>
        <source>是否确定链接？</source>
        <translation>Link these channels?</translation>
    </message>
</context>
<context>
    <name>DspDiagramForm</name>
    <message>
        <source>Add AEC Channels</source>
        <translation>Add AEC Channels</translation>
    </message>
    <message>
        <source>Add AutoMixer</source>
        <translation>Add AutoMixer</translation>
    </message>
    <message>
        <source>Diy</source>
        <translation>Diy</translation>
    </message>
    <message>
        <source>Save Diy</source>
        <translation>Save Diy</translation>
    </message>
    <message>
        <source>Revoke All Modifications</source>
        <translation>Revoke All Modifications</translation>
    </message>
    <message>
        <source>autoMixer config</source>
        <translation>autoMixer config</translation>
    </message>
    <message>
        <source>aec config</source>
        <translation>aec config</translation>
    </message>
    <message>
        <source>加载成功</source>
        <translation>Loaded</translation>
    </message>
    <message>
        <source>保存配置成功</source>
        <translation>Configuration saved</translation>
    </message>
    <message>
        <source>保存配置失败</source>
        <translation>Failed to save the configuration</translation>
    </message>
    <message>
        <source>设置失败，请重新设置</source>
        <translation>Set failed, please try again</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set successfully</translation>
    </message>
    <message>
        <source>链接失败</source>
        <translation>Link failed</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Set failed</translation>
    </message>
    <message>
        <source>设置增益失败</source>
        <translation>Failed to set gain</translation>
    </message>
    <message>
        <source>设置静音失败</source>
        <translation>Failed to set mute</translation>
    </message>
    <message>
        <source>设置反向失败</source>
        <translation>Failed to set inverse</translation>
    </message>
    <message>
        <source>展开全部DSP</source>
        <translation>Expand all DSP</translation>
    </message>
    <message>
        <source>收起全部DSP</source>
        <translation>Collapse all DSP</translation>
    </message>
    <message>
        <source>加载通道程式</source>
        <translation>Load channel program</translation>
    </message>
    <message>
        <source>管理通道程式</source>
        <translation>Manage channel programs</translation>
    </message>
    <message>
        <source>加入组</source>
        <translation>Join group</translation>
    </message>
    <message>
        <source>移除组</source>
        <translation>Leave group</translation>
    </message>
    <message>
        <source>%1段</source>
        <translation>%1 band(s)</translation>
    </message>
    <message>
        <source>%1组</source>
        <translation>Group %1</translation>
    </message>
    <message>
        <source>话筒配置</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>跳转到：</source>
        <translation>Jump to:</translation>
    </message>
    <message>
        <source>程式1</source>
        <translation>Program 1</translation>
    </message>
    <message>
        <source>程式2</source>
        <translation>Program 2</translation>
    </message>
    <message>
        <source>程式3</source>
        <translation>Program 3</translation>
    </message>
    <message>
        <source>AEC</source>
        <translation>AEC</translation>
    </message>
    <message>
        <source>AutoMixer</source>
        <translation>AutoMixer</translation>
    </message>
    <message>
        <source>NOISEGATE</source>
        <translation>NOISEGATE</translation>
    </message>
    <message>
        <source>EQ(</source>
        <translation>EQ(</translation>
    </message>
    <message>
        <source>band)</source>
        <translation>band)</translation>
    </message>
    <message>
        <source>HPF</source>
        <translation>HPF</translation>
    </message>
    <message>
        <source>LPF</source>
        <translation>LPF</translation>
    </message>
    <message>
        <source>DELAY(</source>
        <translation>DELAY(</translation>
    </message>
    <message>
        <source>s)</source>
        <translation>s)</translation>
    </message>
    <message>
        <source>FBE</source>
        <translation>FBE</translation>
    </message>
    <message>
        <source>COMPRESS</source>
        <translation>COMPRESS</translation>
    </message>
    <message>
        <source>LIMIT</source>
        <translation>LIMIT</translation>
    </message>
    <message>
        <source>FIR(</source>
        <translation>FIR(</translation>
    </message>
    <message>
        <source>maxTaps)</source>
        <translation>maxTaps)</translation>
    </message>
    <message>
        <source>SIGNALGEN</source>
        <translation>SIGNALGEN</translation>
    </message>
    <message>
        <source>EXPAND</source>
        <translation>EXPAND</translation>
    </message>
    <message>
        <source>CHAEC</source>
        <translation>CHAEC</translation>
    </message>
    <message>
        <source>DUCKER</source>
        <translation>DUCKER</translation>
    </message>
    <message>
        <source>Matrix</source>
        <translation>Matrix</translation>
    </message>
    <message>
        <source>Set/Cancel Bypass</source>
        <translation>Set/Cancel Bypass</translation>
    </message>
    <message>
        <source>Copy Function Parameters</source>
        <translation>Copy Function Parameters</translation>
    </message>
    <message>
        <source>Paste Function Parameters</source>
        <translation>Paste Function Parameters</translation>
    </message>
    <message>
        <source>Delete Function</source>
        <translation>Delete Function</translation>
    </message>
    <message>
        <source>Copy Channel Parameters</source>
        <translation>Copy Channel Parameters</translation>
    </message>
    <message>
        <source>Paste Channel Parameters</source>
        <translation>Paste Channel Parameters</translation>
    </message>
    <message>
        <source>Delete Channel</source>
        <translation>Delete Channel</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
</context>
<context>
    <name>FormSendList</name>
    <message>
        <source>增益共享</source>
        <translation>Gain sharing</translation>
    </message>
</context>
</TS>
