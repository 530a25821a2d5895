/*
 * Three pages share one stack here: the dashboard, the repairs list and the order sheet, and one
 * loader feeds the first two. A search, a change of view and the end of a pushed page or dialog
 * all lead to load(), which chooses its request by the current view, stores the answer in members
 * and hands it on through refresh(). Loads may overlap, so each takes a ticket and only the newest
 * one publishes its outcome. The contracts read along with the repairs list are what open() and
 * create() later pass on.
 */
#include "repair/repairs/kivo_native_screen.h"

#include "controls/unavailable_page.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/order/service_order_screen.h"
#include "repair/repairs/kivo_contract_dialog.h"
#include "repair/repairs/kivo_dashboard.h"
#include "repair/repairs/kivo_native_screen_list.h"
#include "repair/repairs/kivo_repair_list_model.h"
#include "repair/repairs/kivo_repair_screen.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace KivoNativeScreenParts {
// Returned by reference to a function-local static, so a new path assigned by the setter is seen
// by every later load in the process.
QString &contractsPath()
{
    static QString path = QStringLiteral(":/assets/kivo-contracts.json");
    return path;
}

// The file could not be read or decoded: the load ends without a message.
struct ContractsUnreadable
{
};
} // namespace KivoNativeScreenParts


// Takes effect at the next load of the list; contracts a screen already holds stay as they are.
void KivoNativeScreen::setContractsPathForTesting(const QString &path)
{
    using namespace KivoNativeScreenParts;
    contractsPath() = path.isEmpty() ? QStringLiteral(":/assets/kivo-contracts.json") : path;
}

KivoNativeScreen::KivoNativeScreen(QuenzorService *service, QuenzorSession session, int view, bool embedded,
                                   std::function<void()> onBack, QWidget *parent)
    : WorkspaceEmbeddedView(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_view(view)
    , m_embedded(embedded)
    , m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("kivoNativeScreen"));
    KivoStyle::apply(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_dashboard = new KivoDashboard(m_session, m_stack);
    m_list = new KivoNativeScreenList(m_stack);
    m_stack->addWidget(m_dashboard);
    m_stack->addWidget(m_list);
    m_stack->addWidget(buildOrderSheet());
    // A view outside 0 to 2 shows the nearest page (5 shows the sheet), while m_view keeps the
    // number as given and load() goes by that number.
    m_stack->setCurrentIndex(qBound(0, m_view, 2));
    layout->addWidget(m_stack);

    connect(m_list, &KivoNativeScreenList::searchRequested, this, [this] { TaskRunner::run(this, load()); });
    connect(m_list, &KivoNativeScreenList::createRequested, this, [this] { TaskRunner::run(this, create()); });
    connect(m_list, &KivoNativeScreenList::rowActivated, this, [this](const Row &row) { TaskRunner::run(this, open(row)); });
    // refresh() uses the dashboard and the list without testing them, so both must be built before
    // this point.
    refresh();
    TaskRunner::run(this, load());
}

QWidget *KivoNativeScreen::buildOrderSheet()
{
    // The callback looks at m_onBack when it is called, and tests it because calling an empty
    // std::function throws.
    auto *sheet = new ServiceOrderScreen(m_service, m_session, QString(), true, [this] {
        if (m_onBack) {
            m_onBack();
        }
    }, m_stack);
    return sheet;
}

// Choosing the view already shown does nothing, not even a reload. Otherwise the search text is
// cleared before load() runs, because load() builds its filter from it and an old search would
// narrow the new list.
void KivoNativeScreen::setView(int view)
{
    if (view == m_view) {
        return;
    }
    m_view = view;
    m_list->clearSearch();
    m_stack->setCurrentIndex(qBound(0, m_view, 2));
    TaskRunner::run(this, load());
}

QCoro::Task<void> KivoNativeScreen::reload()
{
    co_await load();
}

