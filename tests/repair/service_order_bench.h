#pragma once

// The service-order sheet's footing in its tests: the sample back end in-process, signed in to
// the service desk, with the fake plug-ins installed. The sheet goes before the service it holds.
#include "kivo_requests.h"

#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "repair/order/service_order_screen.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "sample_sign_in.h"

#include <QNetworkAccessManager>

#include <memory>

struct ServiceOrderBench
{
    ServiceOrderBench()
    {
        plugins.install();
        backend.useSampleBackend();
        service = std::make_unique<QuenzorService>(&client, backend.url());
        session = officeSampleSession(&client, backend.url());
    }

    QList<FakeBackend::Request> sent(const QString &operation) const { return kivoRequestsOf(backend, operation); }

    FakePlugins plugins;
    FakeBackend backend;
    QNetworkAccessManager client;
    std::unique_ptr<QuenzorService> service;
    QuenzorSession session;
    std::unique_ptr<ServiceOrderScreen> screen;
};
