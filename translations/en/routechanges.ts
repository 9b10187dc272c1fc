<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CellRouteForm</name>
    <message>
        <source>采样率不同不能创建路由</source>
        <translation>Sample rates differ, the route cannot be created</translation>
    </message>
    <message>
        <source>two device not same network, want to set routing?</source>
        <translation>The two devices are not in the same network. Set the route anyway?</translation>
    </message>
    <message>
        <source>组播由本设备创建，不能创建路由</source>
        <translation>The multicast stream is sent by this device, the route cannot be created</translation>
    </message>
    <message>
        <source>虚拟声卡不能作为接收设备</source>
        <translation>A virtual sound card cannot be a receiving device</translation>
    </message>
</context>
</TS>
