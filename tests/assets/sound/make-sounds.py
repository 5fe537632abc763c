#!/usr/bin/env python3
"""Makes the sounds the sound tests play: a 440 Hz tone, half of full scale, mono at 44100 Hz, as
WAV (0.25 s), Ogg Vorbis (0.5 s, the music) and FLAC (0.25 s). The WAV is written by Python's wave
module; Ogg and FLAC by libsndfile (Debian's libsndfile1), as oggenc and flac would write them.
Run from anywhere: the files are written beside this script."""

import ctypes
import math
import pathlib
import struct
import wave

RATE = 44100
FOLDER = pathlib.Path(__file__).resolve().parent


def tone(seconds):
    count = int(RATE * seconds)
    return [0.5 * math.sin(2 * math.pi * 440 * i / RATE) for i in range(count)]


def write_wav(name, samples):
    with wave.open(str(FOLDER / name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(s * 32767)) for s in samples))


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int),
                ("channels", ctypes.c_int), ("format", ctypes.c_int),
                ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


SFM_WRITE = 0x20
SF_FORMAT_OGG_VORBIS = 0x200000 | 0x0060
SF_FORMAT_FLAC_16 = 0x170000 | 0x0002


def write_sndfile(name, samples, kind):
    library = ctypes.CDLL("libsndfile.so.1")
    library.sf_open.restype = ctypes.c_void_p
    library.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    library.sf_write_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float),
                                       ctypes.c_int64]
    library.sf_close.argtypes = [ctypes.c_void_p]
    info = SfInfo(0, RATE, 1, kind, 0, 0)
    handle = library.sf_open(str(FOLDER / name).encode(), SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit(f"{name}: libsndfile cannot write it")
    data = (ctypes.c_float * len(samples))(*samples)
    library.sf_write_float(handle, data, len(samples))
    library.sf_close(handle)


write_wav("tone.wav", tone(0.25))
write_sndfile("tone.ogg", tone(0.5), SF_FORMAT_OGG_VORBIS)
write_sndfile("tone.flac", tone(0.25), SF_FORMAT_FLAC_16)
