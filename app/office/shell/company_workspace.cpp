/*
 * Hosts the office for one company session at a time and switches between companies. The
 * constructor shows the first session's workspace while the company list loads; later, choose
 * clears unsaved edits and select asks the service for a new session and rebuilds the workspace
 * from it. The workspace and its key are built from `m_current`, so it must be set before
 * showWorkspace. `changed` makes the company box read the state again. The coroutines watch the
 * frame through a QPointer, as it can be destroyed while they wait.
 */
#include "office/shell/company_workspace.h"

#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/office_language.h"
#include "core/texts/pos_locale_controller.h"
#include "office/shell/company_header_view.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_screen.h"
#include "platform/ui/input_barrier.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

CompanyWorkspace::CompanyWorkspace(std::unique_ptr<QuenzorService> service, QList<QuenzorSession> sessions,
                                   QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_sessions(std::move(sessions))
{
    setObjectName(QStringLiteral("companyWorkspace"));
    m_stack = new QStackedLayout(this);
    if (m_sessions.isEmpty()) {
        // Sign-in never opens the frame without a session; if it did, only the way back is offered.
        m_companyUnconfirmed = true;
        showUnconfirmed();
        return;
    }
    m_current = m_sessions.constFirst();
    // Gives the company box an entry to show until the full list arrives.
    m_companies.append(QuenzorCompany{m_current.company, m_current.description});
    // A QCoro task starts running at the call, so loadCompanies copies m_current right here; the
    // session must already be set.
    TaskRunner::run(this, loadCompanies());
    // The office's amounts follow the session's language from here on, whatever the till chooses.
    OfficeLanguage::useSessionLanguage(m_current.language);
    PosLocaleController::useAccessLanguageCode(m_current.language);
    showWorkspace();
}

CompanyWorkspace::~CompanyWorkspace()
{
    // The barrier is made for the window, not for this frame, so a frame destroyed in the middle
    // of a switch has to remove it itself. Outside a switch the pointer is null and the delete
    // does nothing.
    delete m_switchOverlay.data();
}

QString CompanyWorkspace::workspaceKey() const
{
    // The session id is part of the key, so a new session of the same company gives a different
    // key.
    return m_current.company + QLatin1Char(':') + m_current.sessionId;
}

QCoro::Task<void> CompanyWorkspace::loadCompanies()
{
    QPointer<CompanyWorkspace> self(this);
    m_loading = true;
    Q_EMIT changed();
    QuenzorService *service = m_service.get();
    // A copy, because select may replace m_current during the wait: the reply is compared with the
    // company it was asked for.
    const QuenzorSession current = m_current;
    std::optional<QString> failure;
    QList<QuenzorCompany> found;
    try {
        found = co_await service->companies(current);
        bool hasCurrent = false;
        for (const QuenzorCompany &company : std::as_const(found)) {
            hasCurrent = hasCurrent || company.code.compare(current.company, Qt::CaseInsensitive) == 0;
        }
        // A list without the current company counts as a failure even though the call succeeded.
        // Case is ignored, so "ab1" matches "AB1".
        if (!hasCurrent) {
            failure = QStringLiteral("A empresa atual não consta da lista de empresas.");
        }
    } catch (const std::exception &) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        // The previous m_companies stays in place; only a good reply replaces the list and clears
        // the error.
        m_error = failure;
    } else {
        m_companies = found;
        m_error.reset();
    }
    m_loading = false;
    Q_EMIT changed();
}

void CompanyWorkspace::choose(std::optional<QString> code)
{
    if (!code || *code == m_current.company || m_switching) {
        return;
    }
    QPointer<CompanyWorkspace> self(this);
    QWidget *area = m_workspace ? m_workspace.data() : static_cast<QWidget *>(this);
    // The callback may run only after the user has answered, when the frame may be gone, hence the
    // QPointer.
    const bool now = UnsavedEditsGuard::leaveAll(area, [self, code] {
        if (self) {
            TaskRunner::run(self, self->select(code));
        }
    });
    if (!now) {
        Q_EMIT changed(); // the box shows the current company until the answer is "Descartar"
    }
}

