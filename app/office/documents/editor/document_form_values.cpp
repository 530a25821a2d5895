/*
 * Turns a back-end row into the editor's header fields and lines, and turns those back into the
 * flat rows that are sent. On opening, openValues gives each header field its start value, a
 * server value where there is one and a default otherwise, and then adds the lines, the totals and
 * the duplicate value in that order, since the totals need the lines and the duplicate value needs
 * the total. On sending, values() trims the header and adds the second names, and both saveMap and
 * documentActionMap build on its result.
 */
#include "office/documents/editor/document_form_values.h"

#include "core/numbers/office_number.h"

#include <QHash>

namespace {
QString valueKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The first of `names` the row holds, even blank; none when it holds none of them.
std::optional<QString> formHeldValue(const Row &row, const QStringList &names)
{
    for (const QString &name : names) {
        if (row.contains(name)) {
            return row.value(name);
        }
    }
    return std::nullopt;
}

// Names a field may arrive under, tried before its own.
const QHash<QString, QStringList> &formOtherNames()
{
    // The order inside each list matters, because serverValue takes the first non-blank and tries
    // the field's own name last: a row with "Valor_Total" 120 and "Total" 100 opens with a total
    // of 120.
    static const QHash<QString, QStringList> names{
        {valueKey("Tipo"), {valueKey("Tipo_Documento")}},
        {valueKey("Data"), {valueKey("Data_Documento")}},
        {valueKey("Data_Vencimento"), {valueKey("Vencimento"), valueKey("DataVencimento"), valueKey("Data_Limite_Pagamento")}},
        {valueKey("DescontoGeral1"), {valueKey("Desconto_Geral1")}},
        {valueKey("DescontoGeral2"), {valueKey("Desconto_Geral2")}},
        {valueKey("Sub_Total"), {valueKey("Valor_Debito")}},
        {valueKey("Credito_Total"), {valueKey("Valor_Credito")}},
        {valueKey("IVA_Total"), {valueKey("Valor_Impostos")}},
        {valueKey("Total"), {valueKey("Valor_Total"), valueKey("Valor")}},
        {valueKey("Morada"), {valueKey("Codigo_Morada")}},
        {valueKey("Referencia"), {valueKey("Referencia_Externa")}},
        {valueKey("Codigo_Morada_Carga"), {valueKey("Codigo_Morada_Saida"), valueKey("Morada_Carga"), valueKey("Morada_Saida")}},
        {valueKey("Data_Carga"), {valueKey("Data_Saida"), valueKey("Data_Carga_Saida")}},
        {valueKey("Hora_Carga"), {valueKey("Hora_Saida"), valueKey("Hora_Carga_Saida")}},
        {valueKey("Codigo_Morada_Entrega"),
         {valueKey("Codigo_Morada_Descarga"), valueKey("Morada_Entrega"), valueKey("Morada_Descarga")}},
        {valueKey("Data_Entrega"), {valueKey("Data_Descarga")}},
        {valueKey("Hora_Entrega"), {valueKey("Hora_Descarga")}},
    };
    return names;
}
} // namespace

void DocumentFormValues::setField(const QString &name, const QString &value)
{
    // Compared before the insert, since afterwards the two would always be equal. Writing the same
    // "Total" again does not refill, so a "Duplicata_Valor" set separately survives it.
    const bool totalChanged = name == u"Total" && fields.value(name) != value;
    fields.insert(name, value);
    if (totalChanged) {
        DocumentForm::fillDuplicateValue(*this);
    }
}

