/*
 * Runs the administration page's requests one at a time and keeps their results for display.
 * load() and write() both raise the busy flag through setBusy(), await call(), then clear the flag
 * and emit changed(); a confirmed write goes on to run load() itself. The loads and write() hold a
 * QPointer to the object and test it after an await, because the object may be destroyed while a
 * request is pending. Errors travel as exceptions up to load() or write(), which turn them into
 * m_errorText.
 */
#include "office/admin/tablet_admin_screen_state.h"

#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/shell/office_code_guard.h"

#include <QPointer>

#include <exception>

// m_language is read from m_session, not from the parameter, which has been moved from by then;
// this relies on m_session being declared before it.
TabletAdminScreenState::TabletAdminScreenState(QuenzorService *service, QuenzorSession session, bool documentsMode,
                                               QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_documentsMode(documentsMode)
    , m_language(m_session.language)
{
}

bool TabletAdminScreenState::selectType(const QString &type)
{
    if (m_busy) {
        return false;
    }
    // The type is stored unchecked, and m_series still belongs to the earlier one until a load
    // succeeds.
    m_selectedType = type;
    Q_EMIT changed();
    return true;
}

QCoro::Task<Rows> TabletAdminScreenState::call(QString operation, Row fields)
{
    Row sent;
    sent.insert(QStringLiteral("Operation"), operation);
    for (const auto &[name, value] : fields) {
        sent.insert(name, value);
    }
    QuenzorService *service = m_service;
    const QString action = QStringLiteral("Admin");
    co_return co_await service->execute(m_session, action, QString(), 0, std::move(sent), true);
}

void TabletAdminScreenState::setBusy()
{
    m_busy = true;
    m_errorText.reset();
    Q_EMIT changed();
}

QCoro::Task<void> TabletAdminScreenState::load()
{
    if (m_busy) {
        co_return;
    }
    setBusy();
    QPointer<TabletAdminScreenState> self(this);
    std::exception_ptr failure;
    try {
        if (m_documentsMode) {
            co_await loadDocuments();
        } else {
            co_await loadUser();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Tested before either outcome is stored: the object can be gone whether the await returned or
    // threw.
    if (!self) {
        co_return;
    }
    if (failure) {
        m_errorText = OfficeFailureText::describe(failure);
    }
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<void> TabletAdminScreenState::loadDocuments()
{
    QPointer<TabletAdminScreenState> self(this);
    const QString typesQuery = QStringLiteral("Types.Query");
    const Rows types = co_await call(typesQuery);
    if (!self) {
        co_return;
    }
    // The selection survives only if the fresh list still has it. With "FT" selected and only "NC"
    // returned, selected stays empty, no series are queried and m_series ends up empty.
    std::optional<QString> selected;
    for (const Row &type : types) {
        if (m_selectedType && type.value(QStringLiteral("Tipo_Documento")) == *m_selectedType) {
            selected = m_selectedType;
            break;
        }
    }
    Rows series;
    if (selected) {
        Row fields;
        fields.insert(QStringLiteral("Tipo_Documento"), *selected);
        const QString operation = QStringLiteral("Series.Query");
        series = co_await call(operation, fields);
        if (!self) {
            co_return;
        }
    }
    // Stored together after both queries, so a failure in the second leaves types, selection and
    // series as they were.
    m_types = types;
    m_selectedType = selected;
    m_series = series;
}

QCoro::Task<void> TabletAdminScreenState::loadUser()
{
    QPointer<TabletAdminScreenState> self(this);
    const QString configQuery = QStringLiteral("Config.Query");
    const QString languageQuery = QStringLiteral("Language.Query");
    const Rows config = co_await call(configQuery);
    if (!self) {
        co_return;
    }
    // An empty reply must stop here, since config.first() below needs a row.
    if (config.isEmpty()) {
        throw QuenzorException(QStringLiteral("O servidor não devolveu a configuração."), QStringLiteral("SERVICE_ERROR"));
    }
    const Rows languages = co_await call(languageQuery);
    if (!self) {
        co_return;
    }
    m_config = config.first();
    m_languages = languages;
}

QCoro::Task<bool> TabletAdminScreenState::write(QString operation, Row fields)
{
    if (m_busy) {
        co_return false;
    }
    setBusy();
    QPointer<TabletAdminScreenState> self(this);
    bool confirmed = false;
    try {
        // A new series never takes the place of one the list shows, whatever the back end does
        // with a code it has already.
        const QString code = fields.value(QStringLiteral("Serie")).trimmed();
        // m_series holds what the last successful load returned. A match throws before anything is
        // sent, and the catch below turns it into the error text.
        if (operation == u"Series.Create" && OfficeCodeGuard::listed(m_series, {QStringLiteral("Serie")}, code)) {
            throw QuenzorException(t(QStringLiteral("A série %1 já existe para o documento %2."),
                                     QStringLiteral("Series %1 already exists for document %2."))
                                       .arg(code, fields.value(QStringLiteral("Tipo_Documento"))),
                                   QStringLiteral("INVALID_REQUEST"));
        }
        const Rows reply = co_await call(operation, std::move(fields));
        if (!self) {
            co_return false;
        }
        if (!AdminRows::confirmed(reply)) {
            throw QuenzorException(QStringLiteral("O servidor não confirmou a alteração."), QStringLiteral("SERVICE_ERROR"));
        }
        confirmed = true;
    } catch (...) {
        if (!self) {
            co_return false;
        }
        m_errorText = OfficeFailureText::describe(std::current_exception());
    }
    // Must be cleared before load(), which returns at once while busy.
    m_busy = false;
    Q_EMIT changed();
    if (confirmed) {
        Q_EMIT writeConfirmed();
        // A slot of writeConfirmed() may destroy this object. If the reload fails, its error is
        // shown but the result stays true, as the write itself was confirmed.
        if (self) {
            co_await load();
        }
    }
    co_return confirmed;
}
