"""The end-to-end scenarios. Each is a function of one Session, registered by
name; run.py runs one by name. A scenario drives the program only through the
X server and judges it only by the screen and the sound sink.
"""

import os
import re
import shutil
import stat
import subprocess
import time
import urllib.parse

import numpy

import dense
import joins
import latency
import media
import wayland
import xdnd
from desktop import StartingDesktop, wait_until
from player import TITLE, CheckFailed, Oracle, Player, read_ppm, write_ppm
from session import LIST_LAYOUT

SCENARIOS = {}


def scenario(function):
    SCENARIOS[function.__name__] = function
    return function


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


def names(sequence):
    return [name for name, _start, _seconds in sequence]


# Tones of the queues: far enough apart that no window of the recording is
# taken for a neighbour.
QUEUE5 = {"a.wav": 330, "b.wav": 440, "c.wav": 550, "d.wav": 660, "e.wav": 770}
QUEUE3 = {"a.wav": 330, "b.wav": 440, "c.wav": 550}
STEADY = {"steady.wav": 1000}


def short_queue(s):
    """Five one-second files a.wav .. e.wav."""
    s.tones = media.queue(s.media("queue"), QUEUE5, 1)
    return s.media("queue")


def long_queue(s):
    """Three twelve-second files a.wav .. c.wav."""
    s.tones = media.queue(s.media("long"), QUEUE3, 12)
    return s.media("long")


def steady(s):
    """One long steady tone at half of full scale, for level measurements."""
    s.tones = media.queue(s.media("level"), STEADY, 60)
    return s.media("level")


# --- start-up, outline, moving ----------------------------------------------------

@scenario
def startup_shape_and_state(s):
    folder = short_queue(s)
    s.start(folder)
    x, y, w, h = s.screen.geometry(s.player.window)
    check((x, y) == (554, 19), f"the window opens at {x}, {y}, not at 554, 19")
    check((w, h) == (439, 482), f"the window is {w} x {h}, not 439 x 482")
    s.expect_text("Label1", "Corvan Media Player")
    s.expect_text("Total", "Total")
    s.expect_text("Playing", " Playing")
    s.expect_text("Label23", "Volume")
    s.expect_text("Label11", "")
    s.expect_text("Label15", " Remain 0 : 0 Total Time 0")
    s.expect_text("Text1", "Search Song in Playlist")
    # The file list shows the working folder, sorted, nothing selected; the
    # playlist and the search panel are hidden.
    s.expect_rows("File1", sorted(QUEUE5))
    for control in ("Combo1", "Command21", "Check5"):
        s.expect_look(control, "be hidden", {"hide": [control]})

    # Outline: where the skin is cut away the pointer is over the desktop
    # below, where it is not, over the player.
    _picture, mask = s.skin()
    ox, oy = s.origin()
    cut = _find(~mask)
    kept = _find(mask, avoid=[s.oracle.place(c) for c in s.oracle.controls()])
    check(cut is not None, "the skin picture has no cut-away pixel")
    for (px, py), inside in ((cut, False), (kept, True)):
        s.screen.move(ox + px, oy + py)
        under = _window_under_pointer(s)
        mine = under in _player_windows(s)
        check(mine == inside, f"at {px}, {py} of the window the pointer is "
              f"{'over' if mine else 'not over'} the player; expected the opposite")


def _find(mask, avoid=()):
    """A pixel of the mask, away from its edges and from the given rectangles."""
    h, w = mask.shape
    for y in range(4, h - 4, 3):
        for x in range(4, w - 4, 3):
            if not mask[y - 3:y + 4, x - 3:x + 4].all():
                continue
            if any(ax - 3 <= x < ax + aw + 3 and ay - 3 <= y < ay + ah + 3
                   for ax, ay, aw, ah in avoid):
                continue
            return x, y
    return None


def _window_under_pointer(s):
    return s.screen.pointer()[2]


def _player_windows(s):
    """The player's windows, and the window manager's frames around them."""
    out = s.screen.xdotool("search", "--pid", s.player.child.pid, check=False)
    windows = {int(w) for w in out.split()}
    for w in list(windows):
        tree = s.screen.run("xwininfo", "-children", "-id", str(w), check=False)
        for line in tree.splitlines():
            if "Parent window id:" in line:
                windows.add(int(line.split()[3], 16))
    return windows


