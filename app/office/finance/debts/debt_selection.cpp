/*
 * Keeps the cents side of a debt search: per row a fixed limit, an amount that may change, and a
 * set of chosen indexes. The three are tied together by row index, so the rows are never reordered
 * after construction. Text is parsed and checked before anything is stored, which is how a refused
 * change leaves the old state.
 */
#include "office/finance/debts/debt_selection.h"

#include "core/numbers/office_number.h"
#include "platform/errors/format_error.h"

#include <stdexcept>
#include <utility>

DebtSelection::DebtSelection(QList<Row> rows)
    : m_rows(std::move(rows))
{
    m_limits.reserve(size_t(m_rows.size()));
    for (const Row &row : std::as_const(m_rows)) {
        m_limits.push_back(OfficeNumber::debtCents(row.value(QStringLiteral("Valor_Divida"), QStringLiteral("0"))));
    }
    m_amounts = m_limits;
}

void DebtSelection::checkIndex(qsizetype index) const
{
    if (index < 0 || index >= m_rows.size()) {
        throw std::out_of_range("debt row index");
    }
}

const mpz_class &DebtSelection::amount(qsizetype index) const
{
    checkIndex(index);
    return m_amounts[size_t(index)];
}

void DebtSelection::setSelected(qsizetype index, bool selected)
{
    checkIndex(index);
    if (selected) {
        m_selected.insert(index);
    } else {
        m_selected.erase(index);
    }
}

bool DebtSelection::selectable(qsizetype index) const
{
    checkIndex(index);
    const Row &row = m_rows[index];
    return OfficeNumber::isPositiveDocumentNumber(row.value(QStringLiteral("Documento")))
        && row.value(QStringLiteral("Sistema")) != QLatin1String("1");
}

const mpz_class &DebtSelection::limit(qsizetype index) const
{
    checkIndex(index);
    return m_limits[size_t(index)];
}

void DebtSelection::setAmount(qsizetype index, const QString &text)
{
    checkIndex(index);
    const mpz_class amount = OfficeNumber::debtCents(text);
    const mpz_class &debt = m_limits[size_t(index)];
    // A debt of -500 takes -500 to 0, one of 500 takes 0 to 500, and a debt of 0 takes only 0.
    const bool inside = sgn(debt) >= 0 ? (amount >= 0 && amount <= debt) : (amount >= debt && amount <= 0);
    if (!inside) {
        throw FormatError(QStringLiteral("O montante não pode exceder a dívida nem inverter o sinal."));
    }
    m_amounts[size_t(index)] = amount;
}

mpz_class DebtSelection::total() const
{
    mpz_class sum = 0;
    for (qsizetype index : m_selected) {
        sum += m_amounts[size_t(index)];
    }
    return sum;
}

void DebtSelection::distribute(const QString &text)
{
    mpz_class rest = abs(OfficeNumber::debtCents(text));
    if (rest == 0) {
        throw FormatError(QStringLiteral("Indique um valor maior que zero."));
    }
    m_selected.clear();
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        const mpz_class &debt = m_limits[size_t(index)];
        m_amounts[size_t(index)] = debt;
        // No break once the amount is used up: the later rows still need their amounts put back to
        // the debt.
        if (rest <= 0 || !selectable(index)) {
            continue;
        }
        const mpz_class take = rest < abs(debt) ? rest : mpz_class(abs(debt));
        if (take == 0) {
            continue;
        }
        // With debts 5000, -2000 and 4000 and 8000 to spread, the rows get 5000, -2000 and 1000;
        // total() is then 4000, because it adds signed amounts.
        m_amounts[size_t(index)] = sgn(debt) < 0 ? mpz_class(-take) : take;
        m_selected.insert(index);
        rest -= take;
    }
}
