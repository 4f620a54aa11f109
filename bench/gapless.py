#!/usr/bin/python3
"""Gapless: two files cut from one continuous tone, played one after the
other by the player's queue, recorded at the sound server; the join should
be inaudible and exact. Printed beside gst-play-1.0 --gapless and Audacious
(headless) playing the same files in the same run.

    gapless.py --build BUILD [--runs 1]

BUILD is a build tree with the tests (the player and the test oracle). The
pairs: WAV; FLAC, Ogg Vorbis, Opus and AAC in M4A made by ffmpeg (the M4A
with its edit list, and rewritten as iTunes writes its gapless data); MP3 made
by LAME (its info tag signed "LAME"), by ffmpeg (signed "Lavc"), and by
ffmpeg without an info tag (nothing to trim). ffmpeg, lame and audacious are
installed for this benchmark only when missing.

For each join: the longest run of silence near it (samples within 1 % of the
tone's peak of zero, longer than a sine's own zero crossing), and the
samples lost or added there: the phase of the tone fitted on 50 ms before
the join against the phase fitted on 50 ms after it (a tone of 110 Hz tells
shifts within half its period, 4.5 ms; a longer gap reads modulo the period,
and shows as silence).

Budget for every pair: at most 2 ms of silence and 0.5 ms (22 samples)
lost or added. An MP3 without an information frame says nothing of its
encoder's delay and padding, so nothing is trimmed: there the budget is the
silence and the shift of the two files decoded whole and put end to end,
within the same 2 ms and 0.5 ms.
"""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

import numpy

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
import joins  # noqa: E402
import sound  # noqa: E402
from session import BuildArgs, Session  # noqa: E402

HZ = 110
FIRST_S = 3.0
SECOND_S = 3.0
BUDGET_SILENCE_MS = 2.0
BUDGET_SHIFT_MS = 0.5

# Each pair: the ending of its files and the ffmpeg options that make them
# from a WAV (None: made otherwise).
PAIRS = {
    "wav": ("wav", None),
    "flac": ("flac", ["-c:a", "flac"]),
    "ogg": ("ogg", ["-c:a", "libvorbis", "-q:a", "5"]),
    "opus": ("opus", ["-c:a", "libopus", "-b:a", "128k"]),
    "m4a (ffmpeg)": ("m4a", ["-c:a", "aac", "-b:a", "192k"]),
    "m4a (iTunes tag)": ("m4a", ["-c:a", "aac", "-b:a", "192k"]),
    "mp3 (lame)": ("mp3", None),
    "mp3 (ffmpeg)": ("mp3", ["-c:a", "libmp3lame", "-b:a", "192k"]),
    "mp3 (no info tag)": ("mp3", ["-c:a", "libmp3lame", "-b:a", "192k", "-write_xing", "0"]),
}


def ensure_tools():
    missing = [package for package, tool in (("lame", "lame"), ("ffmpeg", "ffmpeg"), ("audacious", "audacious"))
               if not shutil.which(tool)]
    if missing:
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", *missing], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), stdout=subprocess.DEVNULL)


def make_pair(folder, kind):
    """a.EXT and b.EXT, cut from one tone at FIRST_S."""
    ending, ffmpeg = PAIRS[kind]
    wavs = joins.tone_pair(folder, ["a", "b"], FIRST_S, HZ, "mp3" if kind == "mp3 (lame)" else "wav")
    if ffmpeg is None:
        return wavs
    files = []
    for wav in wavs:
        target = os.path.splitext(wav)[0] + "." + ending
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", wav, *ffmpeg, target], check=True)
        os.remove(wav)
        if kind == "m4a (iTunes tag)":
            as_itunes_tagged(target, 1024, int(FIRST_S * 44100))
        files.append(target)
    return files


def join_in(recording, rate, first_seconds):
    """The mono recording from its first sound, and where the join lies in
    it (the first file's length after the first sound)."""
    start = joins.first_sound(recording)
    if start is None:
        raise RuntimeError("nothing was heard")
    return recording[start:], int(first_seconds * rate)


