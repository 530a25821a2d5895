#include "test_registry.h"

#include "sample_backend.h"

#include "core/client/write_outbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, TestRegistry::Runner> &runners()
{
    static std::map<std::string, TestRegistry::Runner> all;
    return all;
}

void list(std::FILE *out)
{
    for (const auto &entry : runners()) {
        std::fprintf(out, "%s\n", entry.first.c_str());
    }
}

} // namespace

bool TestRegistry::add(const char *name, Runner run)
{
    if (!runners().emplace(name, run).second) {
        std::fprintf(stderr, "two test classes are named %s in one program\n", name);
        std::abort();
    }
    return true;
}

int TestRegistry::run(int argc, char *argv[])
{
    if (argc < 2 || std::strcmp(argv[1], "--list") == 0) {
        std::FILE *out = argc < 2 ? stderr : stdout;
        if (argc < 2) {
            std::fprintf(out, "usage: %s TEST_CLASS [Qt Test options]\nclasses:\n", argv[0]);
        }
        list(out);
        return argc < 2 ? 2 : 0;
    }
    // The sample database seeded once for the run (see the tests' CMake list), when there is one.
    if (const QString seeded = qEnvironmentVariable("KIVO_SAMPLE_TEMPLATE"); !seeded.isEmpty() && QFile::exists(seeded)) {
        SampleBackend::setSeedTemplate(seeded);
    }
    // Each test program keeps its unanswered writes in a file of its own: CTest runs many at once.
    const QString outbox = QDir::temp().filePath(QStringLiteral("kivo-test-outbox-%1.sqlite").arg(QCoreApplication::applicationPid()));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(outbox + suffix);
    }
    WriteOutbox::useFileForTesting(outbox);
    const auto found = runners().find(argv[1]);
    if (found == runners().end()) {
        std::fprintf(stderr, "no test class named %s; classes:\n", argv[1]);
        list(stderr);
        return 2;
    }
    // The class sees the program's name and the options after its own name.
    std::vector<char *> rest{argv[0]};
    rest.insert(rest.end(), argv + 2, argv + argc);
    rest.push_back(nullptr);
    const int status = found->second(int(rest.size()) - 1, rest.data());
    WriteOutbox::closeForTesting();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(outbox + suffix);
    }
    return status;
}
