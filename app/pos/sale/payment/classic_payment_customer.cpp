/*
 * Keeps the customer side of the payment page consistent: the typed tax id, the tax id last
 * accepted, and the customer found for it. Typing goes through taxIdChanged(), which discards
 * whatever the new text no longer supports; taxIdNeedsCheck() then tells whether a check is due,
 * and its outcome comes back through acceptFinalConsumer() or acceptCustomerLookup(). Those steps
 * end by calling the change callback, after the fields are set, so the listener sees a finished
 * state.
 */
#include "pos/sale/payment/classic_payment_customer.h"

#include "pos/models/pos_numbers.h"
#include "pos/protocol/customer_document_policy.h"
#include "pos/protocol/entity_tax_id_service.h"
#include "pos/sale/payment/classic_payment_document.h"

#include <QStringList>

#include <utility>

namespace {
bool isFinalConsumerName(const QString &name)
{
    return name.trimmed().toLower() == u"consumidor final";
}
} // namespace

ClassicPaymentCustomer::ClassicPaymentCustomer(const ClassicPaymentScreenArgs &args, std::function<void()> changed)
    : m_changed(std::move(changed))
{
    const QString country = args.companyCountry.trimmed();
    m_country = country.isEmpty() ? QStringLiteral("PT") : country.toUpper();
    startCustomer(args);
}

void ClassicPaymentCustomer::startCustomer(const ClassicPaymentScreenArgs &args)
{
    const QString code = args.entityCode.trimmed();
    const bool finalName = isFinalConsumerName(args.customerName);
    const std::optional<qint64> number = PosNumbers::parseWholeNumber(code);
    // An empty code, a whole number below 1 such as "0", or "99999990" together with the final
    // consumer name does not count as a customer. The same code under another name does.
    const bool noRealCustomer = code.isEmpty() || (number && *number < 1) || (code == u"99999990" && finalName);
    if (args.customerAttached && !noRealCustomer) {
        m_customer = PosEntitySearchResult{code, args.customerName, args.taxId, args.customerEmail};
        // The tax id of an attached customer starts as accepted, so it needs no check until it is
        // edited. In the other cases a tax id that is filled in starts unchecked.
        m_validatedTaxId = args.taxId.trimmed();
    }
    m_taxId = (noRealCustomer && finalName) ? QString() : args.taxId;
    m_name = m_customer ? m_customer->name : (finalName ? QString() : args.customerName);
    m_email = m_customer ? m_customer->email : args.customerEmail;
}

bool ClassicPaymentCustomer::showCustomerEmail() const
{
    return m_customer && !m_customer->email.trimmed().isEmpty();
}

void ClassicPaymentCustomer::taxIdChanged(const QString &text)
{
    m_taxId = text;
    const QString trimmed = text.trimmed();
    // The customer is matched on normalized tax ids, but acceptance on the trimmed text. A
    // different spelling that normalizes alike therefore keeps the customer and still needs a new
    // check.
    if (m_customer
        && EntityTaxIdService::normalize(m_country, trimmed)
               != EntityTaxIdService::normalize(m_country, m_customer->taxId)) {
        m_customer.reset();
        m_name.clear();
        m_email.clear();
    }
    if (trimmed != m_validatedTaxId) {
        m_validatedTaxId.clear();
    }
    m_changed();
}

bool ClassicPaymentCustomer::taxIdNeedsCheck() const
{
    const QString trimmed = m_taxId.trimmed();
    return !trimmed.isEmpty() && trimmed != m_validatedTaxId;
}

bool ClassicPaymentCustomer::isFinalConsumerTaxId(const QString &taxId) const
{
    static const QStringList finalConsumer{QStringLiteral("99999990"), QStringLiteral("999999990"),
                                           QStringLiteral("999999999")};
    return finalConsumer.contains(EntityTaxIdService::normalize(m_country, taxId));
}

void ClassicPaymentCustomer::acceptFinalConsumer(const QString &taxId)
{
    // The typed name and e-mail stay; only the link to a customer goes. The tax id should arrive
    // trimmed, since taxIdNeedsCheck() compares it with the trimmed field text.
    m_customer.reset();
    m_validatedTaxId = taxId;
    m_changed();
}

void ClassicPaymentCustomer::setValidatingTaxId(bool validating)
{
    // Notifies on a real change only, so setting the same value twice causes one update.
    if (m_validatingTaxId != validating) {
        m_validatingTaxId = validating;
        m_changed();
    }
}

void ClassicPaymentCustomer::acceptCustomerLookup(const QString &taxId,
                                                  const std::optional<PosEntitySearchResult> &customer)
{
    m_customer = customer;
    m_validatedTaxId = taxId;
    if (customer) {
        m_name = customer->name;
        m_email = customer->email;
        const QString written = customer->taxId.trimmed();
        if (!written.isEmpty()) {
            m_taxId = written; // the next check looks at the text as the back end writes it
        }
    } else {
        m_name.clear();
        m_email.clear();
    }
    // Set directly rather than through setValidatingTaxId(), which would notify a second time.
    m_validatingTaxId = false;
    m_changed();
}

std::optional<QString> ClassicPaymentCustomer::customerProblem(const ClassicPaymentDocument &document) const
{
    if (!CustomerDocumentPolicy::requiresCustomer(document.documentType())) {
        return std::nullopt;
    }
    // The missing customer is reported before the missing tax id, so one problem is shown at a
    // time. A tax id alone does not satisfy a document that requires a customer.
    const std::optional<QString> code = m_customer ? std::optional<QString>(m_customer->code) : std::nullopt;
    if (!CustomerDocumentPolicy::hasCustomer(code)) {
        return document.requiredText(QStringLiteral("customer"));
    }
    if (!CustomerDocumentPolicy::hasTaxId(m_taxId)) {
        return document.requiredText(QStringLiteral("taxId"));
    }
    return std::nullopt;
}