def decoded_end_to_end(files):
    """The files decoded whole by GStreamer and put end to end (mono), and
    where the second begins: what is heard when nothing is trimmed."""
    parts = []
    for path in files:
        out = path + ".decoded.wav"
        subprocess.run(["gst-launch-1.0", "-q", "filesrc", f"location={path}", "!", "decodebin", "!",
                        "audioconvert", "!", "audioresample", "!", f"audio/x-raw,format=S16LE,rate={sound.RATE}",
                        "!", "wavenc", "!", "filesink", f"location={out}"], check=True)
        with wave.open(out) as w:
            frames = numpy.frombuffer(w.readframes(w.getnframes()), dtype=numpy.int16).reshape(-1, w.getnchannels())
        parts.append(frames.mean(axis=1) / 32768.0)
        os.remove(out)
    return numpy.concatenate(parts), len(parts[0])


def box_path(data, path, start=0, end=None):
    """Offsets of the boxes along `path` (types) in an MP4 file, outermost
    first; meta's body starts after its version and flags."""
    end = len(data) if end is None else end
    found = []
    at = start
    for kind in path:
        while at + 8 <= end:
            size = struct.unpack(">I", data[at:at + 4])[0]
            if data[at + 4:at + 8] == kind.encode():
                found.append(at)
                end = at + size
                at += 8 + (4 if kind == "meta" else 0)
                break
            at += size
        else:
            raise RuntimeError(f"no {kind} box")
    return found


def as_itunes_tagged(path, priming, length):
    """The ffmpeg M4A as iTunes writes its gapless data: no edit list, an
    iTunSMPB tag instead. Its movie box comes last, so growing it moves no
    sample."""
    data = bytearray(open(path, "rb").read())
    elst = box_path(data, ["moov", "trak", "edts", "elst"])[-1]
    data[elst + 12:elst + 16] = b"\0\0\0\0"  # no entries
    text = f" 00000000 {priming:08X} 00000000 {length:016X} 00000000 00000000".encode()

    def box(kind, body):
        return struct.pack(">I", 8 + len(body)) + kind + body
    tag = box(b"----", box(b"mean", b"\0" * 4 + b"com.apple.iTunes") + box(b"name", b"\0" * 4 + b"iTunSMPB")
              + box(b"data", struct.pack(">II", 1, 0) + text))
    boxes = box_path(data, ["moov", "udta", "meta", "ilst"])
    ilst_end = boxes[-1] + struct.unpack(">I", data[boxes[-1]:boxes[-1] + 4])[0]
    data[ilst_end:ilst_end] = tag
    for at in boxes:
        size = struct.unpack(">I", data[at:at + 4])[0]
        data[at:at + 4] = struct.pack(">I", size + len(tag))
    open(path, "wb").write(data)


def shift_at(samples, rate, join):
    """Samples lost (negative) or added (positive) at `join`: the tone's
    phase after it against the phase it would have had going on."""
    span = int(0.05 * rate)
    guard = int(0.01 * rate)
    omega = 2 * math.pi * HZ / rate

    def phase(begin):
        n = numpy.arange(begin, begin + span)
        basis = numpy.stack([numpy.cos(omega * n), numpy.sin(omega * n), numpy.ones(span)], axis=1)
        (a, b, _c), *_ = numpy.linalg.lstsq(basis, samples[begin:begin + span], rcond=None)
        return math.atan2(-b, a)

    before = phase(join - guard - span)
    after = phase(join + guard)
    delta = (before - after + math.pi) % (2 * math.pi) - math.pi
    return delta / omega


def play_with_player(s, folder, files):
    """The queue's own types from the file list; the others opened together
    from the command line, as the opened list."""
    if files[0].endswith((".wav", ".mp3")):
        s.start(folder)
        mark = s.rec.mark()
        s.double_click_entry(os.path.basename(files[0]))
    else:
        mark = s.rec.mark()
        s.start(folder, args=files, label1=os.path.basename(files[0]))
    end = s.rec.wait(FIRST_S + SECOND_S + 1.0)
    s.player.stop()
    return s.rec.stretch(mark, end)


