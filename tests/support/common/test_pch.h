// The tests' precompiled header: the application's, plus Qt Test and what the test support and
// the sample back end pull into nearly every test. Stable library headers only. It also turns
// QTEST_MAIN into a registration, so that the tests of one area share a program.
#pragma once
#ifdef __cplusplus
#include "platform/pch.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QTcpServer>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

#include "grouped_test_main.h"
#endif
