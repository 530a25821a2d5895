/*
 * Builds the address of a fiscal print and collects the e-mail addresses that go with it.
 * fiscalPrintUri works from the descriptor alone, while loadFiscalEmailRecipients awaits `query`
 * for one document after another. A read that throws, or a document without an entity, ends the
 * whole collection, so the caller gets a full list or an exception.
 */
#include "office/print/fiscal_print.h"

#include "core/errors/keyed_error.h"
#include "office/print/document_print.h"
#include "office/print/print_address.h"
#include "platform/errors/format_error.h"

#include <QSet>

QUrl fiscalPrintUri(const Row &descriptor)
{
    const QUrl server = PrintAddress::checkedServer(descriptor);
    const QByteArray serverPath = server.path(QUrl::FullyEncoded).toUtf8();
    const QByteArray path = serverPath.isEmpty() || serverPath == "/" ? QByteArray("/login.aspx") : serverPath;

    const QString documentReport = descriptor.value(QStringLiteral("Relatorio_Documento"));
    // A filled Relatorio_Documento wins over the fiscal forms. It takes the place of Relatorio in
    // a copy of the row, and the document rules then apply: Documento and Tipo_Documento are
    // required, and a blank language becomes "EN".
    if (!documentReport.trimmed().isEmpty()) {
        Row forDocument = descriptor;
        forDocument.insert(QStringLiteral("Relatorio"), documentReport);
        return PrintAddress::compose(server, path, documentPrintParameters(forDocument));
    }

    Row parameters{{QStringLiteral("m"), QStringLiteral("fiscal")}};
    const QString document = descriptor.value(QStringLiteral("Documento")).trimmed();
    if (!document.isEmpty()) {
        parameters.insert(QStringLiteral("m"), QStringLiteral("fiscal-document"));
        parameters.insert(QStringLiteral("d"), document);
    }
    // No "EN" default here: the language is required like the rest.
    const QList<std::pair<QString, QString>> sent{
        {QStringLiteral("s"), QStringLiteral("Sessao")},     {QStringLiteral("e"), QStringLiteral("Empresa")},
        {QStringLiteral("u"), QStringLiteral("Utilizador")}, {QStringLiteral("p"), QStringLiteral("Pais")},
        {QStringLiteral("c"), QStringLiteral("Codigo_Lingua")}, {QStringLiteral("r"), QStringLiteral("Relatorio")}};
    for (const auto &[name, field] : sent) {
        PrintAddress::requireFields(descriptor, {field});
        parameters.insert(name, descriptor.value(field).trimmed());
    }
    return PrintAddress::compose(server, path, parameters);
}

QCoro::Task<QStringList> loadFiscalEmailRecipients(Row descriptor, DocumentQuery query)
{
    // The presence of Documentos decides, not its content: a blank one does not fall back to
    // Documento and ends in printNoDocument.
    const QString listed = descriptor.contains(QStringLiteral("Documentos")) ? descriptor.value(QStringLiteral("Documentos"))
                                                                             : descriptor.value(QStringLiteral("Documento"));
    QStringList numbers;
    for (const QString &part : listed.split(QLatin1Char(','))) {
        const QString number = part.trimmed();
        // Blanks and repeats are dropped and the first order is kept: "12, ,7,12" gives 12 and 7.
        if (!number.isEmpty() && !numbers.contains(number)) {
            numbers.append(number);
        }
    }
    if (numbers.isEmpty()) {
        throw KeyedError<FormatError>(QStringLiteral("printNoDocument"));
    }

    QStringList collected;
    QSet<QString> entitiesRead;
    for (const QString &number : numbers) {
        const Rows rows = co_await query(QStringLiteral("Fiscal.Document.Print.Query"), number);
        const QString entity = rows.isEmpty() ? QString() : rows.constFirst().value(QStringLiteral("Entidade")).trimmed();
        // Covers both an empty reply and a blank Entidade, so constFirst below has a row to read.
        if (entity.isEmpty()) {
            throw KeyedError<FormatError>(QStringLiteral("printNoEntity"));
        }
        const QString userEmail = rows.constFirst().value(QStringLiteral("E_Mail_Utilizador"));
        // Added before the skip below, so that a skipped document still brings its user address.
        // Three documents with entities 5, 5 and 0 add three user addresses but read entity 5
        // once.
        collected.append(userEmail);
        // "0" is the document without a named entity.
        if (entity == u"0" || entitiesRead.contains(entity)) {
            continue;
        }
        entitiesRead.insert(entity);
        collected += co_await loadDocumentEmailRecipients(number, entity, query, userEmail);
    }
    co_return documentEmailRecipients(collected);
}
