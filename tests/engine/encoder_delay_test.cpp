/*
 * Builds MP3 and MP4 headers byte by byte and checks two header mends: SignEncoderTagAsLame, which
 * makes the encoder name in an MP3 information frame start with LAME when it is a Lavc or Lavf
 * name, and MendMovieHeader, which raises an MP4 movie's and sound track's durations when priming
 * is found. Append and Append32 write text and big-endian words, Box and Join nest boxes, and
 * InfoFrame and Movie assemble whole headers. TagAt, kMovieDuration and kTrackDuration are the
 * offsets the tests read back. Each case mends a copy, so an input that must stay unchanged can be
 * compared byte for byte.
 */
#include "engine/encoder_delay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace corvan::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& b, const std::string& text)
{
    b.insert(b.end(), text.begin(), text.end());
}

void Append32(Bytes& b, std::uint32_t v)
{
    // Most significant byte first, so Append32(b, 130) appends 00 00 00 82.
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t Read32(const Bytes& b, std::size_t at)
{
    // Reads four bytes from `at` as a big-endian word, the reverse of Append32; `at + 3` must lie
    // inside `b`.
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The first frame of an MP3 file holding an information frame with a
// LAME-format tag signed `encoder`: MPEG-1 Layer III, stereo or mono.
Bytes InfoFrame(const std::string& encoder, bool mono = false)
{
    // Only the fourth header byte differs between stereo and mono; the side information that
    // follows is 32 or 17 bytes long to match.
    Bytes b{0xFF, 0xFB, 0x90, static_cast<std::uint8_t>(mono ? 0xC4 : 0x64)};
    b.resize(b.size() + (mono ? 17 : 32), 0);
    Append(b, "Info");
    Append32(b, 0x0F);  // frames, bytes, table of contents, quality
    Append32(b, 130);
    Append32(b, 54321);
    b.resize(b.size() + 100 + 4, 0);
    Append(b, encoder);
    b.resize(b.size() + 12, 0);
    // Two 12-bit fields packed into three bytes: 0x240 is 576 and 0x2F4 is 756.
    b.insert(b.end(), {0x24, 0x02, 0xF4});  // delay 576, padding 756
    // With a 9-character encoder name the bytes end at offset 180 (stereo), and the frame is
    // padded with zeros up to 417.
    b.resize(417, 0);
    return b;
}

Bytes Cut(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

std::size_t TagAt(bool mono)
{
    // Header, side information, "Info" and the flags word, the frame and byte counts, the 100-byte
    // table, then the quality word: 156 for stereo, 141 for mono.
    return 4 + (mono ? 17 : 32) + 8 + 8 + 100 + 4;
}

TEST(EncoderDelay, LibavcodecTagsOfMp3FilesAreReadAsLameTags)
{
    const struct {
        const char* name;
        Bytes frame;
        bool signed_;
        std::size_t tag;
    } cases[] = {
        {"libavcodec", InfoFrame("Lavc59.37"), true, TagAt(false)},
        {"libavformat", InfoFrame("Lavf59.27"), true, TagAt(false)},
        {"mono", InfoFrame("Lavc59.37", true), true, TagAt(true)},
        {"LAME already", InfoFrame("LAME3.100"), false, TagAt(false)},
        {"another encoder", InfoFrame("GOGO1.0"), false, TagAt(false)},
        {"cut short", Cut(InfoFrame("Lavc59.37"), 180), false, 0},
        {"no frame", Bytes(417, 0x20), false, 0},
        {"empty", Bytes(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes frame = c.frame;
        // "cut short" keeps all 180 bytes up to the delay field, yet the frame is still expected
        // to be left alone.
        EXPECT_EQ(SignEncoderTagAsLame(frame), c.signed_);
        // A signed frame must start its tag with LAME; any frame not signed must come back
        // unchanged.
        if (c.signed_)
            EXPECT_EQ(std::string(frame.begin() + c.tag, frame.begin() + c.tag + 4), "LAME");
        else
            EXPECT_EQ(frame, c.frame) << "left as it was";
    }
}

// MP4 boxes: a size, a type, a body.
Bytes Box(const std::string& type, const Bytes& body)
{
    Bytes b;
    // The size counts the 8-byte size and type as well as the body.
    Append32(b, static_cast<std::uint32_t>(8 + body.size()));
    Append(b, type);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Version 0 headers: flags, two times, then the time scale (movie, media)
// or the track number and a reserved word (track), then the duration.
Bytes Header(std::uint32_t scale, std::uint32_t duration, bool track = false)
{
    // Version, flags and the two times are left as zero.
    Bytes b(12, 0);
    Append32(b, scale);
    if (track)
        Append32(b, 0);
    Append32(b, duration);
    b.resize(b.size() + 60, 0);
    return b;
}

Bytes Movie(std::optional<std::int32_t> editStart, const std::string& handler = "soun", const std::string& smpb = "")
{
    // Version and flags, one entry, then a segment of 3000, the media start and a rate of 1.0 in
    // 16.16 fixed point.
    Bytes elst(4, 0);
    Append32(elst, 1);
    Append32(elst, 3000);
    Append32(elst, static_cast<std::uint32_t>(editStart.value_or(0)));
    Append32(elst, 0x00010000);
    // Version, flags and a zero word come before the handler type; the 12 zero bytes after it fill
    // the reserved words.
    Bytes hdlr(8, 0);
    Append(hdlr, handler);
    hdlr.resize(hdlr.size() + 12, 0);
    const Bytes trak = Box(
        "trak", Join({Box("tkhd", Header(1, 3000, true)), editStart ? Box("edts", Box("elst", elst)) : Bytes(),
                      Box("mdia", Join({Box("mdhd", Header(44100, 133324)), Box("hdlr", hdlr)}))}));
    Bytes udta;
    if (!smpb.empty()) {
        // name, data and mean each begin with a zero version and flags; data has 8 leading zero
        // bytes before the text.
        Bytes name(4, 0);
        Append(name, "iTunSMPB");
        Bytes data(8, 0);
        Append(data, smpb);
        Bytes mean(4, 0);
        Append(mean, "com.apple.iTunes");
        udta = Box("udta",
                   Box("meta", Join({Bytes(4, 0), Box("ilst", Box("----", Join({Box("mean", mean), Box("name", name),
                                                                                Box("data", data)})))})));
    }
    return Box("moov", Join({Box("mvhd", Header(1000, 3000)), trak, udta}));
}

// Where the durations lie in Movie(): the movie's, the track's.
constexpr std::size_t kMovieDuration = 8 + 8 + 16;
// moov header, the 88-byte mvhd box, trak and tkhd headers, then flags, two times, track number
// and reserved word: offset 132.
constexpr std::size_t kTrackDuration = 8 + 88 + 8 + 8 + 20;

TEST(EncoderDelay, Mp4SoundTracksWithPrimingAreLengthenedByIt)
{
    const struct {
        const char* name;
        Bytes movie;
        std::uint32_t duration;  // both, afterwards
        std::optional<ItunesGapless> itunes;
    } cases[] = {
        // 1024 samples at 44.1 kHz are 23.2 ms: 24 ms, and one more.
        {"edit list skipping the priming", Movie(1024), 3025, std::nullopt},
        {"edit list from the start", Movie(0), 3000, std::nullopt},
        {"no edit list, no tag", Movie(std::nullopt), 3000, std::nullopt},
        {"iTunes tag", Movie(std::nullopt, "soun", " 00000000 00000840 000001CA 00000000003F31F6 00000000"), 3049,
         ItunesGapless{2112, 0x3F31F6}},
        {"iTunes tag beside an edit list", Movie(1024, "soun", " 00000000 00000840 000001CA 00000000003F31F6"), 3025,
         std::nullopt},
        {"garbled iTunes tag", Movie(std::nullopt, "soun", " 0000 zz"), 3000, std::nullopt},
        {"no sound track", Movie(1024, "vide"), 3000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes movie = c.movie;
        const MovieMend mend = MendMovieHeader(movie);
        // Any duration other than 3000 means the header was lengthened, so the flag and the two
        // words are checked together.
        EXPECT_EQ(mend.lengthened, c.duration != 3000);
        EXPECT_EQ(mend.itunes, c.itunes);
        EXPECT_EQ(Read32(movie, kMovieDuration), c.duration);
        EXPECT_EQ(Read32(movie, kTrackDuration), c.duration);
    }
    // A track duration that cannot be raised leaves the movie's alone too.
    Bytes full = Movie(1024);
    for (std::size_t i = 0; i < 4; ++i)
        full[kTrackDuration + i] = 0xFF;
    const Bytes before = full;
    EXPECT_FALSE(MendMovieHeader(full).lengthened);
    EXPECT_EQ(full, before);
    // Cut anywhere, a header is read no further than it goes.
    const Bytes whole = Movie(1024);
    // Every seventh length from zero up to the full box; these calls check nothing and must only
    // return.
    for (std::size_t size = 0; size < whole.size(); size += 7) {
        Bytes cut = Cut(whole, size);
        MendMovieHeader(cut);
    }
}

}  // namespace
}  // namespace corvan::test
