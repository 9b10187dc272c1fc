<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>FormDevtest</name>
    <message>
        <source>Ptp Dscp 优先级（0~63）</source>
        <translation>Ptp Dscp priority (0~63)</translation>
    </message>
    <message>
        <source>Stream Dscp 优先级（0~63）</source>
        <translation>Stream Dscp priority (0~63)</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FormEditDevTypeDialog</name>
    <message>
        <source>输入设备类型：</source>
        <translation>Device type:</translation>
    </message>
    <message>
        <source>只能包含数字、字符、-、_，长度不能超过12</source>
        <translation>Letters, digits, &apos;-&apos; and &apos;_&apos; only, at most 12 characters</translation>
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
        <source>修改失败</source>
        <translation>Change failed</translation>
    </message>
    <message>
        <source>设备类型修改中...(大概10秒)</source>
        <translation>Changing the device type... (about 10 seconds)</translation>
    </message>
    <message>
        <source>修改成功并重启，请刷新列表</source>
        <translation>Changed; the device restarts. Please refresh the list</translation>
    </message>
</context>
<context>
    <name>ManageLock</name>
    <message>
        <source>管理设备锁</source>
        <translation>Manage device lock</translation>
    </message>
    <message>
        <source>设备路由</source>
        <translation>Device routes</translation>
    </message>
    <message>
        <source>设备详情</source>
        <translation>Device details</translation>
    </message>
    <message>
        <source>音频处理详情</source>
        <translation>Audio processing details</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>只读</source>
        <translation>Read-only</translation>
    </message>
    <message>
        <source>不可见</source>
        <translation>Hidden</translation>
    </message>
    <message>
        <source>详情只读</source>
        <translation>Details read-only</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ManagePasswd</name>
    <message>
        <source>请输入密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>新密码</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>确认密码</source>
        <translation>Confirm password</translation>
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
        <source>设置密码</source>
        <translation>Set a password</translation>
    </message>
    <message>
        <source>输入密码</source>
        <translation>Enter the password</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Change the password</translation>
    </message>
    <message>
        <source>密码不能为空</source>
        <translation>The password cannot be empty</translation>
    </message>
    <message>
        <source>两次密码输入不一致</source>
        <translation>The two passwords differ</translation>
    </message>
    <message>
        <source>密码中不能有空格</source>
        <translation>The password cannot contain spaces</translation>
    </message>
    <message>
        <source>修改密码成功</source>
        <translation>Password changed</translation>
    </message>
</context>
</TS>
