"""Scratch folders of media for the scenarios. Tones are made with sox (a
file a second of work for all of them); the formats that need GStreamer's
encoders are copied from the generated test media (tools/make_test_media.sh).
Each queue file sounds a tone of its own, so the recording tells them apart.
"""

import os
import shutil
import subprocess


def tone(path, hz, seconds, volume=0.5):
    """A stereo 16-bit WAV sine of `hz`, at `volume` of full scale."""
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path,
                    "synth", str(seconds), "sine", str(hz), "vol", str(volume)],
                   check=True, capture_output=True)


def mp3(path, hz, seconds):
    """The same tone as MP3, through GStreamer's encoder."""
    wav = path + ".wav"
    tone(wav, hz, seconds)
    subprocess.run(["gst-launch-1.0", "-q", "filesrc", f"location={wav}", "!", "wavparse", "!",
                    "audioconvert", "!", "lamemp3enc", "!", "filesink", f"location={path}"],
                   check=True, capture_output=True)
    os.remove(wav)


def tagged_mp3(path, hz, seconds, volume=0.5, tags=""):
    """A tone as MP3 with an ID3v2 tag holding `tags`, a GstTagList text
    such as "title=(string)Song,replaygain-track-gain=(double)-20.0"."""
    pipeline = ["audiotestsrc", f"freq={hz}", f"volume={volume}", "samplesperbuffer=4410",
                f"num-buffers={int(seconds * 10)}", "!", "audio/x-raw,rate=44100,channels=2", "!"]
    if tags:
        pipeline += ["taginject", f'tags="{tags}"', "!"]
    pipeline += ["lamemp3enc", "!", "id3v2mux", "!", "filesink", f"location={path}"]
    subprocess.run(["gst-launch-1.0", "-q"] + pipeline, check=True, capture_output=True)


# GStreamer encoders and muxers for the formats the queue does not list.
ENCODERS = {
    ".flac": ["flacenc"],
    ".ogg": ["vorbisenc", "!", "oggmux"],
    ".opus": ["audioresample", "!", "audio/x-raw,rate=48000", "!", "opusenc", "!", "oggmux"],
    ".m4a": ["voaacenc", "!", "mp4mux"],
}


def encoded(path, hz, seconds):
    """The tone in the format the name's ending says (ENCODERS)."""
    wav = path + ".wav"
    tone(wav, hz, seconds)
    steps = ENCODERS[os.path.splitext(path)[1]]
    subprocess.run(["gst-launch-1.0", "-q", "filesrc", f"location={wav}", "!", "wavparse", "!",
                    "audioconvert", "!", *steps, "!", "filesink", f"location={path}"],
                   check=True, capture_output=True)
    os.remove(wav)


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def queue(folder, names_and_tones, seconds):
    """Files named as given, each `seconds` long with its own tone; returns
    {name: Hz}."""
    fresh(folder)
    for name, hz in names_and_tones.items():
        tone(os.path.join(folder, name), hz, seconds)
    return dict(names_and_tones)


def copy(source, folder, name=None):
    target = os.path.join(folder, name or os.path.basename(source))
    shutil.copyfile(source, target)
    return target
