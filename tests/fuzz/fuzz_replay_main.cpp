// Replays committed fuzz inputs through a target without libFuzzer: the first argument names
// the target, and every file named after it, or found below a named folder, is read once. Fails when none is found,
// so a moved corpus cannot pass unnoticed, and when one input takes over a second of CPU
// time (CPU, not wall-clock, time: the machine may be busy with other work).
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fuzz_replay_targets.h"

int main(int argc, char **argv)
{
    const FuzzReplayTarget *target = kFuzzReplayTargets;
    while (target->name && (argc < 2 || std::strcmp(target->name, argv[1]) != 0)) {
        ++target;
    }
    if (!target->name) {
        std::fprintf(stderr, "usage: %s TARGET [INPUT or FOLDER...]\ntargets:\n", argv[0]);
        for (const FuzzReplayTarget *t = kFuzzReplayTargets; t->name; ++t) {
            std::fprintf(stderr, "  %s\n", t->name);
        }
        return 2;
    }
    QStringList files;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                files.append(it.next());
            }
        } else {
            files.append(path);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.isEmpty()) {
        std::fprintf(stderr, "no input to replay\n");
        return 1;
    }
    constexpr double maxSecondsPerInput = 1.0;
    QStringList slow;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        const std::clock_t begin = std::clock();
        target->run(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        const double seconds = double(std::clock() - begin) / CLOCKS_PER_SEC;
        std::fprintf(stderr, "%s (%lld bytes, %.3f s)\n", qPrintable(path), static_cast<long long>(bytes.size()),
                     seconds);
        if (seconds > maxSecondsPerInput) {
            slow.append(path);
        }
    }
    std::fprintf(stderr, "%lld inputs replayed\n", static_cast<long long>(files.size()));
    for (const QString &path : std::as_const(slow)) {
        std::fprintf(stderr, "over %.0f s of CPU time: %s\n", maxSecondsPerInput, qPrintable(path));
    }
    return slow.isEmpty() ? 0 : 1;
}
