#pragma once

// The card board page against the sample back end in-process: the back end, the page's
// window and its navigator, made anew for each test function of the board's tests.
#include "outbox_test_support.h"
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/board/kanban_screen.h"
#include "repair/board/kanban_screen_state.h"

#include "fake_backend.h"
#include "sample_sign_in.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <QWidget>

#include <memory>

class KanbanBoardFixture : public QObject
{
protected:
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_client;
    std::unique_ptr<QuenzorService> m_service;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;

    QuenzorSession session(const QString &company = QStringLiteral("x")) const
    {
        return officeSampleSession(m_client.get(), m_backend->url(), company);
    }

    // Pushes the board for `company` and waits until its first read has ended.
    KanbanScreen *openBoardOf(const QString &company = QStringLiteral("x"))
    {
        auto *page = new KanbanScreen(m_service.get(), session(company));
        TaskRunner::run(m_navigator, [](Navigator *n, QWidget *p) -> QCoro::Task<void> { co_await n->push(p); }(
                                         m_navigator, page));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->state()->loading(), 10000); }();
        return page;
    }

    int sent(const QString &action) const { return int(m_backend->requestsFor(action).size()); }

    // The sample back end, its client and the shown window with no page yet.
    void setUpFixture()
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

    void tearDownFixture()
    {
        m_window.reset();
        m_service.reset();
        m_client.reset();
        m_backend.reset();
        clearOutboxForTest();
    }
};
