#include "office/shell/module_columns.h"

#include "core/numbers/office_number.h"
#include "office/finance/search/document_search.h"
#include "office/shell/workspace_modules.h"

#include <QHash>

namespace {
TableColumn fixed(const char *label, QStringList keys, int width, bool numeric = false)
{
    return TableColumn{QString::fromUtf8(label), std::move(keys), width, 1, numeric};
}

TableColumn flexible(const char *label, QStringList keys, int flex)
{
    return TableColumn{QString::fromUtf8(label), std::move(keys), std::nullopt, flex, false};
}

QStringList k(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names) {
        out.append(QString::fromUtf8(name));
    }
    return out;
}

bool documentFlag(const Row &row, const QString &key)
{
    const QString value = firstText(row, {key}).toLower();
    return value == QLatin1String("1") || value == QLatin1String("true");
}

// A cancelled document stays in the list, told apart from the open ones it would look like.
QString documentState(const Row &row)
{
    if (documentFlag(row, QStringLiteral("Anulado"))) {
        return QStringLiteral("Anulado");
    }
    return documentFlag(row, QStringLiteral("Fechado")) ? QStringLiteral("Fechado") : QStringLiteral("Aberto");
}

const QHash<int, QList<TableColumn>> &columnSets()
{
    static const QHash<int, QList<TableColumn>> sets{
        {WorkspaceModules::documents,
         {fixed("Nr.", k({"Numero_Visivel", "Documento", "Numero", "Codigo"}), 126),
          flexible("Cliente", k({"Cliente", "Entidade", "Nome_Entidade", "Nome_Cliente", "Nome"}), 2),
          fixed("Tipo", k({"Tipo", "Tipo_Documento"}), 76),
          flexible("Descrição do documento",
                   k({"Descricao", "Descricao_Tipo_Documento", "Tipo_Documento_Descricao", "Descricao_Documento",
                      "Documento_Descricao"}),
                   2),
          fixed("Série", k({"Serie", "Série"}), 76), fixed("Data", k({"Data", "Data_Documento"}), 112),
          fixed("Vencimento", k({"Vencimento", "Data_Vencimento"}), 112),
          fixed("Débito", k({"Debito", "Débito", "Valor_Debito"}), 100, true),
          fixed("Crédito", k({"Credito", "Crédito", "Valor_Credito"}), 100, true),
          fixed("Imposto", k({"Imposto", "Valor_Impostos", "IVA_Total"}), 100, true),
          fixed("Total", k({"Valor_Total", "Valor", "Total_Documento", "Liquido"}), 105, true),
          fixed("Estado", k({"Anulado", "Fechado"}), 90)}},
        {WorkspaceModules::catalog,
         {fixed("Código", k({"Referencia", "Codigo", "Artigo"}), 132), flexible("Descrição", k({"Descricao", "Nome"}), 3),
          flexible("Categoria", k({"Categoria", "Categoria_Descricao"}), 2),
          fixed("Preço Venda", k({"Preco_Venda", "Preco"}), 120, true), fixed("Ativo", k({"Activo", "Ativo"}), 90)}},
        {WorkspaceModules::categories,
         {fixed("Código", k({"Codigo", "Categoria"}), 120), flexible("Descrição", k({"Descricao", "Nome"}), 3),
          flexible("Pai", k({"Pai", "Categoria_Pai"}), 2), fixed("Ordem", k({"Ordem"}), 80, true),
          fixed("Activo", k({"Activo", "Ativo"}), 80)}},
        {WorkspaceModules::currentAccount,
         {fixed("Data valor", k({"Data_Movimento", "Data", "Data_Documento"}), 112),
          fixed("Data do movimento", k({"Data"}), 176), flexible("Descrição", k({"Descricao", "Nome"}), 2),
          fixed("Débito", k({"Valor_Debito", "Debito", "Débito"}), 100, true),
          fixed("Crédito", k({"Valor_Credito", "Credito", "Crédito"}), 100, true),
          fixed("Subtotal", k({"Subtotal"}), 100, true)}},
        {WorkspaceModules::documentSearch,
         {fixed("Código", k({"Entidade", "Codigo_Entidade"}), 96), flexible("Cliente", k({"Cliente", "Nome", "Nome_Entidade"}), 2),
          flexible("Descrição", k({"Descricao", "Descricao_Tipo_Documento"}), 2),
          fixed("Tipo documento", k({"Descricao_Tipo_Documento", "Tipo_Documento_Descricao", "Descricao"}), 190),
          fixed("Série", k({"Serie"}), 80), fixed("Número", k({"Numero_Visivel", "Numero_Documento"}), 105),
          fixed("Data", k({"Data_Documento", "Data"}), 112), fixed("Vencimento", k({"Data_Vencimento", "Vencimento"}), 112),
          fixed("Valor Doc.", k({"Valor_Total", "Valor"}), 115, true),
          fixed("Valor Dívida", k({"Valor_Divida"}), 115, true), fixed("Estado", k({"Estado"}), 175)}},
    };
    return sets;
}
} // namespace

const QList<TableColumn> &moduleColumns(int module)
{
    static const QList<TableColumn> none;
    const auto &sets = columnSets();
    const auto it = sets.constFind(module);
    return it == sets.cend() ? none : it.value();
}

QString tableValue(const Row &row, const TableColumn &column, int module)
{
    const QString value = firstText(row, column.keys);
    if (module == WorkspaceModules::documentSearch) {
        if (column.label == QLatin1String("Estado")) {
            return documentSearchStatus(row);
        }
        if (column.label == QLatin1String("Valor Doc.") || column.label == QStringLiteral("Valor Dívida")) {
            return OfficeNumber::documentSearchAmount(value);
        }
        return value;
    }
    if (module == WorkspaceModules::documents && column.label == QLatin1String("Estado")) {
        return documentState(row);
    }
    if (module == WorkspaceModules::currentAccount && column.numeric) {
        // A balance of nothing is still a balance: the account is seen to end at 0,00.
        if (column.keys.contains(QStringLiteral("Subtotal"))) {
            return OfficeNumber::documentSearchAmount(value);
        }
        return OfficeNumber::currentAccountAmount(value);
    }
    // Amounts read as every office amount does ("1 234,50"); a text that is not one stays.
    if ((module == WorkspaceModules::documents || module == WorkspaceModules::catalog) && column.numeric) {
        return OfficeNumber::documentSearchAmount(value);
    }
    if ((module == WorkspaceModules::catalog || module == WorkspaceModules::categories)
        && (column.keys.contains(QStringLiteral("Activo")) || column.keys.contains(QStringLiteral("Ativo")))) {
        const QString lower = value.toLower();
        const bool yes = lower == QLatin1String("1") || lower == QLatin1String("true") || lower == QLatin1String("sim");
        return yes ? QStringLiteral("Sim") : QStringLiteral("Não");
    }
    return value;
}
