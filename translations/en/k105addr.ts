<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AddressChoiceBar</name>
    <message>
        <source>Two hosts announce this device: %1 and %2. Nothing is sent to either until one of them stops announcing it, or you choose which address is the device.</source>
        <translation>Two hosts announce this device: %1 and %2. Nothing is sent to either until one of them stops announcing it, or you choose which address is the device.</translation>
    </message>
    <message>
        <source>Two hosts announce this device: %1 and %2. Waiting for %3 to announce itself.</source>
        <translation>Two hosts announce this device: %1 and %2. Waiting for %3 to announce itself.</translation>
    </message>
    <message>
        <source>You chose %1 as the device; %2 announces it as well and is sent nothing. While both announce, you may choose the other one instead.</source>
        <translation>You chose %1 as the device; %2 announces it as well and is sent nothing. While both announce, you may choose the other one instead.</translation>
    </message>
    <message>
        <source>%1 is the device</source>
        <translation>%1 is the device</translation>
    </message>
</context>
<context>
    <name>DeviceAccounts</name>
    <message>
        <source>%1 is back at %2: the fixed address %3 was not taken</source>
        <translation>%1 is back at %2: the fixed address %3 was not taken</translation>
    </message>
</context>
</TS>
