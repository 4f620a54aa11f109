/*
 * Runs a background worker that learns the loudness of the queue's files and publishes gains for
 * other threads to read. SetQueue hands the worker a new queue under the mutex and wakes it. The
 * worker takes each unknown file, starting after the one playing, from the cache or by measuring,
 * and records it. It publishes an immutable Table at most every 200 ms, and once all files are
 * done it publishes one with album values. Readers only copy the shared Table pointer under the
 * lock, then compute the gain without it. The destructor stops and joins the worker before the
 * final cache save.
 */
#include "loudness/loudness_keeper.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace corvan {

namespace {

// Measuring is background work: the player, the desktop and whatever else
// runs come first.
void LowerThisThread()
{
    // On Linux the nice value applies per thread, so passing this thread's id lowers only the
    // worker, to the lowest priority, 19.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

// Caps how often readers get a new table while many files are being learned in a row.
constexpr auto kPublishEvery = std::chrono::milliseconds(200);
constexpr auto kSaveEvery = std::chrono::seconds(10);

}  // namespace

LoudnessKeeper::LoudnessKeeper(MeasureLoudness measure, QString cacheFile)
    : measure_(std::move(measure))
    , cache_(std::move(cacheFile))
{
    // The thread starts last, after every member it uses has been built.
    worker_ = std::thread([this] { Work(); });
}

LoudnessKeeper::~LoudnessKeeper()
{
    {
        // stop_ is set under the mutex so that a worker checking its wait condition cannot miss
        // the wakeup; as an atomic, it also stops a measure already running.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
    // Saved only after the join, because the cache belongs to the worker thread.
    cache_.Save();
}

void LoudnessKeeper::SetQueue(Files files, int current, bool inOrder)
{
    {
        const std::lock_guard lock(mutex_);
        // This compares the shared pointers, not the paths: a new vector holding the same paths
        // still counts as a new queue.
        if (files != files_) {
            ++serial_;
            // A new queue makes WaitUntilLearned wait again until that queue is fully known.
            complete_ = false;
        }
        files_ = std::move(files);
        current_ = current;
        inOrder_ = inOrder;
    }
    changed_.notify_all();
}

LoudnessKeeper::Published LoudnessKeeper::InForce() const
{
    const std::lock_guard lock(mutex_);
    // The mode follows the latest SetQueue at once, while the table may still be that of an
    // earlier queue.
    return {table_, inOrder_ ? GainMode::Album : GainMode::Track};
}

std::optional<double> LoudnessKeeper::GainFor(const QByteArray& path) const
{
    const auto [table, mode] = InForce();
    const auto found = table->files.find(path);
    if (found == table->files.end())
        return std::nullopt;
    return table->Gain(*found, mode);
}

std::optional<double> LoudnessKeeper::GainNear(const QByteArray& path) const
{
    const auto [table, mode] = InForce();
    const auto place = table->places.find(path);
    // A file not in the published queue gets nothing.
    if (place == table->places.end() || !table->order)
        return std::nullopt;
    const std::vector<QByteArray>& order = *table->order;
    const int n = static_cast<int>(order.size());
    // Not further than this many files either way: asked as a file starts.
    constexpr int kNear = 64;
    // Looks outward from the file, one step before then one step after at each distance. For a
    // file at place 10 it checks 9, 11, 8, 12 and so on, skipping places outside the queue.
    for (int step = 1; step <= std::min(kNear, n); ++step) {
        for (const int at : {*place - step, *place + step}) {
            const auto found = at >= 0 && at < n ? table->files.find(order[static_cast<std::size_t>(at)])
                                                 : table->files.end();
            if (found != table->files.end())
                return table->Gain(*found, mode);
        }
    }
    return std::nullopt;
}

std::optional<double> LoudnessKeeper::GainFromTags(const FileLoudness& tags) const
{
    return ChooseGain(tags, InForce().mode, std::nullopt);
}

std::optional<double> LoudnessKeeper::Table::Gain(const FileLoudness& file, GainMode mode) const
{
    // Album 0 means none and is never looked up. Albums are filled only in a complete table, so
    // before that album mode falls back to track gain.
    const auto album = file.album ? albums.find(file.album) : albums.end();
    return ChooseGain(file, mode, album != albums.end() ? std::optional(*album) : std::nullopt);
}

bool LoudnessKeeper::WaitUntilLearned(int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    // Gives false when the time runs out before the queue is complete.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return complete_; });
}

std::optional<QByteArray> LoudnessKeeper::NextToLearn(const std::vector<QByteArray>& files, int current) const
{
    const std::size_t n = files.size();
    // Starts just after the file playing and wraps round; with 5 files and current 3 the order is
    // 4, 0, 1, 2, 3. An empty queue gives nothing.
    const std::size_t from = current >= 0 ? static_cast<std::size_t>(current) + 1 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const QByteArray& path = files[(from + i) % n];
        if (!learned_.contains(path) && !unreadable_.contains(path))
            return path;
    }
    return std::nullopt;
}

// The table the streaming thread reads: what is known of the queue's files,
// and their album once every one that can be read is known.
void LoudnessKeeper::Publish(const Files& order, bool all)
{
    // Built outside the lock, from the worker's own maps; readers see it only once it is swapped
    // in below.
    auto table = std::make_shared<Table>();
    table->order = order;
    const std::vector<QByteArray>& files = *order;
    QHash<std::uint32_t, std::vector<FileLoudness>> albums;
    for (const QByteArray& path : files) {
        table->places.insert(path, static_cast<int>(table->places.size()));
        const auto found = learned_.find(path);
        if (found == learned_.end())
            continue;
        table->files.insert(path, *found);
        if (found->album)
            albums[found->album].push_back(*found);
    }
    // Which files make an album is known once every file is.
    for (auto album = albums.cbegin(); all && album != albums.cend(); ++album) {
        // Album values are computed only in a complete table. A group where any file lacks a gain
        // or a length yields no album entry.
        if (const std::optional<FileLoudness> measured = AlbumOf(album.value()))
            table->albums.insert(album.key(), *measured);
    }
    {
        // The swap and the complete flag change together, so WaitUntilLearned never sees complete
        // over an old table.
        const std::lock_guard lock(mutex_);
        table_ = std::move(table);
        complete_ = all;
    }
    changed_.notify_all();
}

void LoudnessKeeper::Work()
{
    LowerThisThread();
    cache_.Load();
    std::uint64_t served = 0;
    auto published = std::chrono::steady_clock::now();
    auto saved = published;
    bool unpublished = false;
    for (;;) {
        Files files;
        std::optional<QByteArray> next;
        std::uint64_t serial = 0;
        {
            std::unique_lock lock(mutex_);
            // Sleeps while everything queued is known.
            changed_.wait(lock, [&] {
                // The condition runs under the mutex, and it also finds the next file to learn,
                // which is kept for after the wait.
                if (stop_)
                    return true;
                if (!files_)
                    return false;
                next = NextToLearn(*files_, current_);
                return next || serial_ != served || unpublished;
            });
            if (stop_)
                return;
            files = files_;
            serial = serial_;
        }
        // served lets each new queue be noticed once, even when it arrives while a file is being
        // measured.
        const bool newQueue = serial != served;
        served = serial;
        // Nothing left to learn: the final table with albums is published and the cache is saved,
        // then the loop sleeps until something changes.
        if (!next) {
            Publish(files, true);
            unpublished = false;
            cache_.Save();
            saved = std::chrono::steady_clock::now();
            continue;
        }
        // A new queue is published at once, without waiting out the 200 ms.
        if (newQueue)
            Publish(files, false);
        const std::optional<LoudnessKey> key = KeyOfFile(*next);
        // Files the cache knows are not put back into it, so they leave it unchanged.
        std::optional<FileLoudness> loudness = key ? cache_.Find(*key) : std::nullopt;
        if (key && !loudness) {
            // After a stop the measurement may be cut short, so its result is neither cached nor
            // recorded.
            loudness = measure_(*next, stop_);
            if (stop_)
                return;
            if (loudness)
                cache_.Put(*key, *loudness);
        }
        // Files without a key, or that could not be measured, go to the unreadable set and are not
        // tried again while this object lives.
        if (loudness)
            learned_[*next] = *loudness;
        else
            unreadable_.insert(*next);
        // The wait condition then still wakes the loop once everything is learned, so the final
        // complete table is always published.
        unpublished = true;
        const auto now = std::chrono::steady_clock::now();
        // The table is published on elapsed time only; files learned within the last 200 ms wait
        // for the next publish or the final one.
        if (now - published > kPublishEvery) {
            Publish(files, false);
            published = now;
        }
        if (now - saved > kSaveEvery) {
            cache_.Save();
            saved = now;
        }
    }
}

}  // namespace corvan
