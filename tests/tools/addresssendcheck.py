#!/usr/bin/env python3
"""Only the core and the device library send to an address; everything else names its device.

usage: addresssendcheck.py SOURCE_DIR
Scans the C++ sources under SOURCE_DIR for calls of the sends that take an address (sendUdp,
sendUdpRequestSync, DeviceAddress::sendText, MyThread's sendDatagram) outside
src/controller/core/ and src/controller/pvo_lib/. Such code sends through DeviceSend
(core/devicesend.h), which looks the address up as the datagram leaves. Prints each call found;
exit 1 if there is any.
"""
import os
import re
import sys

# Where the address-taking sends belong.
OWNERS = ('controller/core/', 'controller/pvo_lib/')

# Files whose job is an address of their own, not a device's: the maintenance console sends
# to the host the user typed, and the factory bench looks its host up again for every exchange
# and drops an answer from an address its host left.
ADDRESS_IS_THE_JOB = (
    'controller/tools/devtest_actions.cpp',
    'controller/tools/core/benchsequence.cpp',
)

CALL = re.compile(r'\b(sendUdp|sendUdpRequestSync|sendDatagram)\s*\('
                  r'|\bDeviceAddress::sendText\s*\(')
LINE_COMMENT = re.compile(r'//.*$')
BLOCK_COMMENT = re.compile(r'/\*.*?\*/', re.S)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def calls(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    # Comments and string texts name these functions without calling them; line numbers stay.
    text = BLOCK_COMMENT.sub(lambda m: '\n' * m.group(0).count('\n'), text)
    for number, line in enumerate(text.split('\n'), 1):
        code = LINE_COMMENT.sub('', STRING.sub('""', line))
        if CALL.search(code):
            yield number, line.strip()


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
            found.extend((rel, n, line) for n, line in calls(path))
    for rel, n, line in found:
        print('%s:%d: sends to an address; name the device (DeviceSend): %s' % (rel, n, line))
    if found:
        return 1
    print('no address-taking sends outside core/ and the device library')
    return 0


if __name__ == '__main__':
    sys.exit(main())
