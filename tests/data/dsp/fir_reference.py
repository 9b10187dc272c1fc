#!/usr/bin/python3
"""Writes the FIR design reference tables next to this script from scipy's firwin (scale=False)
and i0. Rerun after changing the cases: /usr/bin/python3 tests/data/dsp/fir_reference.py"""

import math
import os

import numpy as np
from scipy import signal, special

HERE = os.path.dirname(os.path.abspath(__file__))

WINDOWS = {0: "boxcar", 1: "hann", 2: "hamming", 3: "blackman"}


def kaiser_beta(att):
    # The controller's rule: the second formula from 50 dB on (scipy switches above 50).
    if att < 21:
        return 0.0
    if att < 50:
        return 0.5842 * (att - 21) ** 0.4 + 0.07886 * (att - 21)
    return 0.1102 * (att - 8.7)


# name, firType, winType, attDb, freq0, freq1, taps, fs
CASES = [
    ("lp_rect_127", 0, 0, 21, 1000.0, 0.0, 127, 48000),
    ("lp_hann_31", 0, 1, 21, 2000.0, 0.0, 31, 48000),
    ("hp_hamming_33", 1, 2, 21, 500.0, 0.0, 33, 48000),
    ("bp_blackman_31", 2, 3, 21, 300.0, 3000.0, 31, 44100),
    ("lp_kaiser40_63", 0, 4, 40, 5000.0, 0.0, 63, 48000),
    ("bp_kaiser50_41", 2, 4, 50, 1000.0, 8000.0, 41, 96000),
    ("hp_kaiser80_31", 1, 4, 80, 4000.0, 0.0, 31, 48000),
    ("hp_kaiser120_35", 1, 4, 120, 12000.0, 0.0, 35, 48000),
    ("lp_kaiser10_31", 0, 4, 10, 2500.0, 0.0, 31, 48000),
    ("lp_even_hann_32", 0, 1, 21, 3000.0, 0.0, 32, 48000),
    ("bp_even_kaiser60_32", 2, 4, 60, 800.0, 6000.0, 32, 48000),
    ("lp_even_rect_2", 0, 0, 21, 6000.0, 0.0, 2, 48000),
]

I0_POINTS = [0.0, 0.5, 1.0, 2.5, 4.55126, 7.0, 10.0, 12.26526]


def design(fir_type, win_type, att, f0, f1, taps, fs):
    if win_type == 4:
        window = ("kaiser", kaiser_beta(att)) if att >= 21 else "boxcar"
    else:
        window = WINDOWS[win_type]
    if fir_type == 0:
        return signal.firwin(taps, f0, window=window, pass_zero=True, scale=False, fs=fs)
    if fir_type == 1:
        return signal.firwin(taps, f0, window=window, pass_zero=False, scale=False, fs=fs)
    return signal.firwin(taps, [f0, f1], window=window, pass_zero=False, scale=False, fs=fs)


def main():
    with open(os.path.join(HERE, "fir_reference.csv"), "w") as out:
        out.write("# name,firType,winType,attDb,freq0,freq1,taps,sampleRate,h[0],...,h[taps-1]\n")
        for name, t, w, a, f0, f1, n, fs in CASES:
            h = design(t, w, a, f0, f1, n, fs)
            cells = [name, str(t), str(w), str(a), repr(f0), repr(f1), str(n), str(fs)]
            cells += ["%.17g" % v for v in h]
            out.write(",".join(cells) + "\n")
    with open(os.path.join(HERE, "bessel_i0_reference.csv"), "w") as out:
        out.write("# x,I0(x)\n")
        for x in I0_POINTS:
            out.write("%.17g,%.17g\n" % (x, special.i0(x)))


if __name__ == "__main__":
    main()
