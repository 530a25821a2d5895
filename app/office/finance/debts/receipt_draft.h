#pragma once

#include "controls/value_list_dialog.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

#include <gmpxx.h>

// Everything the receipt dialog shows; its sections read it and report edits, only the
// dialog changes the flags and the lists.
struct APP_EXPORT ReceiptDraft
{
    mpz_class total;
    // One text per field name; a node-based map, so the fields may bind to its texts.
    std::map<QString, QString> texts;
    Rows lookups;
    Rows payments;
    QString documentType;
    QString series;
    QString paymentType;
    QString account;
    bool busy = true;
    bool paymentsConfirmed = false;
    // A payment was sent and no answer came, nor could the list be read after it: the list shown
    // is the one before it, and "Adicionar pagamento" sends it again under the same request id.
    bool paymentUnanswered = false;
    bool created = false;
    // The receipt was sent and no answer came, nor did the documents listed after it show it:
    // its fields stay as sent, and "Processar recebimento" sends it again under the same id.
    bool createUnanswered = false;
    QString errorText;

    QString text(const QString &name) const
    {
        const auto found = texts.find(name);
        return found == texts.end() ? QString() : found->second;
    }
    // `total` less the recorded payments; none while a payment's "Valor" is not an amount.
    std::optional<mpz_class> remaining() const;
    // The entries of one lookup kind ("Type", "Payment", "Account"), or the series of the
    // chosen document type for "Series".
    QList<JqValueListItem> entries(const QString &kind) const;
    // The first code of the kind (series: of the chosen type); empty when there is none.
    QString firstCode(const QString &kind) const;
    // "Processar recebimento" is shown.
    bool canFinish() const;
    // "Adicionar pagamento" is enabled.
    bool canAdd() const;
};
