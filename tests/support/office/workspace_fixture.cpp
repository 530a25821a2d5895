/*
 * Builds the window, navigator and sign-in page that a company workspace is tested in, then pushes
 * the company frame over them. Construction registers the office modules and empties their record
 * editors; open() or openSample() then creates the frame, whose service talks to the fixture's own
 * fake back end. The frame and sign-in page are held weakly, so they read as null once the
 * navigator's side has deleted them.
 */
#include "workspace_fixture.h"

#include "core/client/quenzor_service.h"
#include "office/shell/company_workspace.h"
#include "office/shell/workspace_screen.h"
#include "office_registration.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include "record_editor_plug.h"
#include "sample_sign_in.h"

WorkspaceFixture::WorkspaceFixture()
    : window(std::make_unique<QWidget>())
{
    // The modules as the application registers them at start-up; pages, views and record
    // editors stay the tests' to plug in (plugRecordEditor).
    registerOfficeModules();
    // Has to follow the registration: plugging changes only editors already registered, and
    // registering again would bring the modules' own back.
    plugEveryRecordEditor({});
    window->resize(1280, 800);
    navigator = new Navigator(window.get());
    signIn = new QWidget;
    signIn->setObjectName(QStringLiteral("signInStandIn"));
    navigator->resetTo(signIn);
    window->show();
}

WorkspaceFixture::~WorkspaceFixture()
{
    // The navigator goes with its parent window here, while the network client handed to the
    // frame's service still exists.
    window.reset();
}

Row WorkspaceFixture::sessionRow(const QString &company, const QString &guid, const QString &language)
{
    return Row{{QStringLiteral("Sessao"), guid},
               {QStringLiteral("Empresa"), company},
               {QStringLiteral("Descricao"), QStringLiteral("Empresa ") + company},
               {QStringLiteral("Utilizador"), QStringLiteral("ana")},
               {QStringLiteral("Codigo_Lingua"), language}};
}

QuenzorSession WorkspaceFixture::session(const QString &company, const QString &guid, const QString &language)
{
    QuenzorSession s;
    s.sessionId = guid;
    s.company = company;
    s.description = QStringLiteral("Empresa ") + company;
    s.user = QStringLiteral("ana");
    s.language = language;
    s.row = sessionRow(company, guid, language);
    return s;
}

CompanyWorkspace *WorkspaceFixture::open(QList<QuenzorSession> sessions)
{
    frame = new CompanyWorkspace(std::make_unique<QuenzorService>(&client, backend.url()), std::move(sessions));
    // The navigator and page are passed as arguments, not captured: a coroutine keeps its
    // parameters while suspended, whereas captures would die with this temporary lambda at the end
    // of the statement.
    TaskRunner::run(navigator, [](Navigator *n, QWidget *page) -> QCoro::Task<void> { co_await n->push(page); }(
                                   navigator, frame.data()));
    return frame;
}

CompanyWorkspace *WorkspaceFixture::openSample(const QString &company)
{
    backend.useSampleBackend();
    QList<QuenzorSession> sessions = officeSampleSessions(&client, backend.url());
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        // Case is ignored, so "loja2" finds LOJA2 and moves it to index 0. When no company
        // matches, the order stays and the first session is used.
        if (sessions[i].company.compare(company, Qt::CaseInsensitive) == 0) {
            sessions.move(i, 0);
        }
    }
    sampleSession = sessions.value(0);
    return open(sessions);
}

WorkspaceScreen *WorkspaceFixture::workspace() const
{
    return frame ? frame->workspace() : nullptr;
}

QList<QWidget *> WorkspaceFixture::routes() const
{
    return navigator->routes();
}

int WorkspaceFixture::sent(const QString &action) const
{
    return int(backend.requestsFor(action).size());
}
