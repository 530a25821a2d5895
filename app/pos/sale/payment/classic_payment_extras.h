#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/field_rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>

// The payment page's discount and join inputs, and the seller and warehouse, which are shown,
// not sent. Owned by the payment state, which is told of every change.
class APP_EXPORT ClassicPaymentExtras
{
public:
    ClassicPaymentExtras(const QString &seller, std::function<void()> changed);

    // Text fields; the widgets are their source, so setting one tells nothing.
    QString discountPercent() const { return m_discountPercent; }
    void setDiscountPercent(const QString &text) { m_discountPercent = text; }
    QString discountValue() const { return m_discountValue; }
    void setDiscountValue(const QString &text) { m_discountValue = text; }
    struct Discount
    {
        double percent = 0;
        qint64 valueCents = 0;
    };
    // Why two fields the rules accept still ask for no discount.
    enum class DiscountRefusal { none, bothGiven, aboveTotal };
    // Each field through the rules the back end reads it with: a percentage from 0 to 100 with
    // at most four decimals, an amount with at most two, no exponent; never rounded to fit. Both
    // are asked for: "0" is no discount of that kind.
    FieldRules::Checked checkedPercent() const;
    FieldRules::Checked checkedValue() const;
    // The discount the two fields ask for on a ticket of `totalCents`, read by the point of
    // sale's one reader; nothing when either field is refused, the amount is above the total or
    // both are given, and `refusal` (when given) says which of the last two.
    std::optional<Discount> discountInput(qint64 totalCents, DiscountRefusal *refusal = nullptr) const;
    bool discountRunning() const { return m_discountRunning; }
    void setDiscountRunning(bool running);
    bool joinRunning() const { return m_joinRunning; }
    void setJoinRunning(bool running);

    QString chosenSeller() const { return m_chosenSeller; }
    void chooseSeller(const QString &seller);
    QStringList sellers() const { return m_sellers; }
    // Values, duplicates removed, sorted.
    void setSellers(const Rows &rows);
    QString chosenWarehouse() const { return m_chosenWarehouse; }
    void chooseWarehouse(const QString &code);
    // Code and label, in first-seen order.
    const QList<std::pair<QString, QString>> &warehouses() const { return m_warehouses; }
    void setWarehouses(const Rows &rows);

private:
    Q_DISABLE_COPY_MOVE(ClassicPaymentExtras)

    std::function<void()> m_changed;
    QString m_discountPercent = QStringLiteral("0");
    QString m_discountValue = QStringLiteral("0");
    bool m_discountRunning = false;
    bool m_joinRunning = false;
    QString m_chosenSeller;
    QStringList m_sellers;
    QString m_chosenWarehouse;
    QList<std::pair<QString, QString>> m_warehouses;
};
