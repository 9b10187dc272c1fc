<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CellRouteForm</name>
    <message>
        <source>采样率不同不能创建路由</source>
        <translation>采样率不同不能创建路由</translation>
    </message>
    <message>
        <source>two device not same network, want to set routing?</source>
        <translation>两台设备不在同一网段，是否仍然创建路由?</translation>
    </message>
    <message>
        <source>组播由本设备创建，不能创建路由</source>
        <translation>组播由本设备创建，不能创建路由</translation>
    </message>
    <message>
        <source>虚拟声卡不能作为接收设备</source>
        <translation>虚拟声卡不能作为接收设备</translation>
    </message>
</context>
</TS>
