/*
 * Shows a customer search page in a real window against the sample back end and lets a test read
 * what it sent and returned. The constructor prepares the session and an empty navigator, and open
 * starts a coroutine that writes the page's result into a shared Outcome. The counting methods
 * read the back end's log of requests, which covers the fixture's whole life and not just the last
 * page.
 */
#include "pos_entity_page_fixture.h"

#include "pos_test_environment.h"

#include "entities/pos/pos_entity_search_screen.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QStackedWidget>

namespace {
// The data and the outcome are taken by value, so the coroutine keeps them alive after open has
// returned.
QCoro::Task<void> waitForPage(QWidget *owner, GlobalData data, std::shared_ptr<PosEntityPageFixture::Outcome> out)
{
    out->result = co_await PosEntitySearchScreen::choose(owner, std::move(data));
    out->popped = true;
}
} // namespace

PosEntityPageFixture::PosEntityPageFixture(const QString &country)
{
    resetPosTestEnvironment(fakes);
    // Comes before the page's first HTTPS call, which would otherwise reject the test certificate.
    FakeBackend::trustTestCertificateAuthority();
    backend.useSampleBackend();
    data.empresa = QStringLiteral("x");
    data.sessao = backend.sampleSession(QStringLiteral("x"));
    data.pais = country;
    data.lingua = QStringLiteral("pt");
    data.apiUrl = backend.url().toString();
    host = std::make_unique<QWidget>();
    host->resize(1100, 760);
    navigator = new Navigator(host.get());
    navigator->resetTo(new QWidget);
    host->show();
}

PosEntityPageFixture::~PosEntityPageFixture() = default;

void PosEntityPageFixture::open()
{
    // A new Outcome for each page: one opened earlier still writes to its own and cannot mark this
    // one as popped.
    outcome = std::make_shared<Outcome>();
    TaskRunner::run(host.get(), waitForPage(navigator->stack(), data, outcome));
    // Read straight after the start, so it relies on the page being pushed before the coroutine
    // first waits; otherwise page is null.
    page = qobject_cast<PosEntitySearchScreen *>(navigator->currentPage());
}

int PosEntityPageFixture::sent(const QString &action) const
{
    return int(backend.requestsFor(action).size());
}

int PosEntityPageFixture::sentMob(const QString &version) const
{
    int count = 0;
    for (const FakeBackend::Request &request : backend.requests()) {
        if (request.operation == u"Mob" && request.action == u"ReadEntity" && request.version == version) {
            ++count;
        }
    }
    return count;
}

QString PosEntityPageFixture::lastRecordBlock(const QString &action) const
{
    const QList<FakeBackend::Request> requests = backend.requestsFor(action);
    if (requests.isEmpty()) {
        return {};
    }
    const QString body = requests.constLast().bodyText();
    const qsizetype start = body.indexOf(QStringLiteral("<EntidadeFicha>"));
    const qsizetype end = body.indexOf(QStringLiteral("</EntidadeFicha>"));
    if (start < 0 || end < start) {
        return {};
    }
    // 15 is the length of the opening tag. With the tag at 0 and the closing one at 17, this takes
    // the 2 characters from 15.
    return body.mid(start + 15, end - start - 15);
}
