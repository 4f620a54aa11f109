// The header mends on any bytes: no crash, no read or write outside them,
// and nothing changed but what each mend may change: the four bytes of an
// MP3 tag's signature, or the movie's and the track's durations.
//
// Input: one byte choosing the mend (even: MP3, odd: MP4), then the bytes.
#include "engine/encoder_delay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<std::uint8_t> before(data + 1, data + size);
    std::vector<std::uint8_t> bytes = before;
    std::size_t changed = 0;
    if (data[0] % 2 == 0) {
        const bool mended = corvan::SignEncoderTagAsLame(bytes);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            changed += bytes[i] != before[i];
        if (!mended && changed != 0)
            std::abort();
        if (changed > 4)
            std::abort();
    } else {
        const corvan::MovieMend mend = corvan::MendMovieHeader(bytes);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            changed += bytes[i] != before[i];
        // Two durations of at most eight bytes each.
        if ((!mend.lengthened && changed != 0) || changed > 16)
            std::abort();
    }
    return 0;
}
