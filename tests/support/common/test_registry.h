// Test classes of one area share a program: each class registers itself under its name, and
// the program runs the one named by its first argument, so CTest still runs each class alone.
#ifndef KIVO_TEST_REGISTRY_H
#define KIVO_TEST_REGISTRY_H

namespace TestRegistry {

using Runner = int (*)(int argc, char *argv[]);

// Registers a class's runner; a second class with the same name aborts at start.
bool add(const char *name, Runner run);

// Runs the class named by argv[1] with the remaining arguments, or lists the classes.
int run(int argc, char *argv[]);

} // namespace TestRegistry

#endif // KIVO_TEST_REGISTRY_H
