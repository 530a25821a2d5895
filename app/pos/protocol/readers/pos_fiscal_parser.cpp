#include "pos/protocol/readers/pos_fiscal_parser.h"

#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/readers/pos_nested_payload.h"

#include <QSet>

namespace {

constexpr int kPosFiscalParserMaxDepth = 2;

QStringList posFiscalNames(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names) {
        out.append(QString::fromUtf8(name));
    }
    return out;
}

} // namespace

QString PosFiscalParser::normalizedName(const QString &name)
{
    QString out;
    for (const QChar c : name.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            out.append(c);
        }
    }
    return out;
}

QStringList PosFiscalParser::normalizedKeys(const Row &map)
{
    QStringList out;
    out.reserve(map.size());
    for (const auto &entry : map) {
        out.append(normalizedName(entry.first));
    }
    return out;
}

std::optional<QString> PosFiscalParser::first(const Row &map, const QStringList &names)
{
    return firstIn(map, normalizedKeys(map), names);
}

std::optional<QString> PosFiscalParser::firstIn(const Row &map, const QStringList &keys, const QStringList &names)
{
    for (const QString &name : names) {
        const QString value = map.value(name).trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    QSet<QString> wanted;
    for (const QString &name : names) {
        wanted.insert(normalizedName(name));
    }
    qsizetype i = 0;
    for (const auto &[key, value] : map) {
        if (wanted.contains(keys.at(i++)) && !value.trimmed().isEmpty()) {
            return value.trimmed();
        }
    }
    return std::nullopt;
}

QStringList PosFiscalParser::valuesFor(const Row &map, const QStringList &keys, const QStringList &names)
{
    QStringList values;
    QSet<QString> taken;
    QSet<QString> wanted;
    for (const QString &name : names) {
        wanted.insert(normalizedName(name));
        const QString value = map.value(name);
        if (!taken.contains(name) && map.contains(name) && !value.trimmed().isEmpty()) {
            values.append(value);
            taken.insert(name);
        }
    }
    qsizetype i = 0;
    for (const auto &[key, value] : map) {
        if (wanted.contains(keys.at(i++)) && !taken.contains(key) && !value.trimmed().isEmpty()) {
            values.append(value);
            taken.insert(key);
        }
    }
    return values;
}

std::optional<QString> PosFiscalParser::firstMoney(const Row &map, const QStringList &keys, const QStringList &names)
{
    const QStringList values = valuesFor(map, keys, names);
    for (const QString &value : values) {
        if (PosNumbers::parseMoney(value) > 0) {
            return value.trimmed();
        }
    }
    if (values.isEmpty()) {
        return std::nullopt;
    }
    return values.first().trimmed();
}

std::optional<QString> PosFiscalParser::firstFiscalValue(const Row &map, const QStringList &keys,
                                                        const QStringList &names)
{
    for (const QString &value : valuesFor(map, keys, names)) {
        if (!PosNumbers::isZeroLike(value)) {
            return value.trimmed();
        }
    }
    return std::nullopt;
}

void PosFiscalParser::storeField(Row &map, const QString &name, const QString &text)
{
    const QString old = map.value(name);
    if (!old.trimmed().isEmpty() && (!PosNumbers::isZeroLike(old) || PosNumbers::isZeroLike(text))) {
        return;
    }
    map.insert(name, text);
}

void PosFiscalParser::collectFields(const QString &text, Row &map, int depth)
{
    if (text.trimmed().isEmpty() || depth > kPosFiscalParserMaxDepth) {
        return;
    }
    const XmlTree tree = XmlTree::parse(text);
    for (const XmlTree::Node &element : tree.elements()) {
        const QString name = element.localName().trimmed();
        const QString value = element.trimmedText();
        if (element.isLeaf() && !name.isEmpty() && !value.isEmpty()) {
            storeField(map, name, value);
        }
        if (const auto held = PosNestedPayload::heldDocument(element)) {
            try {
                collectFields(*held, map, depth + 1);
            } catch (const XmlParseError &) {
                // Text that merely looks like XML.
            }
        }
    }
}

Row PosFiscalParser::parseFields(const QString &text)
{
    Row map;
    collectFields(text, map, 0);
    return map;
}

QString PosFiscalParser::customerNameFromFields(const Row &map)
{
    return customerNameIn(map, normalizedKeys(map));
}

QString PosFiscalParser::customerVatFromFields(const Row &map)
{
    return customerVatIn(map, normalizedKeys(map));
}

QString PosFiscalParser::customerNameIn(const Row &map, const QStringList &keys)
{
    return firstIn(map, keys, posFiscalNames({"Nome", "xNome", "XNome", "X_Nome", "Nome_Cliente", "NomeCliente",
                                      "Cliente_Nome", "Nome_Entidade", "NomeEntidade", "Entidade_Nome", "Nome_Talao",
                                      "NomeTalao", "Cliente", "CustomerName"}))
        .value_or(QString());
}

QString PosFiscalParser::customerVatIn(const Row &map, const QStringList &keys)
{
    return firstIn(map, keys, posFiscalNames({"Contribuinte", "Contribuinte_Cliente", "Cliente_Contribuinte", "NIF_Cliente",
                                      "Nif_Cliente", "NIF", "Nif", "CustomerVat"}))
        .value_or(QString());
}

std::optional<QDateTime> PosFiscalParser::parseDate(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty()) {
        return std::nullopt;
    }
    QString iso = value->trimmed();
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    const QDateTime date = QDateTime::fromString(iso, Qt::ISODate);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

PosFiscalData PosFiscalParser::parse(const QString &text)
{
    const Row map = parseFields(text);
    const QStringList keys = normalizedKeys(map);
    PosFiscalData data;
    data.documentNumber = firstIn(map, keys, posFiscalNames({"Numero_Documento", "NumeroDocumento", "Num_Documento",
                                                     "NumDocumento", "DocumentNumber", "InvoiceNo", "InvoiceNumber",
                                                     "No"}));
    data.documentId = firstIn(
        map, keys, posFiscalNames({"Documento", "Documento_Id", "DocumentoID", "DocumentId", "ID_Documento", "IdDocumento"}));
    data.documentType = firstIn(map, keys, posFiscalNames({"Tipo_Documento", "TipoDocumento", "Doc_Type", "DocumentType"}));
    data.series = firstIn(map, keys, posFiscalNames({"Serie", "Series"}));
    data.date = parseDate(
        firstIn(map, keys, posFiscalNames({"Data_Documento", "DataDocumento", "Data_Talao", "Data", "Date", "IssueDate"})));
    data.atcud = firstIn(map, keys, posFiscalNames({"ATCUD", "Atcud", "CodigoATCUD", "Codigo_ATCUD", "ATCUDCodigo",
                                            "ATCUD_Codigo"}));
    data.qrCode = firstFiscalValue(map, keys, posFiscalNames({"QRCode", "QR_Code", "QrCode", "QR", "CodigoQR", "QrData"}));
    data.hash = firstFiscalValue(
        map, keys, posFiscalNames({"Hash", "HASH", "Assinatura", "Signature", "Chave", "ChaveDocumento"}));
    data.uniqueId = firstIn(map, keys, posFiscalNames({"uNike", "UNike", "Unique", "UniqueId"}));
    data.companyName = firstIn(map, keys, posFiscalNames({"Empresa_Nome", "Nome_Empresa", "Nome_Emitente", "Emitente_Nome",
                                                  "Empresa", "CompanyName", "NomeComercial"}));
    data.companyAddress = firstIn(
        map, keys, posFiscalNames({"Morada", "Empresa_Morada", "Morada_Empresa", "Endereco", "Address"}));
    data.companyVat = firstIn(map, keys, posFiscalNames({"NIF_Empresa", "Nif_Empresa", "Empresa_NIF", "Contribuinte_Empresa",
                                                 "NIF", "CompanyVat"}));
    data.companyPhone = firstIn(map, keys, posFiscalNames({"Telefone", "Empresa_Telefone", "Telefone_Empresa", "Phone"}));
    data.companyHeader = firstIn(
        map, keys, posFiscalNames({"Cabecalho", "Cabeçalho", "UE_Empresa_Cabecalho", "Ue_Empresa_Cabecalho",
                             "ue_empresa_cabecalho", "UE.Empresa.Cabecalho", "ue.empresa.cabecalho",
                             "Empresa.Cabecalho", "Empresa_Cabecalho", "Cabecalho_Empresa", "Header"}));
    data.customerName = customerNameIn(map, keys);
    data.customerVat = customerVatIn(map, keys);
    data.notes = firstIn(map, keys, posFiscalNames({"Obs", "Observacao", "Observacoes"}));
    data.netAmount = firstIn(map, keys, posFiscalNames({"Valor_Liquido", "Valor_Incidencia", "Subtotal", "Valor_Subtotal"}));
    data.taxAmount = firstMoney(map, keys, posFiscalNames({"Valor_Impostos", "Valor_Imposto", "Impostos", "IVA"}));
    data.discounts = firstIn(map, keys, posFiscalNames({"Valor_Descontos", "Valor_Desconto", "Descontos"}));
    data.total = firstMoney(map, keys, posFiscalNames({"Valor_Total", "Total", "TotalDocumento"}));
    data.certificationText = firstIn(map, keys, posFiscalNames({"Certificacao", "Texto_Certificacao", "Processado"}));
    data.submissionText = firstIn(map, keys, posFiscalNames({"EnvioAT", "EnviadoAT", "DataEnvioAT", "ComunicacaoAT"}));
    data.fields = map;
    return data;
}
