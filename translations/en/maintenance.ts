<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ShowMemoryDialog</name>
    <message>
        <source>内存</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>devtest</name>
    <message>
        <source>运行时间:</source>
        <translation>Elapsed Time:</translation>
    </message>
    <message>
        <source>Mac地址:</source>
        <translation>MAC address:</translation>
    </message>
    <message>
        <source>版本:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>温度:</source>
        <translation>Temperature:</translation>
    </message>
    <message>
        <source>Mac地址：</source>
        <translation>MAC address: </translation>
    </message>
    <message>
        <source>版本：</source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>温度：</source>
        <translation>Temperature: </translation>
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
        <translation>Enter the administrator password:</translation>
    </message>
    <message>
        <source>密码错误!</source>
        <translation>Wrong password!</translation>
    </message>
    <message>
        <source>确定重启设备？</source>
        <translation>Restart the device?</translation>
    </message>
    <message>
        <source>恢复出厂设置会删除全部用户配置，确认恢复？</source>
        <translation>Restoring the factory settings deletes every user setting. Restore?</translation>
    </message>
    <message>
        <source>恢复成功，需要重启设备，立即重启？</source>
        <translation>Restored. The device must restart. Restart now?</translation>
    </message>
    <message>
        <source>主机名无效</source>
        <translation>Invalid host name</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set successfully</translation>
    </message>
    <message>
        <source>该设备不支持修改配置</source>
        <translation>This device does not support changing its configuration</translation>
    </message>
    <message>
        <source>配置为空</source>
        <translation>Configuration is empty</translation>
    </message>
    <message>
        <source>设备的配置在读取后已改变，现显示其当前配置：请检查后再修改</source>
        <translation>The device&apos;s configuration changed since it was read; it is shown as it is now: check it and modify again</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>Set successfully, effective after reboot, whether immediately reboot?</source>
        <translation>Set successfully, effective after reboot, whether immediately reboot?</translation>
    </message>
    <message>
        <source>端口无效</source>
        <translation>Invalid port</translation>
    </message>
    <message>
        <source>地址无效</source>
        <translation>Invalid address</translation>
    </message>
    <message>
        <source>地址无效，请输入四段十进制数字，如 192.0.2.10</source>
        <translation>Invalid address: type four decimal numbers, such as 192.0.2.10</translation>
    </message>
    <message>
        <source>停止串口LED闪烁</source>
        <translation>Stop UART LED Blinking</translation>
    </message>
    <message>
        <source>开启串口LED闪烁</source>
        <translation>Start UART LED Blinking</translation>
    </message>
    <message>
        <source>系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>其他设置</source>
        <translation>Other Settings</translation>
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
        <translation>Elapsed Time</translation>
    </message>
    <message>
        <source>MAC地址</source>
        <translation>MAC Address</translation>
    </message>
    <message>
        <source>GPIO输出高电平</source>
        <translation>GPIO Output High Level</translation>
    </message>
    <message>
        <source>恢复出厂设置</source>
        <translation>Factory Reset</translation>
    </message>
    <message>
        <source>重启设备</source>
        <translation>Reboot</translation>
    </message>
    <message>
        <source>主机名:</source>
        <translation>Host name:</translation>
    </message>
    <message>
        <source>查看内存</source>
        <translation>Show Memory</translation>
    </message>
    <message>
        <source>模拟输入通道数</source>
        <translation>Analog inputs</translation>
    </message>
    <message>
        <source>模拟输出通道数</source>
        <translation>Analog outputs</translation>
    </message>
    <message>
        <source>网络输入通道数</source>
        <translation>Network inputs</translation>
    </message>
    <message>
        <source>网络输出通道数</source>
        <translation>Network outputs</translation>
    </message>
    <message>
        <source>采样率</source>
        <translation>Sample rate</translation>
    </message>
    <message>
        <source>音频格式</source>
        <translation>Audio format</translation>
    </message>
    <message>
        <source>音频格式类型</source>
        <translation>Audio format variant</translation>
    </message>
    <message>
        <source>主时钟频率</source>
        <translation>Master clock (Hz)</translation>
    </message>
    <message>
        <source>左右时钟反向</source>
        <translation>LR clock inverted</translation>
    </message>
    <message>
        <source>位时钟反向</source>
        <translation>Bit clock inverted</translation>
    </message>
    <message>
        <source>选择要编辑的GPIO</source>
        <translation>Choose the GPIO to edit</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>控制类型</source>
        <translation>Control type</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>触发方式</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>程式</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>输入通道</source>
        <translation>Input channel</translation>
    </message>
    <message>
        <source>输出通道</source>
        <translation>Output channel</translation>
    </message>
    <message>
        <source>增益步进</source>
        <translation>Gain step</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>已生效</source>
        <translation>In effect</translation>
    </message>
    <message>
        <source>未生效</source>
        <translation>Not in effect</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>路由</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>高电平触发</source>
        <translation>High-level trigger</translation>
    </message>
    <message>
        <source>低电平触发</source>
        <translation>Low-level trigger</translation>
    </message>
    <message>
        <source>程式%1</source>
        <translation>Program %1</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved successfully</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>GPIO输出低电平</source>
        <translation>GPIO Output Low Level</translation>
    </message>
    <message>
        <source>不能超过128字符</source>
        <translation>At most 128 characters</translation>
    </message>
    <message>
        <source>获取失败</source>
        <translation>Reading failed</translation>
    </message>
    <message>
        <source>运行时间：</source>
        <translation>Elapsed Time: </translation>
    </message>
    <message>
        <source>Cur Freq:</source>
        <translation>Cur Freq:</translation>
    </message>
    <message>
        <source>CPU Freq:</source>
        <translation>CPU Freq:</translation>
    </message>
    <message>
        <source>No Message</source>
        <translation>No Message</translation>
    </message>
    <message>
        <source>UDP Send</source>
        <translation>UDP Send</translation>
    </message>
    <message>
        <source>UDP Recv</source>
        <translation>UDP Recv</translation>
    </message>
    <message>
        <source>Ip:</source>
        <translation>Ip:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>SetCtl</source>
        <translation>SetCtl</translation>
    </message>
    <message>
        <source>Current Config:</source>
        <translation>Current Config:</translation>
    </message>
    <message>
        <source>Refresh config</source>
        <translation>Refresh config</translation>
    </message>
    <message>
        <source>Modify config</source>
        <translation>Modify config</translation>
    </message>
    <message>
        <source>Custom DSP config</source>
        <translation>Custom DSP config</translation>
    </message>
</context>
</TS>
