/*
 * Checks the loudness pieces one layer at a time: ReadLoudnessComment turns one tag comment into a
 * FileLoudness field, ChooseGain picks a gain by mode and limits it by the peak, AlbumOf combines
 * tracks into one album measure, and LoudnessCache keeps measures on disk. LoudnessKeeper joins
 * these: it gets a measuring function and a cache path, and SetQueue starts learning files, which
 * WaitUntilLearned waits for. The measurer here is a lambda that answers from a map and records
 * each path it is asked for. It locks a mutex because the test reads that record while the keeper
 * may still be calling it.
 */
#include "loudness/loudness.h"
#include "loudness/loudness_cache.h"
#include "loudness/loudness_keeper.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace corvan {
namespace {

// Each row passes "NAME=value" to ReadLoudnessComment and checks the return value and the one
// field that the member pointer names. Names match in either case, and spaces or a " dB" suffix
// around the number are accepted. R128 values are Q7.8 integers against -23 LUFS and come out 5 dB
// higher against -18 LUFS: -1280/256 = -5 dB becomes 0, and 256/256 = 1 dB becomes 6. Text that is
// not a number, out-of-range gains, negative peaks and fractional R128 values are refused.
TEST(Loudness, TagsAreReadAsTaggersWriteThem)
{
    const struct {
        const char* name;
        const char* value;
        std::optional<double> FileLoudness::*field;
        std::optional<double> expected;
    } cases[] = {
        {"REPLAYGAIN_TRACK_GAIN", "-6.48 dB", &FileLoudness::trackGain, -6.48},
        {"replaygain_track_gain", "+2.10 dB", &FileLoudness::trackGain, 2.1},
        {"REPLAYGAIN_ALBUM_GAIN", " -3.5 ", &FileLoudness::albumGain, -3.5},
        {"REPLAYGAIN_TRACK_PEAK", "0.988553", &FileLoudness::trackPeak, 0.988553},
        // Q7.8 against -23 LUFS: -5 dB there is 0 dB against -18 LUFS.
        {"R128_TRACK_GAIN", "-1280", &FileLoudness::trackGain, 0.0},
        {"R128_ALBUM_GAIN", "256", &FileLoudness::albumGain, 6.0},
        {"REPLAYGAIN_TRACK_GAIN", "loud", &FileLoudness::trackGain, std::nullopt},
        {"REPLAYGAIN_TRACK_GAIN", "-99 dB", &FileLoudness::trackGain, std::nullopt},
        {"REPLAYGAIN_TRACK_PEAK", "-1", &FileLoudness::trackPeak, std::nullopt},
        {"R128_TRACK_GAIN", "-1.5", &FileLoudness::trackGain, std::nullopt},
        {"R128_TRACK_GAIN", "99999", &FileLoudness::trackGain, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        FileLoudness read;
        EXPECT_EQ(ReadLoudnessComment(std::string(c.name) + "=" + c.value, &read), c.expected.has_value());
        // This is an ASSERT, so the dereference below never runs on an empty optional.
        ASSERT_EQ((read.*c.field).has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_NEAR(*(read.*c.field), *c.expected, 1e-9);
        }
    }
    FileLoudness none;
    // The tag name here stands only in the value of another key, so nothing is read and the result
    // stays equal to a default FileLoudness.
    EXPECT_FALSE(ReadLoudnessComment("TITLE=REPLAYGAIN_TRACK_GAIN", &none));
    EXPECT_EQ(none, FileLoudness());
}

// By the checks below, the braces give track gain, track peak, album gain, album peak, length and
// album id. Album mode falls back in steps: first the tags' album gain, then the gain of the
// measured album passed in, then the track's own gain.
TEST(Loudness, GainFollowsTheModeAndNeverClips)
{
    FileLoudness tagged{-6, 0.5, -8, 0.9, 180, AlbumId("Album")};
    FileLoudness album{-2, 0.8, {}, {}, 2000, 0};
    EXPECT_EQ(ChooseGain(tagged, GainMode::Track, album), -6);
    EXPECT_EQ(ChooseGain(tagged, GainMode::Album, album), -8) << "the tags' album gain first";
    tagged.albumGain.reset();
    EXPECT_EQ(ChooseGain(tagged, GainMode::Album, album), -2) << "then the measured album";
    EXPECT_EQ(ChooseGain(tagged, GainMode::Album, std::nullopt), -6) << "then the track";
    // +12 dB on a peak of 0.5 would clip: held at +6.02 dB.
    const FileLoudness quiet{12, 0.5, {}, {}, 10, 0};
    // The gain is capped so that peak times 10^(gain/20) stays at or below 1. For a peak of 0.5
    // the cap is 20*log10(2) = 6.0206 dB, so the +12 dB asked for is cut to that.
    EXPECT_NEAR(*ChooseGain(quiet, GainMode::Track, std::nullopt), 6.0206, 1e-3);
    EXPECT_FALSE(ChooseGain(FileLoudness(), GainMode::Track, std::nullopt));
}

// Track gains of 0 and 10 against -18 mean loudnesses of -18 and -28 LUFS. Their equal-weight
// energy mean is 0.5*(10^-1.8 + 10^-2.8) ≈ 0.00872, which is -20.6 LUFS, so the album gain is -18
// - 10*log10(0.00872) ≈ +2.6 dB. The album peak is the larger peak, 0.9.
TEST(Loudness, AnAlbumIsMeasuredAsOneRecording)
{
    // Equal lengths at -18 and -28 LUFS: their energy mean is -20.6 LUFS,
    // which takes +2.6 dB.
    const std::vector<FileLoudness> tracks{{0, 0.5, {}, {}, 100, 1}, {10, 0.9, {}, {}, 100, 1}};
    const std::optional<FileLoudness> album = AlbumOf(tracks);
    ASSERT_TRUE(album);
    EXPECT_NEAR(*album->trackGain, -18 - 10 * std::log10(0.5 * (std::pow(10, -1.8) + std::pow(10, -2.8))), 1e-9);
    EXPECT_EQ(album->trackPeak, 0.9);
    // Silence adds nothing; a track not known leaves the album unknown.
    std::vector<FileLoudness> withSilence = tracks;
    // A track with peak 0 leaves the result unchanged even though its length of 500 is the
    // longest. A following track that has no gain at all makes AlbumOf return nothing.
    withSilence.push_back({0, 0.0, {}, {}, 500, 1});
    EXPECT_NEAR(*AlbumOf(withSilence)->trackGain, *album->trackGain, 1e-9);
    withSilence.push_back({{}, {}, {}, {}, 100, 1});
    EXPECT_FALSE(AlbumOf(withSilence));
}

// A key is a path plus two numbers, and a change in either number or in the path misses the cache.
// Save must also create the missing "sub" folder. One entry makes a 64-byte file, split in the
// check below as 16 bytes of header plus 48 for the entry.
TEST(Loudness, CacheKeepsWhatItWasGivenAndDropsWhatDoesNotRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub/loudness"));
    const LoudnessKey key{"/music/a.flac", 1234, 5678};
    const FileLoudness loudness{-7.25, 0.75, {}, {}, 200.5, AlbumId("A")};
    {
        LoudnessCache cache(file);
        cache.Put(key, loudness);
        ASSERT_TRUE(cache.Save());
    }
    LoudnessCache read(file);
    read.Load();
    EXPECT_EQ(read.Find(key), loudness);
    EXPECT_FALSE(read.Find({"/music/a.flac", 1234, 5679})) << "written since";
    EXPECT_FALSE(read.Find({"/music/b.flac", 1234, 5678}));
    EXPECT_EQ(QFile(file).size(), 16 + 48);

    // A file that starts like the header but is cut short, and 64 bytes of junk (the size of a
    // valid one-entry file), both load as an empty cache, with no partial entries.
    for (const QByteArray& garbage : {QByteArray("corvan-loudness2 cut short"), QByteArray(64, 'x')}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(garbage);
        out.close();
        LoudnessCache broken(file);
        broken.Load();
        EXPECT_EQ(broken.Size(), 0u);
    }
}

// The keeper goes through the queue from the file after the one playing,
// asks the cache first, and gives album gain only to files of one album.
TEST(LoudnessKeeper, LearnsTheQueueAheadAndGivesEachFileItsGain)
{
    QTemporaryDir dir;
    std::vector<QByteArray> paths;
    for (const char* name : {"a", "b", "c", "loose"}) {
        paths.push_back(dir.filePath(QString::fromLatin1(name)).toUtf8());
        QFile f(QString::fromUtf8(paths.back()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    // a and b are one album, c another (alone), loose none; b cannot be read.
    std::map<QByteArray, FileLoudness> known{{paths[0], {-10, 0.5, {}, {}, 100, 7}},
                                             {paths[2], {4, 0.1, {}, {}, 100, 8}},
                                             {paths[3], {2, 0.2, {}, {}, 100, 0}}};
    std::mutex mutex;
    std::vector<QByteArray> asked;
    // The cancel flag is ignored. b has no entry in `known`, so measuring it always fails.
    const auto measure = [&](const QByteArray& path, const std::atomic<bool>&) -> std::optional<FileLoudness> {
        const std::lock_guard lock(mutex);
        asked.push_back(path);
        const auto found = known.find(path);
        return found == known.end() ? std::nullopt : std::optional(found->second);
    };
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const auto files = std::make_shared<const std::vector<QByteArray>>(paths);
    {
        LoudnessKeeper keeper(measure, cache);
        // Index 1 (b) is playing, so learning starts at c and wraps round the queue: c, loose, a,
        // then b.
        keeper.SetQueue(files, 1, true);
        ASSERT_TRUE(keeper.WaitUntilLearned(5000));
        {
            const std::lock_guard lock(mutex);
            EXPECT_EQ(asked, (std::vector{paths[2], paths[3], paths[0], paths[1]})) << "from the one after";
        }
        // a and b share album 7, and b cannot be measured; a gets -10, which is also a's own track
        // gain. c is alone in album 8 and gets 4. loose has album 0 and gets its track gain, 2.
        EXPECT_EQ(keeper.GainFor(paths[0]), -10) << "its album is a, b cannot be read";
        EXPECT_EQ(keeper.GainFor(paths[2]), 4);
        EXPECT_EQ(keeper.GainFor(paths[3]), 2);
        EXPECT_FALSE(keeper.GainFor(paths[1]));
        // b has no gain of its own, so GainNear answers with the nearest learned file before it,
        // which is a with -10.
        EXPECT_EQ(keeper.GainNear(paths[1]), -10) << "the one before";
        EXPECT_FALSE(keeper.GainFor("/elsewhere"));
    }
    // Started again, the cache answers; a file changed since is measured
    // again.
    asked.clear();
    // Appending changes the file, so its cache entry no longer matches.
    QFile changed(QString::fromUtf8(paths[3]));
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("more");
    changed.close();
    LoudnessKeeper keeper(measure, cache);
    // With index -1 learning starts at entry 0. a and c are answered from the cache written by the
    // first keeper. b was never measured, so it is asked again, and loose is asked because it
    // changed, which leaves [b, loose].
    keeper.SetQueue(files, -1, false);
    ASSERT_TRUE(keeper.WaitUntilLearned(5000));
    const std::lock_guard lock(mutex);
    EXPECT_EQ(asked, (std::vector{paths[1], paths[3]}));
}

}  // namespace
}  // namespace corvan
