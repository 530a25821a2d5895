/*
 * Holds the fixed tables and value rules behind the repair page: which operation reads and writes
 * each section, which keys may be seen, and how keys and values are worded. The functions that
 * return references hand out function-local statics, built on first call and constant afterwards.
 * Nothing is sent from here; the functions describe requests or reshape values. A form's starting
 * values come from formValues(), which lays ids() over the header and the chosen row.
 */
#include "repair/repairs/kivo_repair_sections.h"

#include "core/numbers/office_number.h"

#include <QHash>
#include <QSet>

namespace KivoRepairSections {

// The list is indexed by chip number, so its entries have to follow the order of the Chip enum and
// number chipCount; moving one alone would pair a chip with another section's operations.
const Section &section(int chip)
{
    static const QList<Section> sections{
        {QStringLiteral("Dados gerais"), QStringLiteral("Read"),
         {QStringLiteral("Update"), QStringLiteral("Alterar reparação")},
         QStringLiteral("Alterar")},
        {QStringLiteral("Ordem de serviço"), QStringLiteral("Order.Read"), {}, {}},
        {QStringLiteral("Credenciais"), QStringLiteral("Credential.Query"),
         {QStringLiteral("Credential.Create"), QStringLiteral("Adicionar credencial")},
         QStringLiteral("Adicionar credencial")},
        {QStringLiteral("Ações"), QStringLiteral("Action.Query"), {}, {}},
        {QStringLiteral("Produtos"), QStringLiteral("Product.Query"),
         {QStringLiteral("Line.Create"), QStringLiteral("Adicionar linha")},
         QStringLiteral("Adicionar linha")},
        {QStringLiteral("Serviços"), QStringLiteral("Service.Query"),
         {QStringLiteral("Line.Create"), QStringLiteral("Adicionar linha")},
         QStringLiteral("Adicionar linha")},
        {QStringLiteral("Variáveis"), QStringLiteral("Variable.Query"),
         {QStringLiteral("Variable.Create"), QStringLiteral("Adicionar variável")},
         QStringLiteral("Adicionar variável")},
        {QStringLiteral("Ficheiros"), QStringLiteral("File.Query"), {}, {}},
    };
    // An out-of-range chip is pulled to the nearest end instead of failing in at(): -3 gives entry
    // 0, the general data, and 12 gives entry 7, the files.
    return sections.at(qBound(0, chip, chipCount - 1));
}

const QList<Write> &commands()
{
    static const QList<Write> list{
        {QStringLiteral("Document.Create"), QStringLiteral("Criar documento")},
        {QStringLiteral("Move"), QStringLiteral("Mover reparação")},
        {QStringLiteral("Transfer"), QStringLiteral("Passar reparação")},
        {QStringLiteral("Email.Send"), QStringLiteral("Enviar email")},
    };
    return list;
}

// Kept apart from section() because the actions entry there has an empty write: that chip has no
// button, and an action is changed from its row.
Write actionEdit()
{
    return {QStringLiteral("Action.Save"), QStringLiteral("Alterar ação")};
}

// The repair number goes out under two keys, and the customer as "-1", which formValues() treats
// as no customer chosen.
Row ids(const QString &repairId)
{
    return Row{{QStringLiteral("Reparacao"), repairId},
               {QStringLiteral("KIVO"), repairId},
               {QStringLiteral("Entidade"), QStringLiteral("-1")}};
}

// The match is exact and case-sensitive, so a key new to the rows is shown unless it is added
// here. Utilizador is hidden, while Utilizador_Conta passes and gets the caption "Utilizador".
bool visible(const QString &key)
{
    static const QSet<QString> never{QStringLiteral("Empresa"),  QStringLiteral("Sessao"),
                                     QStringLiteral("Utilizador"), QStringLiteral("Senha"),
                                     QStringLiteral("Password"), QStringLiteral("UserID"),
                                     QStringLiteral("Codigo_Lingua"),
                                     // The change stamp is for the next save, not for reading.
                                     QStringLiteral("Alterado")};
    return !never.contains(key);
}

QString caption(const QString &key)
{
    // The names the workshop reads; a field the table does not know keeps its name, spaced.
    static const QHash<QString, QString> names{
        {QStringLiteral("Reparacao"), QStringLiteral("Reparação")},
        {QStringLiteral("KIVO"), QStringLiteral("N.º de serviço")},
        {QStringLiteral("Entidade"), QStringLiteral("Cliente")},
        {QStringLiteral("Nome"), QStringLiteral("Nome do cliente")},
        {QStringLiteral("Descricao"), QStringLiteral("Descrição")},
        {QStringLiteral("Marca"), QStringLiteral("Marca")},
        {QStringLiteral("Modelo"), QStringLiteral("Modelo")},
        {QStringLiteral("Serie"), QStringLiteral("Número de série / IMEI")},
        {QStringLiteral("Estado"), QStringLiteral("Estado")},
        {QStringLiteral("Descricao_Estado"), QStringLiteral("Descrição do estado")},
        {QStringLiteral("Data_Inicio"), QStringLiteral("Data de entrada")},
        {QStringLiteral("Data_Fim"), QStringLiteral("Previsão de entrega")},
        {QStringLiteral("Codigo_MM"), QStringLiteral("Marca e modelo")},
        {QStringLiteral("SLA"), QStringLiteral("Prazo de serviço")},
        {QStringLiteral("Condicao"), QStringLiteral("Condição do equipamento")},
        {QStringLiteral("Orcamento"), QStringLiteral("Orçamento máximo (€)")},
        {QStringLiteral("Urgente"), QStringLiteral("Urgente")},
        {QStringLiteral("Garantia"), QStringLiteral("Em garantia")},
        {QStringLiteral("GarantiaProva"), QStringLiteral("Prova de garantia")},
        {QStringLiteral("Posicao"), QStringLiteral("Posição")},
        {QStringLiteral("Tecnico"), QStringLiteral("Técnico")},
        {QStringLiteral("Observacoes"), QStringLiteral("Observações")},
        {QStringLiteral("Servico"), QStringLiteral("Serviço")},
        {QStringLiteral("Utilizador_Conta"), QStringLiteral("Utilizador")},
        {QStringLiteral("Comentarios"), QStringLiteral("Comentários")},
        {QStringLiteral("Accao"), QStringLiteral("Ação")},
        {QStringLiteral("Data"), QStringLiteral("Registo")},
        {QStringLiteral("Data_Prevista"), QStringLiteral("Data prevista")},
        {QStringLiteral("Data_Conclusao"), QStringLiteral("Concluída em")},
        {QStringLiteral("Minutos"), QStringLiteral("Minutos")},
        {QStringLiteral("Efectuar"), QStringLiteral("Efetuada")},
        {QStringLiteral("Texto"), QStringLiteral("Notas")},
        {QStringLiteral("Artigo"), QStringLiteral("Artigo")},
        {QStringLiteral("Descricao_Linha"), QStringLiteral("Descrição")},
        {QStringLiteral("Quantidade"), QStringLiteral("Quantidade")},
        {QStringLiteral("Preco"), QStringLiteral("Preço (€)")},
        {QStringLiteral("Desconto"), QStringLiteral("Desconto (%)")},
        {QStringLiteral("Substitui"), QStringLiteral("Substitui peça")},
        {QStringLiteral("Variavel"), QStringLiteral("Variável")},
        {QStringLiteral("Valor"), QStringLiteral("Valor")},
        {QStringLiteral("Visivel"), QStringLiteral("Visível para o cliente")},
        {QStringLiteral("Ficheiro"), QStringLiteral("Ficheiro")},
    };
    const auto found = names.constFind(key);
    if (found != names.cend()) {
        return *found;
    }
    // A key such as Data_Extra.Nota ends here and reads "Data Extra Nota"; its letter case stays
    // as it came.
    QString out = key;
    out.replace(QLatin1Char('_'), QLatin1Char(' '));
    out.replace(QLatin1Char('.'), QLatin1Char(' '));
    return out;
}

// The whole text is compared, in any letter case, so "True" becomes "Sim"; other text, "1", "0"
// and empty included, comes back unchanged.
QString valueText(const QString &value)
{
    // Yes/no as the workshop says it.
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Sim");
    }
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Não");
    }
    return value;
}

