#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>

#include <gmpxx.h>

#include <set>
#include <vector>

// The debts of one search, what the user settles of each, and the ones chosen for the receipt.
// Counted in whole cents (OfficeNumber::debtCents). Every row always has an amount, chosen or
// not; it starts as the row's debt. A failed change leaves everything as it was.
class APP_EXPORT DebtSelection
{
public:
    DebtSelection() = default;
    // Rows in the order shown; throws FormatError when a "Valor_Divida" does not read.
    explicit DebtSelection(QList<Row> rows);

    const QList<Row> &rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }
    // Indexes below are rows(); one out of range throws std::out_of_range.
    const mpz_class &amount(qsizetype index) const;
    const std::set<qsizetype> &selected() const { return m_selected; }
    bool isSelected(qsizetype index) const { return m_selected.count(index) > 0; }
    // The view's check box.
    void setSelected(qsizetype index, bool selected);

    // A positive document number that is not a system document ("Sistema" "1").
    bool selectable(qsizetype index) const;
    // The row's debt, signed.
    const mpz_class &limit(qsizetype index) const;
    // Between 0 and the debt, on the debt's side of zero; blank is 0. Does not select.
    void setAmount(qsizetype index, const QString &text);
    // Sum of the chosen rows' amounts.
    mpz_class total() const;
    // "Selecionar mais antigos": chooses rows in order until the amount is used up; a negative
    // debt uses it up by its size. Every amount goes back to its debt first.
    void distribute(const QString &text);

private:
    void checkIndex(qsizetype index) const;

    QList<Row> m_rows;
    std::vector<mpz_class> m_limits;
    std::vector<mpz_class> m_amounts;
    std::set<qsizetype> m_selected;
};
