<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>HeldChanges</name>
    <message>
        <source>%1: a change made while its address was being confirmed was not sent</source>
        <translation>%1: a change made while its address was being confirmed was not sent</translation>
    </message>
</context>
</TS>
