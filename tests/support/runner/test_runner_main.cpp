/*
 * Passes the command line to the test registry and returns its result.
 */
#include "test_registry.h"

int main(int argc, char *argv[])
{
    return TestRegistry::run(argc, argv);
}
