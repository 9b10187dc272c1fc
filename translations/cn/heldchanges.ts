<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HeldChanges</name>
    <message>
        <source>%1: a change made while its address was being confirmed was not sent</source>
        <translation>%1：地址确认期间所做的更改未发送</translation>
    </message>
</context>
</TS>
