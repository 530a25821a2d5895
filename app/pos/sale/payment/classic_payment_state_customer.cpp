// The customer, discount, join, partial-selection and lookup rules of the payment page.
#include "pos/sale/payment/classic_payment_state.h"

#include "pos/models/pos_numbers.h"
#include "pos/protocol/entity_tax_id_service.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
// Blanks around the name and its letter case make no difference, so " CONSUMIDOR FINAL " matches;
// any other wording does not.
bool isFinalConsumerName(const QString &name)
{
    return name.trimmed().toLower() == u"consumidor final";
}

// A number typed in a discount field: "," read as ".", nothing when it is not one.
std::optional<double> discountNumber(const QString &text)
{
    QString s = text.trimmed();
    // "12,5" reads as 12.5, while "1.234,5" turns into "1.234.5" and is refused. Empty text is
    // refused too, so a field meant to hold nothing has to say "0".
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}
} // namespace

void ClassicPaymentState::startCustomer(const ClassicPaymentScreenArgs &args)
{
    const QString code = args.entityCode.trimmed();
    const bool finalName = isFinalConsumerName(args.customerName);
    const std::optional<qint64> number = PosNumbers::parseWholeNumber(code);
    // Code "0" or a negative one counts as nobody. "99999990" does so only together with the final
    // consumer's name; under another name it stays a real customer.
    const bool noRealCustomer = code.isEmpty() || (number && *number < 1) || (code == u"99999990" && finalName);
    if (args.customerAttached && !noRealCustomer) {
        m_customer = PosEntitySearchResult{code, args.customerName, args.taxId, args.customerEmail};
        // The attached customer's tax number counts as checked already, so taxIdNeedsCheck() stays
        // false until the text is edited.
        m_validatedTaxId = args.taxId.trimmed();
    }
    // The final consumer opens with blank fields, ready for typing. The name and e-mail below read
    // m_customer, so it must be settled first.
    m_taxId = (noRealCustomer && finalName) ? QString() : args.taxId;
    m_name = m_customer ? m_customer->name : (finalName ? QString() : args.customerName);
    m_email = m_customer ? m_customer->email : args.customerEmail;
}

bool ClassicPaymentState::showCustomerEmail() const
{
    return m_customer && !m_customer->email.trimmed().isEmpty();
}

void ClassicPaymentState::taxIdChanged(const QString &text)
{
    m_taxId = text;
    const QString trimmed = text.trimmed();
    // The customer is compared on normalized numbers, so an edit that normalizes to the same
    // number keeps the customer. A different number drops the customer together with the name and
    // e-mail.
    if (m_customer
        && EntityTaxIdService::normalize(m_country, trimmed)
               != EntityTaxIdService::normalize(m_country, m_customer->taxId)) {
        m_customer.reset();
        m_name.clear();
        m_email.clear();
    }
    // This mark is compared on the plain trimmed text, so it can fall while the customer stays.
    // Once cleared it does not come back by retyping the old number: a new check is needed.
    if (trimmed != m_validatedTaxId) {
        m_validatedTaxId.clear();
    }
    Q_EMIT changed();
}

bool ClassicPaymentState::taxIdNeedsCheck() const
{
    const QString trimmed = m_taxId.trimmed();
    // An empty number never needs a check, which lets a sale go on without one.
    return !trimmed.isEmpty() && trimmed != m_validatedTaxId;
}

bool ClassicPaymentState::isFinalConsumerTaxId(const QString &taxId) const
{
    static const QStringList finalConsumer{QStringLiteral("99999990"), QStringLiteral("999999990"),
                                           QStringLiteral("999999999")};
    return finalConsumer.contains(EntityTaxIdService::normalize(m_country, taxId));
}

void ClassicPaymentState::acceptFinalConsumer(const QString &taxId)
{
    m_customer.reset();
    // taxIdNeedsCheck() compares this with the trimmed text, so the caller must pass the number
    // already trimmed or it will be asked for again.
    m_validatedTaxId = taxId;
    Q_EMIT changed();
}

void ClassicPaymentState::setValidatingTaxId(bool validating)
{
    if (m_validatingTaxId != validating) {
        m_validatingTaxId = validating;
        Q_EMIT changed();
    }
}

// Takes the answer of a lookup. Without a customer the number still counts as checked, but the
// name and e-mail are emptied.
void ClassicPaymentState::acceptCustomerLookup(const QString &taxId, const std::optional<PosEntitySearchResult> &customer)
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
    // Lowered here and not through setValidatingTaxId(), so listeners get a single changed() with
    // the whole answer in place.
    m_validatingTaxId = false;
    Q_EMIT changed();
}

