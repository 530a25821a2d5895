/*
 * Runs the card dialog against an in-process back end and drives it as a user would, with mouse
 * clicks followed by waits on the dialog's state. setUpBackEnd() must come before the other steps,
 * since they use the window, navigator and back end it creates. openOn() then returns the dialog
 * that the table, button and message helpers work on. sent() and sentFields() read the requests
 * recorded since set-up.
 */
#include "kanban_card_test_base.h"

#include "test_wait.h"

#include "core/client/quenzor_service.h"
#include "platform/data/ordered_json.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/board/card/kanban_card_dialog.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/kanban_card_table.h"
#include "repair/records/kanban_card.h"
#include "repair/records/kanban_service.h"

#include "model_tester.h"
#include "sample_backend.h"
#include "sample_sign_in.h"

#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

QString KanbanCardTestBase::laptopId()
{
    return QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");
}

// The two User rows carry a code and a label, the Users row only a code.
Rows KanbanCardTestBase::tabLookups()
{
    return {Row{{QStringLiteral("Kind"), QStringLiteral("User")}, {QStringLiteral("Code"), QStringLiteral("demo")},
                {QStringLiteral("Label"), QStringLiteral("demo")}},
            Row{{QStringLiteral("Kind"), QStringLiteral("User")}, {QStringLiteral("Code"), QStringLiteral("tecnico")},
                {QStringLiteral("Label"), QStringLiteral("tecnico")}},
            Row{{QStringLiteral("Kind"), QStringLiteral("Users")}, {QStringLiteral("Code"), QStringLiteral("marta")}}};
}

void KanbanCardTestBase::setUpBackEnd(bool fakePlugins)
{
    if (fakePlugins) {
        // A fresh object replaces the one used before, so nothing recorded by an earlier test
        // carries over.
        m_fakes = FakePlugins();
        m_fakes.install();
    }
    m_backend = std::make_unique<FakeBackend>();
    m_sample = &m_backend->useSampleBackend();
    m_client = std::make_unique<QNetworkAccessManager>();
    // The service gets the network client as a raw pointer, so the client is created first and
    // destroyed after it.
    m_service = std::make_unique<QuenzorService>(m_client.get(), m_backend->url());
    m_api = std::make_shared<KanbanService>(m_service.get(), officeSampleSession(m_client.get(), m_backend->url()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 900);
    m_navigator = new Navigator(m_window.get());
    m_navigator->resetTo(new QWidget);
    m_window->show();
    // Drops whatever set-up itself sent, so that sent() counts from zero in the test.
    m_backend->clearRequests();
}

// Releases in the reverse order of creation: the window and its dialogs go before the service they
// use, and the back end goes last. m_navigator and m_sample are not cleared and must not be used
// until the next set-up.
void KanbanCardTestBase::tearDownBackEnd()
{
    m_window.reset();
    m_api.reset();
    m_service.reset();
    m_client.reset();
    m_backend.reset();
}

namespace {
// Takes the card, lookups and service by value so they live in the coroutine frame; the dialog
// stays open long after openOn() and its locals are gone.
QCoro::Task<void> showCard(QWidget *host, std::shared_ptr<KanbanService> api, KanbanCard shown, Rows lookups)
{
    co_await KanbanCardDialog::show(host, std::move(api), std::move(shown), std::move(lookups));
}
} // namespace

KanbanCardDialog *KanbanCardTestBase::openOn(int tab)
{
    // The card is built from its id alone; the rest of what a test sees has to come from the
    // dialog's own read.
    const KanbanCard card(OrderedJson::parse(QStringLiteral(R"({"id":"%1"})").arg(laptopId()).toStdString()), QString());
    TaskRunner::run(m_navigator, showCard(m_navigator->currentPage(), m_api, card, tabLookups()));
    KanbanCardDialog *dialog = nullptr;
    // QTRY_VERIFY leaves with a plain return on failure, which a function returning a pointer
    // cannot do, hence the lambda. After a failed wait the outer function still returns, possibly
    // with a null dialog or one that has not finished loading.
    [&] {
        QTRY_VERIFY((dialog = m_window->findChild<KanbanCardDialog *>()));
        for (KanbanCardTable *table : dialog->findChildren<KanbanCardTable *>()) {
            attachModelTester(table->view()->model());
        }
        QTRY_VERIFY(dialog->isVisible() && !dialog->state()->loading(KanbanCardDialogState::data));
        if (tab == KanbanCardDialogState::data) {
            return; // read as the dialog opens
        }
        auto *tabs = dialog->findChild<QTabBar *>(QStringLiteral("kanbanCardTabs"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        // Not loading is also true before the click has taken effect, so the rows must be present
        // as well.
        QTRY_VERIFY(dialog->state()->rows(tab).has_value() && !dialog->state()->loading(tab));
    }();
    return dialog;
}

QStringList KanbanCardTestBase::sentFields(const QString &action, const QStringList &names) const
{
    const QList<FakeBackend::Request> requests = m_backend->requestsFor(action);
    if (requests.isEmpty()) {
        // The marker tells a request that was never sent from one that carried none of the named
        // fields, which gives an empty list.
        return {QStringLiteral("nothing sent")};
    }
    QStringList out;
    // The order is that of the request, not of names: asking for B and A from a request holding
    // A=1, B=2 gives "A=1", "B=2".
    for (const SoapNode &child : requests.last().job.children) {
        if (names.contains(child.name)) {
            out.append(child.name + QLatin1Char('=') + child.text);
        }
    }
    return out;
}

int KanbanCardTestBase::sent(const QString &action) const
{
    return int(m_backend->requestsFor(action).size());
}

void KanbanCardTestBase::answer(bool yes)
{
    QWidget *question = nullptr;
    // The question may appear only after the event loop has run, so it is polled for.
    QTRY_VERIFY((question = m_window->findChild<QWidget *>(QStringLiteral("kanbanConfirmDialog"))));
    QTRY_VERIFY(question->isVisible());
    QTest::mouseClick(question->findChild<QPushButton *>(yes ? QStringLiteral("kanbanConfirmYes")
                                                             : QStringLiteral("kanbanConfirmNo")),
                      Qt::LeftButton);
    // Waiting until it is gone keeps a following answer() from finding this dialog again.
    QTRY_VERIFY(!m_window->findChild<QWidget *>(QStringLiteral("kanbanConfirmDialog")));
}

KanbanCardTable *KanbanCardTestBase::tableOf(KanbanCardDialog *dialog, int tab)
{
    // Tab 2 is looked up as "kanbanTab2". The result is used unchecked, so that tab must exist in
    // the dialog.
    return dialog->findChild<QWidget *>(QStringLiteral("kanbanTab%1").arg(tab))->findChild<KanbanCardTable *>();
}

QToolButton *KanbanCardTestBase::rowButton(KanbanCardDialog *dialog, int tab, int row, const QString &name)
{
    for (QToolButton *button : tableOf(dialog, tab)->buttons(row)) {
        if (button->objectName() == name) {
            return button;
        }
    }
    // Null means the row has no button of that name, which a test can check for.
    return nullptr;
}

QString KanbanCardTestBase::message(KanbanCardDialog *dialog)
{
    return dialog->state()->errorText().value_or(QString());
}
