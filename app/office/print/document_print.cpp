/*
 * Turns a print descriptor row into the https address of an office document or of a debt
 * statement. The server is checked first, then the required fields, and PrintAddress::compose
 * joins the pieces last, so a descriptor that fails a check yields no address. The document
 * parameters are gathered in one function because fiscalPrintUri needs them too, through
 * documentPrintParameters, on a path of its own.
 */
#include "office/print/document_print.h"

#include "office/print/print_address.h"

namespace {

Row documentParameters(const Row &descriptor)
{
    // Codigo_Lingua is left out of this check because a blank one becomes "EN" below.
    PrintAddress::requireFields(descriptor, {QStringLiteral("Relatorio"), QStringLiteral("Empresa"),
                                             QStringLiteral("Documento"), QStringLiteral("Tipo_Documento"),
                                             QStringLiteral("Pais"), QStringLiteral("Sessao")});
    const QString language = descriptor.value(QStringLiteral("Codigo_Lingua")).trimmed();
    // Sent as the row holds them: only the language is trimmed.
    return Row{{QStringLiteral("s"), descriptor.value(QStringLiteral("Sessao"))},
               {QStringLiteral("e"), descriptor.value(QStringLiteral("Empresa"))},
               {QStringLiteral("t"), descriptor.value(QStringLiteral("Tipo_Documento"))},
               {QStringLiteral("d"), descriptor.value(QStringLiteral("Documento"))},
               {QStringLiteral("p"), descriptor.value(QStringLiteral("Pais"))},
               {QStringLiteral("c"), language.isEmpty() ? QStringLiteral("EN") : language},
               {QStringLiteral("r"), descriptor.value(QStringLiteral("Relatorio"))}};
}

} // namespace

Row documentPrintParameters(const Row &descriptor)
{
    // Called only for its exception: the returned server is dropped, but a bad one is refused here
    // as in documentPrintUri.
    PrintAddress::checkedServer(descriptor);
    return documentParameters(descriptor);
}

QUrl documentPrintUri(const Row &descriptor)
{
    const QUrl server = PrintAddress::checkedServer(descriptor);
    // The path is taken fully encoded because compose joins it to the address as raw bytes.
    return PrintAddress::compose(server, server.path(QUrl::FullyEncoded).toUtf8(), documentParameters(descriptor));
}

QUrl debtPrintUri(const Row &descriptor)
{
    const QUrl server = PrintAddress::checkedServer(descriptor);
    const QString language = descriptor.value(QStringLiteral("Codigo_Lingua"));
    Row parameters{{QStringLiteral("m"), QStringLiteral("debt")},
                   {QStringLiteral("c"), language.trimmed().isEmpty() ? QStringLiteral("EN") : language}};
    const QList<std::pair<QString, QString>> sent{
        {QStringLiteral("s"), QStringLiteral("Sessao")},         {QStringLiteral("e"), QStringLiteral("Empresa")},
        {QStringLiteral("p"), QStringLiteral("Pais")},           {QStringLiteral("u"), QStringLiteral("Utilizador")},
        {QStringLiteral("ent"), QStringLiteral("Entidade")},     {QStringLiteral("i"), QStringLiteral("Data_Inicio")},
        {QStringLiteral("f"), QStringLiteral("Data_Fim")},       {QStringLiteral("moeda"), QStringLiteral("Moeda")},
        {QStringLiteral("morada"), QStringLiteral("Morada")}};
    // Each pair is the query name, then the descriptor field. One check per turn means the error
    // names the first blank field in this order. A Moeda of " EUR " is sent as "EUR".
    for (const auto &[name, field] : sent) {
        PrintAddress::requireFields(descriptor, {field});
        parameters.insert(name, descriptor.value(field).trimmed());
    }
    return PrintAddress::compose(server, server.path(QUrl::FullyEncoded).toUtf8(), parameters);
}