namespace DocumentForm {

const QStringList &fieldNames()
{
    // The pieces join into one string, so each but the last must end with a space or two names
    // would fuse. A double space would add an empty name, as split keeps empty parts.
    static const QStringList names = QStringLiteral(
        "Documento Tipo Serie Data Data_Vencimento Entidade Nome Morada Contribuinte Moeda Prazo_Pagamento Vendedor "
        "Referencia DescontoGeral1 DescontoGeral2 Codigo_Morada_Carga Data_Carga Hora_Carga Codigo_Morada_Entrega "
        "Data_Entrega Hora_Entrega Armazem_Saida Armazem_Entrada Modalidade_Frete Estado_Expedicao "
        "Estado_Transportador Estado_Viatura Expedicao Nome_Expeditor Chave Chave_Relacionada Vagao Balsa Navio "
        "Peso_Liquido Peso_Bruto Volumes Numeracao_Volumes Especie Marca CODENT NATTRA Via AEATTipoFactura "
        "Duplicata_Inicio Duplicata_Quantidade Duplicata_Espacamento Duplicata_Protesto Duplicata_Valor "
        "Duplicata_Emissao ComandoTipoDocumentoCopiar ComandoSerieCopiar ComandoNumeroCopiar ComandoMotivoCopiar "
        "ComandoDesconto ComandoValorDesconto ComandoEntidadeDestino Estado_Desembaraco Local_Desembaraco "
        "Exportador DI DI_Data Data_Desembaraco Importacao Exportacao Auto_Facturacao Contabilidade Natureza "
        "Data_Saida_Entrada Hora_Saida_Entrada Formato_Danfe Ambiente Finalidade Tipo_Emissao Versao Motivo "
        "Data_Protesto Adicional_Fisco Adicional_Contribuinte Observacoes Estado Sub_Total Credito_Total "
        "Desconto_Global IVA_Total Total LinhaEAN LinhaProduto LinhaDescricao LinhaQuantidade LinhaPreco "
        "LinhaDesconto LinhaIVA Lacre_Numero Lacre_Quantidade Imposto_Externo Imposto_Externo_Valor "
        "Imposto_Interno Imposto_Interno_Valor Ficheiro_Nome Ficheiro_Tipo Ficheiro_Descricao Pagamento_Data "
        "Pagamento_Forma Pagamento_Valor Pagamento_Conta Pagamento_Numero_Deposito")
                                         .split(QLatin1Char(' '));
    return names;
}

QString serverValue(const Row &row, const QString &field)
{
    // A copy of the list, so the append leaves the shared table alone. A field without other names
    // gets an empty list and is looked up under its own name.
    QStringList names = formOtherNames().value(field);
    names.append(field);
    return row.firstNonBlank(names).trimmed();
}

QString startValue(const Row &row, const QString &field, bool isNew, const QDate &today)
{
    // A non-blank server value wins over every default below, for new and existing documents
    // alike.
    const QString found = serverValue(row, field);
    if (!found.isEmpty()) {
        return found;
    }
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // The default applies only when the row holds none of the names. A name held blank gives its
    // blank: a row with an empty "Moeda" opens without a currency, while a row that lacks "Moeda"
    // opens with EUR.
    const auto held = [&row](const QStringList &names, const QString &otherwise) {
        return formHeldValue(row, names).value_or(otherwise);
    };
    // The first name held decides even if blank, so an empty "Numero" hides a filled "Codigo".
    if (field == u"Documento") {
        return held({valueKey("Numero"), valueKey("Codigo")}, {});
    }
    if (field == u"Nome") {
        return held({valueKey("Cliente"), valueKey("Fornecedor")}, {});
    }
    if (field == u"Data") {
        return held({valueKey("Data_Documento")}, isNew ? day : QString());
    }
    // Only a new document gets today as its due date and "Aberto" as its state. An existing one
    // that lacks them shows them empty, so opening it does not invent data.
    if (field == u"Data_Vencimento" || field == u"Estado") {
        const QString otherwise = field == u"Estado" ? valueKey("Aberto") : day;
        return held({field}, isNew ? otherwise : QString());
    }
    if (field == u"Tipo") {
        return held({valueKey("Tipo_Documento"), valueKey("Tipo")}, {});
    }
    if (field == u"Moeda") {
        return held({valueKey("Moeda")}, valueKey("EUR"));
    }
    // Today for existing documents too, whenever the row brings no payment date.
    if (field == u"Pagamento_Data") {
        return day;
    }
    if (field == u"Total") {
        return held({valueKey("Valor")}, {});
    }
    // These defaults do not depend on isNew. A field that is not named here or above starts empty.
    static const QHash<QString, QString> fixed{{valueKey("Duplicata_Quantidade"), valueKey("2")},
                                               {valueKey("Duplicata_Espacamento"), valueKey("15")},
                                               {valueKey("Duplicata_Protesto"), valueKey("4")}};
    return fixed.value(field);
}

DocumentFormValues openValues(const Row &row, bool isNew, const QDate &today)
{
    DocumentFormValues out;
    for (const QString &name : fieldNames()) {
        out.fields.insert(name, startValue(row, name, isNew, today));
    }
    // The office's decimal mark in the fields the clerk types percentages in; sent back with a point.
    for (const char *discount : {"DescontoGeral1", "DescontoGeral2"}) {
        // Runs after the loop because it rewrites the start values in place; values() puts the
        // point back under the second names.
        const QString name = valueKey(discount);
        out.fields.insert(name, OfficeNumber::editableText(out.field(name)));
    }
    out.lines = extractLines(row);
    // Needs "Data" already filled. A new document with neither date starts its duplicates today,
    // because "Data" has defaulted to today by now.
    if (out.field(valueKey("Duplicata_Inicio")).isEmpty()) {
        out.fields.insert(valueKey("Duplicata_Inicio"), out.field(valueKey("Data")));
    }
    // An existing document keeps the totals its row brought; a new one has them worked out from
    // the lines just extracted.
    if (isNew) {
        recalculateTotals(out);
    }
    // Last, because it reads the final "Total". It replaces any "Duplicata_Valor" the row carried.
    fillDuplicateValue(out);
    return out;
}

void fillDuplicateValue(DocumentFormValues &values)
{
    const QString total = values.field(valueKey("Total")).trimmed();
    values.fields.insert(valueKey("Duplicata_Valor"),
                         total.isEmpty() ? QString() : OfficeNumber::editorMoney(OfficeNumber::editorNumber(total)));
}

Row values(const DocumentFormValues &form)
{
    Row out;
    for (const QString &name : fieldNames()) {
        QString value = form.field(name).trimmed();
        // Weights and volumes may be typed with a decimal comma: "12,5" goes out as "12.5".
        if (name == u"Peso_Liquido" || name == u"Peso_Bruto" || name == u"Volumes") {
            value.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        out.insert(name, value);
    }
    // Reads from `out` and not from the form, so the second name gets the trimmed value; it must
    // therefore run after the loop. With `point`, only the copy changes: a "DescontoGeral1" of
    // "5,5" stays so under its own name and goes out as "5.5" under "Desconto_Geral1".
    const auto copy = [&out](const char *name, const char *from, bool point) {
        QString value = out.value(valueKey(from));
        if (point) {
            value.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        out.insert(valueKey(name), value);
    };
    copy("Tipo_Documento", "Tipo", false);
    copy("Data_Documento", "Data", false);
    copy("Codigo_Morada", "Morada", false);
    copy("Referencia_Externa", "Referencia", false);
    copy("Desconto_Geral1", "DescontoGeral1", true);
    copy("Desconto_Geral2", "DescontoGeral2", true);
    return out;
}

Row saveMap(const DocumentFormValues &form)
{
    Row out = values(form);
    // Tells the reader of the row how many numbered lines follow; it is 0 when there are none.
    out.insert(valueKey("Total_Linhas"), QString::number(form.lines.size()));
    for (qsizetype i = 0; i < form.lines.size(); ++i) {
        // Numbers start at 1 and follow the order of the lines, so "LinhaX" in the second line
        // would go out as "LinhaX_2". Line values are sent as they stand, without the header's
        // trim.
        const QString suffix = QLatin1Char('_') + QString::number(i + 1);
        for (const Row::Entry &entry : form.lines.at(i)) {
            out.insert(entry.first + suffix, entry.second);
        }
    }
    return out;
}

Row documentActionMap(const DocumentFormValues &form, const QString &number, const std::optional<QString> &reason)
{
    Row out = values(form);
    // Replaces the number from the form, so the action applies to the document the caller names.
    // The lines are not sent.
    out.insert(valueKey("Documento"), number);
    // Without a reason the form's own "Motivo" stays in the row; an empty reason that is given
    // overwrites it.
    if (reason) {
        out.insert(valueKey("Motivo"), *reason);
    }
    return out;
}

} // namespace DocumentForm
