/*
 * Answers, without keeping state, whether a document may go out for a given customer or tax id.
 * The type tests share one normalization, so " ft " counts as FT, and canIssue joins the type test
 * with the tax id test. The customer tests stand apart: canIssue does not consult them.
 */
#include "pos/protocol/customer_document_policy.h"

#include <QStringList>

namespace {
QString customerPolicyType(const QString &documentType)
{
    return documentType.trimmed().toUpper();
}
} // namespace

bool CustomerDocumentPolicy::hasCustomer(const std::optional<QString> &entityCode)
{
    // A missing, empty or non-numeric code such as 12A ends as 0 and so counts as no customer.
    const QString code = entityCode.value_or(QString()).trimmed();
    bool ok = false;
    qint64 value = code.toLongLong(&ok);
    if (!ok) {
        value = 0;
    }
    return value >= 1 && value != genericCustomer;
}

bool CustomerDocumentPolicy::requiresCustomer(const QString &documentType)
{
    static const QStringList types{QStringLiteral("RC"), QStringLiteral("TC"), QStringLiteral("DB"),
                                   QStringLiteral("NC")};
    return types.contains(customerPolicyType(documentType));
}

bool CustomerDocumentPolicy::requiresTaxId(const QString &documentType)
{
    static const QStringList types{QStringLiteral("FAC"), QStringLiteral("FT"), QStringLiteral("FR"),
                                   QStringLiteral("RC"),  QStringLiteral("TC"), QStringLiteral("FACREC"),
                                   QStringLiteral("NC"),  QStringLiteral("DB"), QStringLiteral("ND")};
    return types.contains(customerPolicyType(documentType));
}

bool CustomerDocumentPolicy::hasTaxId(const QString &taxId)
{
    static const QStringList generic{QStringLiteral("999999990"),   QStringLiteral("999999999"),
                                     QStringLiteral("99999990"),    QStringLiteral("PT999999990"),
                                     QStringLiteral("PT999999999"), QStringLiteral("11111111111")};
    // Separators go before the comparison, so PT 999.999.990 is recognized as the generic
    // PT999999990.
    QString rest;
    for (const QChar c : taxId.toUpper().trimmed()) {
        if (!c.isSpace() && c != u'.' && c != u'-' && c != u'/') {
            rest.append(c);
        }
    }
    return !rest.isEmpty() && !generic.contains(rest);
}

bool CustomerDocumentPolicy::canIssue(const QString &documentType, const QString &taxId)
{
    // For types that need no tax id, the given one is not even looked at.
    return requiresTaxId(documentType) ? hasTaxId(taxId) : true;
}
