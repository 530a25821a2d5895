#pragma once

#include "platform/app_export.h"
#include "pos/models/linha_pos.h"

#include <QList>
#include <QString>

#include <optional>

// The ticket as the cashier saw it when the close began, as one compact JSON text. Two
// snapshots are equal when their texts are. A partial close stores it in its attempt's
// fingerprint, so the form must not change between releases.
class APP_EXPORT ClassicPaymentSnapshot
{
public:
    static QString text(const QString &mesa, const QString &talao, std::optional<double> total,
                        const QList<LinhaPos> &lines);
    // The shortest decimal that reads back as `value`, with at least one decimal.
    static QString number(double value);
    // A JSON string literal: quotes, backslashes and control characters escaped, nothing else.
    static QString jsonString(const QString &value);
};
