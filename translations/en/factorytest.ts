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
<context>
    <name>TestSignalDialog</name>
    <message>
        <source>通信错误</source>
        <translation>Communication error</translation>
    </message>
    <message>
        <source>已检测数量:</source>
        <translation>Passed:</translation>
    </message>
    <message>
        <source>重启成功</source>
        <translation>Restarted</translation>
    </message>
    <message>
        <source>重启失败</source>
        <translation>Restart failed</translation>
    </message>
    <message>
        <source>信号源设备：</source>
        <translation>Source:</translation>
    </message>
    <message>
        <source>信号源通道：</source>
        <translation>Source channel:</translation>
    </message>
    <message>
        <source>模拟输入1</source>
        <translation>Analog in 1</translation>
    </message>
    <message>
        <source>模拟输入2</source>
        <translation>Analog in 2</translation>
    </message>
    <message>
        <source>模拟输入3</source>
        <translation>Analog in 3</translation>
    </message>
    <message>
        <source>模拟输入4</source>
        <translation>Analog in 4</translation>
    </message>
    <message>
        <source>网络输入1</source>
        <translation>Network in 1</translation>
    </message>
    <message>
        <source>网络输入2</source>
        <translation>Network in 2</translation>
    </message>
    <message>
        <source>网络输入3</source>
        <translation>Network in 3</translation>
    </message>
    <message>
        <source>网络输入4</source>
        <translation>Network in 4</translation>
    </message>
    <message>
        <source>待测试设备：</source>
        <translation>Under test:</translation>
    </message>
    <message>
        <source>信号校准</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>①刷新设备</source>
        <translation>① Refresh</translation>
    </message>
    <message>
        <source>测试中...</source>
        <translation>Testing...</translation>
    </message>
    <message>
        <source>②开始测试</source>
        <translation>② Start</translation>
    </message>
    <message>
        <source>测试结果：</source>
        <translation>Result:</translation>
    </message>
    <message>
        <source>③完成测试并重启</source>
        <translation>③ Finish</translation>
    </message>
    <message>
        <source>待测设备类型：</source>
        <translation>Device type:</translation>
    </message>
    <message>
        <source>2通道设备</source>
        <translation>2 channels</translation>
    </message>
    <message>
        <source>4通道设备</source>
        <translation>4 channels</translation>
    </message>
    <message>
        <source>8通道设备</source>
        <translation>8 channels</translation>
    </message>
    <message>
        <source>16通道设备</source>
        <translation>16 channels</translation>
    </message>
    <message>
        <source>32通道设备</source>
        <translation>32 channels</translation>
    </message>
    <message>
        <source>初检</source>
        <translation>First</translation>
    </message>
    <message>
        <source>总检</source>
        <translation>Final</translation>
    </message>
    <message>
        <source>锁定/解锁</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>有无信号阈值：</source>
        <translation>Signal limit:</translation>
    </message>
    <message>
        <source>抵消合格阈值：</source>
        <translation>Cancel limit:</translation>
    </message>
    <message>
        <source>信号测试</source>
        <translation>Signal test</translation>
    </message>
    <message>
        <source>修改设备ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>刷新I2S配置</source>
        <translation>Refresh I2S files</translation>
    </message>
    <message>
        <source>刷新DSP配置</source>
        <translation>Refresh DSP files</translation>
    </message>
    <message>
        <source>修改I2S配置</source>
        <translation>I2S file</translation>
    </message>
    <message>
        <source>修改DSP配置</source>
        <translation>DSP file</translation>
    </message>
    <message>
        <source>指定设备ID</source>
        <translation>Fixed ID</translation>
    </message>
    <message>
        <source>刷新设备</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>待修改设备ID：</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>修改设备类型：</source>
        <translation>Device type:</translation>
    </message>
    <message>
        <source>修改设备ID前缀：</source>
        <translation>Device ID prefix:</translation>
    </message>
    <message>
        <source>修改设备ID后缀：</source>
        <translation>Device ID suffix:</translation>
    </message>
    <message>
        <source>修改I2S配置：</source>
        <translation>I2S file:</translation>
    </message>
    <message>
        <source>修改DSP配置：</source>
        <translation>DSP file:</translation>
    </message>
    <message>
        <source>开始修改</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>重启设备</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>通道%1=&gt;测试设备有路由时，网络输入唯一通道电平测试异常%2</source>
        <translation>Channel %1: with the route set, the network input level is not on this channel alone %2</translation>
    </message>
    <message>
        <source>通道%1=&gt;测试设备有路由时，网络输入通道电平异常%2</source>
        <translation>Channel %1: with the route set, the network input level is out of range %2</translation>
    </message>
    <message>
        <source>通道%1=&gt;测试设备有路由时，模拟输入唯一通道电平测试异常%2</source>
        <translation>Channel %1: with the route set, the analog input level is not on this channel alone %2</translation>
    </message>
    <message>
        <source>通道%1=&gt;测试设备有路由时，模拟输入通道电平异常%2</source>
        <translation>Channel %1: with the route set, the analog input level is out of range %2</translation>
    </message>
    <message>
        <source>通道%1=&gt;测试设备有路由时，网络输出唯一通道电平测试异常%2</source>
        <translation>Channel %1: with the route set, the network output level is not on this channel alone %2</translation>
    </message>
    <message>
        <source>通道%1=&gt;测试设备有路由时，网络输出通道电平异常%2</source>
        <translation>Channel %1: with the route set, the network output level is out of range %2</translation>
    </message>
    <message>
        <source>通道%1=&gt;测试设备有路由时，模拟输出唯一通道电平测试异常%2</source>
        <translation>Channel %1: with the route set, the analog output level is not on this channel alone %2</translation>
    </message>
    <message>
        <source>通道%1=&gt;测试设备有路由时，模拟输出通道电平异常%2</source>
        <translation>Channel %1: with the route set, the analog output level is out of range %2</translation>
    </message>
    <message>
        <source>请选择信号源或待测设备</source>
        <translation>Choose the source and the device under test</translation>
    </message>
    <message>
        <source>%1：未连接，未发送</source>
        <translation>%1: not connected, nothing sent</translation>
    </message>
    <message>
        <source>S1=&gt;信号源网络输入1电平异常</source>
        <translation>S1: source network input 1 level abnormal</translation>
    </message>
    <message>
        <source>S1=&gt;信号源模拟输出1电平异常</source>
        <translation>S1: source analog output 1 level abnormal</translation>
    </message>
    <message>
        <source>S1=&gt;信号源网络输出1电平异常</source>
        <translation>S1: source network output 1 level abnormal</translation>
    </message>
    <message>
        <source>S2=&gt;信号源网络输入1电平异常</source>
        <translation>S2: source network input 1 level abnormal</translation>
    </message>
    <message>
        <source>S2=&gt;测试设备模拟输入1电平异常</source>
        <translation>S2: device under test analog input 1 level abnormal</translation>
    </message>
    <message>
        <source>S2=&gt;测试设备网络输入1电平异常</source>
        <translation>S2: device under test network input 1 level abnormal</translation>
    </message>
    <message>
        <source>S2=&gt;测试设备模拟输出1电平异常</source>
        <translation>S2: device under test analog output 1 level abnormal</translation>
    </message>
    <message>
        <source>S2=&gt;测试设备网络输出1电平异常</source>
        <translation>S2: device under test network output 1 level abnormal</translation>
    </message>
    <message>
        <source>S2=&gt;测试设备模拟输入%1电平异常</source>
        <translation>S2: device under test analog input %1 level abnormal</translation>
    </message>
    <message>
        <source>S2=&gt;测试设备网络输入%1电平异常</source>
        <translation>S2: device under test network input %1 level abnormal</translation>
    </message>
    <message>
        <source>S2=&gt;测试设备模拟输出%1电平异常</source>
        <translation>S2: device under test analog output %1 level abnormal</translation>
    </message>
    <message>
        <source>S2=&gt;测试设备网络输出%1电平异常</source>
        <translation>S2: device under test network output %1 level abnormal</translation>
    </message>
    <message>
        <source>设备校准不正常, 抵消后最低电平: </source>
        <translation>Calibration failed, lowest level after cancellation: </translation>
    </message>
    <message>
        <source>DelayDots=%1，DelayDots2=%2，校准通过</source>
        <translation>DelayDots=%1, DelayDots2=%2, calibration passed</translation>
    </message>
    <message>
        <source>通道%1=&gt;信号源输出通道1电平异常%2</source>
        <translation>Channel %1: source output 1 level abnormal %2</translation>
    </message>
    <message>
        <source>通道%1=&gt;输入电平:%2dBFS，反相抵消后电平:%3dbFS, 测试通过.</source>
        <translation>Channel %1: input level %2 dBFS, after cancellation %3 dBFS, passed.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>检测到没有刷新设备，请先刷新设备</source>
        <translation>The devices were not refreshed; refresh them first</translation>
    </message>
    <message>
        <source>测试失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>测试通过</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>初检不需要点击步骤③</source>
        <translation>The first inspection needs no step ③</translation>
    </message>
    <message>
        <source>检测到测试没有通过，请重新测试</source>
        <translation>The test has not passed; test again</translation>
    </message>
    <message>
        <source>请选择设备</source>
        <translation>Choose a device</translation>
    </message>
    <message>
        <source>修改中...(约15秒)</source>
        <translation>Applying... (about 15 s)</translation>
    </message>
    <message>
        <source>修改成功</source>
        <translation>Applied</translation>
    </message>
    <message>
        <source>修改失败</source>
        <translation>Apply failed</translation>
    </message>
</context>
</TS>
