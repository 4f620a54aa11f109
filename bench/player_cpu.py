#!/usr/bin/env python3
"""The player's CPU while it plays an MP3, beside gst-play-1.0 playing the
same file at the same time, as a ratio. Budget: under 1.3 times gst-play.
Before that, its wake-ups while nothing is open, beside the empty Qt window
(bench/bare_window) over the same seconds, and after it, while the clip is
paused. Budget: at most one a second more than the empty window (paused,
not counting the sound server's client thread, which keeps the paused
stream's timing current).

Both run on a private desktop (Xvfb, openbox, PulseAudio with a null sink;
tests/e2e/desktop.py), so nothing of a developer's session is used. The
player starts in a folder that holds only the clip and is started the way a
person starts it, by a double-click on the clip in its file list; both of its
timers then run as they always do. CPU time is read from /proc for every
thread of each process (schedstat, in nanoseconds) over the same window of
seconds, once both are playing.

    player_cpu.py [--player BUILD/corvan-player] [--seconds 40] [--idle-seconds 20]

A wake-up is a thread of the process put back on a processor after it gave
it up or was taken off it: the switches /proc counts for every thread.

The clip is made here: a stereo MP3 somewhat longer than the measurement.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
from desktop import Desktop, wait_until  # noqa: E402

TITLE = "Corvan Media Player"
BUDGET = 1.3
IDLE_BUDGET = 1.0
# Where the first entry of File1 lies inside the window, in pixels: the list's
# design place (2560, 960 twips) and half a row down.
FIRST_ENTRY = (2560 // 15 + 30, 960 // 15 + 8)


def make_clip(path, seconds):
    samples = 4410
    subprocess.run(
        ["gst-launch-1.0", "-q", "audiotestsrc", f"num-buffers={seconds * 10}",
         f"samplesperbuffer={samples}", "!", "audio/x-raw,rate=44100,channels=2", "!",
         "audioconvert", "!", "lamemp3enc", "!", "id3v2mux", "!", "filesink", f"location={path}"],
        check=True, capture_output=True, timeout=120)


def cpu_ns(pid):
    """On-CPU time of every live thread of `pid`, in nanoseconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended just now
    return total


def switches(pid):
    """Context switches so far of every live thread of `pid`: {thread: (name, count)}."""
    threads = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                lines = f.read().splitlines()
        except (FileNotFoundError, ProcessLookupError):
            continue  # a thread that ended just now
        name = lines[0].split(None, 1)[1] if lines else "?"
        threads[task] = (name, sum(int(line.split()[1]) for line in lines if "ctxt_switches" in line))
    return threads


# The sound server's client library runs a thread of its own in the player,
# which keeps an open stream's timing current, paused or not.
SOUND_CLIENT_THREAD = "threaded-ml"


def wakeups(before, after, seconds):
    """Wake-ups a second between two readings of switches(), of the threads
    alive at both: all of them, those of the sound server's client library,
    and the busiest threads."""
    each = {}
    for task, (name, count) in after.items():
        if task in before:
            each[(name, task)] = (count - before[task][1]) / seconds
    client = sum(rate for (name, _), rate in each.items() if name == SOUND_CLIENT_THREAD)
    busiest = sorted(each.items(), key=lambda item: -item[1])[:3]
    return (sum(each.values()), client,
            ", ".join(f"{name}/{task} {rate:.2f}" for (name, task), rate in busiest if rate > 0))


def sink_inputs(env):
    """The sound streams of the sound server: {client process id: corked}."""
    out = subprocess.run(["pactl", "list", "sink-inputs"], env=env, capture_output=True,
                         text=True, timeout=10).stdout
    streams = {}
    for block in out.split("Sink Input #")[1:]:
        pid = re.search(r'application\.process\.id = "(\d+)"', block)
        corked = re.search(r"Corked: (\w+)", block)
        if pid and corked:
            streams[int(pid.group(1))] = corked.group(1) == "yes"
    return streams