// Gives a discount only when exactly one of the two fields is above zero. With a total of 2000
// cents, "10" and "0" give 10 percent, "0" and "20,01" exceed the 20.00 due, and "5" and "1" are
// refused for naming both.
std::optional<ClassicPaymentState::Discount> ClassicPaymentState::discountInput() const
{
    const std::optional<double> percent = discountNumber(m_discountPercent);
    const std::optional<double> value = discountNumber(m_discountValue);
    if (!percent || !value || !std::isfinite(*percent) || !std::isfinite(*value)) {
        return std::nullopt;
    }
    const double total = double(m_currentTotal) / 100;
    // The small margin lets a discount equal to the whole total pass despite binary rounding.
    const bool inRange = *percent >= 0 && *percent <= 100 && *value >= 0 && *value <= total + 1e-9;
    const bool one = (*percent != 0 || *value != 0) && !(*percent > 0 && *value > 0);
    if (!inRange || !one) {
        return std::nullopt;
    }
    return Discount{*percent, *value};
}

void ClassicPaymentState::setDiscountRunning(bool running)
{
    m_discountRunning = running;
    Q_EMIT changed();
}

void ClassicPaymentState::setJoinRunning(bool running)
{
    m_joinRunning = running;
    Q_EMIT changed();
}

void ClassicPaymentState::adoptTicket(double total, const QList<LinhaPos> &lines, bool resetDiscount)
{
    // Rounded, not cut: 19.99 * 100 comes out just under 1999 and would lose a cent if truncated.
    m_currentTotal = std::llround(total * 100);
    m_currentLines = lines;
    // The selected lines and payment parts belong to the former ticket and cannot be carried over
    // to the new total.
    m_partialLines.clear();
    m_paymentParts.clear();
    m_amountText = money(m_currentTotal);
    m_freshAmount = true;
    if (resetDiscount) {
        // "0" and not empty text, because discountInput() refuses a blank field.
        m_discountPercent = QStringLiteral("0");
        m_discountValue = QStringLiteral("0");
    }
    Q_EMIT changed();
}

void ClassicPaymentState::selectPartialLines(const QList<PosPartialCloseLine> &lines)
{
    m_partialLines = lines;
    // The new selection is stored and the earlier parts dropped before payableTotalCents() is
    // asked, so the amount follows the new state.
    m_paymentParts.clear();
    m_amountText = money(payableTotalCents());
    m_freshAmount = true;
    Q_EMIT changed();
}

void ClassicPaymentState::chooseSeller(const QString &seller)
{
    m_chosenSeller = seller;
    Q_EMIT changed();
}

void ClassicPaymentState::setSellers(const Rows &rows)
{
    QStringList sellers;
    for (const Row &row : rows) {
        const QString value =
            row.firstNonBlank({QStringLiteral("Valor"), QStringLiteral("Utilizador"), QStringLiteral("Codigo")}).trimmed();
        if (!value.isEmpty() && !sellers.contains(value)) {
            sellers.append(value);
        }
    }
    std::sort(sellers.begin(), sellers.end());
    m_sellers = sellers;
    // An empty list leaves the chosen seller alone; only a list with sellers in it can drop a
    // choice it lacks. setWarehouses() differs here.
    if (!sellers.isEmpty() && !sellers.contains(m_chosenSeller)) {
        m_chosenSeller.clear();
    }
    Q_EMIT changed();
}

void ClassicPaymentState::chooseWarehouse(const QString &code)
{
    m_chosenWarehouse = code;
    Q_EMIT changed();
}

// Keeps the rows' order, unlike the sorted sellers. Rows 1 "A", 2 "B", 1 "C" give 1 "C", 2 "B". A
// row without a code is skipped, and one without a description shows its code.
void ClassicPaymentState::setWarehouses(const Rows &rows)
{
    QList<std::pair<QString, QString>> map;
    for (const Row &row : rows) {
        const QString code = row.firstNonBlank({QStringLiteral("Codigo"), QStringLiteral("Armazem")}).trimmed();
        if (code.isEmpty()) {
            continue;
        }
        const QString description = row.value(QStringLiteral("Descricao")).trimmed();
        const QString label = description.isEmpty() ? code : description;
        const auto known = std::find_if(map.begin(), map.end(), [&code](const auto &entry) { return entry.first == code; });
        if (known != map.end()) {
            known->second = label; // a repeated code keeps its place and takes the later label
        } else {
            map.append({code, label});
        }
    }
    m_warehouses = map;
    const bool held = std::any_of(map.cbegin(), map.cend(),
                                  [this](const auto &entry) { return entry.first == m_chosenWarehouse; });
    // An empty list holds nothing, so it clears the choice as well.
    if (!held) {
        m_chosenWarehouse.clear();
    }
    Q_EMIT changed();
}
