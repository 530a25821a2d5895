/*
 * Holds the fixed tables behind the repair screen's sections and commands, and small helpers that
 * prepare field names and form values. The tables are static and handed out by reference, so they
 * are built on first use and stay valid for callers. formValues joins the header, an optional row
 * and the result of ids() into one set of values.
 */
#include "screens/service/kivo/kivo_repair_sections.h"

#include <QSet>

namespace KivoRepairSections {

// The position in the list is the chip number, so reordering entries changes what a chip shows.
// Sections with empty braces at the end have no write command or button text.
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
    // A chip out of range is pulled to the nearest end: -1 gives the first section. chipCount must
    // not exceed the eight entries above, or the clamp would let at() run past the list.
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

Write actionEdit()
{
    return {QStringLiteral("Action.Save"), QStringLiteral("Alterar ação")};
}

// The same id goes in under both Reparacao and KIVO.
Row ids(const QString &repairId)
{
    return Row{{QStringLiteral("Reparacao"), repairId},
               {QStringLiteral("KIVO"), repairId},
               {QStringLiteral("Entidade"), QStringLiteral("-1")}};
}

// The comparison is exact, including case; a key that merely contains one of these names is still
// shown.
bool visible(const QString &key)
{
    static const QSet<QString> never{QStringLiteral("Empresa"),  QStringLiteral("Sessao"),
                                     QStringLiteral("Utilizador"), QStringLiteral("Senha"),
                                     QStringLiteral("Password"), QStringLiteral("UserID"),
                                     QStringLiteral("Codigo_Lingua")};
    return !never.contains(key);
}

// Only separators change: "Data_Entrada.Hora" becomes "Data Entrada Hora", with case and spelling
// kept.
QString caption(const QString &key)
{
    QString out = key;
    out.replace(QLatin1Char('_'), QLatin1Char(' '));
    out.replace(QLatin1Char('.'), QLatin1Char(' '));
    return out;
}

// The order of the inserts matters for keys found in more than one source: header first, then the
// row, then the ids. A null row is allowed and leaves the header and ids.
Row formValues(const Row &header, const Row *row, const QString &repairId)
{
    Row values = header;
    if (row) {
        for (const auto &[key, value] : *row) {
            values.insert(key, value);
        }
    }
    for (const auto &[key, value] : ids(repairId)) {
        values.insert(key, value);
    }
    return values;
}

} // namespace KivoRepairSections
