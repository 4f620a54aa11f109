/*
 * Edits media file headers in place, in a byte span the caller supplies, for gapless playback. For
 * MP3, SignEncoderTagAsLame finds the Xing or Info frame after the first Layer III frame header
 * and renames a Lavc or Lavf encoder tag to LAME, leaving every other byte as it was. For MP4,
 * MendMovieHeader walks the box tree of a buffer that holds exactly one moov box and finds the
 * first sound track. It takes that track's priming from the edit list, or else from the iTunSMPB
 * item, and lengthens both the movie and the track durations by that priming in the movie's time
 * scale. The Read and Write helpers check no bounds; their callers check first.
 */
#include "engine/encoder_delay.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace corvan {

namespace {

// Big-endian, as MP4 boxes and the Xing flags store it: the bytes 00 00 01 F4 give 500. The caller
// ensures that at + 4 <= d.size().
std::uint32_t Read32(std::span<const std::uint8_t> d, std::size_t at)
{
    return std::uint32_t{d[at]} << 24 | std::uint32_t{d[at + 1]} << 16 | std::uint32_t{d[at + 2]} << 8 | d[at + 3];
}

std::uint64_t Read64(std::span<const std::uint8_t> d, std::size_t at)
{
    return std::uint64_t{Read32(d, at)} << 32 | Read32(d, at + 4);
}

void Write32(std::span<std::uint8_t> d, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

void Write64(std::span<std::uint8_t> d, std::size_t at, std::uint64_t v)
{
    Write32(d, at, static_cast<std::uint32_t>(v >> 32));
    Write32(d, at + 4, static_cast<std::uint32_t>(v));
}

// Gives the value of one hexadecimal digit of either case, or -1 for any other character; that -1
// ends a field in ReadItunesGapless.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool HasText(std::span<const std::uint8_t> d, std::size_t at, std::string_view text)
{
    // Returns false, rather than reading past the end, when the text would run beyond d.
    return at + text.size() <= d.size() && std::memcmp(d.data() + at, text.data(), text.size()) == 0;
}

// One box of an MP4 file: its type, and its content after the header.
struct Box {
    // Both members view the caller's buffer. Writing through body changes the file's bytes, which
    // is how MendMovieHeader edits durations in place.
    std::string_view type;
    std::span<std::uint8_t> body;
};

// The boxes one after another in `d`; stops at one that does not fit.
std::vector<Box> Boxes(std::span<std::uint8_t> d)
{
    std::vector<Box> boxes;
    std::size_t at = 0;
    while (at + 8 <= d.size()) {
        // Each header is a 32-bit size that counts itself, then the four-character type. A size of
        // 1 means a 64-bit size follows the type, giving a 16-byte header; a size of 0 means the
        // box runs to the end of d.
        std::uint64_t size = Read32(d, at);
        std::size_t header = 8;
        if (size == 1) {
            if (at + 16 > d.size())
                break;
            size = Read64(d, at + 8);
            header = 16;
        } else if (size == 0) {
            size = d.size() - at;
        }
        // A size smaller than its own header, or larger than what remains, ends the walk. Later
        // boxes are then lost, but nothing is read out of range; comparing with d.size() - at
        // avoids overflowing at + size.
        if (size < header || size > d.size() - at)
            break;
        boxes.push_back({std::string_view(reinterpret_cast<const char*>(d.data() + at + 4), 4),
                         d.subspan(at + header, static_cast<std::size_t>(size) - header)});
        at += static_cast<std::size_t>(size);
    }
    return boxes;
}

std::optional<std::span<std::uint8_t>> Child(std::span<std::uint8_t> d, std::string_view type)
{
    // Returns the body of the first direct child of that type; nested boxes are not searched.
    for (const Box& box : Boxes(d)) {
        if (box.type == type)
            return box.body;
    }
    return std::nullopt;
}

// Where the duration of a movie ('mvhd') or track ('tkhd') header lies,
// and whether it takes 64 bits.
struct Field {
    std::size_t at;
    bool wide;
};

std::optional<Field> DurationField(std::span<const std::uint8_t> header, bool track)
{
    if (header.empty())
        return std::nullopt;
    // Version 1 headers hold their times and duration in 64 bits, any other version in 32 bits.
    const bool wide = header[0] == 1;
    // version and flags, creation and modification times, then the time
    // scale (movie) or track number and a reserved word (track).
    const std::size_t at = wide ? 4 + 16 + 4 + (track ? 4 : 0) : 4 + 8 + 4 + (track ? 4 : 0);
    // Worked: for version 0 this puts a movie duration at 16 and a track duration at 20; for
    // version 1 at 24 and 28. The field must fit whole in the header.
    if (at + (wide ? 8 : 4) > header.size())
        return std::nullopt;
    return Field{at, wide};
}

// The duration of a movie or track header raised by `by`, when the field is
// there and the raised value fits it.
std::optional<std::uint64_t> Raised(std::span<const std::uint8_t> header, bool track, std::uint64_t by)
{
    const std::optional<Field> f = DurationField(header, track);
    if (!f)
        return std::nullopt;
    const std::uint64_t now = f->wide ? Read64(header, f->at) : Read32(header, f->at);
    const std::uint64_t limit = f->wide ? UINT64_MAX : 0xFFFFFFFFu;
    // The addition is refused rather than wrapped: a 32-bit duration of 0xFFFFFFF0 raised by 32
    // gives nothing.
    if (by > limit - now)
        return std::nullopt;
    return now + by;
}

void WriteDuration(std::span<std::uint8_t> header, bool track, std::uint64_t value)
{
    // Called only after Raised succeeded on the same header, so the field is known to be there.
    const Field f = *DurationField(header, track);
    if (f.wide)
        Write64(header, f.at, value);
    else
        Write32(header, f.at, static_cast<std::uint32_t>(value));
}

std::optional<std::uint32_t> TimeScale(std::span<const std::uint8_t> header)
{
    if (header.empty())
        return std::nullopt;
    // The time scale sits right after version, flags and the two times, in mvhd and mdhd alike: at
    // 12 for version 0, at 20 for version 1.
    const std::size_t at = header[0] == 1 ? 4 + 16 : 4 + 8;
    if (at + 4 > header.size())
        return std::nullopt;
    const std::uint32_t scale = Read32(header, at);
    // A scale of 0 counts as absent, so no later division by a time scale can be by zero.
    return scale ? std::optional(scale) : std::nullopt;
}

// The media time at which the first edit that shows something starts:
// samples of priming skipped by the edit list.
std::optional<std::int64_t> EditStart(std::span<const std::uint8_t> elst)
{
    if (elst.size() < 8)
        return std::nullopt;
    const bool wide = elst[0] == 1;
    const std::uint32_t count = Read32(elst, 4);
    // Version 1 entries are 20 bytes (64-bit segment duration and media time, then the rate);
    // version 0 entries are 12 bytes.
    const std::size_t entry = wide ? 20 : 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 8 + i * entry;
        // A count larger than the box holds stops at the last whole entry.
        if (at + entry > elst.size())
            break;
        const std::int64_t media = wide ? static_cast<std::int64_t>(Read64(elst, at + 8))
                                        : static_cast<std::int32_t>(Read32(elst, at + 4));
        // A negative media time marks an empty edit that shows nothing, so the first non-negative
        // one is taken.
        if (media >= 0)
            return media;
    }
    return std::nullopt;
}

bool IsSoundTrack(std::span<std::uint8_t> mdia)
{
    const auto hdlr = Child(mdia, "hdlr");
    // The handler type follows four bytes of version and flags and four more, at offset 8.
    return hdlr && HasText(*hdlr, 8, "soun");
}

// " 00000000 00000840 000001CA 00000000003F31F6 ...": priming, padding and
// length in hexadecimal.
std::optional<ItunesGapless> ReadItunesGapless(std::span<std::uint8_t> moov)
{
    const auto udta = Child(moov, "udta");
    if (!udta)
        return std::nullopt;
    auto meta = Child(*udta, "meta");
    // meta carries four bytes of version and flags before its children, hence subspan(4).
    if (!meta || meta->size() < 4)
        return std::nullopt;
    const auto ilst = Child(meta->subspan(4), "ilst");
    if (!ilst)
        return std::nullopt;
    // A ---- item without readable name and data, or with another key, is passed over; the first
    // iTunSMPB item decides, and malformed text there ends the search with nothing.
    for (const Box& item : Boxes(*ilst)) {
        if (item.type != "----")
            continue;
        const auto name = Child(item.body, "name");
        const auto data = Child(item.body, "data");
        if (!name || !data || name->size() < 4 || data->size() < 8)
            continue;
        // The text of name follows four bytes of version and flags; the text of data follows eight
        // bytes of type and locale.
        const std::string_view key(reinterpret_cast<const char*>(name->data() + 4), name->size() - 4);
        if (key != "iTunSMPB")
            continue;
        const std::string_view text(reinterpret_cast<const char*>(data->data() + 8), data->size() - 8);
        std::uint64_t fields[4] = {};
        std::size_t at = 0;
        // Four space-separated hexadecimal fields are read: the second is the priming and the
        // fourth the length. A missing field, or one of more than 16 digits that could not fit 64
        // bits, rejects the whole tag.
        for (std::uint64_t& field : fields) {
            while (at < text.size() && text[at] == ' ')
                ++at;
            const std::size_t begin = at;
            while (at < text.size() && HexDigit(text[at]) >= 0)
                field = field * 16 + static_cast<std::uint64_t>(HexDigit(text[at++]));
            if (at == begin || at - begin > 16)
                return std::nullopt;
        }
        // ItunesGapless keeps the priming as 32 bits, and a zero length is refused.
        if (fields[1] > 0xFFFFFFFFu || fields[3] == 0)
            return std::nullopt;
        return ItunesGapless{static_cast<std::uint32_t>(fields[1]), fields[3]};
    }
    return std::nullopt;
}

}  // namespace

