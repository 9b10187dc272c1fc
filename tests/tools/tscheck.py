#!/usr/bin/env python3
"""Every user text in the sources has a finished translation in both languages.

usage: tscheck.py LUPDATE SOURCE_DIR TRANSLATIONS_DIR
Runs lupdate over the sources into a scratch file and compares its (context, text) pairs with the
union of translations/<lang>/*.ts. Prints what is missing or unfinished; exit 1 if anything is.
"""
import glob
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(path):
    found = {}
    for ctx in ET.parse(path).getroot().iter('context'):
        name = ctx.findtext('name')
        for msg in ctx.iter('message'):
            tr = msg.find('translation')
            done = tr is not None and tr.get('type') not in ('unfinished', 'obsolete', 'vanished') \
                and (tr.text or '').strip() != ''
            found[(name, msg.findtext('source'))] = done
    return found


def main():
    lupdate, src, tsdir = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as tmp:
        scratch = os.path.join(tmp, 'all.ts')
        subprocess.run([lupdate, '-silent', '-locations', 'none', src, '-ts', scratch],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wanted = messages(scratch)
    bad = 0
    for lang in ('cn', 'en'):
        have = {}
        for f in sorted(glob.glob(os.path.join(tsdir, lang, '*.ts'))):
            for key, done in messages(f).items():
                have[key] = have.get(key, False) or done
        for key in sorted(wanted):
            if key not in have:
                print(f'{lang}: missing {key[0]}: {key[1]!r}')
                bad += 1
            elif not have[key]:
                print(f'{lang}: unfinished {key[0]}: {key[1]!r}')
                bad += 1
    print(f'{len(wanted)} texts, {bad} problems')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