QCoro::Task<void> KivoNativeScreen::load()
{
    using namespace KivoNativeScreenParts;
    // The ticket marks this load as the newest. The session, service and view are copied below
    // because the screen can be destroyed or switched while the request is awaited.
    const int ticket = m_loads.start();
    m_loading = true;
    m_error.reset();
    refresh();
    QPointer<KivoNativeScreen> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const int view = m_view;
    std::optional<QString> failure;
    std::optional<Rows> applied;
    try {
        if (view == 0) {
            const QList<Rows> sets = co_await service->kivo(session, QStringLiteral("Dashboard"));
            if (self && m_loads.isLatest(ticket)) {
                // The first row of the first set is the summary and the second set holds the
                // activities; either one missing from the reply becomes empty instead of keeping
                // its old value.
                m_summary = !sets.isEmpty() && !sets.first().isEmpty() ? sets.first().first() : Row();
                m_activities = sets.size() >= 2 ? sets.at(1) : Rows();
            }
        } else if (view == 1) {
            // The contracts are read again on each list load, before the server is asked: if the
            // file fails, the query is not sent and the rows already shown stay.
            QFile file(contractsPath());
            if (!file.open(QIODevice::ReadOnly)) {
                throw ContractsUnreadable{};
            }
            std::optional<KivoContracts> contracts = readKivoContracts(file.readAll());
            if (!contracts) {
                throw ContractsUnreadable{};
            }
            // Nothing has been awaited yet on this path, so the screen still exists and needs no
            // check before its member is written.
            m_contracts = std::move(*contracts);
            const QString search = m_list->searchText();
            // The typed text is wrapped in wildcards: "bomba" is sent as "%bomba%", and an empty
            // search as "%".
            const Row fields{{QStringLiteral("Entidade"), QStringLiteral("-1")},
                             {QStringLiteral("KIVO"), QStringLiteral("0")},
                             {QStringLiteral("Filtro"),
                              search.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + search + QLatin1Char('%')},
                             {QStringLiteral("Estado"), QStringLiteral("%")},
                             {QStringLiteral("Fechado"), QStringLiteral("%")},
                             {QStringLiteral("Aberto"), QStringLiteral("%")}};
            const QList<Rows> sets = co_await service->kivo(session, QStringLiteral("Query"), fields);
            if (self && m_loads.isLatest(ticket)) {
                Rows joined;
                for (const Rows &set : sets) {
                    joined += set;
                }
                m_rows = std::move(joined);
                // Set only by a list load that succeeded; otherwise it stays empty and refresh()
                // leaves the table's rows alone.
                applied = m_rows;
            }
        }
    } catch (const QuenzorException &) {
        failure = OfficeFailureText::describe(std::current_exception());
    } catch (...) {
        // Anything else (the contracts file above all) ends the load quietly.
    }
    // A stale load stops before it touches m_loading, because the newer load still running owns
    // the busy state.
    if (!self || !m_loads.isLatest(ticket)) {
        co_return;
    }
    m_error = failure;
    m_loading = false;
    refresh(applied);
}

void KivoNativeScreen::refresh(std::optional<Rows> newRows)
{
    m_dashboard->setData(KivoDashboardData{m_summary, m_activities, m_loading, m_error});
    m_list->showState(m_loading, m_error, newRows);
}

// The row is taken by value because the coroutine goes on after the signal that carried it has
// returned.
QCoro::Task<void> KivoNativeScreen::open(Row row)
{
    const QString id = KivoRepairListModel::repairId(row);
    Navigator *navigator = Navigator::of(this);
    if (id.isEmpty() || !navigator) {
        co_return;
    }
    QPointer<KivoNativeScreen> self(this);
    auto *page = new KivoRepairScreen(m_service, m_session, id, row, m_contracts);
    co_await navigator->push(page);
    if (!self) {
        co_return;
    }
    // The list is read again once the awaited push has finished, since the repair may have changed
    // on its page.
    co_await load();
}

QCoro::Task<void> KivoNativeScreen::create()
{
    QPointer<KivoNativeScreen> self(this);
    KivoContractDialogArgs args;
    args.service = m_service;
    args.session = m_session;
    args.operation = QStringLiteral("Create");
    args.title = QStringLiteral("Nova reparação");
    args.contract = m_contracts.value(QStringLiteral("Create"));
    co_await KivoContractDialog::open(this, std::move(args));
    if (!self) {
        co_return;
    }
    // Reloads however the dialog ended; its outcome is not looked at here.
    co_await load();
}