QString valueText(const QString &key, const QString &value)
{
    // Amounts with their two decimals; a quantity or a rate with the decimals it has.
    static const QSet<QString> amounts{QStringLiteral("Preco"), QStringLiteral("Orcamento"), QStringLiteral("Total")};
    static const QSet<QString> counts{QStringLiteral("Quantidade"), QStringLiteral("Desconto")};
    const bool amount = amounts.contains(key);
    // Keys outside both sets are never parsed, so a serial number made of digits keeps its exact
    // text, leading zeros included.
    if (!amount && !counts.contains(key)) {
        return valueText(value);
    }
    const std::optional<OfficeNumber::Decimal> number = OfficeNumber::parsePoint(value);
    if (!number) {
        return valueText(value);
    }
    // Trailing zeros are cut from a copy, only to count the decimals worth showing. Quantidade
    // "2.500" has the fraction "500", cut to "5", so one decimal is kept; "3.000" is cut to
    // nothing and shows none. An amount ignores this count and takes two, so Preco "14.5" reads
    // "14,50".
    QString fraction = number->fraction;
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    return OfficeNumber::format(*number, amount ? 2 : int(fraction.size()));
}

const QStringList &codedFields()
{
    static const QStringList fields{QStringLiteral("Estado"), QStringLiteral("SLA"), QStringLiteral("Condicao"),
                                    QStringLiteral("Codigo_MM"), QStringLiteral("Posicao")};
    return fields;
}

Row formValues(const Row &header, const Row *row, const QString &repairId)
{
    Row values = header;
    if (row) {
        for (const auto &[key, value] : *row) {
            values.insert(key, value);
        }
    }
    // The repair's own customer stays chosen: a change never asks for it again.
    const QString customer = values.value(QStringLiteral("Entidade")).trimmed();
    // The customer has to be read before this loop, because ids() carries "-1" for Entidade and
    // would wipe it. With "120" in the header and no Entidade in the row, the loop writes "-1" and
    // the step below puts "120" back.
    for (const auto &[key, value] : ids(repairId)) {
        values.insert(key, value);
    }
    // An empty customer or "-1" is not restored, so the form then opens with the "-1" from ids().
    if (!customer.isEmpty() && customer != u"-1") {
        values.insert(QStringLiteral("Entidade"), customer);
    }
    return values;
}

} // namespace KivoRepairSections
