<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AddressChoiceBar</name>
    <message>
        <source>Two hosts announce this device: %1 and %2. Nothing is sent to either until one of them stops announcing it, or you choose which address is the device.</source>
        <translation>有两台主机以此设备通告：%1 和 %2。在其中一台停止通告、或您选定哪个地址是此设备之前，不向任何一方发送。</translation>
    </message>
    <message>
        <source>Two hosts announce this device: %1 and %2. Waiting for %3 to announce itself.</source>
        <translation>有两台主机以此设备通告：%1 和 %2。正在等待 %3 再次通告。</translation>
    </message>
    <message>
        <source>You chose %1 as the device; %2 announces it as well and is sent nothing. While both announce, you may choose the other one instead.</source>
        <translation>您选定 %1 为此设备；%2 也以此设备通告，不向其发送。两者都在通告时，您可以改选另一个。</translation>
    </message>
    <message>
        <source>%1 is the device</source>
        <translation>%1 是此设备</translation>
    </message>
</context>
<context>
    <name>DeviceAccounts</name>
    <message>
        <source>%1 is back at %2: the fixed address %3 was not taken</source>
        <translation>%1 已回到 %2：未采用固定地址 %3</translation>
    </message>
</context>
</TS>
