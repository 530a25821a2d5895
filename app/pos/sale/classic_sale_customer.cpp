// The customer of the sale: the search, the tax id and what the back end is told.

#include "pos/sale/classic_sale_customer.h"

#include "core/texts/pos_text.h"
#include "core/texts/tax_id_name.h"
#include "platform/errors/state_error.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/snack_bar.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/entity_tax_id_service.h"
#include "pos/protocol/pos_jq_entity_service.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/classic_entity_reply.h"
#include "pos/sale/classic_terminal.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/classic_ticket_reader.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The terminal and the ticket are held by reference, so both must outlive this object.
ClassicSaleCustomer::ClassicSaleCustomer(ClassicSaleHost host, const ClassicTerminal &terminal, ClassicTicket &ticket,
                                         QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_terminal(terminal)
    , m_ticket(ticket)
{
}

// Stores both as given, with no check, lookup or write to the ticket; applyCustomerVat() is the
// way that includes those.
void ClassicSaleCustomer::setCustomer(std::optional<PosEntitySearchResult> customer, QString vat)
{
    m_customer.customer = std::move(customer);
    m_customer.vat = std::move(vat);
    m_host.redraw();
}

// Leaves the redraw to the caller, unlike setCustomer().
void ClassicSaleCustomer::forget()
{
    m_customer.customer.reset();
    m_customer.vat.clear();
    m_customer.unansweredVat.clear();
}

void ClassicSaleCustomer::keepUnanswered(QString vat)
{
    m_customer.unansweredVat = vat.trimmed();
}

void ClassicSaleCustomer::follow(const ClassicTicketRead &read, bool otherTicket)
{
    if (otherTicket) {
        forget();
    }
    // applied() starts from what is still held, so forgetting has to come first or the earlier
    // ticket's customer would take part in the result.
    m_customer = m_customer.applied(read.ticketRow, read.lineRows, m_terminal.companyCountry());
}

QString ClassicSaleCustomer::customerCode() const
{
    return m_customer.customer ? m_customer.customer->code : QString();
}

QCoro::Task<void> ClassicSaleCustomer::selectEntity()
{
    if (m_terminal.entryOnly()) {
        co_return;
    }
    if (!m_host.pages.customerSearchPage) {
        co_await m_host.pendingPage();
        co_return;
    }
    QPointer<ClassicSaleCustomer> self(this);
    QWidget *page = m_host.page;
    // The local copy keeps the callable, and whatever its coroutine uses from it, alive through
    // the wait even if this object goes away.
    const auto search = m_host.pages.customerSearchPage;
    std::optional<PosEntitySearchResult> chosen = co_await search(page, m_host.data);
    // The order counts: the page pointer is used only after the guard has shown that this object
    // still exists.
    if (!self || !chosen || !page->isVisible()) {
        co_return;
    }
    PosEntitySearchResult customer = *chosen;
    if (customer.email.trimmed().isEmpty()) {
        customer = co_await loadEntityEmail(customer);
        if (!self) {
            co_return;
        }
    }
    if (!page->isVisible()) {
        co_return;
    }
    const QString vat = customer.taxId.trimmed();
    co_await applyCustomerVat(vat, customer);
    if (!self || !page->isVisible()) {
        co_return;
    }
    const PosText texts = m_host.text();
    SnackBar::show(page, vat.isEmpty() ? texts.ui(QStringLiteral("selectedEntity"))
                                       : texts.ui(QStringLiteral("labelValue"), {{QStringLiteral("label"), TaxIdName::of(texts, m_terminal.companyCountry())},
                                                                                 {QStringLiteral("value"), vat}}));
}

QCoro::Task<void> ClassicSaleCustomer::editVat()
{
    if (m_terminal.entryOnly() || m_host.isBusy()) {
        co_return;
    }
    QPointer<ClassicSaleCustomer> self(this);
    QWidget *page = m_host.page;
    const PosText texts = m_host.text();
    auto *dialog = new QDialog(page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("customer-vat-dialog"));
    dialog->setWindowTitle(texts.ui(QStringLiteral("taxpayer")));
    auto *field = new QLineEdit(m_customer.vat, dialog);
    field->setObjectName(QStringLiteral("customer-vat"));
    auto *form = new QFormLayout;
    form->addRow(TaxIdName::of(texts, m_terminal.companyCountry()), field);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(texts.ui(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    QPushButton *save = buttons->addButton(texts.ui(QStringLiteral("save")), QDialogButtonBox::AcceptRole);
    cancel->setAutoDefault(false);
    save->setAutoDefault(false);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Shared with the lambdas because the dialog deletes itself on closing. No value means
    // dismissed; an empty string means saved blank, which clears both the tax id and the customer.
    auto answer = std::make_shared<std::optional<QString>>();
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, field, answer] {
        *answer = field->text().trimmed();
        dialog->accept();
    });
    // Enter in the field saves like the button. The text is taken before accept(), since closing
    // leads to the field's deletion.
    connect(field, &QLineEdit::returnPressed, dialog, [dialog, field, answer] {
        *answer = field->text().trimmed();
        dialog->accept();
    });
    dialog->open();
    field->setFocus();
    co_await awaitDialog(dialog);
    if (!self || !*answer || !page->isVisible()) {
        co_return;
    }
    co_await applyCustomerVat(**answer, std::nullopt);
}

// Checks the tax id, completes the customer, stores both and then starts the write to the ticket.
// Nothing is stored until the lookups are over, so an invalid tax id or a page hidden meanwhile
// leaves the held customer as it was.
QCoro::Task<void> ClassicSaleCustomer::applyCustomerVat(QString vat, std::optional<PosEntitySearchResult> entity)
{
    QWidget *page = m_host.page;
    if (!page->isVisible()) {
        co_return;
    }
    QPointer<ClassicSaleCustomer> self(this);
    vat = vat.trimmed();
    const QString country = m_terminal.companyCountry();
    // An empty tax id skips the check, as it stands for having none. A definite `invalid` stops
    // here, while any other result goes on.
    if (!vat.isEmpty() && EntityTaxIdService::locallyValid(country, vat) == EntityTaxIdService::LocalCheck::invalid) {
        const PosText texts = m_host.text();
        co_await m_host.notice(TaxIdName::of(texts, country), TaxIdName::invalid(texts, country));
        co_return;
    }
    std::optional<PosEntitySearchResult> customer = std::move(entity);
    // A typed tax id comes without an entity and is looked up; a customer chosen in the search is
    // kept.
    if (!vat.isEmpty() && !customer) {
        customer = co_await findEntityByVat(vat);
        if (!self || !page->isVisible()) {
            co_return;
        }
    }
    if (customer && customer->email.trimmed().isEmpty()) {
        customer = co_await loadEntityEmail(*customer);
        if (!self || !page->isVisible()) {
            co_return;
        }
    }
    // A tax id that matched nobody, or whose lookup failed, is still kept, under a generic
    // customer whose other fields given here are empty.
    if (!customer && !vat.isEmpty()) {
        customer = PosEntitySearchResult{QString(), QStringLiteral("Consumidor final"), QString(), QString()};
    }
    // There is no wait from here on, so the tax id and the customer change together before the
    // redraw and the write.
    m_customer.vat = vat;
    m_customer.customer = std::move(customer);
    m_host.redraw();
    // Without an active mesa the customer is just held here.
    if (!m_ticket.activeMesa().isEmpty()) {
        saveVat();
    }
}

// Starts the write without waiting for it, so an error thrown in writeVat() surfaces inside run()
// and not in applyCustomerVat().
void ClassicSaleCustomer::saveVat()
{
    m_host.run([this] { return writeVat(); });
}

// Sends the customer and tax id, reads the ticket back and compares. Success therefore means that
// the ticket shows them, not merely that a reply came.
QCoro::Task<void> ClassicSaleCustomer::writeVat()
{
    if (m_ticket.talao().isEmpty()) {
        co_return; // written at the close, once there is a ticket
    }
    QPointer<ClassicSaleCustomer> self(this);
    // Copied before the waits, so the final comparison uses what was sent even if the held
    // customer changes meanwhile.
    const QString code = customerCode();
    const QString vat = m_customer.vat;
    const std::optional<QString> reply = co_await PosService::posVat(m_host.data, code, m_ticket.activeMesa(),
                                                                     m_ticket.positionCode(), m_ticket.talao(), vat);
    ClassicPosRepository::requireNoFault(reply);
    if (!self) {
        co_return;
    }
    // In this class ticketEntity and ticketVat are refreshed through follow() alone, so the check
    // below depends on this read having reached it.
    co_await m_ticket.read();
    if (!self) {
        co_return;
    }
    requireSelectedTicketIdentity(code.trimmed(), vat.trimmed());
}

// A failed search, like a missing or blank reply, counts as not found, so the caller can carry on
// with the typed tax id. The normalized form serves both for the request and for picking the match
// from the reply.
QCoro::Task<std::optional<PosEntitySearchResult>> ClassicSaleCustomer::findEntityByVat(QString vat)
{
    const QString country = m_terminal.companyCountry();
    const QString normalized = EntityTaxIdService::normalize(country, vat);
    try {
        const std::optional<QString> reply = co_await PosService::searchParties(m_host.data, normalized);
        if (!reply || reply->trimmed().isEmpty()) {
            co_return std::nullopt;
        }
        co_return ClassicEntityReply::findByVat(*reply, country, normalized);
    } catch (...) {
        co_return std::nullopt; // no customer found
    }
}

// Best effort: the customer comes back with at most its e-mail replaced. A missing code, no reply,
// a fault or an exception returns it unchanged.
QCoro::Task<PosEntitySearchResult> ClassicSaleCustomer::loadEntityEmail(PosEntitySearchResult customer)
{
    const QString code = customer.code.trimmed();
    if (code.isEmpty()) {
        co_return customer;
    }
    try {
        const std::optional<QString> reply = co_await PosJqEntityService::readEntityDetail(m_host.data, code);
        if (!reply) {
            co_return customer;
        }
        // A fault can arrive as ordinary reply text, so it is looked for before the e-mail is read
        // from it.
        const QString lower = reply->toLower();
        if (lower.contains(QLatin1String("<fault")) || lower.contains(QLatin1String("exception"))) {
            co_return customer; // also covers "sqlexception"
        }
        if (const std::optional<QString> email = ClassicEntityReply::recordEmail(*reply)) {
            customer.email = *email;
        }
    } catch (...) {
        // the e-mail stays as it was
    }
    co_return customer;
}

// An empty argument skips its half of the check. Only the ticket's side of the entity code is
// trimmed here, so callers pass `entityCode` already trimmed. Tax ids are compared normalized, so
// differences that normalize() removes are no mismatch.
void ClassicSaleCustomer::requireSelectedTicketIdentity(const QString &entityCode, const QString &vat) const
{
    if (!entityCode.isEmpty() && m_customer.ticketEntity.trimmed().toLower() != entityCode.toLower()) {
        throw StateError(m_host.text().ui(QStringLiteral("closeEntityNotConfirmed")));
    }
    const QString country = m_terminal.companyCountry();
    if (!vat.isEmpty()
        && EntityTaxIdService::normalize(country, m_customer.ticketVat) != EntityTaxIdService::normalize(country, vat)) {
        throw StateError(m_host.text().ui(QStringLiteral("closeTaxIdNotConfirmed")));
    }
}