@scenario
def input_at_the_map(s):
    """A right press, then in a second start a double-click, sent the moment
    the window maps: the popup opens, and the file plays."""
    folder = long_queue(s)
    s.oracle = Oracle(s.desktop, s.args.oracle, folder, s.work)
    menu_size = s.oracle.menus()["mnupopup"]["size"]
    lx, ly, lw, lh = s.oracle.place("Label1")
    before = set(s._popup_windows())
    s.start_with_input_at_map(
        folder, lambda o: s.screen.instant_click(o[0] + lx + lw // 2, o[1] + ly + lh // 2, button=3))
    wait_until(lambda: s._new_menu(before, menu_size), 3, what="the popup menu after a right press at the map")
    s.key("Escape")
    s.player.stop()

    rows = s.oracle.rows("File1", folder=folder, place=list(s.oracle.place("File1")))
    rx, ry, rw, rh = dict(zip(rows["names"], rows["rows"]))["b.wav"]
    s.start_with_input_at_map(
        folder, lambda o: s.screen.instant_click(o[0] + rx + min(rw, 60) // 2, o[1] + ry + rh // 2, count=2))
    s.expect_tone("b.wav", timeout=6)
    s.expect_text("Label1", "b.wav")


@scenario
def shows_while_window_manager_starts(s):
    """Thirty fresh desktops, each with the player started at the same
    moment as the window manager: the window shows every time."""
    missing = []
    for run in range(30):
        work = os.path.join(s.work, f"desktop-{run}")
        with StartingDesktop(work) as desk:
            env = desk.env()
            desk.start_window_manager()
            desk.procs.start([s.args.player], env=env, cwd=s.work,
                             log_path=os.path.join(desk.logs, "player.log"))
            try:
                wait_until(lambda: subprocess.run(
                    ["xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"], env=env,
                    capture_output=True, text=True).stdout.strip(), 10, interval=0.1,
                    what="the window")
            except TimeoutError:
                missing.append(run)
        shutil.rmtree(work, ignore_errors=True)
    check(not missing, f"the window never showed on {len(missing)} of 30 desktops (runs {missing})")


@scenario
def window_drag_and_outline(s):
    s.start(short_queue(s))
    _picture, mask = s.skin()
    spot = _find(mask, avoid=[s.oracle.place(c) for c in s.oracle.controls()])
    check(spot is not None, "no bare spot of the picture to drag")
    ox, oy = s.origin()
    s.log(f"drag the picture at {spot} by 120, 80")
    s.screen.drag(ox + spot[0], oy + spot[1], 120, 80)
    moved = wait_until(lambda: s.origin() if s.origin() != (ox, oy) else None, 3,
                       what="the window to move")
    check(moved == (ox + 120, oy + 80), f"the window moved to {moved}, not by 120, 80")
    # A drag on a control does not move the window.
    x, y = s.center("Label1")
    s.screen.drag(x, y, 60, 40)
    time.sleep(0.3)
    check(s.origin() == moved, "a drag on the title label moved the window")
    # The controls moved with it and still work.
    s.click("Label11")
    s.expect_text("Label11", "X")


# --- playing -------------------------------------------------------------------

@scenario
def double_click_plays_every_format(s):
    folder = media.fresh(s.media("formats"))
    files = ["clip.wmv", "tone.mp3", "tone.wav", "tone.wma", "tune.mid"]
    for name in files:
        media.copy(s.test_media(name), folder)
    s.start(folder)
    for name in files:
        # Silence first, so that the sound heard is this file's and not the
        # end-of-track advance of the one before.
        s.click("Command14")
        s.expect_silence(timeout=3, listen=0.3)
        s.double_click_entry(name)
        # The title first: it is written at the start, and the shortest
        # clips (half a second) may already have ended and moved on by the
        # time a busy machine has heard them.
        s.expect_text("Label1", name)
        s.expect_sound(timeout=5, what=f"the sound of {name}")
    s.expect_text("Total", "Total 5")
    s.expect_text("Playing", "Playing 5")


@scenario
def transport_commands(s):
    s.start(long_queue(s))
    s.double_click_entry("a.wav")
    s.expect_tone("a.wav")
    s.expect_text("Label1", "a.wav")
    s.expect_text("Playing", "Playing 1")
    s.expect_text("Total", "Total 3")

    s.click("Command14")           # pause
    s.expect_silence()
    s.popup("mnuplaystatus", "mnupopupresume")
    s.expect_tone("a.wav")
    s.click("Command15")           # stop
    s.expect_silence()
    s.click("Command13")           # play: the selected entry again
    s.expect_tone("a.wav")

    s.click("Command11")           # next
    s.expect_tone("b.wav")
    s.expect_text("Label1", "b.wav")
    s.expect_text("Playing", "Playing 2")
    s.click("Command12")           # previous
    s.expect_tone("a.wav")
    s.expect_text("Label1", "a.wav")

    # Next at the end of the queue comes back to its first entry.
    s.click("Command11")
    s.expect_tone("b.wav")
    s.click("Command11")
    s.expect_tone("c.wav")
    s.click("Command11")
    s.expect_tone("a.wav")
    s.expect_text("Label1", "a.wav")

    s.popup("mnupopupnext")
    s.expect_tone("b.wav")
    s.popup("mnupopupprevious")
    s.expect_tone("a.wav")
    s.popup("mnuplaystatus", "mnupopupstop")
    s.expect_silence()


@scenario
def alt_keys(s):
    s.start(long_queue(s))
    s.select_entry("a.wav")        # a single click only selects
    s.expect_silence(timeout=1.5)
    s.key("alt+a")
    s.expect_tone("a.wav")
    s.key("alt+n")
    s.expect_tone("b.wav")
    s.key("alt+p")
    s.expect_tone("a.wav")
    s.key("alt+m")
    s.expect_silence()
    s.expect_text("Label11", "X")
    s.key("alt+m")
    s.expect_tone("a.wav")
    s.expect_text("Label11", "")
    s.key("alt+s")
    s.expect_silence()


@scenario
def file_list_and_search_keys(s):
    s.start(long_queue(s))
    s.select_entry("a.wav")
    s.key("Return")                # Enter in the file list plays the selection
    s.expect_tone("a.wav")
    before = max(_level(s))
    s.key("plus")                  # "+": 2 dB louder, the label untouched
    louder = max(_level(s))
    check(abs(louder - before - 2) < 0.5, f"the + key changed the level by {louder - before:+.2f} dB, not +2 dB")
    s.expect_text("Label23", "Volume")
    s.key("m")                     # "m" mutes without the mute square
    s.expect_silence()
    s.expect_text("Label11", "")
    s.key("m")
    s.expect_tone("a.wav")
    s.key("n")                     # "n": the next file
    s.expect_tone("b.wav")
    s.expect_text("Label1", "b.wav")
    # The search box: a click empties it, typing selects the first file that
    # starts with the text, Enter plays it.
    s.click("Text1")
    s.screen.type("c")
    s.key("Return")
    s.expect_tone("c.wav")
    s.expect_text("Label1", "c.wav")


# --- end of track --------------------------------------------------------------

@scenario
def end_of_track_no_option(s):
    s.start(short_queue(s))
    s.double_click_entry("a.wav")
    heard = names(s.hear(7.5))
    check(heard[:6] == ["a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "a.wav"],
          f"the queue played {heard}, not a to e and then a again")


@scenario
def end_of_track_repeat(s):
    s.start(short_queue(s))
    s.click("Check1")
    s.double_click_entry("b.wav")
    sequence = s.hear(4.0)
    check(names(sequence) == ["b.wav"], f"with Repeat the queue played {names(sequence)}")
    check(sequence[0][2] >= 3.0, f"b.wav sounded {sequence[0][2]:.1f} s, not again and again")


@scenario
def end_of_track_shuffle(s):
    s.start(short_queue(s))
    s.click("Check3")
    s.double_click_entry("a.wav")
    sequence = s.hear(5.0)
    heard = names(sequence)
    # Every other file; at the last entry the step is out of range and the
    # same file starts again.
    check(heard == ["a.wav", "c.wav", "e.wav"], f"with Shufle the queue played {heard}")
    check(sequence[-1][2] >= 1.5, "e.wav did not start again at its end")


@scenario
def end_of_track_up(s):
    s.start(short_queue(s))
    s.click("Check4")
    s.double_click_entry("d.wav")
    heard = names(s.hear(4.5))
    check(heard[:4] == ["d.wav", "c.wav", "b.wav", "a.wav"],
          f"with Up the queue played {heard}, not d, c, b, a")


@scenario
def end_of_track_turn_off(s):
    s.start(short_queue(s))
    s.click("Check2")
    start = s.rec.mark()
    s.double_click_entry("a.wav")
    s.expect_exit(timeout=5)
    time.sleep(0.5)
    heard = names(s.rec.stretch(start, s.rec.mark()).sequence(s.tones))
    check(heard == ["a.wav"], f"with Turn off the queue played {heard} before the program ended")


# --- sound controls --------------------------------------------------------------

def _level(s, seconds=1.0):
    """Left and right levels in dBFS once a change has come through the
    sound server's buffers (about half a second)."""
    time.sleep(1.2)
    return s.rec.record(seconds).levels()


def _await_levels(s, condition, what, timeout=4.0):
    """Waits until the left and right levels satisfy condition(left, right)."""
    last = [None]

    def met():
        last[0] = s.rec.record(0.3).levels()
        return condition(*last[0])
    try:
        wait_until(met, timeout, interval=0.0, what=what)
    except TimeoutError:
        raise CheckFailed(f"{what} within {timeout} s: left {last[0][0]:.1f}, right {last[0][1]:.1f} dBFS")
    return _level(s)


@scenario
def volume_steps(s):
    s.start(steady(s))
    # The ladder's own steps, the file at the level it was recorded.
    s.popup("mnupopupvolume", "mnupopuploudness")
    s.double_click_entry("steady.wav")
    s.expect_tone("steady.wav")
    start = max(_level(s))
    # A sine at half of full scale is -9 dBFS; the start volume is -25 dB.
    check(abs(start - (-9.03 - 25)) < 1.0, f"the start level is {start:.1f} dBFS, not -34 dBFS")

    for _ in range(5):
        s.click("Command19")
    s.expect_text("Label23", "Volume  25 ")
    louder = max(_level(s))
    check(abs(louder - start - 5) < 0.5,
          f"five volume steps up changed the level by {louder - start:+.2f} dB, not +5 dB")

    for _ in range(10):
        s.click("Command20")
    s.expect_text("Label23", "Volume Least")
    softer = max(_level(s))
    check(abs(softer - louder + 10) < 0.5,
          f"ten volume steps down changed the level by {softer - louder:+.2f} dB, not -10 dB")

    s.popup("mnupopupvolume", "mnupopupvolumeinc")
    up = max(_level(s))
    check(abs(up - softer - 2) < 0.5, f"the menu's Up changed the level by {up - softer:+.2f} dB, not +2 dB")
    s.expect_text("Label23", "Volume Least")


def _loudness_levels(s, names, seconds=1.2):
    """Plays `names` of the queue in order from the first, each to its end
    and into the next without a gap, and returns the level heard in the
    middle of each."""
    levels = []
    s.double_click_entry(names[0])
    for name in names:
        s.expect_tone(name, timeout=6.0)
        levels.append(max(s.rec.record(seconds).levels()))
        s.log(f"{name}: {levels[-1]:.1f} dBFS")
    return levels


@scenario
def same_loudness(s):
    """Files at one loudness, by their tags or their measured loudness, exact
    at gapless joins, the files untouched; the popup menu turns it off."""
    folder = media.fresh(s.media("loudness"))
    # Two WAVs 26 dB apart, an MP3 tagged -20 dB, and an untagged MP3 that
    # follows it without a gap; four seconds each.
    media.tone(os.path.join(folder, "a_loud.wav"), 440, 4, volume=0.708)
    media.tone(os.path.join(folder, "b_quiet.wav"), 550, 4, volume=0.0355)
    media.tagged_mp3(os.path.join(folder, "c_tagged.mp3"), 660, 4,
                     tags="title=(string)Tagged,replaygain-track-gain=(double)-20.0,"
                          "replaygain-track-peak=(double)0.5")
    media.tagged_mp3(os.path.join(folder, "d_plain.mp3"), 770, 6, tags="title=(string)Plain")
    s.tones = {"a_loud.wav": 440, "b_quiet.wav": 550, "c_tagged.mp3": 660, "d_plain.mp3": 770}
    before = {n: open(os.path.join(folder, n), "rb").read() for n in s.tones}
    s.start(folder)
    # The queue is measured in the background and kept in the cache.
    cache = os.path.join(s.desktop.home, ".cache", "corvan-player", "loudness")
    wait_until(lambda: os.path.exists(cache) and os.path.getsize(cache) == 16 + 4 * 48, 20,
               what="the queue's loudness in the cache")

    a, b, c, d = _loudness_levels(s, ["a_loud.wav", "b_quiet.wav", "c_tagged.mp3", "d_plain.mp3"])
    check(abs(a - b) < 1.0, f"files 26 dB apart play {a - b:+.1f} dB apart")
    # A sine at half of full scale is -9 dBFS; the start volume is -25 dB.
    check(abs(c - (-9.03 - 25 - 20)) < 1.0, f"the file tagged -20 dB plays at {c:.1f} dBFS, not -54 dBFS")
    check(abs(d - a) < 1.0, f"the untagged file after it plays {d - a:+.1f} dB off the others")
    inputs = subprocess.run(["pactl", "list", "sink-inputs"], env=s.desktop.env(), capture_output=True,
                            text=True).stdout
    for prop in ['application.name = "Corvan Media Player"', 'media.role = "music"',
                 'application.icon_name = "corvan-player"', 'application.id = "corvan-player"',
                 'media.name = "Plain"']:
        check(prop in inputs, f"the sound server's stream lacks {prop}:\n{inputs}")
    # Moved to another device and back, as a desktop's sound settings move
    # it: the same stream goes on, no restart.
    env = s.desktop.env()
    stream = re.search(r"Sink Input #(\d+)", inputs).group(1)
    subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=elsewhere"], env=env, check=True,
                    capture_output=True)
    for sink in ["elsewhere", s.desktop.sink]:
        subprocess.run(["pactl", "move-sink-input", stream, sink], env=env, check=True, capture_output=True)
        time.sleep(0.3)
    s.expect_tone("d_plain.mp3")
    after = subprocess.run(["pactl", "list", "sink-inputs"], env=env, capture_output=True, text=True).stdout
    check(f"Sink Input #{stream}" in after, f"the stream was made anew after a move:\n{after}")

    s.popup("mnupopupvolume", "mnupopuploudness")
    a, b = _loudness_levels(s, ["a_loud.wav", "b_quiet.wav"])
    check(abs(a - b - 26) < 1.0, f"with Same Loudness off the files play {a - b:+.1f} dB apart, not 26 dB")
    for name, data in before.items():
        check(open(os.path.join(folder, name), "rb").read() == data, f"{name} was written to")


@scenario
def balance_right(s):
    s.start(steady(s))
    s.double_click_entry("steady.wav")
    s.expect_tone("steady.wav")
    left, right = _level(s)
    check(abs(left - right) < 0.5, f"at the centre the channels differ: {left:.1f} / {right:.1f} dBFS")
    # Heard at once: the bound is generous here, bench/control_latency.py
    # holds the tight one.
    mark = s.rec.mark()
    s.click("Option1")             # "R"
    trace = latency.Trace(s.rec.stretch(mark, s.rec.wait(1.5)))
    silent = trace.first(lambda k: trace.left[k] < latency.SILENT)
    check(silent is not None and trace.seconds(silent) < 0.6,
          "balance right silenced the left channel " +
          ("not within 1.5 s" if silent is None else f"only {trace.seconds(silent):.2f} s after the click"))
    left_r, right_r = _await_levels(s, lambda l, r: l < -70, "balance right silencing the left channel")
    check(left_r < -70, f"balance right leaves the left channel at {left_r:.1f} dBFS")
    check(abs(right_r - right) < 0.5, f"balance right changes the right channel to {right_r:.1f} dBFS")
    s.popup("mnupopupvolume", "mnupopupbalancecenter")
    left_c, right_c = _await_levels(s, lambda l, r: l > -70, "balance centre bringing the left channel back")
    check(abs(left_c - left) < 0.5 and abs(right_c - right) < 0.5,
          f"balance centre gives {left_c:.1f} / {right_c:.1f} dBFS, not {left:.1f} / {right:.1f}")
    s.popup("mnupopupvolume", "mnupopubalanceleft")
    left_l, right_l = _await_levels(s, lambda l, r: r < -70, "balance left silencing the right channel")
    check(abs(left_l - left) < 0.5, f"balance left changes the left channel to {left_l:.1f} dBFS")


@scenario
def speed_double(s):
    folder = media.fresh(s.media("speed"))
    media.tone(os.path.join(folder, "four.wav"), 440, 4)
    media.tone(os.path.join(folder, "next.wav"), 880, 3)
    s.tones = {"four.wav": 440, "next.wav": 880}
    s.start(folder)
    s.popup("mnupopupspeed", "mnupopup200")
    time.sleep(0.2)
    s.double_click_entry("four.wav")
    sequence = s.hear(4.5)
    check(names(sequence)[:2] == ["four.wav", "next.wav"],
          f"at +200 the queue played {names(sequence)}")
    seconds = sequence[0][2]
    check(abs(seconds - 2.0) < 0.35, f"a 4 s file played {seconds:.2f} s at +200, not 2 s")
    # The pitch is kept: the tone heard is the file's own 440 Hz (the
    # sequence matches a tone within 4 %; doubled, it would be 880 Hz).


@scenario
def mute(s):
    s.start(steady(s))
    s.double_click_entry("steady.wav")
    s.expect_tone("steady.wav")
    before = max(_level(s))
    s.click("Label11")
    s.expect_silence()
    s.expect_text("Label11", "X")
    s.click("Label11")
    s.expect_tone("steady.wav")
    s.expect_text("Label11", "")
    after = max(_level(s))
    check(abs(after - before) < 0.5, f"after mute and unmute the level is {after:.1f}, not {before:.1f} dBFS")
    s.popup("mnupopupvolume", "mnupopupoptionsmute")
    s.expect_silence()
    s.expect_text("Label11", "X")


# --- playlists -----------------------------------------------------------------

def _dialog(s, title, path, answers=()):
    """Types a file name into the file dialog titled `title` and accepts it;
    `answers` are the keys that answer the boxes of the same title that
    follow (a question, a message)."""
    window = wait_until(lambda: s.screen.windows(f"^{title}$"), 8, what=f"the dialog {title!r}")
    s.log(f"dialog {title!r}: type {path}")
    s.screen.xdotool("windowactivate", "--sync", window[0], check=False)
    time.sleep(0.4)
    s.screen.key("ctrl+a")
    s.screen.type(path)
    time.sleep(0.2)
    s.screen.key("Return")
    for key in answers:
        time.sleep(0.6)
        s.screen.key(key)
    wait_until(lambda: not s.screen.windows(f"^{title}$"), 5, what=f"the dialog {title!r} to close")


@scenario
def find_save_restart_load(s):
    # A short folder path, so that the playlist shows the paths to their ends.
    folder = s.short_folder("lib")
    os.makedirs(os.path.join(folder, "s", "d2"))
    tones = {"one.mp3": 330, "two.mp3": 550, "three.mp3": 770}
    where = {"one.mp3": "", "two.mp3": "s", "three.mp3": os.path.join("s", "d2")}
    for name, hz in tones.items():
        media.mp3(os.path.join(folder, where[name], name), hz, 20)
    media.tone(os.path.join(folder, "other.wav"), 440, 2)
    s.tones = dict(tones)
    found = [os.path.join(folder, where[n], n) for n in ("one.mp3", "two.mp3", "three.mp3")]

    s.start(folder)
    s.click("Command9")            # Show Search
    s.click("Command21")           # Find Media, pattern *.MP3
    s.expect_rows("List1", found)
    playlist = os.path.join(s.work, "saved.sic")
    if os.path.exists(playlist):
        os.remove(playlist)
    s.popup("mnupopupplaylist", "mnupopupsavelist")
    _dialog(s, "Save Mp3 PlayList", playlist)
    wait_until(lambda: os.path.exists(playlist), 3, what="the playlist file")
    with open(playlist, "rb") as f:
        content = f.read()
    check(content == b"".join(p.encode() + b"\r\n" for p in found),
          f"Save List wrote {content!r}")

    # Onto a named pipe: after "replace?", Save List says no, and the pipe
    # stays a pipe (opening it to write would wait for a reader for ever).
    pipe = os.path.join(s.work, "pipe.sic")
    if not os.path.exists(pipe):
        os.mkfifo(pipe)
    s.popup("mnupopupplaylist", "mnupopupsavelist")
    _dialog(s, "Save Mp3 PlayList", pipe, answers=["alt+y", "Return"])
    check(stat.S_ISFIFO(os.stat(pipe).st_mode), "Save List replaced a named pipe")
    check("failed: It is not a file" in s.player.log_text(), "Save List onto a named pipe was not refused")

    s.popup("mnupopupexit")
    s.expect_exit()

    s.start(folder)
    s.popup("mnupopupplaylist", "mnupopuploadlist")
    _dialog(s, "Load Mp3 PlayList", playlist)
    s.expect_rows("List1", found)
    answer = s.oracle.rows("List1", items=found, place=list(s.list1_place))
    rows = dict(zip(answer["names"], answer["rows"]))
    x, y, w, h = rows[found[1]]
    ox, oy = s.origin()
    s.log("double-click the playlist's second line")
    s.screen.double_click(ox + x + 30, oy + y + h // 2)
    s.expect_tone("two.mp3", timeout=5)


# --- names that are bytes, not text -------------------------------------------

# File names a Linux folder can hold that are no UTF-8 text: Latin-1, a lone
# byte, a sequence cut off before its end.
BYTE_NAMES = {b"caf\xe9.mp3": 330, b"\xff.mp3": 550, b"cut\xe2\x82.mp3": 770}


def _rows_by_index(s, control, count, place):
    """The rows of a list of `count` entries, top to bottom."""
    return s.oracle.rows(control, items=[f"entry {i}" for i in range(count)], place=list(place))["rows"]


@scenario
def names_that_are_not_text(s):
    """Files whose names are not UTF-8 play from the file list and from the
    playlist, and a saved playlist keeps their names byte for byte."""
    folder = s.short_folder("bytes")
    for i, (name, hz) in enumerate(BYTE_NAMES.items()):
        plain = os.path.join(folder, f"n{i}.mp3")
        media.mp3(plain, hz, 20)
        os.rename(plain, os.path.join(os.fsencode(folder), name))
    s.tones = {os.fsdecode(name): hz for name, hz in BYTE_NAMES.items()}
    paths = {os.path.join(os.fsencode(folder), name) for name in BYTE_NAMES}

    s.start(folder)
    listed = s.oracle.rows("File1", folder=folder, place=list(s.file1_place))
    at = [n.startswith("caf") for n in listed["names"]].index(True)
    x, y, w, h = listed["rows"][at]
    ox, oy = s.origin()
    s.log("double-click the Latin-1 name in the file list")
    s.screen.double_click(ox + x + min(w, 60) // 2, oy + y + h // 2)
    s.expect_tone(os.fsdecode(b"caf\xe9.mp3"), timeout=5)

    # The media search finds all three; saved, the playlist holds their bytes.
    s.click("Command9")            # Show Search
    s.click("Command21")           # Find Media, pattern *.MP3
    playlist = os.path.join(s.work, "bytes.sic")
    if os.path.exists(playlist):
        os.remove(playlist)
    time.sleep(0.5)
    s.popup("mnupopupplaylist", "mnupopupsavelist")
    _dialog(s, "Save Mp3 PlayList", playlist)
    wait_until(lambda: os.path.exists(playlist), 3, what="the playlist file")
    with open(playlist, "rb") as f:
        lines = f.read().split(b"\r\n")
    check(lines[-1] == b"" and set(lines[:-1]) == paths, f"Save List wrote {lines!r}, not {sorted(paths)!r}")
    order = lines[:-1]

    def play_from_list(name):
        rows = _rows_by_index(s, "List1", len(order), s.list1_place)
        x, y, w, h = rows[order.index(os.path.join(os.fsencode(folder), name))]
        ox, oy = s.origin()
        s.log(f"double-click {name!r} in the playlist")
        s.screen.double_click(ox + x + 30, oy + y + h // 2)
        s.expect_tone(os.fsdecode(name), timeout=5)

    play_from_list(b"\xff.mp3")
    s.popup("mnupopupexit")
    s.expect_exit()

    # Loaded again in a new start, the names still open their files.
    s.start(folder)
    s.popup("mnupopupplaylist", "mnupopuploadlist")
    _dialog(s, "Load Mp3 PlayList", playlist)
    time.sleep(0.5)
    play_from_list(b"cut\xe2\x82.mp3")


# --- the tag window ------------------------------------------------------------

def _read_box(s, window, place):
    """Copies a text box's text the way a person would: click, select all, copy."""
    x, y, w, h = s.screen.geometry(window)
    s.screen.click(x + place[0] + place[2] // 2, y + place[1] + place[3] // 2)
    time.sleep(0.1)
    s.screen.key("ctrl+a", "ctrl+c")
    time.sleep(0.2)
    return s.screen.clipboard()


@scenario
def tag_window(s):
    folder = media.fresh(s.media("tags"))
    media.copy(s.test_media("long.mp3"), folder)
    media.tone(os.path.join(folder, "plain.wav"), 440, 5)
    s.tones = {}
    s.start(folder)
    # The tags line: an untagged file keeps the bare line, a tagged one shows
    # its tags once the engine has read them.
    s.double_click_entry("plain.wav")
    s.expect_sound()
    s.expect_text("Text1", "Title    Author  ")
    s.double_click_entry("long.mp3")
    s.expect_sound()
    s.expect_text("Text1", "Title  Long Title  Author  Long Artist")
    time.sleep(0.5)
    s.popup("mnupopuptag")
    found = wait_until(lambda: s.screen.windows("^Song Tag Information$"), 5,
                       what="the tag window")
    window = found[0]
    # Places of the tag window's boxes (twips / 15).
    title = _read_box(s, window, (16, 48, 209, 20))
    author = _read_box(s, window, (16, 88, 209, 20))
    path = _read_box(s, window, (16, 128, 209, 20))
    check(title == "Long Title", f"the tag window's title reads {title!r}")
    check(author == "Long Artist", f"the tag window's author reads {author!r}")
    check(path == os.path.join(folder, "long.mp3"), f"the tag window's path reads {path!r}")
    # "Unload" closes it; "Tag Info " opens it again.
    x, y, _w, _h = s.screen.geometry(window)
    s.log("click Unload")
    s.screen.click(x + 16 + 36, y + 152 + 12)
    wait_until(lambda: not s.screen.windows("^Song Tag Information$"), 3,
               what="the tag window to close")
    s.popup("mnupopuptag")
    wait_until(lambda: s.screen.windows("^Song Tag Information$"), 5, what="the tag window again")
    # Closing the main window closes the tag window too.
    s.popup("mnupopupexit")
    s.expect_exit()
    check(not s.screen.windows("^Song Tag Information$"), "the tag window outlived the main window")


# --- broken media ----------------------------------------------------------------

BROKEN_KINDS = ("empty", "random", "truncated", "text")


@scenario
def broken_media_keeps_player_usable(s):
    """Every broken file of the generated media (broken/, mislabelled/, cut/,
    each format) is double-clicked in turn; the window must go on answering
    and the good file after each must play."""
    sources = []
    for fmt in ("mp3", "wav", "wma", "wmv", "mid"):
        for kind in BROKEN_KINDS:
            sources.append(s.test_media("broken", f"{kind}.{fmt}"))
        for sub in ("mislabelled", "cut"):
            sources.append(s.test_media(sub, f"tone.{fmt}"))
    missing = [p for p in sources if not os.path.isfile(p)]
    check(not missing, f"the generated media lack {missing}")
    # Batches that fit the file list without scrolling: a broken file, then
    # a good one with a tone of its own.
    batch_size = 10
    for b in range(0, len(sources), batch_size):
        folder = media.fresh(s.media(f"broken-{b // batch_size}"))
        s.tones = {}
        pairs = []
        for i, source in enumerate(sources[b:b + batch_size]):
            kind = os.path.basename(os.path.dirname(source))
            bad = f"{i:02d}a-{kind}-{os.path.basename(source)}"
            media.copy(source, folder, bad)
            good = f"{i:02d}b-good.wav"
            media.tone(os.path.join(folder, good), 300 + 100 * i, 2)
            s.tones[good] = 300 + 100 * i
            pairs.append((bad, good))
        s.start(folder)
        for bad, good in pairs:
            s.double_click_entry(bad)
            if "-broken-" in bad:
                # Nothing plays, so nothing moves on: the name stays.
                s.expect_text("Label1", bad, timeout=4)
            else:
                # It may play a moment and the queue then moves on by itself.
                time.sleep(0.5)
            check(s.player.running(), f"the player ended after {bad}")
            s.double_click_entry(good)
            s.expect_tone(good, timeout=5)
            s.expect_text("Label1", good)
        s.popup("mnupopupexit")
        s.expect_exit()


# --- ending ------------------------------------------------------------------

@scenario
def exit_from_menu(s):
    s.start(long_queue(s))
    s.double_click_entry("a.wav")
    s.expect_tone("a.wav")
    s.popup("mnupopupexit")
    s.expect_exit()
    s.expect_silence()


@scenario
def close_hot_spot(s):
    s.start(short_queue(s))
    s.click("Image3")
    s.expect_exit()


# --- dense screens --------------------------------------------------------------

# A desktop colour that no pixel of the skin has.
BACKDROP = (0, 255, 0)
# The lettering of the title, in window pixels.
TITLE_LETTERING = (40, 4, 150, 20)


def _window_at_scale(s, scale, program=None):
    """Starts the program with the toolkit's scale `scale`, checks that its
    window lies wholly on the screen at its size in device pixels, and
    returns a settled picture of it with its geometry; the program is ended."""
    s.log(f"start the player at a scale of {scale}")
    player = Player(s.desktop, s.screen, program or s.args.player, s.media("dense"),
                    env={"QT_SCALE_FACTOR": str(scale)})
    try:
        x, y, w, h = s.screen.geometry(player.window)
        width, height = s.oracle.size()
        check((w, h) == (int(width * scale + 0.5), int(height * scale + 0.5)),
              f"at a scale of {scale} the window is {w} x {h}")
        check(x >= 0 and y >= 0 and x + w <= s.desktop.width and y + h <= s.desktop.height,
              f"at a scale of {scale} the window lies at {x}, {y} partly off the screen")
        image = s.screen.settled(x, y, w, h)
        write_ppm(os.path.join(s.work, f"scale-{scale}.ppm"), image)
        return image, (x, y)
    finally:
        player.stop()


def _plain_pictures_only(s):
    """A copy of the program beside the 1x pictures alone, as it was before
    the pictures for dense screens were drawn."""
    folder = s.short_folder("plain")
    built = os.path.dirname(s.args.player)
    shutil.copy2(s.args.player, folder)
    shutil.copy2(os.path.join(built, "new2.gif"), folder)
    os.makedirs(os.path.join(folder, "buttons"))
    for name in os.listdir(os.path.join(built, "buttons")):
        if name.endswith(".gif"):
            shutil.copy2(os.path.join(built, "buttons", name), os.path.join(folder, "buttons"))
    return os.path.join(folder, os.path.basename(s.args.player))


@scenario
def dense_screens(s):
    """The window at scales of 1, 1.5 and 2: the same outline, scaled, with
    no pixel of the cut-away colour, wholly on the screen, and at 2 with the
    detail of pictures drawn at twice the size."""
    os.makedirs(s.media("dense"), exist_ok=True)
    s.oracle = Oracle(s.desktop, s.args.oracle, s.media("dense"), s.work)
    s.screen.paint_desktop(BACKDROP)
    _picture, key = s.oracle.skin()
    _skin, mask = s.skin()
    # The oracle's window would stand over the player's at a scale of 2.
    s.desktop.procs.stop(s.oracle._child)
    for scale in (1, 1.5, 2):
        image, (x, y) = _window_at_scale(s, scale)
        if scale == 1:
            check((x, y) == (554, 19), f"at a scale of 1 the window opens at {x}, {y}, not at its place")
        shown = dense.outline(image, BACKDROP)
        expected = dense.scaled(mask, *shown.shape, scale)
        wrong, where = dense.off_edge_differences(shown, expected)
        check(wrong == 0, f"at a scale of {scale} the outline differs from the 1x one at {wrong} pixels, "
              f"for example {where}")
        keyed = dense.key_coloured(image, key)
        check(keyed == 0, f"at a scale of {scale} {keyed} pixels show the cut-away colour")
        if scale == 2:
            sharp = image

    # The lettering at 2, beside the 1x picture enlarged: detail finer than
    # a window pixel.
    blocky, _place = _window_at_scale(s, 2, program=_plain_pictures_only(s))
    px, py, pw, ph = TITLE_LETTERING
    crop = (slice(2 * py, 2 * (py + ph)), slice(2 * px, 2 * (px + pw)))
    detail, contrast = dense.fine_detail(sharp[crop])
    old_detail, old_contrast = dense.fine_detail(blocky[crop])
    s.log(f"the title lettering at 2: {detail:.0%} of the edges inside a window pixel, edge contrast "
          f"{contrast:.1f}; from the 1x picture {old_detail:.0%}, {old_contrast:.1f}")
    check(detail >= 0.25, f"the title lettering at a scale of 2 is the 1x picture enlarged "
          f"({detail:.0%} of its edges inside a window pixel)")
    check(old_detail <= 0.05, f"the 1x picture alone shows {old_detail:.0%} detail: the measure is wrong")
    # Every picture button shows its picture drawn at twice the size.
    built = os.path.dirname(s.args.player)
    seen = []
    for name in [c for c in s.oracle.controls() if c.startswith("Command")]:
        drawn = os.path.join(built, "buttons", f"{name}@2x.png")
        if not os.path.exists(drawn):
            continue
        face = subprocess.run(["convert", drawn, "-depth", "8", "ppm:-"], capture_output=True,
                              check=True).stdout
        bx, by, bw, bh = s.oracle.place(name)
        if not s.oracle.controls()[name][4]:
            continue
        shown = sharp[2 * by:2 * (by + bh), 2 * bx:2 * (bx + bw)]
        if min(shown.shape[:2]) < 16:
            continue  # beyond the window's edge
        check(dense.holds(shown, read_ppm(face)), f"{name} at a scale of 2 does not show {os.path.basename(drawn)}")
        seen.append(name)
    s.log(f"{len(seen)} buttons show their pictures drawn at twice the size")
    check(len(seen) >= 12, f"only {seen} were seen")


# --- on a Wayland compositor ------------------------------------------------------

def _differs(before, after, x, y, width, height):
    """The share of pixels of the area that changed between two pictures."""
    h, w = before.shape[:2]
    x0, y0, x1, y1 = max(0, x), max(0, y), min(w, x + width), min(h, y + height)
    if x0 >= x1 or y0 >= y1:
        return 0.0
    changed = numpy.any(before[y0:y1, x0:x1] != after[y0:y1, x0:x1], axis=2)
    return float(changed.mean())


@scenario
def wayland_window(s):
    """The program as a Wayland client of weston: its window shows the skin
    inside the outline and the desktop outside it, a click there reaches the
    desktop and not the player, a file double-clicked plays, and the popup
    menu opens."""
    folder = long_queue(s)
    s.oracle = Oracle(s.desktop, s.args.oracle, folder, s.work)
    picture, mask = s.skin()
    menu_width, menu_height = s.oracle.menus()["mnupopup"]["size"]
    compositor = wayland.Compositor(s.desktop, s.screen)
    compositor.move(wayland.WIDTH - 1, 0)
    s.log("start the player on weston")
    s.player = Player(s.desktop, s.screen, s.args.player, folder, wait=False, env=compositor.env())
    skin_box = wayland.box(mask)
    last = [None]

    def shown_whole():
        check(s.player.running(), "the player ended")
        image = compositor.screenshot()
        found, shown = wayland.window_outline(image)
        same = last[0] is not None and numpy.array_equal(image, last[0])
        last[0] = image
        if found and found[2:] == skin_box[2:] and same:
            return image, found, shown
        return None
    try:
        image, found, shown = wait_until(shown_whole, 20, interval=0.3, what="the player's window on weston")
    except TimeoutError:
        write_ppm(os.path.join(s.work, "weston.ppm"), last[0])
        raise CheckFailed(f"no window of the skin's outline {skin_box[2]} x {skin_box[3]} showed on weston; "
                          f"the shape there measures {wayland.window_outline(last[0])[0]} (see weston.ppm)")
    ox, oy = found[0] - skin_box[0], found[1] - skin_box[1]
    write_ppm(os.path.join(s.work, "weston.ppm"), image)
    height, width = mask.shape
    region = shown[oy:oy + height, ox:ox + width]
    check(region.shape == mask.shape, f"the window at {ox}, {oy} reaches past weston's screen")
    opaque_outside = int((region & ~mask).sum())
    see_through_inside = int((~region & mask).sum())
    s.log(f"the window at {ox}, {oy}: {opaque_outside} pixels drawn outside the outline, "
          f"{see_through_inside} missing inside")
    check(opaque_outside == 0 and see_through_inside == 0,
          f"the window is not cut to its outline: {opaque_outside} pixels drawn outside it, "
          f"{see_through_inside} see-through inside (see weston.ppm)")
    # Where no control lies, the skin picture itself shows.
    bare = mask.copy()
    for cx, cy, cw, ch, visible in s.oracle.controls().values():
        if visible:
            bare[max(0, cy - 1):cy + ch + 1, max(0, cx - 1):cx + cw + 1] = False
    window = image[oy:oy + height, ox:ox + width].astype(int)
    wrong = int((numpy.abs(window - picture[:height, :width].astype(int)).max(axis=2)[bare] > 2).sum())
    check(wrong == 0, f"{wrong} pixels of the bare skin differ from the skin picture")

    # A double-click on a file plays it.
    rows = s.oracle.rows("File1", folder=folder, place=list(s.oracle.place("File1")))
    rx, ry, rw, rh = dict(zip(rows["names"], rows["rows"]))["b.wav"]
    s.log("double-click entry b.wav")
    compositor.double_click(ox + rx + min(rw, 60) // 2, oy + ry + rh // 2)
    s.expect_tone("b.wav", timeout=6)

    # A right click where the outline cuts the window away goes to the
    # desktop below; one on the skin opens the popup menu.
    cut = _find(~mask)
    kept = _find(mask, avoid=[s.oracle.place(c) for c in s.oracle.controls()])
    for (px, py), inside in ((cut, False), (kept, True)):
        x, y = ox + px, oy + py
        compositor.move(wayland.WIDTH - 1, 0)
        time.sleep(0.3)
        before = compositor.screenshot()
        s.log(f"right-click at {px}, {py} of the window, {'on' if inside else 'outside'} the skin")
        compositor.click(x, y, button=3)
        compositor.move(wayland.WIDTH - 1, 0)

        def opened():
            return _differs(before, compositor.screenshot(), x + 4, y + 4, menu_width - 8, menu_height - 8) > 0.3
        if inside:
            wait_until(opened, 5, interval=0.2, what="the popup menu")
            s.screen.key("Escape")
        else:
            time.sleep(1.0)
            check(not opened(), f"a right click at {px}, {py}, outside the skin, reached the player")
    check(s.player.running(), "the player ended")


# --- the keyboard alone --------------------------------------------------------

@scenario
def keyboard_only(s):
    """Tab walks the window in reading order from the title's spots: to the
    file list (whose first entry then is current), an arrow down and Enter
    play the second; on to Next Track, Space moves on to the third. The
    focus mark shows only once Tab moved it."""
    folder = long_queue(s)
    s.start(folder)
    x, y, w, h = s.oracle.place("Command11")
    ox, oy = s.origin()
    before = s.screen.grab(ox + x, oy + y, w, h)
    # Image3, the four option boxes, the balance, the seek bar, Drive1, Dir1, File1.
    s.key(*["Tab"] * 10)
    s.key("Down")
    s.key("Return")
    s.expect_tone("b.wav")
    # Text1, the mute square, then the button row up to Next Track.
    s.key(*["Tab"] * 11)
    time.sleep(0.3)
    marked = s.screen.grab(ox + x, oy + y, w, h)
    check(_differs(before, marked, 0, 0, w, h) > 0.02, "no focus mark on Next Track after Tab")
    s.key("space")
    s.expect_tone("c.wav")


# --- from outside the window: command line, another start, a drop ----------------

def _run_player(s, *args, cwd=None, timeout=10):
    """Runs the program to its end; returns (status, seconds, stdout, stderr)."""
    begun = time.monotonic()
    done = subprocess.run([s.args.player, *args], env=s.desktop.env(), cwd=cwd or s.work,
                          capture_output=True, text=True, timeout=timeout)
    return done.returncode, time.monotonic() - begun, done.stdout, done.stderr


@scenario
def command_line_and_second_start(s):
    folder = long_queue(s)
    elsewhere = s.short_folder("elsewhere")
    # One file: its folder is listed and it starts as a double-click would;
    # a path that does not exist is reported and skipped.
    s.start(elsewhere, args=["missing.mp3", os.path.join(folder, "b.wav")], label1="b.wav", shows=folder)
    s.expect_tone("b.wav")
    s.expect_text("Playing", "Playing 2")
    s.expect_text("Total", "Total 3")
    with open(os.path.join(s.desktop.logs, "player.log"), errors="replace") as f:
        check("missing.mp3" in f.read(), "the missing path was not reported")

    # A second start hands its file to the player that runs and ends at once.
    s.log("second start with c.wav")
    status, seconds, _out, err = _run_player(s, os.path.join(folder, "c.wav"))
    check(status == 0, f"the second start ended with {status}: {err}")
    check(seconds < 1.0, f"the second start took {seconds:.2f} s")
    s.expect_tone("c.wav")
    s.expect_text("Label1", "c.wav")
    check(len(s.screen.windows(f"^{TITLE}$")) == 1, "a second window opened")
    # Without paths it only brings the window forward.
    status, seconds, _out, err = _run_player(s)
    check(status == 0 and seconds < 1.0, f"a second start without paths: {status} after {seconds:.2f} s: {err}")
    s.expect_tone("c.wav")


@scenario
def command_line_playlist(s):
    folder = long_queue(s)
    playlist = os.path.join(folder, "mix.m3u")
    with open(playlist, "w") as f:
        f.write("#EXTM3U\n#EXTINF:12,Third\nc.wav\n" f"file://{folder}/a.wav\n")
    s.start(s.short_folder("elsewhere"), args=[playlist], label1="c.wav")
    s.expect_tone("c.wav")
    # The labels count the opened list as they count the queue.
    s.expect_text("Total", "Total 2")
    s.expect_text("Playing", "Playing 1")
    s.log("second start with two files")
    status, _seconds, _out, err = _run_player(s, os.path.join(folder, "b.wav"), os.path.join(folder, "a.wav"))
    check(status == 0, f"the second start ended with {status}: {err}")
    s.expect_tone("b.wav")


def _heard_in_order(heard, order):
    """Whether `order` comes in `heard` one after the other, with nothing between."""
    return any(heard[i:i + len(order)] == order for i in range(len(heard)))


@scenario
def opened_list(s):
    """What is opened from outside plays through in its own order, the start
    folder never; formats the queue does not list among them; the same rules
    and buttons move through it; a start from the file list ends it."""
    start = long_queue(s)
    album = s.short_folder("album")
    short = {"1.wav": 500, "2.wav": 620, "3.wav": 740}
    for name, hz in short.items():
        media.tone(os.path.join(album, name), hz, 2)
    s.tones.update(short)
    s.start(start, args=[os.path.join(album, n) for n in ("1.wav", "2.wav", "3.wav")], label1="1.wav")
    heard = names(s.hear(7.0))
    s.log(f"heard {heard}")
    check(_heard_in_order(heard, ["1.wav", "2.wav", "3.wav", "1.wav"]) or
          _heard_in_order(heard, ["2.wav", "3.wav", "1.wav", "2.wav"]),
          f"three files opened were heard as {heard}")
    check(not set(heard) & set(QUEUE3), f"a file of the start folder was heard: {heard}")
    s.expect_text("Total", "Total 3")

    # Previous down to the first entry, Next to the second; with Up, its
    # end goes back to the first.
    for _ in range(3):
        s.click("Command12")
    s.expect_tone("1.wav")
    s.click("Command11")
    s.expect_tone("2.wav")
    s.click("Check4")
    s.expect_tone("1.wav", timeout=4)
    s.click("Check4")

    # A start from the file list ends the opened list: Next then moves
    # through the queue.
    s.click("Command10")  # the browse view: the file list of the start folder
    s.double_click_entry("a.wav")
    s.expect_tone("a.wav")
    s.click("Command11")
    s.expect_tone("b.wav")

    # The formats the queue does not list, opened together by a second start.
    formats = {"4.flac": 860, "5.ogg": 980, "6.opus": 1100, "7.m4a": 1220}
    for name, hz in formats.items():
        media.encoded(os.path.join(album, name), hz, 2)
    s.tones.update(formats)
    status, _seconds, _out, err = _run_player(s, *[os.path.join(album, n) for n in formats])
    check(status == 0, f"the second start ended with {status}: {err}")
    heard = names(s.hear(8.5))
    s.log(f"heard {heard}")
    check(_heard_in_order(heard, list(formats)), f"FLAC, Ogg, Opus and M4A opened together were heard as {heard}")

    # A playlist from outside plays all its entries in its order.
    playlist = os.path.join(album, "mix.m3u")
    with open(playlist, "w") as f:
        f.write("#EXTM3U\n3.wav\n4.flac\n1.wav\n")
    status, _seconds, _out, err = _run_player(s, playlist)
    check(status == 0, f"the second start ended with {status}: {err}")
    heard = names(s.hear(5.5))
    check(_heard_in_order(heard, ["3.wav", "4.flac", "1.wav"]), f"the playlist was heard as {heard}")

    # Shufle: from the first entry to the third.
    s.expect_tone("3.wav", timeout=7)
    s.click("Check3")
    s.expect_tone("1.wav", timeout=4)
    s.click("Check3")

    # A folder holding only FLACs: listed in the playlist, nothing plays until one is started, and
    # the next follows it. A start from the file list then ends the opened list.
    flacs = s.short_folder("flacs")
    only = {"x.flac": 1340, "y.flac": 1460}
    for name, hz in only.items():
        media.encoded(os.path.join(flacs, name), hz, 2)
    s.tones.update(only)
    s.click("Command15")  # stop
    status, _seconds, _out, err = _run_player(s, flacs)
    check(status == 0, f"the second start ended with {status}: {err}")
    time.sleep(0.5)
    s.expect_silence()

    s.log("double-click x.flac in the playlist")
    place = LIST_LAYOUT + (s.list1_place[3],)
    answer = s.oracle.rows("List1", items=[os.path.join(flacs, n) for n in only], place=list(place))
    x, y, w, h = answer["rows"][0]
    ox, oy = s.origin()
    s.screen.double_click(ox + x + 30, oy + y + h // 2)
    s.expect_tone("x.flac")
    s.expect_tone("y.flac", timeout=4)

    s.click("Check2")  # turn off after this song
    s.expect_exit(timeout=5)


@scenario
def drop_opens_a_file(s):
    folder = long_queue(s)
    other = s.short_folder("other")
    media.tone(os.path.join(other, "dropped.wav"), 880, 12)
    s.tones["dropped.wav"] = 880
    s.start(folder)
    x, y = s.center("File1")
    s.log("drop dropped.wav on the file list")
    accepted = xdnd.drop_uris(s.desktop.display, s.player.window, x, y,
                              ["file://" + urllib.parse.quote(os.path.join(other, "dropped.wav"))])
    check(accepted, "the window did not take the drop")
    s.expect_tone("dropped.wav")
    s.expect_text("Label1", "dropped.wav")


@scenario
def command_line_errors(s):
    status, _seconds, out, err = _run_player(s, "--no-such-option")
    check(status == 2, f"an unknown option ended with {status}, not 2")
    check("unknown option" in err and "Usage:" in err, f"no error and usage on stderr: {err!r}")
    status, _seconds, out, _err = _run_player(s, "--help")
    check(status == 0 and out.startswith("Usage: corvan-player"), f"--help: {status} {out!r}")
    status, _seconds, out, _err = _run_player(s, "--version")
    check(status == 0 and out.startswith("Corvan Media Player "), f"--version: {status} {out!r}")


# --- gapless -----------------------------------------------------------------

def _join_at(s, mark, seconds_after_first_sound):
    """The recording since `mark` as mono, and the sample index of the point
    `seconds_after_first_sound` after its first sound."""
    stretch = s.rec.stretch(mark, s.rec.mark())
    samples = (stretch.left + stretch.right) / 2
    first = joins.first_sound(samples)
    check(first is not None, "nothing was heard")
    return samples, first + int(seconds_after_first_sound * stretch.rate)


def _gaps(s, samples, join):
    """The silences of the recording, in seconds from the expected join."""
    first = joins.first_sound(samples) or 0
    found = [(round(at + (first - join) / s.rec.rate, 3), round(ms, 1))
             for at, ms in joins.silences(samples[first:], s.rec.rate)]
    return f"; silences (s from the join, ms): {found}"


# The engine's log says whether a join was asked for, answered and heard.
ENGINE_LOG = {"QT_LOGGING_RULES": "corvan.engine.debug=true", "QT_MESSAGE_PATTERN": "%{time process} %{message}"}


@scenario
def gapless_join_and_repeat(s):
    folder = s.short_folder("gapless")
    joins.tone_pair(folder, ["a", "b"], 3.0)
    s.tones = {}
    s.start(folder, env=ENGINE_LOG)
    mark = s.rec.mark()
    s.double_click_entry("a.wav")
    s.rec.wait(4.0)
    samples, join = _join_at(s, mark, 3.0)
    silence, dip = joins.join_quality(samples, s.rec.rate, join)
    s.log(f"a.wav to b.wav: {silence:.2f} ms of silence, {dip:.1f} dB dip")
    check(silence <= 5 and dip <= 10,
          f"the join left {silence:.2f} ms of silence and a {dip:.1f} dB dip{_gaps(s, samples, join)}")
    s.expect_text("Label1", "b.wav")
    # Repeat: the same file again, without a gap either.
    s.click("Check1")
    s.log("repeat b.wav")
    s.double_click_entry("b.wav")
    mark = s.rec.mark()
    s.rec.wait(4.0)
    samples, loop = _join_at(s, mark, 3.0)
    # Heard from its start: the loop comes 3 s after the sound began.
    silence, dip = joins.join_quality(samples, s.rec.rate, loop)
    s.log(f"b.wav to b.wav: {silence:.2f} ms of silence, {dip:.1f} dB dip")
    check(silence <= 5 and dip <= 10,
          f"the repeat left {silence:.2f} ms of silence and a {dip:.1f} dB dip{_gaps(s, samples, loop)}")


@scenario
def gapless_follows_a_moved_selection(s):
    """The next file is chosen shortly before the end; a selection moved in
    the last second is what the rule then starts from."""
    folder = s.media("moved")
    s.tones = media.queue(folder, {"a.wav": 330, "b.wav": 440, "c.wav": 550, "d.wav": 660}, 4)
    s.start(folder, env=ENGINE_LOG)
    s.double_click_entry("a.wav")
    s.expect_tone("a.wav")
    time.sleep(2.6)  # into a.wav's last second, its successor long chosen
    s.select_entry("c.wav")
    heard = names(s.hear(3.0))
    check(heard[-1:] == ["d.wav"] and "b.wav" not in heard,
          f"after a moved selection the queue played {heard}, not d.wav after a.wav")
    s.expect_text("Label1", "d.wav")
