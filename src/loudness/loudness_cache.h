#pragma once

#include "loudness/loudness.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace corvan {

// Which file a loudness belongs to: its path's bytes, and its size and
// modification time, so that a file written since is measured again.
struct LoudnessKey {
    QByteArray path;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
};

// The key of the file at `path` as it stands now; nothing when it cannot
// be read.
std::optional<LoudnessKey> KeyOfFile(const QByteArray& path);

// Where the program keeps what it measured: a cache under the desktop's
// cache folder ($XDG_CACHE_HOME/corvan-player/loudness). Deleting it only
// costs the time to measure again.
QString DefaultLoudnessCacheFile();

// The loudness of files measured or read before. 48 bytes a file; the
// path is kept as a 64-bit hash of its bytes. Not thread-safe.
class LoudnessCache {
public:
    // An empty `file` keeps the cache in memory only.
    explicit LoudnessCache(QString file);

    // Reads the file; what does not read (a cache of another layout, cut
    // short, garbage) is dropped without a word, as an empty cache.
    void Load();
    // Writes the file whole, replacing it at once (never half written);
    // false when it cannot be written. Does nothing while nothing changed.
    bool Save();

    std::optional<FileLoudness> Find(const LoudnessKey& key) const;
    void Put(const LoudnessKey& key, const FileLoudness& loudness);
    std::size_t Size() const { return entries_.size(); }

    // At most this many files are kept; past it, the cache starts anew.
    static constexpr std::size_t kMostFiles = 200000;

private:
    struct Entry {
        std::int64_t size = 0;
        std::int64_t modified = 0;
        FileLoudness loudness;
    };

    QString file_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    bool changed_ = false;
};

}  // namespace corvan
