/*
 * Parses the loudness tags that files carry and derives from them, or from measured loudness, the
 * one gain a file plays at. Tag text is trimmed and read as locale-free decimals, and values
 * beyond a plausible range are rejected rather than clamped. ReadLoudnessTag maps each tag name to
 * a field of FileLoudness and to its parser. AlbumOf folds measured tracks into one album value,
 * and ChooseGain picks which gain applies and caps it by the peak.
 */
#include "loudness/loudness.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace corvan {

namespace {

std::string_view Trimmed(std::string_view text)
{
    // Trailing NULs are dropped as well as blanks, so a value padded with zero bytes still reads
    // as a number.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

// A decimal number that takes the whole text (a leading "+" allowed).
std::optional<double> Number(std::string_view text)
{
    // std::from_chars takes no leading "+", so it is stripped here; "+2.1" reads as 2.1.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "2.1x" or "2.1 dB" is refused here; infinities and NaN
    // are refused as well.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool SameName(std::string_view a, std::string_view b)
{
    // ASCII-only case folding; the cast to unsigned char keeps std::tolower defined for bytes
    // above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::uint32_t AlbumId(std::string_view title)
{
    title = Trimmed(title);
    // A blank or whitespace-only title is no album, so it maps to 0.
    if (title.empty())
        return 0;
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : title) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // A title whose hash comes out 0 is moved to 1, so that 0 keeps meaning "no album".
    return hash ? hash : 1;
}

double GainForLoudness(double lufs)
{
    return kTargetLufs - lufs;
}

std::optional<double> ParseGainTag(std::string_view text)
{
    text = Trimmed(text);
    // The unit may be in any case ("DB", "db"); the text before it is trimmed again, so "-6.48 dB"
    // becomes "-6.48".
    if (text.size() >= 2 && SameName(text.substr(text.size() - 2), "dB"))
        text = Trimmed(text.substr(0, text.size() - 2));
    const std::optional<double> gain = Number(text);
    if (!gain || std::abs(*gain) > 60)
        return std::nullopt;
    return gain;
}

std::optional<double> ParsePeakTag(std::string_view text)
{
    const std::optional<double> peak = Number(Trimmed(text));
    // Peaks above 1.0 are kept, up to 10, because lossy decoding can overshoot full scale.
    if (!peak || *peak < 0 || *peak > 10)
        return std::nullopt;
    return peak;
}

std::optional<double> ParseR128Tag(std::string_view text)
{
    text = Trimmed(text);
    int q78 = 0;
    // The "+" is skipped only for from_chars; the end check below still measures against the
    // untrimmed-of-sign text end.
    const char* begin = text.data() + (!text.empty() && text.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), q78);
    // Values outside the range of a signed 16-bit number are refused, and so is an empty text.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || q78 < -32768 || q78 > 32767)
        return std::nullopt;
    // The tag is relative to -23 LUFS and the target is -18, so 5 dB is added; for example "-512"
    // gives -512/256 + 5 = 3 dB.
    return q78 / 256.0 + (kTargetLufs - -23.0);
}

bool ReadLoudnessTag(std::string_view name, std::string_view value, FileLoudness* into)
{
    struct Field {
        std::string_view name;
        std::optional<double> FileLoudness::*field;
        std::optional<double> (*parse)(std::string_view);
    };
    static constexpr Field kFields[] = {
        {"REPLAYGAIN_TRACK_GAIN", &FileLoudness::trackGain, &ParseGainTag},
        {"REPLAYGAIN_TRACK_PEAK", &FileLoudness::trackPeak, &ParsePeakTag},
        {"REPLAYGAIN_ALBUM_GAIN", &FileLoudness::albumGain, &ParseGainTag},
        {"REPLAYGAIN_ALBUM_PEAK", &FileLoudness::albumPeak, &ParsePeakTag},
        {"R128_TRACK_GAIN", &FileLoudness::trackGain, &ParseR128Tag},
        {"R128_ALBUM_GAIN", &FileLoudness::albumGain, &ParseR128Tag},
    };
    // ReplayGain and R128 tags fill the same fields, so whichever matching tag is read last wins.
    for (const Field& f : kFields) {
        if (!SameName(Trimmed(name), f.name))
            continue;
        const std::optional<double> read = f.parse(value);
        if (read)
            into->*f.field = read;
        // Only the first entry whose name matches is tried; a value that does not parse leaves the
        // field as it was and gives false.
        return read.has_value();
    }
    return false;
}

bool ReadLoudnessComment(std::string_view nameIsValue, FileLoudness* into)
{
    // Only the first "=" splits, so the value may itself contain "=".
    const std::size_t is = nameIsValue.find('=');
    return is != std::string_view::npos && ReadLoudnessTag(nameIsValue.substr(0, is), nameIsValue.substr(is + 1), into);
}

std::optional<FileLoudness> AlbumOf(std::span<const FileLoudness> tracks)
{
    double energy = 0;
    double seconds = 0;
    double peak = 0;
    bool peaksKnown = true;
    for (const FileLoudness& t : tracks) {
        // One track without a gain or a positive length makes the whole album unknown.
        if (!t.trackGain || !(t.seconds > 0))
            return std::nullopt;
        if (t.trackPeak == 0.0)
            continue;  // silence adds nothing
        // Each gain is turned back into its loudness (target minus gain) and into linear power,
        // then weighted by length. Two 100 s tracks with gains 0 and -10 dB sit at -18 and -8
        // LUFS; their mean power is about 0.0872, which is -10.6 LUFS, so the album gain comes out
        // near -7.4 dB.
        energy += t.seconds * std::pow(10.0, (kTargetLufs - *t.trackGain) / 10);
        seconds += t.seconds;
        // One counted track without a peak leaves the album without a peak, and then no clipping
        // cap applies to it.
        peaksKnown = peaksKnown && t.trackPeak;
        peak = std::max(peak, t.trackPeak.value_or(0));
    }
    if (!(seconds > 0) || !(energy > 0))
        return std::nullopt;
    FileLoudness album;
    album.trackGain = GainForLoudness(10 * std::log10(energy / seconds));
    if (peaksKnown)
        album.trackPeak = peak;
    album.seconds = seconds;
    return album;
}

std::optional<double> ChooseGain(const FileLoudness& file, GainMode mode, const std::optional<FileLoudness>& album)
{
    std::optional<double> gain;
    std::optional<double> peak;
    // In album mode, tagged album gain comes first; when it lacks an album peak, the track peak is
    // used for the cap.
    if (mode == GainMode::Album && file.albumGain) {
        gain = file.albumGain;
        peak = file.albumPeak ? file.albumPeak : file.trackPeak;
    } else if (mode == GainMode::Album && album && album->trackGain) {
        gain = album->trackGain;
        peak = album->trackPeak;
    } else if (file.trackGain) {
        // Track mode, or album mode with no album known, uses the track gain. A file with only an
        // album gain falls through to that gain even in track mode.
        gain = file.trackGain;
        peak = file.trackPeak;
    } else if (file.albumGain) {
        gain = file.albumGain;
        peak = file.albumPeak;
    }
    if (!gain)
        return std::nullopt;
    // No pre-amp, no clipping: the peak raised by the gain stays at or
    // under full scale.
    if (peak && *peak > 0)
        gain = std::min(*gain, -20 * std::log10(*peak));
    // The cap is the gain that lifts the peak exactly to 1.0. A gain of 8 dB with a peak of 0.5 is
    // held to -20·log10(0.5) ≈ 6.02 dB.
    return gain;
}

}  // namespace corvan
