#!/usr/bin/python3
"""Loudness measured as the player measures it, beside ffmpeg's ebur128
filter on the same files in the same run: the real-time factor on one core
(seconds of sound per second of CPU), their ratio, and how far the two
integrated loudnesses differ. Budget: at least 200 times real time. Also the
size of the player's cache for 10,000 files (budget 2 MB).

    loudness.py --build BUILD [--minutes 20]

BUILD is a build tree with the benchmarks. The files are made here: music-
like noise (pink noise under a slow swell) as WAV, FLAC, Ogg Vorbis, MP3
and AAC in M4A, MINUTES of sound in all. Both sides are pinned to the same
core (taskset); CPU time is what the process and its threads used. ffmpeg
is installed for this benchmark only when missing.
"""

import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

BUDGET_RTF = 200
BUDGET_CACHE = 2 * 1024 * 1024
FORMATS = [".wav", ".flac", ".ogg", ".mp3", ".m4a"]


def need_ffmpeg():
    if shutil.which("ffmpeg"):
        return
    prefix = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(prefix + ["apt-get", "install", "-y", "-qq", "ffmpeg"], check=True)


def make_files(folder, minutes):
    files = []
    each = 60  # seconds
    count = max(len(FORMATS), int(minutes * 60 / each))
    for i in range(count):
        path = os.path.join(folder, f"{i:03d}{FORMATS[i % len(FORMATS)]}")
        level = -30 + (i * 7) % 27
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        f"anoisesrc=color=pink:amplitude=0.5:duration={each}:seed={i}",
                        "-af", f"volume={level}dB,tremolo=f=0.2:d=0.6", "-ac", "2", "-ar", "44100",
                        path], check=True)
        files.append(path)
    return files


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def ours(build, files):
    before = child_cpu()
    out = subprocess.run(["taskset", "-c", "0", os.path.join(build, "bench", "loudness_measure")] + files,
                         capture_output=True, text=True, check=True).stdout
    cpu = child_cpu() - before
    gains = {}
    for line in out.splitlines():
        m = re.match(r"(.*): ([\d.]+) s, gain ([-+\d.]+) dB", line)
        if m:
            gains[m.group(1)] = float(m.group(3))
    seconds = float(re.search(r"total: ([\d.]+) s of sound", out).group(1))
    return seconds, cpu, {f: -18 - g for f, g in gains.items()}


def ffmpeg(files):
    before = child_cpu()
    lufs = {}
    for f in files:
        err = subprocess.run(["taskset", "-c", "0", "ffmpeg", "-nostats", "-hide_banner", "-threads", "1", "-i", f,
                              "-af", "ebur128=peak=sample", "-f", "null", "-"],
                             capture_output=True, text=True, check=True).stderr
        lufs[f] = float(re.findall(r"I:\s+([-\d.]+) LUFS", err)[-1])
    return child_cpu() - before, lufs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--minutes", type=float, default=20)
    args = parser.parse_args()
    need_ffmpeg()
    with tempfile.TemporaryDirectory(prefix="corvan-loudness-") as folder:
        files = make_files(folder, args.minutes)
        seconds, cpu, measured = ours(args.build, files)
        ref_cpu, ref = ffmpeg(files)
        worst = max(abs(measured[f] - ref[f]) for f in files)
        rtf, ref_rtf = seconds / cpu, seconds / ref_cpu
        print(f"{len(files)} files, {seconds / 60:.1f} minutes of sound")
        print(f"corvan-player measure: {cpu:7.2f} s CPU, {rtf:6.0f}x real time (budget >= {BUDGET_RTF}x)")
        print(f"ffmpeg -af ebur128:    {ref_cpu:7.2f} s CPU, {ref_rtf:6.0f}x real time")
        print(f"ratio: {rtf / ref_rtf:.2f}x ffmpeg's speed; integrated loudness within {worst:.2f} LU of ffmpeg's")
        size = subprocess.run([os.path.join(args.build, "bench", "loudness_measure"), "--cache-size", "10000",
                               folder], capture_output=True, text=True, check=True).stdout
        cache = int(re.search(r"(\d+) bytes", size).group(1))
        print(f"cache for 10,000 files: {cache / 1024:.0f} KiB (budget {BUDGET_CACHE // 1024} KiB)")
        ok = rtf >= BUDGET_RTF and cache <= BUDGET_CACHE and worst < 0.5
        print("budget kept" if ok else "BUDGET MISSED")
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
