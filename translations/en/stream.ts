<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>FormStreamRoute</name>
    <message>
        <source>创建</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Create routing</source>
        <translation>Create routing</translation>
    </message>
    <message>
        <source>Unicast routing</source>
        <translation>Unicast routing</translation>
    </message>
    <message>
        <source>Multicast routing</source>
        <translation>Multicast routing</translation>
    </message>
</context>
<context>
    <name>McastWidget</name>
    <message>
        <source>Mcast</source>
        <translation>Mcast</translation>
    </message>
    <message>
        <source>组播流详情</source>
        <translation>Multicast stream details</translation>
    </message>
    <message>
        <source>组播名称：</source>
        <translation>Stream name:</translation>
    </message>
    <message>
        <source>设备IP：</source>
        <translation>Device IP:</translation>
    </message>
    <message>
        <source>设备ID：</source>
        <translation>Device ID:</translation>
    </message>
    <message>
        <source>设备名称：</source>
        <translation>Device name:</translation>
    </message>
    <message>
        <source>地址/端口：</source>
        <translation>Address/Port:</translation>
    </message>
    <message>
        <source>通道：</source>
        <translation>Channels:</translation>
    </message>
</context>
<context>
    <name>stream</name>
    <message>
        <source>组播流</source>
        <translation>Multicast</translation>
    </message>
    <message>
        <source>单播流</source>
        <translation>Unicast</translation>
    </message>
    <message>
        <source>创建组播流</source>
        <translation>Create multicast stream</translation>
    </message>
    <message>
        <source>组播流名称</source>
        <translation>Stream name</translation>
    </message>
    <message>
        <source>若要兼容其他协议，名字不能包含中文</source>
        <translation>For other protocols, use no Chinese characters</translation>
    </message>
    <message>
        <source>目标地址</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>自动分配</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>IP地址和端口</source>
        <translation>IP address and port</translation>
    </message>
    <message>
        <source>选择通道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>创建</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IP端口</source>
        <translation>IP:Port</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>组播流总数：</source>
        <translation>Multicast streams: </translation>
    </message>
    <message>
        <source>创建成功</source>
        <translation>Created successfully</translation>
    </message>
    <message>
        <source>创建结果未知</source>
        <translation>Outcome of the creation unknown</translation>
    </message>
    <message>
        <source>请选择要删除的组播</source>
        <translation>Select the streams to delete</translation>
    </message>
    <message>
        <source>删除组播流？</source>
        <translation>Delete the multicast streams?</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Deleted successfully</translation>
    </message>
    <message>
        <source>设备未应答</source>
        <translation>The device did not answer</translation>
    </message>
    <message>
        <source>删除通道路由？</source>
        <translation>Delete the channel&apos;s route?</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set successfully</translation>
    </message>
    <message>
        <source>组播流名称不能为空</source>
        <translation>The stream name cannot be empty</translation>
    </message>
    <message>
        <source>至少选中一个通道加入组播流</source>
        <translation>Choose at least one channel for the stream</translation>
    </message>
    <message>
        <source>请输入正确的ip</source>
        <translation>Enter a valid IP</translation>
    </message>
    <message>
        <source>请输入端口号</source>
        <translation>Enter the port</translation>
    </message>
    <message>
        <source>名字不能重复</source>
        <translation>The name is already used</translation>
    </message>
    <message>
        <source>达到流上限</source>
        <translation>Too many channels for one stream</translation>
    </message>
    <message>
        <source>达到组播上限</source>
        <translation>Reach Stream Limit</translation>
    </message>
</context>
<context>
    <name>ShowStreamInfoDialog</name>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>详情</source>
        <translation>Details</translation>
    </message>
</context>
</TS>
