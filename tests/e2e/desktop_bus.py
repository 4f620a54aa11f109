#!/usr/bin/env python3
"""The player among the desktop's own tools, in a private desktop (desktop.py)
on the private session bus this script is run on (dbus-run-session):

  playerctl           the real program driven by playerctl and dbus-send, the
                      way media keys and sound menus drive it, judged by what
                      it answers and by what reaches the sound sink;
  installed_launcher  an install into a scratch prefix, started by the
                      command line of its desktop launcher;
  never_hangs         the window answers the bus while a queue of every
                      format joins file to file and while the sound server
                      is killed and started again; what cannot be opened
                      over the bus is refused with an error.

    dbus-run-session -- desktop_bus.py --player BIN --build DIR --work DIR SCENARIO

Every wait is bounded; a scenario that fails says what it last saw.
"""

import argparse
import array
import configparser
import math
import os
import re
import shlex
import shutil
import signal
import subprocess
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, wait_until  # noqa: E402

TITLE = "Corvan Media Player"
BUS_NAME = "org.mpris.MediaPlayer2.corvan"
PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
SILENCE_DB = -70.0


class CheckFailed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


class World:
    """The desktop, the bus and the tools that talk to the player."""

    def __init__(self, work):
        self.work = work
        self.desktop = Desktop(work).__enter__()
        self.env = self.desktop.env()
        bus = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        if not bus:
            raise CheckFailed("no session bus: run this under dbus-run-session")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus
        self.player = None

    def close(self):
        self.desktop.close()

    def log(self, text):
        print(f"[{time.monotonic() - T0:6.1f} s] {text}", flush=True)

    def run(self, *args, check_status=True, timeout=15):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        if check_status and result.returncode != 0:
            raise CheckFailed(f"{' '.join(args)} failed ({result.returncode}): "
                              f"{result.stderr.strip() or result.stdout.strip()}")
        return result.stdout.strip()

    # --- the program --------------------------------------------------------
    def start(self, args, folder, env=None):
        self.log(f"start {' '.join(args)} in {folder}")
        self.player = self.desktop.procs.start(
            args, env=env or self.env, cwd=folder,
            log_path=os.path.join(self.desktop.logs, "player.log"))

        def on_bus():
            if self.player.poll() is not None:
                raise CheckFailed(f"the player ended at start with status {self.player.returncode}")
            return self.playerctl("-l", check_status=False).splitlines().count("corvan") == 1
        wait_until(on_bus, 20, interval=0.1, what="the player on the session bus")
        self.window = wait_until(self._window, 10, interval=0.1, what="the player's window")
        time.sleep(0.4)

    def _window(self):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$",
                       check_status=False)
        return int(out.split()[0]) if out else None

    def window_size(self):
        out = self.run("xwininfo", "-id", str(self.window))
        return (int(re.search(r"Width:\s+(\d+)", out).group(1)),
                int(re.search(r"Height:\s+(\d+)", out).group(1)))

    def expect_exit(self, timeout=5.0):
        try:
            status = self.player.wait(timeout)
        except subprocess.TimeoutExpired:
            raise CheckFailed(f"the program still runs {timeout} s later")
        check(status == 0, f"the program ended with status {status}")

    # --- the bus --------------------------------------------------------------
    def playerctl(self, *args, check_status=True):
        return self.run("playerctl", "-p", "corvan", *args, check_status=check_status)

    def dbus(self, interface_member, *args):
        return self.run("dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                        f"--dest={BUS_NAME}", PATH, interface_member, *args)

    def get(self, prop):
        return self.dbus("org.freedesktop.DBus.Properties.Get", f"string:{PLAYER}",
                         f"string:{prop}")

    def set(self, prop, value):
        self.dbus("org.freedesktop.DBus.Properties.Set", f"string:{PLAYER}",
                  f"string:{prop}", f"variant:{value}")

    def expect_status(self, status, timeout=4.0):
        self.log(f"expect status {status}")
        last = [None]

        def reads():
            last[0] = self.playerctl("status", check_status=False)
            return last[0] == status
        try:
            wait_until(reads, timeout, interval=0.1, what=f"status {status}")
        except TimeoutError:
            raise CheckFailed(f"status is {last[0]!r}, not {status!r}")

    def metadata(self):
        # playerctl fails on the empty metadata of a player with nothing open.
        return self.playerctl("metadata", "--format",
                              "{{title}}|{{artist}}|{{mpris:length}}|{{xesam:url}}|{{mpris:trackid}}",
                              check_status=False)

    def expect_title(self, title, timeout=4.0):
        self.log(f"expect the title {title}")
        last = [None]

        def reads():
            last[0] = self.metadata()
            return last[0].split("|")[0] == title
        try:
            wait_until(reads, timeout, interval=0.1, what=f"title {title}")
        except TimeoutError:
            raise CheckFailed(f"metadata reads {last[0]!r}, not the title {title!r}")
        return last[0].split("|")

    def memory_mb(self):
        with open(f"/proc/{self.player.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
        raise CheckFailed("no VmRSS")

    def position(self):
        return float(self.playerctl("position"))

    # --- the sound ------------------------------------------------------------
    def level(self, seconds=0.4):
        """The loudness at the sink over `seconds`, in dB of full scale."""
        rec = subprocess.Popen(
            ["parec", "-d", f"{self.desktop.sink}.monitor", "--raw", "--format=s16le",
             "--rate=44100", "--channels=2", "--latency-msec=20"],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            # The recorder needs about half a second to connect.
            time.sleep(0.6 + seconds)
        finally:
            rec.send_signal(signal.SIGINT)
            data, _ = rec.communicate(timeout=5)
        samples = array.array("h")
        frames = int(44100 * seconds) * 4
        samples.frombytes(data[-frames:][: len(data[-frames:]) // 2 * 2])
        if not samples:
            return -200.0
        rms = math.sqrt(sum(s * s for s in samples) / len(samples)) / 32768.0
        return 20 * math.log10(rms) if rms > 0 else -200.0

    def expect_sound(self, timeout=4.0):
        self.log("expect sound at the sink")
        last = [None]

        def loud():
            last[0] = self.level()
            return last[0] > SILENCE_DB
        try:
            wait_until(loud, timeout, interval=0, what="sound")
        except TimeoutError:
            raise CheckFailed(f"no sound at the sink (level {last[0]:.1f} dBFS)")
        return last[0]

    def expect_silence(self, timeout=4.0):
        self.log("expect silence at the sink")
        last = [None]

        def silent():
            last[0] = self.level()
            return last[0] < SILENCE_DB
        try:
            wait_until(silent, timeout, interval=0, what="silence")
        except TimeoutError:
            raise CheckFailed(f"the sink is not silent (level {last[0]:.1f} dBFS)")


def make_songs(folder):
    """Three 20-second MP3 tones with title and artist tags."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    songs = {"a.mp3": ("Song A", "Band A", 330), "b.mp3": ("Song B", "Band B", 440),
             "c.mp3": ("Song C", "Band C", 550)}
    for name, (title, artist, hz) in songs.items():
        tags = (f'title=(string)"{title.replace(" ", chr(92) + " ")}",'
                f'artist=(string)"{artist.replace(" ", chr(92) + " ")}"')
        subprocess.run(["gst-launch-1.0", "-q", "audiotestsrc", "wave=sine", f"freq={hz}",
                        "volume=0.5", "num-buffers=862", "!", "audio/x-raw,rate=44100,channels=2",
                        "!", "audioconvert", "!", "lamemp3enc", "!", "taginject", f"tags={tags}",
                        "!", "id3v2mux", "!", "filesink", f"location={os.path.join(folder, name)}"],
                       check=True, capture_output=True, timeout=60)
    return folder


def tagged_mp3(path, title_bytes, seconds=6):
    """An MP3 tone whose ID3v2.3 title is `title_bytes` long."""
    raw = path + ".raw.mp3"
    subprocess.run(["gst-launch-1.0", "-q", "audiotestsrc", "wave=sine", "freq=500", "volume=0.5",
                    f"num-buffers={int(seconds * 43)}", "!", "audio/x-raw,rate=44100,channels=2", "!",
                    "audioconvert", "!", "lamemp3enc", "!", "filesink", f"location={raw}"],
                   check=True, capture_output=True, timeout=60)
    text = b"\x00" + b"T" * title_bytes
    frame = b"TIT2" + struct.pack(">I", len(text)) + b"\x00\x00" + text
    size = len(frame)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    with open(path, "wb") as out, open(raw, "rb") as sound:
        out.write(b"ID3\x03\x00\x00" + syncsafe + frame + sound.read())
    os.remove(raw)


def ask_status(env):
    """Seconds the player took to answer a PlaybackStatus question, and
    whether it answered."""
    begun = time.monotonic()
    try:
        answered = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--reply-timeout=3000", f"--dest={BUS_NAME}", PATH,
             "org.freedesktop.DBus.Properties.Get", f"string:{PLAYER}", "string:PlaybackStatus"],
            env=env, capture_output=True, timeout=5).returncode == 0
    except subprocess.TimeoutExpired:
        answered = False
    return time.monotonic() - begun, answered


class StatusProbe:
    """Asks `question` (the player's PlaybackStatus by default) every 0.1 s
    on a thread of its own and keeps the slowest answer; an answer that
    never comes counts as its time-out. `w` gives the environment (env)
    and the log (log)."""

    def __init__(self, w, question=ask_status):
        self.w = w
        self.question = question
        self.slowest = 0.0
        self.asked = 0
        self.unanswered = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(10)

    def _run(self):
        while not self._stop.is_set():
            took, answered = self.question(self.w.env)
            self.asked += 1
            self.unanswered += 0 if answered else 1
            self.slowest = max(self.slowest, took)
            self._stop.wait(max(0.0, 0.1 - took))

    def check(self, what, limit=1.0):
        self.w.log(f"{what}: {self.asked} questions, slowest answer {self.slowest:.3f} s")
        check(self.unanswered == 0 and self.slowest < limit,
              f"{what}: {self.unanswered} of {self.asked} questions unanswered, slowest {self.slowest:.2f} s")


def gvariant_paths(paths):
    """An array of byte arrays ("aay") in GVariant text, byte by byte."""
    return "[" + ", ".join("[byte " + ", ".join(f"0x{b:02x}" for b in p) + "]" for p in paths) + "]"


# --- scenarios ----------------------------------------------------------------

def scenario_playerctl(args, w):
    folder = make_songs(os.path.join(w.work, "songs"))
    w.start([args.player], folder)
    w.expect_status("Stopped")
    check(w.metadata() == "", f"metadata with nothing open: {w.metadata()!r}")
    check(re.search(r"variant\s+array \[\s*\]", w.get("Metadata")),
          f"metadata with nothing open: {w.get('Metadata')}")

    # Nothing is selected at start: play has nothing to start; next starts
    # the first entry of the queue.
    w.playerctl("play")
    time.sleep(0.6)
    w.expect_status("Stopped")
    w.playerctl("next")
    w.expect_status("Playing")
    title, artist, length, url, trackid = w.expect_title("Song A")
    check(artist == "Band A", f"artist {artist!r}")
    # The engine's length of an MP3 without a frame index is an estimate.
    check(17_000_000 < int(length) < 21_000_000, f"length {length} us, not about 20 s")
    check(url == "file://" + os.path.join(folder, "a.mp3"), f"url {url!r}")
    check(trackid.strip("'").startswith("/org/corvan/player/track/"), f"track id {trackid!r}")
    w.expect_sound()

    w.playerctl("next")
    w.expect_title("Song B")
    w.playerctl("previous")
    w.expect_title("Song A")

    w.log("pause")
    w.playerctl("pause")
    w.expect_status("Paused")
    w.expect_silence()
    at = w.position()
    time.sleep(1.0)
    check(abs(w.position() - at) < 0.05, "the position moves while paused")
    w.log("play (resume)")
    w.playerctl("play")
    w.expect_status("Playing")
    w.expect_sound()
    now = w.position()
    check(now > at, f"the position does not move on after resuming: {at} s paused, {now} s after")

    w.log("play-pause twice")
    w.playerctl("play-pause")
    w.expect_status("Paused")
    w.playerctl("play-pause")
    w.expect_status("Playing")

    # Volume: the start volume is -25 dB, a factor of 0.056.
    check(abs(float(w.playerctl("volume")) - 0.0562) < 0.001, "the start volume does not read 0.056")
    w.log("volume 0.5")
    w.playerctl("volume", "0.5")
    check(abs(float(w.playerctl("volume")) - 0.5) < 0.001, "the volume does not read 0.5")
    w.expect_sound()

    # Position: set, and moved by an offset.
    w.log("position 5, then 3 seconds on")
    w.playerctl("position", "5")
    check(abs(w.position() - 5) < 0.6, f"the position reads {w.position()} after setting 5")
    w.playerctl("position", "3+")
    check(abs(w.position() - 8) < 0.8, f"the position reads {w.position()} after 3 s on")

    # Speed: the rate property marks the speed item; the clip runs twice as fast.
    w.log("rate 2")
    w.set("Rate", "double:2.0")
    check("double 2" in w.get("Rate"), "the rate does not read 2")
    time.sleep(0.5)
    start, t0 = w.position(), time.monotonic()
    time.sleep(2.0)
    speed = (w.position() - start) / (time.monotonic() - t0)
    check(1.6 < speed < 2.4, f"the clip runs at {speed:.2f} times its speed at rate 2")
    w.set("Rate", "double:1.0")

    w.log("loop and shuffle")
    w.playerctl("loop", "Track")
    check(w.playerctl("loop") == "Track", "loop does not read Track")
    w.playerctl("loop", "None")
    check(w.playerctl("loop") == "None", "loop does not read None")
    w.playerctl("shuffle", "On")
    check(w.playerctl("shuffle") == "On", "shuffle does not read On")
    w.playerctl("shuffle", "Off")

    # While it simply plays on, the bus carries nothing from it.
    w.log("listen to the bus for 2 s of playing")
    monitor = subprocess.Popen(["dbus-monitor", "--session", f"type='signal',path='{PATH}'"],
                               env=w.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
    time.sleep(2.5)
    monitor.terminate()
    heard = monitor.communicate(timeout=5)[0]
    check("PropertiesChanged" not in heard and "Seeked" not in heard,
          f"signals while nothing changed:\n{heard}")

    w.log("stop")
    w.playerctl("stop")
    w.expect_status("Stopped")
    w.expect_silence()

    w.log("minimize, then raise")
    w.run("xdotool", "windowminimize", "--sync", str(w.window), timeout=10)
    wait_until(lambda: w._window() is None, 5, what="the window to be minimized")
    w.dbus("org.mpris.MediaPlayer2.Raise")
    wait_until(w._window, 5, what="the window to come back")

    w.log("quit")
    w.dbus("org.mpris.MediaPlayer2.Quit")
    w.expect_exit()


def scenario_installed_launcher(args, w):
    prefix = os.path.join(w.work, "prefix")
    shutil.rmtree(prefix, ignore_errors=True)
    w.log(f"install into {prefix}")
    w.run("cmake", "--install", args.build, "--prefix", prefix, timeout=120)
    share = os.path.join(prefix, "share")
    for path in ("bin/corvan-player", "share/corvan-player/new2.gif", "share/corvan-player/help.htm",
                 "share/corvan-player/buttons/Command13.gif",
                 "share/applications/corvan-player.desktop",
                 "share/icons/hicolor/scalable/apps/corvan-player.svg"):
        check(os.path.isfile(os.path.join(prefix, path)), f"{path} is not installed")

    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(share, "applications", "corvan-player.desktop"))
    launcher = entry["Desktop Entry"]
    check(launcher.get("Type") == "Application", "the launcher is no application")
    check(launcher.get("Name") == TITLE, f"the launcher is named {launcher.get('Name')!r}")
    check(launcher.get("Icon") == "corvan-player", "the launcher's icon is not corvan-player")
    check({"AudioVideo", "Audio", "Player"} <= set(launcher.get("Categories", "").split(";")),
          f"categories {launcher.get('Categories')!r}")

    # The launcher's command line, as a desktop runs it: field codes dropped,
    # the program found on the PATH.
    command = [a for a in shlex.split(launcher["Exec"]) if not re.fullmatch(r"%[a-zA-Z]", a)]
    env = dict(w.env, PATH=os.path.join(prefix, "bin") + os.pathsep + w.env["PATH"])
    folder = make_songs(os.path.join(w.work, "songs"))
    w.start(command, folder, env=env)
    size = w.window_size()
    check(size == (439, 482), f"the window is {size[0]} x {size[1]}: not dressed in the skin")
    w.playerctl("next")
    w.expect_title("Song A")
    w.dbus("org.mpris.MediaPlayer2.Quit")
    w.expect_exit()


def scenario_never_hangs(args, w):
    # A queue through every format, MIDI to WMV to WAV and on, joined file
    # to file by itself: round after round while the bus is asked.
    folder = os.path.join(w.work, "formats")
    os.makedirs(folder)
    for source, name in (("tune.mid", "a tune.mid"), ("long.wmv", "b long.wmv"), ("tone.wav", "c tone.wav"),
                         ("tone.mp3", "d tone.mp3"), ("tone.wma", "e tone.wma")):
        shutil.copyfile(os.path.join(args.build, "test-media", source), os.path.join(folder, name))
    # With the engine's log: a failure then shows which join was made.
    w.start([args.player, "a tune.mid"], folder, env=dict(w.env, QT_LOGGING_RULES="corvan.engine.debug=true"))
    urls = set()
    with StatusProbe(w) as probe:
        end = time.monotonic() + 12
        while time.monotonic() < end:
            fields = w.metadata().split("|")
            urls.add(fields[3] if len(fields) == 5 else "")
            time.sleep(0.2)
    probe.check("a queue of the five formats joining by itself")
    check(len(urls - {""}) >= 4, f"the queue did not go round: heard {sorted(urls)}")

    # Damaged files of every format, stepped through with Next.
    damaged = os.path.join(w.work, "damaged")
    os.makedirs(damaged)
    media = os.path.join(args.build, "test-media")
    for sub in ("broken", "cut", "mislabelled"):
        for name in sorted(os.listdir(os.path.join(media, sub))):
            if os.path.isfile(os.path.join(media, sub, name)):
                shutil.copyfile(os.path.join(media, sub, name), os.path.join(damaged, f"{sub} {name}"))
    w.dbus("org.mpris.MediaPlayer2.Player.OpenUri", "string:file://" + os.path.join(damaged, "cut%20tone.mp3"))
    with StatusProbe(w) as probe:
        for _ in range(len(os.listdir(damaged)) + 2):
            w.playerctl("next")
            time.sleep(0.1)
    probe.check("damaged files under Next")

    # The sound server killed and started again while one song joins the
    # next: playing goes on by itself, or it says it stopped.
    songs = make_songs(os.path.join(w.work, "songs"))
    w.dbus("org.mpris.MediaPlayer2.Player.OpenUri", f"string:file://{songs}/a.mp3")
    w.expect_title("Song A")
    w.playerctl("position", "18")
    time.sleep(1.3)
    with StatusProbe(w) as probe:
        w.log("kill the sound server, start it again 0.5 s later")
        w.desktop.restart_sound(pause=0.5)
        time.sleep(4.0)
    probe.check("the sound server going away and coming back")
    status = w.playerctl("status")
    check(status in ("Playing", "Stopped"), f"status {status!r} after the sound server came back")
    if status == "Playing":
        w.expect_sound(timeout=3.0)

    # A title of a megabyte: the song plays.
    big = os.path.join(w.work, "big title.mp3")
    tagged_mp3(big, 1 << 20)
    w.dbus("org.mpris.MediaPlayer2.Player.OpenUri", "string:file://" + big.replace(" ", "%20"))
    w.expect_status("Playing")
    w.expect_sound()
    w.playerctl("stop")

    # A playlist near the largest the player reads: the list holds it in
    # about its own size, and gives the memory back when a short one
    # replaces it.
    big_list = os.path.join(w.work, "big.m3u")
    with open(big_list, "w") as f:
        f.write(f"{songs}/a.mp3\n")
        for i in range(240_000):
            f.write(f"/music/artist {i % 997:03}/album {i % 89:02}/track {i:06}.mp3\n")
    size_mb = os.path.getsize(big_list) / 2**20
    short_list = os.path.join(w.work, "short.m3u")
    with open(short_list, "w") as f:
        f.write(f"{songs}/b.mp3\n")

    def open_list(path, title):
        w.run("gdbus", "call", "--session", "--dest", BUS_NAME, "--object-path", "/org/corvan/Player",
              "--method", "org.corvan.Player.Open", gvariant_paths([path.encode()]))
        w.expect_title(title, timeout=10)
        time.sleep(0.5)
        return w.memory_mb()

    # Once in and out first: what the steps before left to the allocator is
    # handed back then, and does not blur the figures.
    open_list(big_list, "Song A")
    before = open_list(short_list, "Song B")
    held = open_list(big_list, "Song A") - before
    w.log(f"a {size_mb:.1f} MB playlist takes {held:.1f} MB")
    check(held <= 2 * size_mb, f"a {size_mb:.1f} MB playlist takes {held:.1f} MB")
    kept = open_list(short_list, "Song B") - before
    w.log(f"replaced by a short one, {kept:.1f} MB stay")
    check(kept <= size_mb / 4, f"{kept:.1f} MB stay after a short playlist replaced a {size_mb:.1f} MB one")

    # Refused with an error, and what plays plays on.
    w.dbus("org.mpris.MediaPlayer2.Player.OpenUri", f"string:file://{songs}/b.mp3")
    w.expect_title("Song B")
    note = os.path.join(w.work, "note.txt")
    with open(note, "w") as f:
        f.write("not a song\n")
    for uri in ("file:b.mp3", "file://" + note, f"file://{songs}/b.mp3%00.txt"):
        refused = w.run("dbus-send", "--session", "--print-reply", f"--dest={BUS_NAME}", PATH,
                        "org.mpris.MediaPlayer2.Player.OpenUri", f"string:{uri}", check_status=False)
        check("Error" in refused or not refused, f"OpenUri {uri} was not refused: {refused!r}")
    inside = f"{songs}/b.mp3".encode() + b"\x00.txt"
    refused = subprocess.run(["gdbus", "call", "--session", "--dest", BUS_NAME, "--object-path",
                              "/org/corvan/Player", "--method", "org.corvan.Player.Open",
                              gvariant_paths([inside])], env=w.env, capture_output=True, text=True, timeout=10)
    check(refused.returncode != 0 and "zero byte" in refused.stderr,
          f"a path with a zero byte inside was not refused: {refused.stdout} {refused.stderr}")
    taken = subprocess.run(["gdbus", "call", "--session", "--dest", BUS_NAME, "--object-path",
                            "/org/corvan/Player", "--method", "org.corvan.Player.Open",
                            gvariant_paths([f"{songs}/c.mp3".encode() + b"\x00"])],
                           env=w.env, capture_output=True, text=True, timeout=10)
    check(taken.returncode == 0, f"a path ending in one zero byte was refused: {taken.stderr}")
    w.expect_title("Song C")
    w.expect_status("Playing")
    with open(os.path.join(w.desktop.logs, "player.log"), errors="replace") as f:
        log = f.read()
    check("Cannot relay" not in log, "the log says a signal could not be relayed")
    w.dbus("org.mpris.MediaPlayer2.Quit")
    w.expect_exit()


# Roles a person acts on, as AT-SPI names them; those that must offer an action.
ACTIONABLE = {"push button", "check box", "radio button", "slider", "spin button", "list", "text", "combo box"}
MUST_ACT = {"push button", "check box", "radio button", "slider", "spin button"}


def scenario_accessibility(args, w):
    """The window read and worked through the accessibility bus, as a screen
    reader does: every control a person acts on has a role, a name and its
    action, and pressing Pause Track and Play Track pauses and plays."""
    import pyatspi  # only this scenario needs it
    songs = make_songs(os.path.join(w.work, "songs"))
    # The accessibility bus and its registry, before the player looks for them.
    check(pyatspi.Registry.getDesktop(0) is not None, "no accessibility registry")
    w.start([args.player], songs, env=dict(w.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))

    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == TITLE:
                return app
        return None
    app = wait_until(application, 10, interval=0.2, what="the player on the accessibility bus")

    found = {}
    problems = []

    def walk(node, inside_combo=False):
        for child in node:
            if child is None:
                continue
            role = child.getRoleName()
            if role == "list item" or inside_combo:
                continue
            showing = child.getState().contains(pyatspi.STATE_SHOWING)
            if showing and role in ACTIONABLE:
                actions = child.queryAction().nActions if role in MUST_ACT else 1
                if not child.name or not actions:
                    problems.append(f"{role} {child.name!r} with {actions} actions")
                found.setdefault((role, child.name), child)
            walk(child, inside_combo=role == "combo box")
    walk(app)
    w.log(f"{len(found)} controls read")
    check(not problems, f"controls without a name or an action: {problems}")
    for role, name in (("push button", "Play Track"), ("push button", "Pause Track"), ("push button", "Minimize"),
                       ("push button", "Close"), ("check box", "Mute"), ("list", "Files"), ("slider", "Volume"),
                       ("spin button", "Volume"), ("slider", "Seek Bar")):
        check((role, name) in found, f"no {role} named {name!r} among {sorted(found)}")

    def press(name):
        w.log(f"press {name!r} through the accessibility bus")
        node = found[("push button", name)]
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check(action.doAction(names.index("Press")), f"{name} did not take its press")

    # What a screen reader is told: a new song once, the clock's ticks never.
    from gi.repository import GLib
    told = []

    announced = []

    def listen(event):
        if event.source is not None and event.source.getRoleName() == "label":
            told.append(event.source.name)

    def notified(event):
        if event.source is not None and event.detail1 and event.source.getRoleName() == "notification":
            announced.append(event.source.name)
    pyatspi.Registry.registerEventListener(listen, "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(notified, "object:state-changed:showing")

    def pump(seconds):
        end = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < end:
            context.iteration(False)
            time.sleep(0.01)

    w.dbus("org.mpris.MediaPlayer2.Player.OpenUri", f"string:file://{songs}/a.mp3")
    w.expect_sound()
    pump(2.5)
    pyatspi.Registry.deregisterEventListener(listen, "object:property-change:accessible-name")
    pyatspi.Registry.deregisterEventListener(notified, "object:state-changed:showing")
    w.log(f"names told while the song began and played: {told}; announced: {announced}")
    check(announced == ["a.mp3"], f"the new song was announced as {announced}, not once as a.mp3")
    check(told.count("a.mp3") == 1, f"the new song was told {told.count('a.mp3')} times: {told}")
    check(not [name for name in told if "Remain" in name], f"the clock's ticks were told: {told}")
    press("Pause Track")
    w.expect_silence()
    w.expect_status("Paused")
    press("Play Track")
    w.expect_sound()
    w.expect_status("Playing")
    # Tab from the start reaches every picture button and every list that
    # shows, as the accessibility bus sees the focus move.
    w.run("xdotool", "windowactivate", "--sync", str(w.window), check_status=False)
    reached = set()
    for _ in range(35):
        w.run("xdotool", "key", "Tab")
        time.sleep(0.05)
        pump(0.05)
        for (role, name), node in found.items():
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                reached.add((role, name))
    # (The song opened above put the file list in the list layout: the
    # folder lists are hidden now.)
    wanted = {key for key, node in found.items() if node.getState().contains(pyatspi.STATE_SHOWING)
              and (key[0] == "list" or (key[0] == "push button" and key[1] in PICTURE_BUTTONS))}
    check(len(wanted) >= 13 and wanted <= reached, f"Tab did not reach {sorted(wanted - reached)}")
    w.dbus("org.mpris.MediaPlayer2.Quit")
    w.expect_exit()


# The picture buttons of the button row, by their tooltips.
PICTURE_BUTTONS = {"Seek Back 10 Sec", "Previous Track", "Play Track", "Pause Track", "Stop Track", "Open File",
                   "Volume Increase", "Volume Decrease", "Next Track", "Seek Farward 10 Sec", "Show Search",
                   "Browse Track"}


SCENARIOS = {"playerctl": scenario_playerctl, "installed_launcher": scenario_installed_launcher,
             "never_hangs": scenario_never_hangs, "accessibility": scenario_accessibility}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--player", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--limit", type=float, default=120.0)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    args.player = os.path.abspath(args.player)
    args.build = os.path.abspath(args.build)
    work = os.path.join(os.path.abspath(args.work), args.scenario)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    def out_of_time(*_):
        raise TimeoutError(f"out of time after {args.limit:.0f} s")
    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, out_of_time)
    signal.setitimer(signal.ITIMER_REAL, args.limit)
    world = None
    try:
        world = World(work)
        SCENARIOS[args.scenario](args, world)
    except (CheckFailed, TimeoutError) as failure:
        print(f"FAILED: {failure} (logs in {work}/logs)", flush=True)
        return 1
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        if world:
            world.close()
    print(f"passed in {time.monotonic() - T0:.1f} s", flush=True)
    return 0


T0 = time.monotonic()

if __name__ == "__main__":
    sys.exit(main())