bool SignEncoderTagAsLame(std::span<std::uint8_t> d)
{
    // An MPEG audio frame header of Layer III.
    if (d.size() < 4 || d[0] != 0xFF || (d[1] & 0xE0) != 0xE0 || ((d[1] >> 1) & 3) != 1)
        return false;
    const bool mpeg1 = ((d[1] >> 3) & 3) == 3;
    const bool mono = (d[3] >> 6) == 3;
    // The Xing or Info frame begins after the header and the side information. Its size depends on
    // version and channel mode: 32 bytes for MPEG-1 stereo, 17 for MPEG-1 mono or other versions
    // in stereo, 9 for other versions in mono.
    const std::size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    for (const std::size_t at : {4 + sideInfo, 4 + sideInfo + 2}) {  // without and with a checksum
        if (!HasText(d, at, "Xing") && !HasText(d, at, "Info"))
            continue;
        // Once a marker is found the search ends. A tag that does not fit, or is not from Lavc or
        // Lavf, gives false without trying the other offset.
        if (at + 8 > d.size())
            return false;
        const std::uint32_t flags = Read32(d, at + 4);
        std::size_t tag = at + 8;
        // Optional fields that the flags announce come before the encoder tag: frame count 4
        // bytes, byte count 4, seek table 100, quality 4. With flags 0x0F the tag starts 112 bytes
        // after the flags word.
        tag += (flags & 1 ? 4 : 0) + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
        // The tag's fields run 36 bytes; its delay and padding at 21.
        if (tag + 36 > d.size() || !(HasText(d, tag, "Lavc") || HasText(d, tag, "Lavf")))
            return false;
        // Only these four bytes are rewritten; the delay and padding in the tag stay as they are.
        std::memcpy(d.data() + tag, "LAME", 4);
        return true;
    }
    return false;
}

