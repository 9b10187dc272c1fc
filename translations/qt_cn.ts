<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/controller/mainwindow.cpp" line="8"/>
        <source>No device pages yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
