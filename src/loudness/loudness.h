#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace corvan {

// Songs are played at one loudness: each file gets a gain that brings it to
// kTargetLufs, from the gains its tags give (ReplayGain, Opus R128) or from
// its measured loudness (EBU R128). Gains are in decibels, peaks are linear
// (1.0 is full scale).
inline constexpr double kTargetLufs = -18.0;

// What is known of one file's loudness. A file measured here has a track
// gain and peak and no album values; a tagged file has what its tags say.
struct FileLoudness {
    std::optional<double> trackGain;
    std::optional<double> trackPeak;
    std::optional<double> albumGain;
    std::optional<double> albumPeak;
    double seconds = 0;  // its length, which weighs it within an album
    // The album its tags name, as AlbumId gives it; 0 for none.
    std::uint32_t album = 0;
    friend bool operator==(const FileLoudness&, const FileLoudness&) = default;
};

// An album's title (UTF-8) as a number; 0 for none.
std::uint32_t AlbumId(std::string_view title);

// The gain that brings a file of integrated loudness `lufs` to the target.
double GainForLoudness(double lufs);

// A ReplayGain gain as tags write it: "-6.48 dB", "+2.1 dB", "-6.48".
// Nothing for anything else, or for a gain beyond ±60 dB.
std::optional<double> ParseGainTag(std::string_view text);
// A ReplayGain peak: "0.988553". Nothing unless a number from 0 to 10.
std::optional<double> ParsePeakTag(std::string_view text);
// An Opus R128 gain: a whole number, in 1/256 dB, against -23 LUFS; given
// here against the target (5 dB more).
std::optional<double> ParseR128Tag(std::string_view text);

// One tag of a file, as "NAME=value" or as a name and its value: it sets
// the field of `into` it names (REPLAYGAIN_TRACK_GAIN, R128_ALBUM_GAIN, ...,
// in any case). False when it names none or its value does not read.
bool ReadLoudnessTag(std::string_view name, std::string_view value, FileLoudness* into);
bool ReadLoudnessComment(std::string_view nameIsValue, FileLoudness* into);

// The loudness of files played as one album, from their track gains: their
// energies added, each for its length, as one recording would be measured.
// Nothing unless every file has a track gain and a length. The files of the
// queue whose tags name the same album are one album; a file that names
// none is not part of any (a folder of loose songs is no album).
std::optional<FileLoudness> AlbumOf(std::span<const FileLoudness> tracks);

// Album gain while files play in order, track gain otherwise; a file of no
// album plays at its track gain in both.
enum class GainMode { Track, Album };

// The gain a file plays at: the mode's gain, else the other one the file
// has, held down so that its peak stays at full scale or under. `album` is
// the measured album the file belongs to, for a file whose tags give no
// album gain. Nothing when no gain is known.
std::optional<double> ChooseGain(const FileLoudness& file, GainMode mode, const std::optional<FileLoudness>& album);

}  // namespace corvan
