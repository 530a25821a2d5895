#include "pos/sale/payment/classic_payment_extras.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// A number typed in a discount field: "," read as ".", nothing when it is not one.
std::optional<double> discountNumber(const QString &text)
{
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}
} // namespace

ClassicPaymentExtras::ClassicPaymentExtras(const QString &seller, std::function<void()> changed)
    : m_changed(std::move(changed))
    , m_chosenSeller(seller.trimmed())
{
}

std::optional<ClassicPaymentExtras::Discount> ClassicPaymentExtras::discountInput(qint64 totalCents) const
{
    const std::optional<double> percent = discountNumber(m_discountPercent);
    const std::optional<double> value = discountNumber(m_discountValue);
    if (!percent || !value || !std::isfinite(*percent) || !std::isfinite(*value)) {
        return std::nullopt;
    }
    const double total = double(totalCents) / 100;
    const bool inRange = *percent >= 0 && *percent <= 100 && *value >= 0 && *value <= total + 1e-9;
    // Both zero takes the general discount away, as the back end reads it.
    const bool one = !(*percent > 0 && *value > 0);
    if (!inRange || !one) {
        return std::nullopt;
    }
    return Discount{*percent, *value};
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
    std::sort(sellers.begin(), sellers.end());
    m_sellers = sellers;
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
    const bool held = std::any_of(map.cbegin(), map.cend(),
                                  [this](const auto &entry) { return entry.first == m_chosenWarehouse; });
    if (!held) {
        m_chosenWarehouse.clear();
    }
    m_changed();
}
