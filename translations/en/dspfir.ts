<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DspFirForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>LPF</source>
        <translation>LPF</translation>
    </message>
    <message>
        <source>HPF</source>
        <translation>HPF</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Hanning</source>
        <translation>Hanning</translation>
    </message>
    <message>
        <source>Hamming</source>
        <translation>Hamming</translation>
    </message>
    <message>
        <source>Blackman</source>
        <translation>Blackman</translation>
    </message>
    <message>
        <source>Kaiser</source>
        <translation>Kaiser</translation>
    </message>
    <message>
        <source>attDb</source>
        <translation>attDb</translation>
    </message>
    <message>
        <source>Taps</source>
        <translation>Taps</translation>
    </message>
    <message>
        <source>HighPass</source>
        <translation>HighPass</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>LowPass</source>
        <translation>LowPass</translation>
    </message>
    <message>
        <source>导入参数</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Select fir file</source>
        <translation>Select fir file</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>Open file failed!</source>
        <translation>Open file failed!</translation>
    </message>
    <message>
        <source>Parsing error, please verify the file format</source>
        <translation>Parsing error, please verify the file format</translation>
    </message>
    <message>
        <source>Fir taps must less then </source>
        <translation>Fir taps must less then </translation>
    </message>
</context>
</TS>
