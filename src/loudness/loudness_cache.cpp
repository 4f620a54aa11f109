/*
 * Keeps measured loudness on disk between runs. The file is a fixed 16-byte header followed by
 * 48-byte records in the machine's byte order. Each record holds a 64-bit hash of the path, the
 * file's size and modification time, five floats (NaN where a value is unknown) and the album id.
 * Find answers only when size and time still match the file, and Put rounds values to float so
 * memory and disk agree. Load and Save read and write the whole file at once.
 */
#include "loudness/loudness_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cmath>
#include <cstring>

namespace corvan {

namespace {

// A file with any other first 16 bytes is taken as another layout and ignored.
constexpr char kMagic[16] = {'c', 'o', 'r', 'v', 'a', 'n', '-', 'l', 'o', 'u', 'd', 'n', 'e', 's', 's', '2'};
// Three 64-bit fields (hash, size, modification time), four gain and peak floats plus the length,
// then the 32-bit album id.
constexpr std::size_t kRecord = 8 + 8 + 8 + 5 * 4 + 4;

// FNV-1a, 64 bits.
std::uint64_t HashOf(const QByteArray& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

void Put64(char*& at, std::uint64_t v)
{
    std::memcpy(at, &v, 8);
    at += 8;
}

void PutValue(char*& at, const std::optional<double>& v)
{
    // An unknown value is written as NaN, which GetValue turns back into "unknown".
    const float f = v ? static_cast<float>(*v) : std::nanf("");
    std::memcpy(at, &f, 4);
    at += 4;
}

std::uint64_t Get64(const char*& at)
{
    std::uint64_t v = 0;
    std::memcpy(&v, at, 8);
    at += 8;
    return v;
}

std::optional<double> GetValue(const char*& at)
{
    float f = 0;
    std::memcpy(&f, at, 4);
    at += 4;
    // Any non-finite float, NaN or infinity, reads as unknown.
    if (!std::isfinite(f))
        return std::nullopt;
    return f;
}

}  // namespace

std::optional<LoudnessKey> KeyOfFile(const QByteArray& path)
{
    struct stat info {};
    // Directories, devices and missing paths give no key, and the keeper then counts the file as
    // unreadable.
    if (stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The time is whole nanoseconds; 5 s and 20 ns become 5000000020, so a rewrite within the same
    // second still changes the key.
    return LoudnessKey{path, info.st_size, std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

QString DefaultLoudnessCacheFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // No writable cache location gives an empty name, which keeps the cache in memory only.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/corvan-player/loudness");
}

LoudnessCache::LoudnessCache(QString file)
    : file_(std::move(file))
{
}

void LoudnessCache::Load()
{
    if (file_.isEmpty())
        return;
    QFile in(file_);
    // The size is checked before reading, so a file larger than a full cache (200000 records plus
    // header, about 9.6 MB) is never read into memory.
    if (!in.open(QIODevice::ReadOnly) || in.size() > qint64(kMostFiles * kRecord + sizeof kMagic))
        return;
    const QByteArray all = in.readAll();
    // A length that is not a whole number of records means a cut or foreign file, and all of it is
    // dropped.
    if (all.size() < qsizetype(sizeof kMagic) || std::memcmp(all.constData(), kMagic, sizeof kMagic) != 0
        || (all.size() - sizeof kMagic) % kRecord != 0)
        return;
    for (const char* at = all.constData() + sizeof kMagic; at < all.constData() + all.size();) {
        const std::uint64_t hash = Get64(at);
        Entry e;
        e.size = static_cast<std::int64_t>(Get64(at));
        e.modified = static_cast<std::int64_t>(Get64(at));
        e.loudness.trackGain = GetValue(at);
        e.loudness.trackPeak = GetValue(at);
        e.loudness.albumGain = GetValue(at);
        e.loudness.albumPeak = GetValue(at);
        e.loudness.seconds = GetValue(at).value_or(0);
        // The album id is copied raw and is not checked.
        std::memcpy(&e.loudness.album, at, 4);
        at += 4;
        // Records are added onto what is already held; a later record with the same hash replaces
        // an earlier one. Load itself marks nothing as changed.
        entries_[hash] = e;
    }
}

bool LoudnessCache::Save()
{
    if (file_.isEmpty() || !changed_)
        return true;
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // The buffer is sized exactly for the header and every entry, so the writes below fill it to
    // the end.
    QByteArray all(qsizetype(sizeof kMagic + entries_.size() * kRecord), Qt::Uninitialized);
    std::memcpy(all.data(), kMagic, sizeof kMagic);
    char* at = all.data() + sizeof kMagic;
    for (const auto& [hash, e] : entries_) {
        Put64(at, hash);
        Put64(at, static_cast<std::uint64_t>(e.size));
        Put64(at, static_cast<std::uint64_t>(e.modified));
        PutValue(at, e.loudness.trackGain);
        PutValue(at, e.loudness.trackPeak);
        PutValue(at, e.loudness.albumGain);
        PutValue(at, e.loudness.albumPeak);
        PutValue(at, e.loudness.seconds);
        std::memcpy(at, &e.loudness.album, 4);
        at += 4;
    }
    QSaveFile out(file_);
    // QSaveFile writes to a temporary file and replaces the cache only on commit, so a failed
    // write leaves the old cache whole.
    if (!out.open(QIODevice::WriteOnly) || out.write(all) != all.size() || !out.commit())
        return false;
    // The changed flag is cleared only after a successful commit, so a failed save is tried again
    // at the next Save.
    changed_ = false;
    return true;
}

std::optional<FileLoudness> LoudnessCache::Find(const LoudnessKey& key) const
{
    const auto found = entries_.find(HashOf(key.path));
    // A hash found for a file that has been resized or touched since counts as a miss, so the file
    // is measured again.
    if (found == entries_.end() || found->second.size != key.size || found->second.modified != key.modified)
        return std::nullopt;
    return found->second.loudness;
}

void LoudnessCache::Put(const LoudnessKey& key, const FileLoudness& loudness)
{
    // At the limit the whole cache is dropped rather than any one entry, so it never grows past
    // kMostFiles.
    if (entries_.size() >= kMostFiles)
        entries_.clear();
    // Stored as single floats: what is kept is what a later Find gives.
    Entry e{key.size, key.modified, loudness};
    for (std::optional<double>* v :
         {&e.loudness.trackGain, &e.loudness.trackPeak, &e.loudness.albumGain, &e.loudness.albumPeak}) {
        if (*v)
            *v = static_cast<float>(**v);
    }
    // The length is rounded like the rest, though it is stored apart from the optional values.
    e.loudness.seconds = static_cast<float>(e.loudness.seconds);
    entries_[HashOf(key.path)] = e;
    changed_ = true;
}

}  // namespace corvan
