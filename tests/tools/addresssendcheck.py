#!/usr/bin/env python3
"""Only the core and the device library send to an address; everything else names its device.

usage: addresssendcheck.py SOURCE_DIR
Scans the C++ sources under SOURCE_DIR for every socket send: the sends that take an address
(sendUdp, sendUdpRequestSync, sendTcpRequestSync, DeviceAddress::sendText, MyThread's
sendDatagram) and the sockets' own (QUdpSocket::writeDatagram, QTcpSocket::connectToHost, the
system's sendto) outside src/controller/core/ and src/controller/pvo_lib/. Such code sends through
DeviceSend (core/devicesend.h) or DeviceDspLink, which look the address up as the request leaves.
A datagram to the broadcast address names no device and passes; so do the files named below, each
with its reason. Prints each call found; exit 1 if there is any.
"""
import os
import re
import sys

# Where the address-taking sends belong.
OWNERS = ('controller/core/', 'controller/pvo_lib/')

# Files whose sends are right as they stand, and why.
ADDRESS_IS_THE_JOB = {
    # The maintenance console and its LED blink send to the host the user typed.
    'controller/tools/devtest_actions.cpp': 'the typed console host',
    # The factory bench looks its host up again for every exchange and drops an answer from an
    # address its host left.
    'controller/tools/core/benchsequence.cpp': 'the bench host, looked up for every exchange',
    # The probe sends to the broadcast address or the one typed on its command line.
    'probe/echoscout.cpp': 'the typed broadcast address',
    # NodeFlasher keeps no device accounts: its text discovery's record is the device, named by
    # host name in the command itself.
    'upgrader/mythread.cpp': 'the upgrade command to a discovered record, named by host name',
}

# The transports under the device-named paths: their only callers look the address up as the
# request leaves and take an answer only while the device still holds it.
DEVICE_TRANSPORTS = {
    # DspTcpLink and the one-shot exchange under DeviceDspLink, which looks the address up as it
    # opens and before each request.
    'controller/dsp/defaultconfig/core/tcprequestsync.cpp': 'DeviceDspLink',
    # The archive load's exchanges: deviceExchange, ArchiveLoadNetEnv::tcp and sendOnly look the
    # address up with DeviceSend::addressOf as each leaves.
    'controller/offline/load/core/archiveloadnet.cpp': 'DeviceSend::addressOf',
    # The DSP window's link: the window looks the DSP address up as the link connects and writes
    # on it only while the device still holds that address (DevDspDialog::sendTcpText).
    'controller/dsp/window/core/devdsptcpsocketthread.cpp': 'DevDspDialog::followAddress',
}

CALL = re.compile(r'\b(sendUdp|sendUdpRequestSync|sendTcpRequestSync|sendDatagram|writeDatagram'
                  r'|connectToHost)\s*\('
                  r'|\bDeviceAddress::sendText\s*\('
                  r'|(?<![\w.>])(?:::)?sendto\s*\(')
# A function's own declaration or definition: a return type before its name.
DECLARATION = re.compile(r'^\s*(?!return\b)[\w:<>]+[\s*&]+(?:\w+::)*\w+\s*\(')
# A datagram to the broadcast address reaches every host; it names no device.
BROADCAST = re.compile(r'QHostAddress::Broadcast\b')
LINE_COMMENT = re.compile(r'//.*$')
BLOCK_COMMENT = re.compile(r'/\*.*?\*/', re.S)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def statements(text):
    """Yields (line number, code) of each line, with the statement it starts joined up to its ';'."""
    lines = text.split('\n')
    for number, line in enumerate(lines, 1):
        code = LINE_COMMENT.sub('', STRING.sub('""', line))
        # A call's arguments may go on over the next lines.
        joined, k = code, number
        while ';' not in joined and '{' not in joined and k < len(lines) and k < number + 4:
            joined += ' ' + LINE_COMMENT.sub('', STRING.sub('""', lines[k]))
            k += 1
        yield number, code, joined


def calls(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    # Comments and string texts name these functions without calling them; line numbers stay.
    text = BLOCK_COMMENT.sub(lambda m: '\n' * m.group(0).count('\n'), text)
    for number, code, joined in statements(text):
        if CALL.search(code) and not DECLARATION.match(code) and not BROADCAST.search(joined):
            yield number, code.strip()


def main():
    src = os.path.abspath(sys.argv[1])
    found = []
    for root, _dirs, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h', '.hpp', '.cc')):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            if rel.startswith(OWNERS) or rel in ADDRESS_IS_THE_JOB:
                continue
            if rel in DEVICE_TRANSPORTS:
                continue
            found.extend((rel, n, line) for n, line in calls(path))
    for rel, n, line in found:
        print('%s:%d: sends to an address; name the device (DeviceSend): %s' % (rel, n, line))
    if found:
        return 1
    print('no address-taking sends outside core/ and the device library')
    return 0


if __name__ == '__main__':
    sys.exit(main())
