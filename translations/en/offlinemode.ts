<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>OfflineData</name>
    <message>
        <source>以下设备的编号在文件中重复，已改用新编号：%1</source>
        <translation>These device ids appear more than once in the file; the later devices were given new ids: %1</translation>
    </message>
    <message>
        <source>以下设备在文件中的内容超出设备所能容纳的，多出的部分未读入：%1</source>
        <translation>The file holds more for these devices than they can have; the rest was not read: %1</translation>
    </message>
    <message>
        <source>以下 DSP 配置无法读取，已留为空配置：%1</source>
        <translation>These DSP configurations could not be read and were left empty: %1</translation>
    </message>
    <message>
        <source>第 %1 项</source>
        <translation>entry %1</translation>
    </message>
    <message>
        <source>DSP 部分</source>
        <translation>DSP part</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>以下设备在文件中的地址无效，已留空（地址无效的组播流未读入）：%1</source>
        <translation>The file holds invalid addresses for these devices; they were left empty (multicast streams without a valid address were not read): %1</translation>
    </message>
</context>
<context>
    <name>OfflineTips</name>
    <message>
        <source>退出离线模式</source>
        <translation>Leave offline mode</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>Don&apos;t save</translation>
    </message>
</context>
</TS>
