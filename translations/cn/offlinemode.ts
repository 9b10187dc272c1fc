<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>OfflineData</name>
    <message>
        <source>以下设备的编号在文件中重复，已改用新编号：%1</source>
        <translation>以下设备的编号在文件中重复，已改用新编号：%1</translation>
    </message>
    <message>
        <source>以下设备在文件中的内容超出设备所能容纳的，多出的部分未读入：%1</source>
        <translation>以下设备在文件中的内容超出设备所能容纳的，多出的部分未读入：%1</translation>
    </message>
    <message>
        <source>以下 DSP 配置无法读取，已留为空配置：%1</source>
        <translation>以下 DSP 配置无法读取，已留为空配置：%1</translation>
    </message>
    <message>
        <source>第 %1 项</source>
        <translation>第 %1 项</translation>
    </message>
    <message>
        <source>DSP 部分</source>
        <translation>DSP 部分</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>磁盘空间不足</translation>
    </message>
    <message>
        <source>以下设备在文件中的地址无效，已留空（地址无效的组播流未读入）：%1</source>
        <translation>以下设备在文件中的地址无效，已留空（地址无效的组播流未读入）：%1</translation>
    </message>
</context>
<context>
    <name>OfflineTips</name>
    <message>
        <source>退出离线模式</source>
        <translation>退出离线模式</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>不保存</translation>
    </message>
</context>
</TS>