MovieMend MendMovieHeader(std::span<std::uint8_t> d)
{
    MovieMend mend;
    // The buffer must hold exactly one box, moov, with nothing before or after it; anything else
    // is left untouched and gets an empty result.
    if (d.size() < 8 || !HasText(d, 4, "moov"))
        return mend;
    const std::vector<Box> top = Boxes(d);
    if (top.size() != 1)
        return mend;
    const std::span<std::uint8_t> moov = top.front().body;
    const auto mvhd = Child(moov, "mvhd");
    const std::optional<std::uint32_t> movieScale = mvhd ? TimeScale(*mvhd) : std::nullopt;
    if (!movieScale)
        return mend;
    // Only the first track that has mdia, tkhd and a sound handler is looked at; every path below
    // it returns.
    for (const Box& trak : Boxes(moov)) {
        if (trak.type != "trak")
            continue;
        const auto mdia = Child(trak.body, "mdia");
        const auto tkhd = Child(trak.body, "tkhd");
        if (!mdia || !tkhd || !IsSoundTrack(*mdia))
            continue;
        const auto mdhd = Child(*mdia, "mdhd");
        const std::optional<std::uint32_t> rate = mdhd ? TimeScale(*mdhd) : std::nullopt;
        if (!rate)
            return mend;
        // rate is the sound track's media time scale, in which priming is counted; it is reported
        // even when nothing is lengthened.
        mend.rate = *rate;
        std::optional<std::int64_t> priming;
        if (const auto edts = Child(trak.body, "edts")) {
            if (const auto elst = Child(*edts, "elst"))
                priming = EditStart(*elst);
        }
        // The iTunes tag is read only when the edit list gives no start. An edit start of 0 is
        // taken as it is and, not being positive, lengthens nothing.
        if (!priming) {
            mend.itunes = ReadItunesGapless(moov);
            if (mend.itunes)
                priming = mend.itunes->priming;
        }
        if (!priming || *priming <= 0)
            return mend;
        // The priming in the movie's time scale, rounded up, and one more.
        // Either both durations are raised or neither is.
        if (static_cast<std::uint64_t>(*priming) > UINT64_MAX / *movieScale - *rate)
            return mend;
        // Worked: priming 2112 at rate 44100 into a movie scale of 1000 gives (2112000 + 44099) /
        // 44100 = 48, plus 1 gives 49.
        const std::uint64_t by = (static_cast<std::uint64_t>(*priming) * *movieScale + *rate - 1) / *rate + 1;
        const auto movie = Raised(*mvhd, false, by);
        const auto track = Raised(*tkhd, true, by);
        if (!movie || !track)
            return mend;
        // Both writes come after both checks, so a header is never left half mended.
        WriteDuration(*mvhd, false, *movie);
        WriteDuration(*tkhd, true, *track);
        mend.lengthened = true;
        return mend;
    }
    return mend;
}

}  // namespace corvan
