#!/usr/bin/python3
"""Writes eq_reference.csv: magnitudes (dB) and phases (degrees) of EQ bands and high/low-pass
designs at 48000 Hz, computed with SciPy from analog prototypes (or SciPy's own Butterworth
design) through the bilinear transform, prewarped at the band or cut-off frequency.

Run with Debian's python3-scipy:  /usr/bin/python3 tests/data/dsp/make_eq_reference.py
The tests only read the CSV.

Columns: case, kind (band | hp | lp), type (band type or slope type), order, freq0 (Hz),
width (octaves for a peaking band, Q for an all-pass), gain (dB), f (Hz asked), db, phase_deg.
Every response is evaluated at f truncated to 0.1 Hz, as the editor does.
"""

import csv
import math
import os

import numpy as np
from scipy import signal

FS = 48000.0
FREQS = [20.0, 63.3, 100.0, 999.97, 1000.0, 1000.07, 2500.0, 10000.0, 19520.0]

BESSEL_Q = {
    2: [0.57735026919],
    3: [0.691046625825],
    4: [0.805538281842, 0.521934581669],
    8: [1.22566942541, 0.710852074442, 0.559609164796, 0.505991069397],
}


def prewarp(f0):
    return 2.0 * FS * math.tan(math.pi * f0 / FS)


def digital(b, a):
    return signal.bilinear(b, a, fs=FS)


def eval_ba(stages, f):
    """Complex response of a cascade of (b, a) digital stages at f truncated to 0.1 Hz."""
    ft = math.trunc(10.0 * f) / 10.0
    h = 1.0 + 0j
    for b, a in stages:
        _, v = signal.freqz(b, a, worN=[ft], fs=FS)
        h *= v[0]
    return h


def peaking(f0, bw, gain):
    A = 10.0 ** (gain / 40.0)
    w0 = 2.0 * math.pi * f0 / FS
    q = 1.0 / (2.0 * math.sinh(math.log(2.0) / 2.0 * bw * w0 / math.sin(w0)))
    wc = prewarp(f0)
    # s -> s / wc in H(s) = (s^2 + s A/Q + 1) / (s^2 + s/(A Q) + 1)
    b = [1.0, A / q * wc, wc * wc]
    a = [1.0, wc / (A * q), wc * wc]
    return [digital(b, a)]


def shelf(f0, gain, high):
    A = 10.0 ** (gain / 40.0)
    q = 1.0 / math.sqrt(2.0)
    wc = prewarp(f0)
    r = math.sqrt(A) / q
    if high:
        # A (A s^2 + r s + 1) / (s^2 + r s + A), s -> s / wc
        b = [A * A, A * r * wc, A * wc * wc]
        a = [1.0, r * wc, A * wc * wc]
    else:
        # A (s^2 + r s + A) / (A s^2 + r s + 1)
        b = [A, A * r * wc, A * A * wc * wc]
        a = [A, r * wc, wc * wc]
    return [digital(b, a)]


def allpass(f0, q):
    wc = prewarp(f0)
    b = [1.0, -wc / q, wc * wc]
    a = [1.0, wc / q, wc * wc]
    return [digital(b, a)]


def analog_cascade(f0, qs, odd, high):
    wc = prewarp(f0)
    stages = []
    for q in qs:
        a = [1.0, wc / q, wc * wc]
        b = [1.0, 0.0, 0.0] if high else [0.0, 0.0, wc * wc]
        stages.append(digital(b, a))
    if odd:
        a = [1.0, wc]
        b = [1.0, 0.0] if high else [0.0, wc]
        stages.append(digital(b, a))
    return stages


def butter(f0, order, high):
    sos = signal.butter(order, f0, btype='highpass' if high else 'lowpass', fs=FS, output='sos')
    return [(s[:3], s[3:]) for s in sos]


CASES = []


def add(name, kind, typ, order, f0, width, gain, stages):
    CASES.append((name, kind, typ, order, f0, width, gain, stages))


add('peaking 1 kHz +6 dB one octave', 'band', 0, 0, 1000.0, 1.0, 6.0, peaking(1000.0, 1.0, 6.0))
add('peaking 250 Hz -9 dB 2.5 octaves', 'band', 0, 0, 250.0, 2.5, -9.0, peaking(250.0, 2.5, -9.0))
add('peaking designed at 1000.07 Hz', 'band', 0, 0, 1000.07, 0.5, 12.0, peaking(1000.07, 0.5, 12.0))
add('low shelf 125 Hz -3.5 dB', 'band', 1, 0, 125.0, 0.707, -3.5, shelf(125.0, -3.5, False))
add('high shelf 8 kHz +6 dB', 'band', 2, 0, 8000.0, 3.0, 6.0, shelf(8000.0, 6.0, True))
add('all-pass 1 kHz Q 0.707', 'band', 7, 0, 1000.0, 0.707, 0.0, allpass(1000.0, 0.707))
add('all-pass 300 Hz Q 2', 'band', 7, 0, 300.0, 2.0, 0.0, allpass(300.0, 2.0))
for n in (1, 2, 4, 6, 8):
    add('Butterworth high-pass order %d' % n, 'hp', 0, n, 1000.0, 0, 0, butter(1000.0, n, True))
for n in (1, 2, 4, 8):
    add('Butterworth low-pass order %d' % n, 'lp', 0, n, 2000.0, 0, 0, butter(2000.0, n, False))
# Linkwitz-Riley as Butterworth of half the order, squared (the table's Q values are rounded).
for n in (2, 4, 8):
    add('Linkwitz-Riley high-pass order %d' % n, 'hp', 2, n, 1000.0, 0, 0, butter(1000.0, n // 2, True) * 2)
add('Linkwitz-Riley low-pass order 4', 'lp', 2, 4, 1000.0, 0, 0, butter(1000.0, 2, False) * 2)
add('Linkwitz-Riley high-pass order 3', 'hp', 2, 3, 1000.0, 0, 0, analog_cascade(1000.0, [0.5], True, True))
add('Bessel high-pass order 2', 'hp', 1, 2, 500.0, 0, 0, analog_cascade(500.0, BESSEL_Q[2], False, True))
add('Bessel high-pass order 4', 'hp', 1, 4, 500.0, 0, 0, analog_cascade(500.0, BESSEL_Q[4], False, True))
add('Bessel high-pass order 3', 'hp', 1, 3, 1000.0, 0, 0, analog_cascade(1000.0, BESSEL_Q[3], True, True))
add('Bessel low-pass order 8', 'lp', 1, 8, 5000.0, 0, 0, analog_cascade(5000.0, BESSEL_Q[8], False, False))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'eq_reference.csv')
    with open(out, 'w', newline='') as fh:
        w = csv.writer(fh, lineterminator='\n')
        w.writerow(['case', 'kind', 'type', 'order', 'freq0', 'width', 'gain', 'f', 'db', 'phase_deg'])
        for name, kind, typ, order, f0, width, gain, stages in CASES:
            freqs = sorted(set(FREQS + [f0]))
            for f in freqs:
                h = eval_ba(stages, f)
                db = 20.0 * math.log10(abs(h))
                ph = math.degrees(math.atan2(h.imag, h.real))
                w.writerow([name, kind, typ, order, repr(f0), repr(width), repr(gain), repr(f),
                            '%.9f' % db, '%.9f' % ph])


if __name__ == '__main__':
    np.seterr(all='raise')
    main()