QCoro::Task<void> CompanyWorkspace::select(std::optional<QString> code)
{
    // Checked again although choose did so: another switch may have started or finished while the
    // question about unsaved edits was open.
    if (!code || *code == m_current.company || m_switching) {
        co_return;
    }
    QPointer<CompanyWorkspace> self(this);
    // Set before the first wait, so that a second choice made meanwhile is refused.
    m_switching = true;
    QPointer<InputBarrier> overlay = new InputBarrier(window());
    m_switchOverlay = overlay;
    Q_EMIT changed();
    QuenzorService *service = m_service.get();
    const QuenzorSession current = m_current;
    try {
        const QuenzorSession next = co_await service->selectCompany(current, *code);
        if (self) {
            // Read before showWorkspace replaces the screen, since the old editor host can no
            // longer be reached through m_workspace afterwards.
            const bool inFlight = m_workspace && m_workspace->editorHost() && m_workspace->editorHost()->writesInFlight();
            closeAbove();
            // The languages are set before showWorkspace, so the new screen is built under the new
            // session's language.
            OfficeLanguage::useSessionLanguage(next.language);
            PosLocaleController::useAccessLanguageCode(next.language);
            m_current = next;
            showWorkspace();
            if (inFlight) {
                SnackBar::show(this, WorkspaceEditorHost::leftInFlightText());
            }
        }
    } catch (const QuenzorException &e) {
        if (self) {
            // With this code the workspace is taken away and only the way back to the login is
            // left. Other errors keep the old session and screen and just show a message.
            if (e.code == QLatin1String("COMPANY_UNCONFIRMED")) {
                closeAbove();
                m_companyUnconfirmed = true;
                showUnconfirmed();
            } else {
                SnackBar::show(this, OfficeFailureText::describe(std::current_exception()));
            }
        }
    } catch (...) {
        if (self) {
            SnackBar::show(this, OfficeFailureText::localize(
                                     QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente."),
                                     QStringLiteral("SERVICE_ERROR")));
        }
    }
    // Runs even when the frame is gone, as the barrier belongs to the window. If the destructor
    // already deleted it, the QPointer is null and this does nothing.
    delete overlay.data();
    if (self) {
        m_switching = false;
        Q_EMIT changed();
    }
}

QWidget *CompanyWorkspace::makeCompanyHeader()
{
    return new CompanyHeaderView(this);
}

void CompanyWorkspace::closeAbove()
{
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popUntil(this);
    }
}

void CompanyWorkspace::showWorkspace()
{
    if (m_workspace) {
        m_stack->removeWidget(m_workspace);
        // Deleted later, not at once: the company box sits inside the old screen, and its signal
        // may still be on the call stack through choose and select.
        m_workspace->deleteLater();
    }
    QPointer<CompanyWorkspace> self(this);
    m_workspace = new WorkspaceScreen(m_service.get(), m_current, [self]() -> QWidget * {
        // The screen may ask for its header after the frame is gone; it then gets an empty widget
        // instead of a null pointer.
        return self ? self->makeCompanyHeader() : new QWidget;
    });
    m_workspace->setProperty("workspaceKey", workspaceKey());
    m_stack->addWidget(m_workspace);
    m_stack->setCurrentWidget(m_workspace);
}

void CompanyWorkspace::showUnconfirmed()
{
    if (m_workspace) {
        m_stack->removeWidget(m_workspace);
        m_workspace->deleteLater();
        // deleteLater leaves the screen alive for a while, so the pointer is cleared by hand to
        // keep choose and select from using it.
        m_workspace = nullptr;
    }
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("companyUnconfirmedPage"));
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    auto *text = new QLabel(QStringLiteral("Não foi possível confirmar a empresa. Volte a entrar."), page);
    text->setObjectName(QStringLiteral("companyUnconfirmedText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *back = new QPushButton(QStringLiteral("Voltar ao login"), page);
    back->setObjectName(QStringLiteral("backToLoginButton"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        }
    });
    column->addWidget(back, 0, Qt::AlignCenter);
    column->addStretch();
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}
