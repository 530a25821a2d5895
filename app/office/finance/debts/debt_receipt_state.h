#pragma once

#include "office/finance/debts/debt_selection.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// One entry of a filter list of the debt-receipt view.
struct DebtListEntry
{
    QString value;
    QString label;
};

// Everything the debt-receipt view shows; its sections read it, only the view writes it.
struct DebtReceiptState
{
    QString company;
    QString startDate;
    QString endDate;
    QString distributeText = QStringLiteral("0,00");
    QString entity;
    QString address = QStringLiteral("%");
    QString currency = QStringLiteral("EUR");
    QString kind = QStringLiteral("documentos");
    QList<DebtListEntry> entities;
    QList<DebtListEntry> addresses;
    QList<DebtListEntry> currencies;
    DebtSelection selection;
    QList<QString> amountTexts;
    QSet<qsizetype> invalidRows;
    QString errorText;
    bool loading = false;
    bool loadingAddresses = false;
    LatestOnly searches;
    LatestOnly addressLoads;

    bool sales() const { return kind == u"vendas"; }
    bool systemRow(qsizetype index) const
    {
        return selection.rows().at(index).value(QStringLiteral("Sistema")) == u"1";
    }
};

// The entries of a list reply: the value is the first non-blank of `valueFields`, the label
// the first non-blank of `labelFields`; one entry per value, in the place of its first row
// with the label of its last.
APP_EXPORT QList<DebtListEntry> debtListEntries(const Rows &rows, const QStringList &valueFields, const QStringList &labelFields);
