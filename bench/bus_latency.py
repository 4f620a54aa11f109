#!/usr/bin/python3
"""The window answers: while the player works on its own, a probe asks the
session bus for the remote control's PlaybackStatus every 0.1 s and keeps
the slowest answer, beside the slowest answer of the bus daemon itself to
the same probe in the same run:

  - a queue of the five formats, MIDI to WMV to WAV and on, joining by itself;
  - 60 damaged files of the five formats, left to themselves, then stepped
    through with Alt+N;
  - Find Media over 20,000 files.

It also times a click on Pause and on Play to the PropertiesChanged signal
that carries the new PlaybackStatus, beside a bus round trip.

    bus_latency.py --build BUILD

BUILD is a build tree with the tests (the player, the test oracle and the
generated test media). Budgets: slowest answer 0.5 s, click to signal 50 ms.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import types

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
sys.path.insert(0, here)
from control_latency import Instant  # noqa: E402
from desktop_bus import PATH, StatusProbe  # noqa: E402
from session import BuildArgs, Session  # noqa: E402

ANSWER_BUDGET_S = 0.5
SIGNAL_BUDGET_S = 0.050
BROKEN_KINDS = ("empty", "random", "truncated", "text")


def ask_daemon(env):
    """The bus daemon's own answer to a question, the floor of any answer."""
    begun = time.monotonic()
    done = subprocess.run(["dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                           "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"],
                          env=env, capture_output=True, timeout=10)
    return time.monotonic() - begun, done.returncode == 0


def leave(s):
    s.popup("mnupopupexit")
    s.expect_exit()


def watched(s, what, work, seconds=None):
    """Runs `work` (or waits `seconds`) under the status probe and the bus
    daemon's probe; returns (slowest player answer, slowest daemon answer,
    unanswered)."""
    asking = types.SimpleNamespace(env=s.desktop.env(), log=s.log)
    with StatusProbe(asking) as player, StatusProbe(asking, ask_daemon) as daemon:
        if work:
            work()
        if seconds:
            time.sleep(seconds)
    s.log(f"{what}: {player.asked} questions")
    return what, player.slowest, daemon.slowest, player.unanswered


def formats_queue(s):
    folder = s.media("bench-formats")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for source, name in (("tune.mid", "a tune.mid"), ("long.wmv", "b long.wmv"), ("tone.wav", "c tone.wav"),
                         ("tone.mp3", "d tone.mp3"), ("tone.wma", "e tone.wma")):
        shutil.copyfile(s.test_media(source), os.path.join(folder, name))
    s.start(folder)
    s.double_click_entry("a tune.mid")
    return watched(s, "a queue of five formats joining", None, seconds=12)


def damaged(s):
    folder = s.media("bench-damaged")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    sources = []
    for fmt in ("mp3", "wav", "wma", "wmv", "mid"):
        sources += [s.test_media("broken", f"{kind}.{fmt}") for kind in BROKEN_KINDS]
        sources += [s.test_media(sub, f"tone.{fmt}") for sub in ("mislabelled", "cut")]
    sources = [p for p in sources if os.path.isfile(p)]
    names = []
    for i in range(60):
        source = sources[i % len(sources)]
        names.append(f"{i:02d} {os.path.basename(os.path.dirname(source))} {os.path.basename(source)}")
        shutil.copyfile(source, os.path.join(folder, names[-1]))
    s.start(folder)
    s.double_click_entry(names[0])
    alone = watched(s, "60 damaged files left to themselves", None, seconds=6)

    def step():
        for _ in range(60):
            s.screen.key("alt+n")
            time.sleep(0.1)
    return [alone, watched(s, "60 damaged files under Alt+N", step)]


def find_media(s):
    folder = s.media("bench-find")
    shutil.rmtree(folder, ignore_errors=True)
    for f in range(200):
        sub = os.path.join(folder, f"folder {f:03d}")
        os.makedirs(sub)
        for n in range(100):
            open(os.path.join(sub, f"song {n:03d}.mp3"), "wb").close()
    s.start(folder)
    s.click("Command9")  # Show Search

    def search():
        s.click("Command21")
        s.expect_text("Label1", "", timeout=60)  # the progress line, empty at the end
    return watched(s, "Find Media over 20,000 files", search)


def click_to_signal(s, instant, control):
    """Seconds from a click on `control` to the PlaybackStatus signal."""
    env = s.desktop.env()
    monitor = subprocess.Popen(["dbus-monitor", "--session", f"type='signal',path='{PATH}',member='PropertiesChanged'"],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    time.sleep(0.5)
    x, y = s.center(control)
    s.screen.move(x, y)
    time.sleep(0.2)
    clicked = time.time()
    instant.click()
    time.sleep(1.0)
    monitor.terminate()
    out = monitor.communicate(timeout=5)[0]
    for block in re.split(r"\n(?=signal )", out):
        stamp = re.match(r"signal time=([\d.]+)", block)
        if stamp and "PlaybackStatus" in block and float(stamp.group(1)) >= clicked:
            return float(stamp.group(1)) - clicked
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    rows = []
    signals = []
    with tempfile.TemporaryDirectory(prefix="corvan-bus-latency-") as work:
        args = BuildArgs(build, work)
        with Session(args, "bus-latency") as s:
            instant = Instant(s.desktop.display)
            rows.append(formats_queue(s))
            for control in ("Command14", "Command13", "Command14", "Command13"):
                signals.append((control, click_to_signal(s, instant, control)))
            rounds = [ask_daemon(s.desktop.env())[0] for _ in range(20)]
            leave(s)
            rows += damaged(s)
            leave(s)
            rows.append(find_media(s))
    kept = True
    print(f"{'while':<40} {'player':>9} {'bus daemon':>11}")
    for what, slowest, daemon, unanswered in rows:
        ok = unanswered == 0 and slowest <= ANSWER_BUDGET_S
        kept &= ok
        print(f"{what:<40} {slowest:8.3f}s {daemon:10.3f}s  ({slowest / daemon:.1f} x)"
              f"{'' if ok else f'  MISSED ({unanswered} unanswered)'}")
    floor = max(rounds)
    for control, took in signals:
        what = {"Command14": "click on Pause to the signal", "Command13": "click on Play to the signal"}[control]
        ok = took is not None and took <= SIGNAL_BUDGET_S
        kept &= ok
        shown = "no signal" if took is None else f"{took * 1e3:6.1f} ms"
        ratio = f"  ({took / floor:.1f} x a bus round trip of {floor * 1e3:.1f} ms)" if took else ""
        print(f"{what:<40} {shown}{ratio}{'' if ok else '  MISSED'}")
    print("budgets kept" if kept else "budgets MISSED")
    return 0 if kept else 1


if __name__ == "__main__":
    sys.exit(main())
