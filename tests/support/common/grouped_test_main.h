// Makes QTEST_MAIN and QTEST_GUILESS_MAIN register the class with TestRegistry instead of
// defining main(), so that several test sources link into one program, and makes QTRY_* wait
// on events (test_wait.h). The class runs exactly as Qt Test's own main would run it:
// initMain(), the same application object and attributes, the source path. Included by the
// tests' precompiled header, or forced on each test source when there is none.
#ifndef KIVO_GROUPED_TEST_MAIN_H
#define KIVO_GROUPED_TEST_MAIN_H

#include "test_registry.h"
#include "test_wait.h"

#include <QtTest/qtest.h>

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                     \
    static int kivoRunTest##TestObject(int argc, char *argv[])                                  \
    {                                                                                           \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                      \
        __VA_ARGS__                                                                             \
        TestObject tc;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                              \
        return QTest::qExec(&tc, argc, argv);                                                   \
    }                                                                                           \
    [[maybe_unused]] static const bool kivoTestRegistered##TestObject =                         \
        TestRegistry::add(#TestObject, &kivoRunTest##TestObject);

#endif // KIVO_GROUPED_TEST_MAIN_H
