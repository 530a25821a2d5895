// The customer of the sale: the search, the tax id and what the back end is told.

#include "pos/sale/classic_workspace.h"

#include "core/texts/pos_text.h"
#include "platform/errors/state_error.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/snack_bar.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/entity_tax_id_service.h"
#include "pos/protocol/pos_jq_entity_service.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/classic_entity_reply.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// A customer picked in the search goes through the same applyCustomerVat() as a typed tax id.
// Handing the record over along with its tax id spares the lookup by number there.
QCoro::Task<void> ClassicWorkspace::selectEntity()
{
    if (entryOnly()) {
        co_return;
    }
    if (!m_inputs.pages.customerSearchPage) {
        co_await pendingPage();
        co_return;
    }
    // The workspace can be destroyed while a page or request is awaited. The guarded pointer then
    // turns null, so it is tested after a wait before any member is touched.
    QPointer<ClassicWorkspace> self(this);
    // Copied into the coroutine frame, so the callable stays alive for the whole wait even if
    // m_inputs goes away.
    const auto page = m_inputs.pages.customerSearchPage;
    std::optional<PosEntitySearchResult> chosen = co_await page(this, m_inputs.data);
    if (!self || !chosen || !isVisible()) {
        co_return;
    }
    PosEntitySearchResult customer = *chosen;
    if (customer.email.trimmed().isEmpty()) {
        customer = co_await loadEntityEmail(customer);
        if (!self) {
            co_return;
        }
    }
    if (!isVisible()) {
        co_return;
    }
    // May be empty: a customer without a tax id is still applied, and the message below then says
    // only that a customer was selected.
    const QString vat = customer.taxId.trimmed();
    co_await applyCustomerVat(vat, customer);
    if (!self || !isVisible()) {
        co_return;
    }
    const PosText texts = text();
    SnackBar::show(this, vat.isEmpty() ? texts.ui(QStringLiteral("selectedEntity"))
                                       : texts.ui(QStringLiteral("labelValue"), {{QStringLiteral("label"), texts.ui(QStringLiteral("taxId"))},
                                                                                 {QStringLiteral("value"), vat}}));
}

// Asks for the tax id alone. The customer is left out of the call to applyCustomerVat(), which
// then searches for one by that number.
QCoro::Task<void> ClassicWorkspace::editVat()
{
    if (entryOnly() || m_busy) {
        co_return;
    }
    QPointer<ClassicWorkspace> self(this);
    const PosText texts = text();
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("customer-vat-dialog"));
    dialog->setWindowTitle(texts.ui(QStringLiteral("taxpayer")));
    auto *field = new QLineEdit(m_customer.vat, dialog);
    field->setObjectName(QStringLiteral("customer-vat"));
    auto *form = new QFormLayout;
    form->addRow(texts.ui(QStringLiteral("taxId")), field);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(texts.ui(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    QPushButton *save = buttons->addButton(texts.ui(QStringLiteral("save")), QDialogButtonBox::AcceptRole);
    // An auto-default button in a QDialog is clicked by Enter. With both switched off, Enter in
    // the field is handled by the returnPressed connection alone.
    cancel->setAutoDefault(false);
    save->setAutoDefault(false);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Shared with the handlers because the dialog, and the field in it, are deleted on close,
    // while the answer is read after that. Unset means cancelled; an empty string means the user
    // saved a blank tax id.
    auto answer = std::make_shared<std::optional<QString>>();
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, field, answer] {
        *answer = field->text().trimmed();
        dialog->accept();
    });
    connect(field, &QLineEdit::returnPressed, dialog, [dialog, field, answer] {
        *answer = field->text().trimmed();
        dialog->accept();
    });
    dialog->open();
    field->setFocus();
    co_await awaitDialog(dialog);
    // A saved blank passes this test and goes on to remove both the tax id and the customer from
    // the sale.
    if (!self || !*answer || !isVisible()) {
        co_return;
    }
    co_await applyCustomerVat(**answer, std::nullopt);
}

