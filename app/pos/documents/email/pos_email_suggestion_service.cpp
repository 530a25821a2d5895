/*
 * Collects possible recipients from several sources and keeps a small list of addresses per tax id
 * in the preferences. resolve asks the sources in a fixed order and notes whether a customer
 * entity was found and under which normalised tax id. That result goes through the dialog and
 * comes back to rememberManualEmail, which uses both facts to decide whether and where to store
 * the address. Back-end lookups swallow their own errors so that one failing source does not hide
 * the others, while errors of the preferences store pass to the caller.
 */
#include "pos/documents/email/pos_email_suggestion_service.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/preferences_store.h"
#include "pos/documents/email/email_candidate_collector.h"
#include "pos/documents/email/pos_email_addresses.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/entity_search_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <optional>

namespace PosEmailSuggestionService {
namespace {

using PosEmailAddresses::emailsFromXmlResponse;
using PosEmailAddresses::firstChildText;
using PosEmailAddresses::normalizeVat;

QStringList readList(const std::optional<QString> &stored)
{
    QStringList out;
    if (!stored) {
        return out;
    }
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    for (const QJsonValue &value : document.array()) {
        if (value.isString()) {
            out.append(value.toString());
        }
    }
    return out;
}

QCoro::Task<QStringList> rememberedAddresses(QString vat)
{
    const std::optional<QString> stored = co_await plugin<PreferencesStore>().getString(rememberedKey(vat));
    co_return readList(stored);
}

// The addresses in the reply of an entity's record; nothing on any failure.
QCoro::Task<QStringList> entityEmails(GlobalData data, QString code)
{
    try {
        const std::optional<QString> reply = co_await PosService::readEntityDetail(std::move(data), std::move(code));
        co_return emailsFromXmlResponse(reply.value_or(QString()));
    } catch (...) {
        co_return QStringList();
    }
}

// Expects a tax id that is already normalised. Gives an empty code when nothing matches, when the
// matching row has no code and when the request fails, so the caller cannot tell these apart.
QCoro::Task<QString> findEntityByVat(GlobalData data, QString vat)
{
    try {
        const std::optional<QString> reply = co_await PosService::searchParties(std::move(data), vat);
        if (!reply || reply->trimmed().isEmpty()) {
            co_return QString();
        }
        for (const XmlTree::Node &row : entitySearchRows(*reply)) {
            const QString rowVat = firstChildText(row, {QStringLiteral("Contribuinte"), QStringLiteral("VatNumber"),
                                                        QStringLiteral("NIF"), QStringLiteral("Nif")});
            // The reply's rows are compared again in normalised form, and the first equal one
            // wins. "501 234 567" matches "501234567", but "PT501234567" does not, since letters
            // are kept.
            if (normalizeVat(rowVat) == vat) {
                co_return firstChildText(
                    row, {QStringLiteral("Entidade"), QStringLiteral("Entity"), QStringLiteral("Numero")});
            }
        }
    } catch (...) {
    }
    co_return QString();
}

QCoro::Task<QStringList> documentHistoryEmails(GlobalData data, QString vat)
{
    try {
        const std::optional<QString> reply =
            co_await PosService::searchDocumentEmailsByVat(std::move(data), std::move(vat));
        co_return emailsFromXmlResponse(reply.value_or(QString()));
    } catch (...) {
        co_return QStringList();
    }
}

} // namespace

// These captions are text keys, not sentences; the dialog translates them when it fills its list.
QString userCaption() { return QStringLiteral("emailSourceUser"); }
QString entityZeroCaption() { return QStringLiteral("emailSourceEntityZero"); }
QString customerRecordCaption() { return QStringLiteral("emailSourceCustomer"); }
QString documentHistoryCaption() { return QStringLiteral("emailSourceTickets"); }
QString localCaption() { return QStringLiteral("emailSourceSaved"); }

QString rememberedKey(const QString &vat)
{
    // Lists already stored are found only under this exact prefix, so changing it would lose sight
    // of them.
    return QStringLiteral("pos_document_email_by_vat_") + vat;
}

QCoro::Task<PosEmailSuggestionResult> resolve(GlobalData data, PosInvoice invoice)
{
    const QString vat = normalizeVat(invoice.customer.vat);
    EmailCandidateCollector collector;
    // Added first, so an address accepted here comes before those of the later sources and is the
    // one the dialog fills in.
    collector.add(data.utilizador, userCaption());
    collector.addAll(co_await entityEmails(data, QStringLiteral("0")), entityZeroCaption());

    bool found = false;
    // Without a real tax id there is no customer to look up, so only the user and entity "0" are
    // asked.
    if (PosEmailAddresses::hasRealVat(vat)) {
        const QString code = (co_await findEntityByVat(data, vat)).trimmed();
        // Entity "0" was already asked above and does not count as the customer's own record. A
        // failed search also ends here as not found, which opens the fallback sources and lets the
        // address be remembered later.
        found = !code.isEmpty() && code != u"0";
        if (found) {
            collector.addAll(co_await entityEmails(data, code), customerRecordCaption());
        } else {
            collector.addAll(co_await documentHistoryEmails(data, vat), documentHistoryCaption());
            collector.addAll(co_await rememberedAddresses(vat), localCaption());
        }
    }
    // The normalised tax id is returned so that remembering uses the same key as the lookup here.
    co_return PosEmailSuggestionResult{collector.candidates(), found, vat};
}

QCoro::Task<void> rememberManualEmail(QString email, PosEmailSuggestionResult result)
{
    const QString address = email.trimmed();
    if (result.entityFound || !PosEmailAddresses::hasRealVat(result.vat)
        || !PosEmailAddresses::isValidEmailAddress(address)) {
        co_return;
    }
    const QString key = rememberedKey(result.vat);
    const QStringList stored = co_await rememberedAddresses(result.vat);
    // The new address leads and the stored ones follow in their order, without an earlier copy of
    // it. With a, b, c stored, sending to B gives B, a, c, in the newly typed form.
    QJsonArray list{address};
    for (const QString &entry : stored) {
        // Tested before each append, so the list cannot pass the limit: with eight others stored,
        // the new address and the first seven stay and the last one drops out.
        if (list.size() >= maxRemembered) {
            break;
        }
        if (entry.compare(address, Qt::CaseInsensitive) != 0) {
            list.append(entry);
        }
    }
    const QString value = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    co_await plugin<PreferencesStore>().setString(key, value);
}

} // namespace PosEmailSuggestionService
