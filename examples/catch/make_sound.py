#!/usr/bin/env python3
"""Makes catch's sound, data/catch.wav: a short blip rising from A5 to E6 on a square wave, as a
sound tool would save it (mono, 16 bits, 22,050 samples a second). Run it in its folder after a
change (python3 make_sound.py); its output is kept in the repository."""

import os
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    samples = []
    for frequency, seconds in ((880, 0.04), (1319, 0.08)):
        length = int(RATE * seconds)
        for i in range(length):
            high = (frequency * i / RATE) % 1.0 < 0.5
            samples.append(0.3 * (1 if high else -1) * (1 - i / length))
    os.makedirs(os.path.join(HERE, "data"), exist_ok=True)
    with wave.open(os.path.join(HERE, "data", "catch.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(s * 32767)) for s in samples))


main()
