#!/usr/bin/env python3
"""Reference samples for test_generator.cpp: s = Round(sin(i / 22050 * 3.14159 * 2 * f) * A),
with the phase reduced exactly (Fraction) before the sine, halves to even."""
from fractions import Fraction
from decimal import Decimal, getcontext
import math

getcontext().prec = 60
PI = Decimal("3.14159265358979323846264338327950288419716939937510582097494")

def sample(i, f, a, rate=22050):
    phase = Fraction(i, rate) * Fraction("3.14159") * 2 * f
    reduced = Decimal(phase.numerator) / Decimal(phase.denominator) % (2 * PI)
    return round(math.sin(float(reduced)) * a)  # Python rounds halves to even

for i, f, a in [(0, 50, 3000), (1, 50, 3000), (2, 50, 3000), (110, 50, 3000), (330, 50, 3000),
                (441, 50, 3000), (1, 50, 32767), (110, 50, 32767),
                (2**31 - 1, 50, 3000), (2**31, 50, 3000), (2**31 + 1, 50, 3000),
                (2**31 - 1, 999, 32767), (2**31, 999, 32767)]:
    print(f"i={i} f={f} A={a}: {sample(i, f, a)}")
