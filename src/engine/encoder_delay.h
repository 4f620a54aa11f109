#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace corvan {

// Lossy encoders put silence before a file's first sample (their delay, or
// priming) and after its last (padding to a whole frame). Files say how
// much in their headers, and the decoders trim it, so that two files cut
// from one recording join without a gap. GStreamer reads some of these
// headers and not others; what it misses is mended here, on the bytes as
// they are read, before its parsers and demuxers see them. The files
// themselves are never written.

// MP3. The first frame of an MP3 file may be an information frame ("Xing"
// or "Info") followed by a LAME-format tag holding the encoder delay and
// padding. Encoders built on libavcodec write the same fields but sign the
// tag "Lavc..." or "Lavf...", and GStreamer's parser reads them only behind
// "LAME". When `data` begins with such a frame, the signature is made
// "LAME" in place; true when it was changed.
bool SignEncoderTagAsLame(std::span<std::uint8_t> data);

// The gapless data of iTunes ("iTunSMPB"): samples of priming before the
// first real sample, and how many real samples follow.
struct ItunesGapless {
    std::uint32_t priming = 0;
    std::uint64_t length = 0;
    friend bool operator==(const ItunesGapless&, const ItunesGapless&) = default;
};

// What MendMovieHeader found and did.
struct MovieMend {
    bool lengthened = false;  // the movie's and the track's durations were raised
    // An iTunes gapless tag where no edit list trims the track: the player
    // has to trim the priming and the padding itself.
    std::optional<ItunesGapless> itunes;
    std::uint32_t rate = 0;  // the sound track's time scale: samples a second
};

// MP4/M4A. `data` holds a whole 'moov' box. Where the sound track starts
// with priming (an edit list that skips its first samples, or an iTunes
// gapless tag), GStreamer's demuxer ends the track at the movie's duration
// counted from the untrimmed start and so drops the last packet: the
// movie's and the track's durations are raised by the priming (the edit
// list, which says where the real samples end, is left as it is).
MovieMend MendMovieHeader(std::span<std::uint8_t> data);

}  // namespace corvan
