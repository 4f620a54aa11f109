// Measures the loudness of the files named on the command line as the
// player does, one after another on this thread, and prints for each its
// seconds, its gain (to -18 LUFS) and peak, then the sound's total length
// and the CPU time the whole process took for it (bench/loudness.py).
//
//   loudness_measure FILE...
//   loudness_measure --cache-size N FOLDER   (the size of a cache of N files)
#include "engine/gst_loudness.h"
#include "engine/playback_engine.h"
#include "loudness/loudness_cache.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <ctime>
#include <cstdio>

namespace {

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QStringLiteral("--cache-size")) {
        const QString file = args[2] + QStringLiteral("/loudness");
        corvan::LoudnessCache cache(file);
        for (int i = 0; i < args[1].toInt(); ++i) {
            const QByteArray path = "/home/someone/Music/Artist " + QByteArray::number(i / 12) + "/Album/"
                                    + QByteArray::number(i % 12) + " A song of a typical length.flac";
            cache.Put({path, 30000000 + i, 1700000000000000000LL + i}, {-7.5, 0.98, -7.0, 0.99, 240, 12345});
        }
        if (!cache.Save())
            return 1;
        std::printf("cache of %d files: %lld bytes\n", args[1].toInt(), static_cast<long long>(QFileInfo(file).size()));
        return 0;
    }
    corvan::LoadGstreamer();
    const double start = CpuSeconds();
    double seconds = 0;
    const std::atomic<bool> stop{false};
    for (const QString& path : args) {
        const auto loudness = corvan::MeasureFileLoudness(QFile::encodeName(path), stop);
        if (!loudness) {
            std::printf("%s: cannot be measured\n", qPrintable(path));
            continue;
        }
        seconds += loudness->seconds;
        std::printf("%s: %.3f s, gain %+.2f dB, peak %.4f\n", qPrintable(path), loudness->seconds,
                    loudness->trackGain.value_or(0), loudness->trackPeak.value_or(0));
    }
    std::printf("total: %.3f s of sound, %.3f s of CPU\n", seconds, CpuSeconds() - start);
    return 0;
}
