#pragma once

#include "loudness/loudness.h"
#include "loudness/loudness_cache.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace corvan {

// Measures one file (its path's bytes): its tags' gains, else its measured
// loudness; nothing when it cannot be read. Returns early, with nothing,
// once `stop` is set.
using MeasureLoudness =
    std::function<std::optional<FileLoudness>(const QByteArray& path, const std::atomic<bool>& stop)>;

// Knows the loudness of the files that are to play and gives each its gain.
// A thread of its own at a low priority goes through the queue from the
// file after the one playing, then round to it, takes what the cache knows
// and measures the rest; playing never waits for it. The gain of a file is
// asked for on GStreamer's streaming thread when the file starts: the
// answer is taken from values published ahead, under a lock held only to
// copy a pointer.
class LoudnessKeeper {
public:
    LoudnessKeeper(MeasureLoudness measure, QString cacheFile);
    ~LoudnessKeeper();
    LoudnessKeeper(const LoudnessKeeper&) = delete;
    LoudnessKeeper& operator=(const LoudnessKeeper&) = delete;

    using Files = std::shared_ptr<const std::vector<QByteArray>>;
    // The queue: its files (absolute paths), the one playing (-1 for none)
    // and whether they play in order, as one album (otherwise each file
    // plays at its own track gain). The same `files` again costs nothing.
    void SetQueue(Files files, int current, bool inOrder);

    // The gain `path` plays at, when its loudness is known. Any thread.
    std::optional<double> GainFor(const QByteArray& path) const;
    // For a file of the queue whose loudness is not known yet: the gain of
    // the nearest file around it that is known (the one before first).
    std::optional<double> GainNear(const QByteArray& path) const;
    // The gain from the tags of a file that is starting, for a file the
    // queue has not reached yet: its tags, read by the player, in the
    // queue's mode.
    std::optional<double> GainFromTags(const FileLoudness& tags) const;

    // Waits until every file of the queue is known or could not be read
    // (tests and benchmarks only).
    bool WaitUntilLearned(int timeoutMs) const;

private:
    struct Table {
        Files order;                            // the queue
        QHash<QByteArray, int> places;          // where each file stands in it
        QHash<QByteArray, FileLoudness> files;  // what is known of them
        // The albums the queue's files name, measured once all are known.
        QHash<std::uint32_t, FileLoudness> albums;
        std::optional<double> Gain(const FileLoudness& file, GainMode mode) const;
    };
    // What the streaming thread reads: the table and the mode in force.
    struct Published {
        std::shared_ptr<const Table> table;
        GainMode mode;
    };
    Published InForce() const;

    void Work();
    std::optional<QByteArray> NextToLearn(const std::vector<QByteArray>& files, int current) const;
    void Publish(const Files& order, bool all);

    MeasureLoudness measure_;
    LoudnessCache cache_;  // the worker's

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Files files_;                                                     // guarded
    int current_ = -1;                                                // guarded
    bool inOrder_ = true;                                             // guarded
    std::uint64_t serial_ = 0;                                        // guarded: counts the queues set
    std::shared_ptr<const Table> table_ = std::make_shared<Table>();  // guarded
    bool complete_ = true;                                            // guarded
    std::atomic<bool> stop_{false};

    // The worker's own.
    QHash<QByteArray, FileLoudness> learned_;
    QSet<QByteArray> unreadable_;

    std::thread worker_;
};

}  // namespace corvan
