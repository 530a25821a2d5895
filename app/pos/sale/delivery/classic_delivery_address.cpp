/*
 * Turns the reply text of an address lookup into a short list of code and address pairs.
 * parseDeliveryAddresses() walks the records in their order, and deliveryFirstChild() finds each
 * value under one of several element names.
 */
#include "pos/sale/delivery/classic_delivery_address.h"

#include "pos/protocol/readers/entity_search_rows.h"

#include <QStringList>

#include <exception>

namespace {
constexpr int deliveryMaxAddresses = 15;

// The trimmed text of the first child, in document order, named (without prefix, any case)
// one of `names`.
QString deliveryFirstChild(const XmlTree::Node &row, const QStringList &names)
{
    // The order of the children decides, not that of `names`: a "Descricao" standing before a
    // "Morada" wins. A match with empty text also ends the search.
    for (const XmlTree::Node &child : row.children()) {
        if (names.contains(child.localName(), Qt::CaseInsensitive)) {
            return child.trimmedText();
        }
    }
    return {};
}
} // namespace

QList<ClassicDeliveryAddress> parseDeliveryAddresses(const QString &responseText)
{
    static const QStringList codeNames{QStringLiteral("Codigo_Morada"), QStringLiteral("AddressCode"),
                                       QStringLiteral("Codigo")};
    static const QStringList addressNames{QStringLiteral("Address"), QStringLiteral("Morada"),
                                          QStringLiteral("Descricao"), QStringLiteral("Morada1")};
    QList<ClassicDeliveryAddress> out;
    try {
        for (const XmlTree::Node &row : entitySearchRows(responseText)) {
            ClassicDeliveryAddress address{deliveryFirstChild(row, codeNames), deliveryFirstChild(row, addressNames)};
            if (address.address.isEmpty()) {
                continue;
            }
            out.append(address);
            // Counts kept addresses only, so skipped records do not use up the limit.
            if (out.size() == deliveryMaxAddresses) {
                break;
            }
        }
    } catch (const std::exception &) {
        // Also drops the addresses collected before the error, so the caller never gets a partial
        // list.
        return {};
    }
    return out;
}
