/*
 * Turns a row of the documents list into a delete request and demands proof in the reply. The
 * request's query text and its "Documento" field both come from quenzorDocumentId, so they agree.
 */
#include "office/documents/document_delete.h"

#include "core/errors/quenzor_exception.h"

#include <QRegularExpression>

QString quenzorDocumentId(const Row &row)
{
    return row.firstNonBlank({QStringLiteral("Documento"), QStringLiteral("Numero"), QStringLiteral("Codigo")}).trimmed();
}

Row documentDeleteFields(const Row &row)
{
    Row fields{{QStringLiteral("Documento"), quenzorDocumentId(row)}};
    QString stamp = row.value(QStringLiteral("Data_Alteracao")).trimmed();
    if (stamp.isEmpty()) {
        // Anchored at the start only, so whatever follows the seconds is accepted; a date without
        // a time does not match, and no stamp is sent.
        static const QRegularExpression withTime(
            QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}:[0-9]{2}"));
        const QString date = row.value(QStringLiteral("Data")).trimmed();
        if (withTime.match(date).hasMatch()) {
            // Fractions of seconds and zone suffixes are dropped.
            stamp = date.left(19);
            // Index 10 follows the ten characters of the date; a "T" there becomes a space.
            stamp[10] = QLatin1Char(' ');
        }
    }
    if (!stamp.isEmpty()) {
        fields.insert(QStringLiteral("Data_Alteracao"), stamp);
    }
    return fields;
}

QCoro::Task<void> deleteQuenzorDocument(Row row, DocumentExecute execute)
{
    // Leading zeros fail too: "120" passes, while "0", "012" and "A12" do not.
    static const QRegularExpression positive(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]*")));
    const QString id = quenzorDocumentId(row);
    if (!positive.match(id).hasMatch()) {
        throw QuenzorException(QStringLiteral("DOCUMENT_DELETE_INVALID"), QStringLiteral("SERVICE_ERROR"), false);
    }
    const Rows reply = co_await execute(QStringLiteral("Document.Delete"), id, documentDeleteFields(row));
    // An empty reply, or one about another number, ends in the throw below.
    for (const Row &answer : reply) {
        if (answer.value(QStringLiteral("Documento")) == id && answer.value(QStringLiteral("Eliminado")) == u"1") {
            co_return;
        }
    }
    throw QuenzorException(QStringLiteral("DOCUMENT_DELETE_NOT_CONFIRMED"), QStringLiteral("SERVICE_ERROR"), false);
}
