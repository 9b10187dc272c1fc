<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Provisioning</name>
    <message>
        <source>设备信息未刷新，请重新点击</source>
        <translation>Device information not refreshed, click again</translation>
    </message>
    <message>
        <source>I2S配置文件不存在，请拷贝配置文件到对应目录</source>
        <translation>I2S configuration file missing, copy it into its folder</translation>
    </message>
    <message>
        <source>DSP配置文件不存在，请拷贝配置文件到对应目录</source>
        <translation>DSP configuration file missing, copy it into its folder</translation>
    </message>
    <message>
        <source>设备ID后缀不能为空</source>
        <translation>The device ID suffix must not be empty</translation>
    </message>
    <message>
        <source>开启控制失败</source>
        <translation>Enabling control failed</translation>
    </message>
    <message>
        <source>修改类型失败</source>
        <translation>Changing the type failed</translation>
    </message>
    <message>
        <source>修改名称失败</source>
        <translation>Changing the name failed</translation>
    </message>
    <message>
        <source>修改I2S配置失败</source>
        <translation>Changing the I2S configuration failed</translation>
    </message>
    <message>
        <source>修改DSP配置失败</source>
        <translation>Changing the DSP configuration failed</translation>
    </message>
</context>
</TS>
