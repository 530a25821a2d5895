#pragma once

// The card board page against the sample back end in-process: what the board's tests share.
#include "repair_page_fixture.h"

#include "core/client/quenzor_session.h"
#include "platform/ui/task_runner.h"
#include "repair/board/kanban_screen.h"
#include "repair/board/kanban_screen_state.h"

#include "sample_sign_in.h"

#include <QTest>

class KanbanBoardFixture : public RepairPageFixture
{
protected:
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
};
