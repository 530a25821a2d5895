#pragma once

// A page of the service desk against the sample back end in-process: the back end, its
// client and the page's window with its navigator, made anew for each test function.
#include "outbox_test_support.h"
#include "core/client/quenzor_service.h"
#include "platform/ui/navigator.h"

#include "fake_backend.h"

#include <QNetworkAccessManager>
#include <QWidget>

#include <memory>

class RepairPageFixture : public QObject
{
protected:
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<QuenzorService> m_service;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;

    // The sample back end, its client and the shown window with no page yet.
    void setUpPage()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
        m_client = std::make_unique<QNetworkAccessManager>();
        m_service = std::make_unique<QuenzorService>(m_client.get(), m_backend->url());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1400, 900);
        m_navigator = new Navigator(m_window.get());
        m_navigator->resetTo(new QWidget);
        m_window->show();
    }

    // Nothing one test left unanswered reaches the next.
    void tearDownPage()
    {
        m_window.reset();
        m_service.reset();
        m_client.reset();
        m_backend.reset();
        clearOutboxForTest();
    }
};
