/*
 * Gathers candidate addresses for a document in steps that depend on each other: the entity code
 * first, then the entity's row and its contacts, then the contact methods. The addresses found in
 * these replies, followed by the user's own, pass through one filter that checks, trims and
 * removes repeats. The loader takes its arguments by value, so they live in the coroutine across
 * its waits.
 */
#include "office/print/document_email_recipients.h"

#include "core/errors/keyed_error.h"
#include "platform/async/when_all.h"
#include "platform/errors/format_error.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace {

bool isAddressField(const QString &name)
{
    // Case and underscores do not count: "E_Mail" becomes "email" and matches.
    const QString key = name.toLower().remove(QLatin1Char('_'));
    return key.contains(QStringLiteral("email")) || key == u"mail" || key == u"numero";
}

// A read as a task of its own, so that a callback failing before it could start still fails
// only that read, after the reads started beside it.
QCoro::Task<Rows> startRead(DocumentQuery query, QString action, QString text)
{
    co_return co_await query(std::move(action), std::move(text));
}

} // namespace

bool isSingleDocumentEmail(const QString &text)
{
    static const QRegularExpression single(
        QRegularExpression::anchoredPattern(QStringLiteral("[^\\s@,;<>]+@[^\\s@,;<>]+\\.[^\\s@,;<>]+")),
        QRegularExpression::UseUnicodePropertiesOption);
    return text.size() <= 254 && single.match(text).hasMatch();
}

QStringList documentEmailRecipients(const QStringList &texts)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &text : texts) {
        const QString address = text.trimmed();
        if (!isSingleDocumentEmail(address)) {
            continue;
        }
        const QString key = address.toLower();
        if (!seen.contains(key)) {
            seen.insert(key);
            out.append(address);
        }
    }
    return out;
}

QStringList emailsInRows(const Rows &rows)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList pieces;
    for (const Row &row : rows) {
        for (const auto &[name, value] : row) {
            if (isAddressField(name)) {
                pieces += value.split(separators, Qt::SkipEmptyParts);
            }
        }
    }
    return documentEmailRecipients(pieces);
}

QCoro::Task<QStringList> loadDocumentEmailRecipients(QString document, QString entity, DocumentQuery query,
                                                     QString userEmail)
{
    entity = entity.trimmed();
    if (entity.isEmpty()) {
        const Rows read = co_await query(QStringLiteral("Document.Read"), document);
        // No rows and a blank "Entidade" both leave the entity empty, which ends in the keyed
        // error below.
        entity = read.isEmpty() ? QString() : read.constFirst().value(QStringLiteral("Entidade")).trimmed();
    }
    if (entity.isEmpty()) {
        throw KeyedError<FormatError>(QStringLiteral("printNoEntity"));
    }

    std::vector<QCoro::Task<Rows>> first;
    // The order matters: the replies are read by position, 0 for the entity and 1 for its
    // contacts.
    first.push_back(startRead(query, QStringLiteral("Entity.Read"), entity));
    first.push_back(startRead(query, QStringLiteral("Entity.Contact.Query"), entity));
    const QList<Rows> entityAndContacts = co_await Async::whenAll(std::move(first));

    std::vector<QCoro::Task<Rows>> methods;
    for (const Row &contact : entityAndContacts.at(1)) {
        const QString code = contact.value(QStringLiteral("Contacto"));
        if (!code.trimmed().isEmpty()) {
            // The query text joins both codes, as in "12|3". The contact code goes in as it was
            // read; trimming serves only to skip blank ones.
            methods.push_back(startRead(query, QStringLiteral("Entity.ContactMethod.Query"), entity + QLatin1Char('|') + code));
        }
    }
    const QList<Rows> methodReplies = co_await Async::whenAll(std::move(methods));

    QStringList collected = emailsInRows(entityAndContacts.at(0));
    for (const Rows &reply : methodReplies) {
        collected += emailsInRows(reply);
    }
    // The user's address comes last, so an equal one from the entity or a contact keeps its
    // earlier place and spelling.
    collected.append(userEmail);
    // emailsInRows() removes repeats within one reply only; this pass removes those between
    // replies and checks the user's address.
    co_return documentEmailRecipients(collected);
}
