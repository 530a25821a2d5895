#pragma once

// The ways a document is paid in the office, by code and by the word the clerk knows: the
// editor's list offers them, and a document's page names each payment by its word.

#include <QList>
#include <QString>

#include <utility>

namespace OfficePaymentMethods {

inline const QList<std::pair<QString, QString>> &all()
{
    static const QList<std::pair<QString, QString>> methods{
        {QStringLiteral("NU"), QStringLiteral("Numerário")},
        {QStringLiteral("TB"), QStringLiteral("Transferência bancária")},
        {QStringLiteral("CC"), QStringLiteral("Cartão de crédito")},
        {QStringLiteral("CD"), QStringLiteral("Cartão de débito")},
        {QStringLiteral("CH"), QStringLiteral("Cheque")}};
    return methods;
}

// The word of `code`; a code the list does not hold stays as it was stored.
inline QString word(const QString &code)
{
    for (const auto &[known, text] : all()) {
        if (known == code) {
            return text;
        }
    }
    return code;
}

} // namespace OfficePaymentMethods
