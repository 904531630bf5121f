#!/usr/bin/env python3
"""Reference numbers for test_measure.cpp, computed independently of the program.

Each case describes the store; the script runs the measuring steps with exact integers
and fractions (Python's int and Fraction), then prints S, the value and the caption of
both channels. Values use decimal arithmetic at 40 digits, far beyond double."""
from decimal import Decimal, getcontext, ROUND_HALF_EVEN
from fractions import Fraction
import math

getcontext().prec = 40
N = 22050

def store_of(first, second):
    s = [0] * 44100
    for i in range(22050):
        s[i] = first(i // 2) if i % 2 == 0 else second(i // 2)
    return s

def measure(store, p0, d, carried=0):
    c = [store[p0 + 2 * k] for k in range(N)] + [carried]
    for k in range(1, N + 1):
        exact = Fraction(c[k], d) + c[k - 1] - Fraction(c[k - 1], d)
        c[k] = math.trunc(exact)
    return sum(c[k] * c[k] for k in range(1, N + 1))

def yellow(S):
    if S == 0:
        return Decimal(0)
    return (Decimal(S) / N).sqrt() * Decimal("0.066752")

def blue(S):
    if S == 0:
        return Decimal(0)
    return abs((Decimal(S) / N).sqrt() * Decimal("1.62288") - 80) / 24

def yellow_text(v):
    t = (v * 10).quantize(Decimal(1), rounding=ROUND_HALF_EVEN)
    return f"{t / 10:.1f} mV"

def blue_text(v):
    t = (v / 10).quantize(Decimal(1), rounding=ROUND_HALF_EVEN) * 10
    return f"{t / 1000:.2f} V"

cases = {
    "all zero": store_of(lambda k: 0, lambda k: 0),
    "1000 everywhere": store_of(lambda k: 1000, lambda k: 1000),
    "1 everywhere": store_of(lambda k: 1, lambda k: 1),
    "first sample only": store_of(lambda k: 1000, lambda k: 0),
    "second sample only": store_of(lambda k: 0, lambda k: 1000),
    "C[0] only (both channels)": store_of(lambda k: 1000 if k == 0 else 0, lambda k: 1000 if k == 0 else 0),
    "-32768 everywhere": store_of(lambda k: -32768, lambda k: -32768),
}
for name, store in cases.items():
    sy = measure(store, 0, 2)  # yellow: the first sample of each frame (left channel)
    sb = measure(store, 1, 4)  # blue: the second sample (right channel)
    vy, vb = yellow(sy), blue(sb)
    print(f'{name}: yellow S={sy} value={vy:.15g} "{yellow_text(vy)}"; blue S={sb} value={vb:.15g} "{blue_text(vb)}"')