def playing(env, pid):
    return sink_inputs(env).get(pid) is False


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--player", default=os.path.join(here, "..", "build", "corvan-player"))
    ap.add_argument("--seconds", type=float, default=40.0, help="length of the measurement")
    ap.add_argument("--idle-seconds", type=float, default=20.0, help="length of the idle measurement")
    ap.add_argument("--bench", help="the folder of bench/bare_window (default: BUILD/bench)")
    ap.add_argument("--keep", action="store_true", help="keep the work folder and its logs")
    args = ap.parse_args()
    player = os.path.abspath(args.player)
    if not os.access(player, os.X_OK):
        sys.exit(f"no player at {player}: build the target corvan-player first")
    bare = os.path.join(args.bench or os.path.join(os.path.dirname(player), "bench"), "bare_window")
    if not os.access(bare, os.X_OK):
        sys.exit(f"no empty Qt window at {bare}: build the target bare_window first")
    if not shutil.which("gst-play-1.0"):
        sys.exit("gst-play-1.0 is missing (Debian: gstreamer1.0-plugins-base-apps)")

    work = tempfile.mkdtemp(prefix="corvan-cpu-")
    try:
        folder = os.path.join(work, "music")
        os.makedirs(folder)
        clip = os.path.join(folder, "clip.mp3")
        make_clip(clip, int(args.seconds) + 20)

        with Desktop(work) as desk:
            env = desk.env()
            # The first start builds GStreamer's plugin cache for this HOME.
            subprocess.run(["gst-inspect-1.0", "playbin"], env=env, capture_output=True,
                           timeout=120)

            corvan = desk.procs.start([player], env=env, cwd=folder,
                                      log_path=os.path.join(desk.logs, "player.log"))
            window = wait_until(
                lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                        f"^{TITLE}$"], env=env, capture_output=True,
                                       text=True).stdout.split(),
                20, what="the player's window")[0]
            empty = desk.procs.start([bare], env=env, log_path=os.path.join(desk.logs, "bare.log"))
            # Past the start of both: the engine comes a little after the window.
            time.sleep(3.0)
            idle_start = time.monotonic()
            idle_before = (switches(corvan.pid), switches(empty.pid))
            time.sleep(args.idle_seconds)
            idle_after = (switches(corvan.pid), switches(empty.pid))
            idle_elapsed = time.monotonic() - idle_start
            idles = [wakeups(b, a, idle_elapsed) for b, a in zip(idle_before, idle_after)]
            empty.terminate()
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                      env=env, capture_output=True, text=True,
                                      check=True).stdout
            origin = dict(line.split("=") for line in geometry.split())
            x = int(origin["X"]) + FIRST_ENTRY[0]
            y = int(origin["Y"]) + FIRST_ENTRY[1]
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], env=env,
                           check=True)
            subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"],
                           env=env, check=True)
            # Parked away from the window, so no hover repaints are counted.
            subprocess.run(["xdotool", "mousemove", "0", "1000"], env=env, check=True)

            reference = desk.procs.start(["gst-play-1.0", "--no-interactive", "-q", clip],
                                         env=env, log_path=os.path.join(desk.logs, "gst-play.log"))
            wait_until(lambda: playing(env, corvan.pid), 15, interval=0.1,
                       what="the player to play the clip")
            wait_until(lambda: playing(env, reference.pid), 15, interval=0.1,
                       what="gst-play-1.0 to play the clip")
            time.sleep(2.0)  # past the start of both

            start = time.monotonic()
            before = (cpu_ns(corvan.pid), cpu_ns(reference.pid))
            time.sleep(args.seconds)
            after = (cpu_ns(corvan.pid), cpu_ns(reference.pid))
            elapsed = time.monotonic() - start
            if not (playing(env, corvan.pid) and playing(env, reference.pid)):
                sys.exit("a clip ended or stopped during the measurement")

            # Paused over the remote control: a file open, nothing playing.
            subprocess.run(["dbus-send", "--session", "--type=method_call",
                            "--dest=org.mpris.MediaPlayer2.corvan", "/org/mpris/MediaPlayer2",
                            "org.mpris.MediaPlayer2.Player.Pause"], env=env, check=True, timeout=10)
            time.sleep(2.0)
            paused_start = time.monotonic()
            paused_before = switches(corvan.pid)
            time.sleep(args.idle_seconds)
            paused, paused_client, paused_busiest = wakeups(paused_before, switches(corvan.pid),
                                                            time.monotonic() - paused_start)

        (idle, _, idle_busiest), (empty_idle, _, _) = idles
        idle_kept = idle - empty_idle <= IDLE_BUDGET
        print(f"over {idle_elapsed:.1f} s with nothing playing, mouse away:")
        print(f"{'corvan-player':30s} {idle:6.2f} wake-ups a second  {idle_busiest}")
        print(f"{'empty Qt window (reference)':30s} {empty_idle:6.2f} wake-ups a second")
        print(f"{'difference':30s} {idle - empty_idle:6.2f} | budget {IDLE_BUDGET} a second: "
              f"{'kept' if idle_kept else 'MISSED'}")
        # Paused, the sound server's client keeps the stream's timing; the
        # budget is the program's own.
        own = paused - paused_client
        paused_kept = own - empty_idle <= IDLE_BUDGET
        print(f"then paused after playing, over {args.idle_seconds:.1f} s:")
        print(f"{'corvan-player':30s} {paused:6.2f} wake-ups a second  {paused_busiest}")
        print(f"{'  sound server client thread':30s} {paused_client:6.2f}")
        print(f"{'  its own threads':30s} {own:6.2f}")
        print(f"{'difference (own threads)':30s} {own - empty_idle:6.2f} | budget {IDLE_BUDGET} a second: "
              f"{'kept' if paused_kept else 'MISSED'}")
        share = [(a - b) / 1e9 / elapsed * 100 for a, b in zip(after, before)]
        ratio = share[0] / share[1]
        kept = ratio < BUDGET
        print(f"over {elapsed:.1f} s of playback, both timers running:")
        print(f"{'corvan-player':30s} {share[0]:6.2f} % of a core")
        print(f"{'gst-play-1.0 (reference)':30s} {share[1]:6.2f} % of a core")
        print(f"{'ratio':30s} {ratio:6.2f} | budget {BUDGET}: {'kept' if kept else 'MISSED'}")
        return 0 if kept and idle_kept and paused_kept else 1
    finally:
        if args.keep:
            print(f"work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
