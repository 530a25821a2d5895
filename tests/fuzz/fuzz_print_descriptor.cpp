// Print descriptors read from a reply: every builder either refuses with a FormatError or
// builds an https address whose parameters come in their order and read back to the values.
#include "fuzz_input.h"

#include "core/client/quenzor_service.h"
#include "office/print/document_print.h"
#include "office/print/fiscal_print.h"
#include "platform/data/xml_document.h"
#include "platform/errors/format_error.h"

#include <QUrl>

namespace {

// The query of `address` as name/value pairs, form-decoded.
QList<std::pair<QString, QString>> readBack(const QUrl &address)
{
    QList<std::pair<QString, QString>> out;
    const QByteArray encoded = address.toEncoded();
    // Without a '?' indexOf gives -1 and the whole address is taken as the query; the check on the
    // next line reports that case.
    const QByteArray query = encoded.mid(encoded.indexOf('?') + 1);
    FuzzInput::require(encoded.contains('?'), "a built address has a query");
    // Splitting comes before decoding, so an '&' inside a value must arrive as %26 or it would
    // start a new pair.
    for (QByteArray pair : query.split('&')) {
        // Plus signs become spaces before the percent decoding: "a+b%2Bc" reads as "a b+c", while
        // the other order would lose the real plus.
        pair.replace('+', ' ');
        const qsizetype equals = pair.indexOf('=');
        // "x=" passes with an empty value; "=x" and a bare "x" do not.
        FuzzInput::require(equals > 0, "every parameter has a name and a value");
        out.append({QUrl::fromPercentEncoding(pair.left(equals)), QUrl::fromPercentEncoding(pair.mid(equals + 1))});
    }
    return out;
}

// The trimmed language code, or "EN" when it is blank: " PT " gives "PT".
QString language(const Row &row)
{
    const QString c = row.value(QStringLiteral("Codigo_Lingua")).trimmed();
    return c.isEmpty() ? QStringLiteral("EN") : c;
}

// Runs one builder on the row and accepts a FormatError as a refusal. An address that is built
// must match the expected pairs as a list, so a missing, extra, repeated or reordered parameter
// fails.
void check(const Row &row, const std::function<QUrl(const Row &)> &build,
           const QList<std::pair<QString, QString>> &expected)
{
    QUrl address;
    try {
        address = build(row);
    } catch (const FormatError &) {
        return;
    }
    FuzzInput::require(address.isValid() && address.scheme() == u"https" && !address.host().isEmpty(),
                       "a built address is https with a host");
    FuzzInput::require(address.userInfo().isEmpty() && !address.hasFragment(), "no user information, no fragment");
    FuzzInput::require(readBack(address) == expected, "the parameters read back in order to the descriptor's values");
}

} // namespace

// Works out the expected parameters from the row itself, apart from the builders, and compares all
// three addresses with them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto document =
        XmlDocument::parseUtf8(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document) {
        return 0;
    }
    for (const Row &row : QuenzorService::rows(*document, QStringLiteral("Empresa"))) {
        // v gives the field as it stands and t gives it trimmed; which one is used below is part
        // of what is checked, since " 12 " and "12" are different parameters.
        const auto v = [&row](const char *field) { return row.value(QString::fromLatin1(field)); };
        const auto t = [&row](const char *field) { return row.value(QString::fromLatin1(field)).trimmed(); };
        check(row, documentPrintUri,
              {{"s", v("Sessao")}, {"e", v("Empresa")}, {"t", v("Tipo_Documento")}, {"d", v("Documento")},
               {"p", v("Pais")}, {"c", language(row)}, {"r", v("Relatorio")}});
        // Blank gives "EN" here as well, but a code that is present keeps its spaces, unlike in
        // language().
        check(row, debtPrintUri,
              {{"m", "debt"}, {"c", t("Codigo_Lingua").isEmpty() ? QStringLiteral("EN") : v("Codigo_Lingua")},
               {"s", t("Sessao")}, {"e", t("Empresa")}, {"p", t("Pais")}, {"u", t("Utilizador")},
               {"ent", t("Entidade")}, {"i", t("Data_Inicio")}, {"f", t("Data_Fim")}, {"moeda", t("Moeda")},
               {"morada", t("Morada")}});
        QList<std::pair<QString, QString>> fiscal;
        // A Relatorio_Documento that is not blank selects the same parameters as the document
        // print, with that report as "r".
        if (!t("Relatorio_Documento").isEmpty()) {
            fiscal = {{"s", v("Sessao")}, {"e", v("Empresa")}, {"t", v("Tipo_Documento")}, {"d", v("Documento")},
                      {"p", v("Pais")}, {"c", language(row)}, {"r", v("Relatorio_Documento")}};
        } else {
            // With Documento "12" the list starts m=fiscal-document, d=12; with a blank one it
            // starts m=fiscal and has no "d" at all.
            fiscal = {{"m", t("Documento").isEmpty() ? QStringLiteral("fiscal") : QStringLiteral("fiscal-document")}};
            if (!t("Documento").isEmpty()) {
                fiscal.append({"d", t("Documento")});
            }
            // The language has no "EN" fallback in this form: a blank code is expected as an empty
            // "c".
            fiscal += {{"s", t("Sessao")}, {"e", t("Empresa")}, {"u", t("Utilizador")},
                       {"p", t("Pais")}, {"c", t("Codigo_Lingua")}, {"r", t("Relatorio")}};
        }
        check(row, fiscalPrintUri, fiscal);
    }
    return 0;
}