// Checks and looks up first, and assigns m_customer only after the last wait. An early return for
// an invalid number or a hidden workspace therefore leaves the previous customer as it was.
QCoro::Task<void> ClassicWorkspace::applyCustomerVat(QString vat, std::optional<PosEntitySearchResult> entity)
{
    if (!isVisible()) {
        co_return;
    }
    QPointer<ClassicWorkspace> self(this);
    vat = vat.trimmed();
    const QString country = companyCountry();
    // Only a definite `invalid` stops here; other outcomes of the local check go on to the lookup.
    // An empty tax id is not checked, since it is how the number is removed.
    if (!vat.isEmpty() && EntityTaxIdService::locallyValid(country, vat) == EntityTaxIdService::LocalCheck::invalid) {
        const PosText texts = text();
        co_await notice(texts.ui(QStringLiteral("taxId")), texts.ui(QStringLiteral("taxIdInvalid")));
        co_return;
    }
    std::optional<PosEntitySearchResult> customer = std::move(entity);
    if (!vat.isEmpty() && !customer) {
        customer = co_await findEntityByVat(vat);
        if (!self || !isVisible()) {
            co_return;
        }
    }
    if (customer && customer->email.trimmed().isEmpty()) {
        customer = co_await loadEntityEmail(*customer);
        if (!self || !isVisible()) {
            co_return;
        }
    }
    // A tax id that matched no customer is still accepted for the sale, under a generic customer.
    // The number itself is kept in m_customer.vat.
    if (!customer && !vat.isEmpty()) {
        customer = PosEntitySearchResult{QString(), QStringLiteral("Consumidor final"), QString(), QString()};
    }
    m_customer.vat = vat;
    m_customer.customer = std::move(customer);
    redraw();
    // Without an active position there is nothing to write to, so the choice stays local. With
    // one, writeVat() still waits for a ticket number.
    if (!activeMesa().isEmpty()) {
        saveVat();
    }
}

void ClassicWorkspace::saveVat()
{
    run([this] { return writeVat(); });
}

// Writes the customer to the open ticket, reads the ticket back and compares. A fault or a
// mismatch leaves as an exception for whoever runs the operation.
QCoro::Task<void> ClassicWorkspace::writeVat()
{
    if (m_talao.isEmpty()) {
        co_return; // written at the close, once there is a ticket
    }
    QPointer<ClassicWorkspace> self(this);
    // Both values are copied before the first wait, because the re-read replaces m_customer. The
    // check at the end must compare the ticket with what was sent.
    const QString code = m_customer.customer ? m_customer.customer->code : QString();
    const QString vat = m_customer.vat;
    const std::optional<QString> reply =
        co_await PosService::posVat(m_inputs.data, code, activeMesa(), positionCode(), m_talao, vat);
    ClassicPosRepository::requireNoFault(reply);
    if (!self) {
        co_return;
    }
    // Brings m_customer up to date with the ticket's rows; without it the check below would look
    // at the identity from an earlier read.
    co_await ticket();
    if (!self) {
        co_return;
    }
    requireSelectedTicketIdentity(code.trimmed(), vat.trimmed());
}

// The request and the match in the reply use the same normalized number. No reply, a blank reply
// and an exception all end as "nothing found", which lets applyCustomerVat() go on with the
// generic customer.
QCoro::Task<std::optional<PosEntitySearchResult>> ClassicWorkspace::findEntityByVat(QString vat)
{
    const QString country = companyCountry();
    const QString normalized = EntityTaxIdService::normalize(country, vat);
    try {
        const std::optional<QString> reply = co_await PosService::searchParties(m_inputs.data, normalized);
        if (!reply || reply->trimmed().isEmpty()) {
            co_return std::nullopt;
        }
        co_return ClassicEntityReply::findByVat(*reply, country, normalized);
    } catch (...) {
        co_return std::nullopt; // no customer found
    }
}

// Best effort: the customer comes back in every case, with the e-mail filled in only if the detail
// record yields one. A missing code, a fault or a failed request must not block the sale.
QCoro::Task<PosEntitySearchResult> ClassicWorkspace::loadEntityEmail(PosEntitySearchResult customer)
{
    const QString code = customer.code.trimmed();
    if (code.isEmpty()) {
        co_return customer;
    }
    try {
        const std::optional<QString> reply = co_await PosJqEntityService::readEntityDetail(m_inputs.data, code);
        if (!reply) {
            co_return customer;
        }
        const QString lower = reply->toLower();
        // A failure can arrive as ordinary reply text, so it is looked for before the record is
        // parsed. Lower-casing first lets "<Fault" match as well.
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

// Throws StateError when the ticket read back does not carry the expected identity. An empty
// argument skips its own check. Only the ticket's code is trimmed here, so the caller passes
// entityCode trimmed: "c01" matches a ticket's " C01 ".
void ClassicWorkspace::requireSelectedTicketIdentity(const QString &entityCode, const QString &vat) const
{
    if (!entityCode.isEmpty() && m_customer.ticketEntity.trimmed().toLower() != entityCode.toLower()) {
        throw StateError(QStringLiteral("O servidor não confirmou a entidade no talão; o fecho foi impedido."));
    }
    const QString country = companyCountry();
    // Both sides are normalized for the company's country, so a mere difference in notation does
    // not count as a mismatch.
    if (!vat.isEmpty()
        && EntityTaxIdService::normalize(country, m_customer.ticketVat) != EntityTaxIdService::normalize(country, vat)) {
        throw StateError(QStringLiteral("O servidor não confirmou o NIF no talão; o fecho foi impedido."));
    }
}
