#pragma once

// Shared by the sale bench rows.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

// Runs the event loop until `done` holds; false after `timeoutMs`.
template <typename Done>
bool benchSpinUntil(Done done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

#include "fake_backend.h"

#include "pos/models/global_data.h"

// The sample's company "x" signed in as demo, on the given fake back end.
inline GlobalData benchSaleData(const FakeBackend &backend, const QString &session)
{
    GlobalData data;
    data.empresa = QStringLiteral("x");
    data.sessao = session;
    data.utilizador = QStringLiteral("demo");
    data.pais = QStringLiteral("PT");
    data.caminho = backend.url().toString();
    data.apiUrl = backend.url().toString();
    return data;
}
