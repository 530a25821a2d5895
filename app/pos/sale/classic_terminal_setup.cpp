/*
 * Brings a sale page's terminal from its bare kind and country to a usable state, and settles the
 * language its texts use. start() works in a fixed order: language, starting position, company
 * configuration, article layout, then the ticket, so a step can rely on those before it and an
 * exception leaves the later ones undone. The coroutines test a QPointer to this object after
 * waiting, because the page may close before a reply comes. Categories tapped later are served
 * from the repository start() filled.
 */
#include "pos/sale/classic_terminal_setup.h"

#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/classic_ticket.h"

ClassicTerminalSetup::ClassicTerminalSetup(GlobalData data, PosTerminal kind, QObject *parent)
    : QObject(parent)
    , m_data(std::move(data))
    , m_terminal(kind, m_data.pais)
{
    // A language chosen in the settings while the sale is open applies on return, not at the next start.
    connect(&PosLocaleController::instance(), &PosLocaleController::changed, this, [this] {
        const std::optional<QString> code = PosLocaleController::configuredCode();
        if (code && !code->trimmed().isEmpty() && code != m_localeCode) {
            m_localeCode = code;
            Q_EMIT changed();
        }
    });
}

ClassicTerminalSetup::~ClassicTerminalSetup() = default;

PosText ClassicTerminalSetup::text() const
{
    // The code this object took last wins over the controller's; a blank one from either source
    // falls back to "pt".
    std::optional<QString> code = m_localeCode ? m_localeCode : PosLocaleController::configuredCode();
    if (!code || code->trimmed().isEmpty()) {
        code = QStringLiteral("pt");
    }
    return PosText::fromCode(*code);
}

QCoro::Task<void> ClassicTerminalSetup::syncConfiguredLocale()
{
    QPointer<ClassicTerminalSetup> self(this);
    const std::optional<AppConfig> config = co_await ConfigService::load();
    if (!self || !config || config->speechLocale.trimmed().isEmpty()) {
        co_return;
    }
    const QString code = PosLocaleCatalog::normalizeConfiguredCode(config->speechLocale);
    PosLocaleController::useConfiguredCode(code);
    // useConfiguredCode() may already have stored this code through the slot connected in the
    // constructor; the two are then equal and changed() is not sent twice.
    if (code != m_localeCode) {
        m_localeCode = code;
        Q_EMIT changed();
    }
}

QCoro::Task<void> ClassicTerminalSetup::start(QPointer<ClassicTicket> ticket)
{
    QPointer<ClassicTerminalSetup> self(this);
    co_await syncConfiguredLocale();
    if (!self || !ticket) {
        co_return;
    }
    const PosText texts = text();
    // The second test leaves order cards out: with no card typed the position stays empty and the
    // ticket read at the end is skipped. A table terminal with nothing chosen starts on "0".
    if (m_terminal.mesaZero() || (!m_terminal.orderCard() && ticket->mesa().isEmpty())) {
        ticket->setMesa(QStringLiteral("0"));
    }
    const GlobalData data = m_data;
    const std::optional<QString> config = co_await PosService::getPosConfig(data);
    if (!self) {
        co_return;
    }
    if (!config || config->trimmed().isEmpty()) {
        throw StateError(texts.ui(QStringLiteral("companyDocumentTypeReadFailed")));
    }
    const Rows rows = ClassicPosRepository::rows(*config);
    const Row row = rows.isEmpty() ? Row() : rows.first();
    m_terminal.readConfiguration(row);
    if (m_terminal.documentType().isEmpty()) {
        throw StateError(texts.ui(QStringLiteral("companyDocumentTypeNotConfigured")));
    }
    if (!m_repository) {
        m_repository = std::make_shared<ClassicPosRepository>(data);
    }
    // The load resumes after its replies even when the page is gone meanwhile: this frame
    // keeps the repository it runs on alive until then.
    const std::shared_ptr<ClassicPosRepository> repository = m_repository;
    co_await repository->loadLayout();
    if (!self || !ticket) {
        co_return;
    }
    const QList<ClassicCategory> categories = m_repository->categories();
    m_terminal.setCategories(categories);
    m_terminal.setArticles(m_repository->articles(categories.isEmpty() ? QString() : categories.first().code));
    // Sent before the ticket is read, so the page can show the articles while that reply is still
    // awaited.
    Q_EMIT changed();
    if (!ticket->activeMesa().isEmpty()) {
        co_await ticket->read();
    }
}

void ClassicTerminalSetup::showCategory(const QString &code)
{
    // start() keeps a repository made here, as it creates one only when there is none.
    if (!m_repository) {
        m_repository = std::make_shared<ClassicPosRepository>(m_data);
    }
    // The layout is held in memory, so the articles of the latest tap are shown at once.
    m_terminal.setArticles(m_repository->articles(code));
}
