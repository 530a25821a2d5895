#pragma once

// A window with a navigator, signed in to the sample back end's office as its demonstration
// user: what the service-desk screens' tests stand on.

#include "fake_backend.h"
#include "sample_sign_in.h"

#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "platform/ui/navigator.h"

#include <QNetworkAccessManager>
#include <QWidget>

#include <memory>

struct SampleOfficeWindow
{
    SampleOfficeWindow()
        : window(std::make_unique<QWidget>())
    {
        backend.useSampleBackend();
        service = std::make_unique<QuenzorService>(&client, backend.url());
        session = officeSampleSession(&client, backend.url());
        window->resize(1280, 800);
        navigator = new Navigator(window.get());
    }
    SampleOfficeWindow(const SampleOfficeWindow &) = delete;
    SampleOfficeWindow &operator=(const SampleOfficeWindow &) = delete;

    // The pages go before the service they hold.
    ~SampleOfficeWindow() { window.reset(); }

    FakeBackend backend;
    QNetworkAccessManager client;
    std::unique_ptr<QuenzorService> service;
    QuenzorSession session;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};
