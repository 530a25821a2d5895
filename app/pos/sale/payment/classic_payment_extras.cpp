/*
 * Holds the optional parts of a payment: the general discount, the seller and the warehouse, with
 * flags for work in progress. discountInput() turns the two discount texts into checked amounts
 * without changing any state. The setters store their value and then call the change callback;
 * loading a new list may also clear a choice that the list no longer contains.
 */
#include "pos/sale/payment/classic_payment_extras.h"

#include "pos/models/pos_numbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The callback is called without a check, and calling an empty std::function throws, so a real one
// must be given.
ClassicPaymentExtras::ClassicPaymentExtras(const QString &seller, std::function<void()> changed)
    : m_changed(std::move(changed))
    , m_chosenSeller(seller.trimmed())
{
}

FieldRules::Checked ClassicPaymentExtras::checkedPercent() const
{
    return FieldRules::percentage(m_discountPercent, 4, true);
}

FieldRules::Checked ClassicPaymentExtras::checkedValue() const
{
    return FieldRules::amount(m_discountValue, true);
}

std::optional<ClassicPaymentExtras::Discount> ClassicPaymentExtras::discountInput(qint64 totalCents,
                                                                                DiscountRefusal *refusal) const
{
    // Records the reason if the caller asked for one; a null pointer is accepted. The result is
    // empty either way.
    const auto refuse = [refusal](DiscountRefusal why) -> std::optional<Discount> {
        if (refusal) {
            *refusal = why;
        }
        return std::nullopt;
    };
    if (refusal) {
        *refusal = DiscountRefusal::none;
    }
    const FieldRules::Checked percent = checkedPercent();
    const FieldRules::Checked value = checkedValue();
    // Text that fails its field rule also gives an empty result, but the refusal stays at none. A
    // caller can thus tell a badly written field from a refused discount.
    if (!percent.ok() || !value.ok()) {
        return std::nullopt;
    }
    // The checked texts are in the back end's form, which the one reader reads exactly.
    const std::optional<ExactDecimal> percentRead = PosNumbers::readAmount(percent.value);
    const std::optional<qint64> valueCents = PosNumbers::readCents(value.value);
    if (!percentRead || !valueCents) {
        return std::nullopt;
    }
    const bool takesPercent = percentRead->sign() > 0;
    const bool takesValue = *valueCents > 0;
    // Both zero takes the general discount away, as the back end reads it.
    if (takesPercent && takesValue) {
        return refuse(DiscountRefusal::bothGiven);
    }
    // A discount equal to the total is allowed. With a total of 400 cents, 400 passes and 401 is
    // refused.
    if (*valueCents > totalCents) {
        return refuse(DiscountRefusal::aboveTotal);
    }
    return Discount{PosNumbers::parseMoney(percent.value), *valueCents};
}

void ClassicPaymentExtras::setDiscountRunning(bool running)
{
    m_discountRunning = running;
    m_changed();
}

void ClassicPaymentExtras::setJoinRunning(bool running)
{
    m_joinRunning = running;
    m_changed();
}

void ClassicPaymentExtras::chooseSeller(const QString &seller)
{
    m_chosenSeller = seller;
    m_changed();
}

void ClassicPaymentExtras::setSellers(const Rows &rows)
{
    QStringList sellers;
    for (const Row &row : rows) {
        const QString value = row.firstNonBlank({QStringLiteral("Valor"), QStringLiteral("Utilizador"),
                                                 QStringLiteral("Codigo")})
                                  .trimmed();
        if (!value.isEmpty() && !sellers.contains(value)) {
            sellers.append(value);
        }
    }
    // QString's ordering is case-sensitive and ignores the locale, so "Zita" comes before "ana".
    std::sort(sellers.begin(), sellers.end());
    m_sellers = sellers;
    // An empty list leaves the chosen seller alone, so the one given at the start survives a reply
    // without rows. The warehouse choice below is treated differently.
    if (!sellers.isEmpty() && !sellers.contains(m_chosenSeller)) {
        m_chosenSeller.clear();
    }
    m_changed();
}

void ClassicPaymentExtras::chooseWarehouse(const QString &code)
{
    m_chosenWarehouse = code;
    m_changed();
}

void ClassicPaymentExtras::setWarehouses(const Rows &rows)
{
    QList<std::pair<QString, QString>> map;
    for (const Row &row : rows) {
        const QString code = row.firstNonBlank({QStringLiteral("Codigo"), QStringLiteral("Armazem")}).trimmed();
        if (code.isEmpty()) {
            continue;
        }
        const QString description = row.value(QStringLiteral("Descricao")).trimmed();
        // A warehouse without a description is shown by its code, so no entry has a blank label.
        const QString label = description.isEmpty() ? code : description;
        const auto known =
            std::find_if(map.begin(), map.end(), [&code](const auto &entry) { return entry.first == code; });
        if (known != map.end()) {
            known->second = label; // a repeated code keeps its place and takes the later label
        } else {
            map.append({code, label});
        }
    }
    m_warehouses = map;
    // Unlike the seller, a chosen warehouse is cleared by an empty list too, because nothing in it
    // can match. The list keeps the order of the rows and is not sorted.
    const bool held = std::any_of(map.cbegin(), map.cend(),
                                  [this](const auto &entry) { return entry.first == m_chosenWarehouse; });
    if (!held) {
        m_chosenWarehouse.clear();
    }
    m_changed();
}
