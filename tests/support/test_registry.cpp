/*
 * Keeps the test classes of one program by name and runs the one named on the command line.
 * Classes are entered with add() before run() looks them up, and the chosen runner's result
 * becomes that of run().
 */
#include "test_registry.h"

#include "sample_backend.h"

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
    // Built on first use, so add() also works while other files' static objects are still being
    // set up. The map keeps the names sorted for list().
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
    // An asked-for list goes to stdout with result 0; a missing class name prints usage and the
    // list to stderr with result 2.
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
    const auto found = runners().find(argv[1]);
    if (found == runners().end()) {
        std::fprintf(stderr, "no test class named %s; classes:\n", argv[1]);
        list(stderr);
        return 2;
    }
    // The class sees the program's name and the options after its own name.
    std::vector<char *> rest{argv[0]};
    // The class name is dropped: {prog, Foo, -v2} becomes {prog, -v2, null}. The closing null is
    // not counted, so the runner gets 2 as its argument count.
    rest.insert(rest.end(), argv + 2, argv + argc);
    rest.push_back(nullptr);
    return found->second(int(rest.size()) - 1, rest.data());
}