def play_with_audacious(s, files):
    mark = s.rec.mark()
    env = dict(s.desktop.env(), XDG_CONFIG_HOME=os.path.join(s.work, "audacious-config"))
    child = subprocess.Popen(["audacious", "--headless", "--quit-after-play", *files], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        child.wait(timeout=FIRST_S + SECOND_S + 15)
    except subprocess.TimeoutExpired:
        child.kill()
    end = s.rec.wait(0.5)
    return s.rec.stretch(mark, end)


def play_with_gst_play(s, files):
    mark = s.rec.mark()
    child = subprocess.Popen(["gst-play-1.0", "--gapless", "--no-interactive", "-q", *files], env=s.desktop.env(),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    child.wait(timeout=FIRST_S + SECOND_S + 15)
    end = s.rec.wait(0.5)
    return s.rec.stretch(mark, end)


def mono(stretch):
    return (stretch.left + stretch.right) / 2


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--pairs", nargs="*", default=list(PAIRS), help="the pairs to play (all by default)")
    opts = parser.parse_args()
    ensure_tools()
    build = os.path.abspath(opts.build)
    results = {}
    with tempfile.TemporaryDirectory(prefix="corvan-gapless-") as work:
        for run in range(opts.runs):
            for number, kind in enumerate(opts.pairs):
                args = BuildArgs(build, os.path.join(work, f"pair{number}-{run}"))
                with Session(args, f"gapless-{number}") as s:
                    folder = s.short_folder(f"pair{number}")
                    files = make_pair(folder, kind)
                    if kind == "mp3 (no info tag)":
                        whole, join = decoded_end_to_end(files)
                        silence, _dip = joins.join_quality(whole, sound.RATE, join)
                        shift = shift_at(whole, sound.RATE, join) / sound.RATE * 1000
                        results.setdefault((kind, "decoded end to end"), []).append((silence, shift))
                    for who, play in (("corvan-player", lambda: play_with_player(s, folder, files)),
                                      ("gst-play-1.0 --gapless", lambda: play_with_gst_play(s, files)),
                                      ("audacious", lambda: play_with_audacious(s, files))):
                        try:
                            recording, join = join_in(mono(play()), sound.RATE, FIRST_S)
                            silence, _dip = joins.join_quality(recording, sound.RATE, join)
                            shift = shift_at(recording, sound.RATE, join) / sound.RATE * 1000
                        except (RuntimeError, ValueError) as e:
                            print(f"{kind}, {who}: {e}", flush=True)
                            silence, shift = math.inf, math.inf
                        results.setdefault((kind, who), []).append((silence, shift))
                        time.sleep(0.3)
    kept = True
    print(f"{'pair':<18} {'player':<24} {'silence':>10} {'lost/added':>12}")
    for (kind, who), values in results.items():
        silence = max(v[0] for v in values)
        shift = max((v[1] for v in values), key=abs)
        ours = who == "corvan-player"
        # Where nothing may be trimmed, what the files hold is the mark.
        base = results.get((kind, "decoded end to end"), [(0.0, 0.0)])[0]
        ok = abs(silence - base[0]) <= BUDGET_SILENCE_MS and abs(shift - base[1]) <= BUDGET_SHIFT_MS
        if ours:
            kept &= ok
        print(f"{kind:<18} {who:<24} {silence:7.2f} ms {shift:+9.3f} ms"
              + ("" if not ours else f"  (budget {BUDGET_SILENCE_MS} ms, ±{BUDGET_SHIFT_MS} ms: "
                                     f"{'kept' if ok else 'MISSED'})"), flush=True)
    print("budget kept" if kept else "budget MISSED")
    return 0 if kept else 1


if __name__ == "__main__":
    sys.exit(main())
