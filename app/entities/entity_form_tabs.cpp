/*
 * Holds the fixed description of the sub-record tabs and turns their rows into cell text and
 * widths. A catalogue built once on first use feeds tab(), and columns() and minimumTableWidth()
 * build on that, so a column added there reaches the table and its width together. Index numbers
 * tie everything: the catalogue, the titles and the empty-text keys are separate lists matched by
 * position, and a change of order in one has to be made in the others.
 */
#include "entities/entity_form_tabs.h"

namespace {

// Turns pairs of label and row keys into table columns. The literals are read as UTF-8 because
// labels and some keys carry accents. Key order matters: for "Morada" the keys are "Morada1" and
// then "Morada", so the earlier one is preferred when both hold text.
QList<TableColumn> entityTabColumns(std::initializer_list<std::pair<const char *, std::initializer_list<const char *>>> set)
{
    QList<TableColumn> out;
    for (const auto &[label, keys] : set) {
        QStringList names;
        for (const char *key : keys) {
            names.append(QString::fromUtf8(key));
        }
        out.append(TableColumn(QString::fromUtf8(label), names));
    }
    return out;
}

// Builds tabs 1 to 8 in index order. tab() finds an entry by its position and not by its index
// field, so an entry inserted or moved here shifts the ones after it.
QList<EntityFormTabs::EntityTab> entityTabCatalogue()
{
    using EntityFormTabs::EntityTab;
    auto make = [](int index, const char *title, const char *newButton, const char *dialogTitle, const char *section,
                   bool confirmed, QList<TableColumn> columns) {
        EntityTab tab;
        tab.index = index;
        tab.title = QString::fromUtf8(title);
        tab.newButton = QString::fromUtf8(newButton);
        tab.dialogTitle = QString::fromUtf8(dialogTitle);
        tab.section = QString::fromUtf8(section);
        // The query name derives from the section: "Contact" gives "Entity.Contact.Query".
        tab.queryAction = QStringLiteral("Entity.") + tab.section + QStringLiteral(".Query");
        tab.confirmed = confirmed;
        tab.columns = std::move(columns);
        return tab;
    };
    return {
        make(1, "Contactos", "Novo contacto", "Contacto", "Contact", false,
             entityTabColumns({{"Nome contacto", {"Nome", "Nome_Contacto", "Contacto"}},
                               {"Observações", {"Observacoes", "Observação"}},
                               {"Data", {"Data"}}})),
        make(2, "Moradas", "Nova morada", "Morada", "Address", false,
             entityTabColumns({{"#", {"Codigo_Morada", "Morada"}},
                               {"Morada", {"Morada1", "Morada"}},
                               {"N.º", {"Numero", "N"}},
                               {"Morada 2", {"Morada2"}},
                               {"Localidade", {"Localidade"}},
                               {"País", {"Pais_Descricao", "Pais"}},
                               {"Cód. Postal", {"Codigo_Postal"}},
                               {"Descrição Postal", {"Descricao_Postal"}},
                               {"Correspondência", {"Correspondencia"}}})),
        make(3, "Marca e Modelo", "Nova marca e modelo", "Marca e Modelo", "BrandModel", true,
             entityTabColumns({{"Marca e Modelo", {"Marca_Modelo", "Marca", "Modelo"}},
                               {"Observações", {"Observacoes"}},
                               {"Data", {"Data"}}})),
        make(4, "Relacionados", "Novo relacionado", "Relacionado", "Related", true,
             entityTabColumns({{"Relacionado", {"Nome", "Descricao"}}, {"Observações", {"Observacoes"}}, {"Data", {"Data"}}})),
        make(5, "Variáveis", "Nova variável", "Variável", "Variable", true,
             entityTabColumns({{"Descrição", {"Descricao", "Variavel_Descricao"}}, {"Valor", {"Valor"}}, {"Data", {"Data"}}})),
        make(6, "Ficheiros", "", "Ficheiro", "File", true,
             entityTabColumns({{"Nome", {"NOME", "Nome", "Descricao"}},
                               {"Ficheiro", {"Nome_Ficheiro", "Ficheiro_Nome", "Ficheiro"}},
                               {"Data", {"Data"}}})),
        make(7, "Acesso", "Novo acesso", "Acesso", "Access", true,
             entityTabColumns({{"Utilizador", {"User", "Utilizador"}},
                               {"Palavra-passe", {}},
                               {"Nível", {"Nivel"}},
                               {"Ativo", {"Activo"}},
                               {"Data", {"Data"}}})),
        make(8, "Preços", "Novo preço", "Preço", "Price", true,
             entityTabColumns({{"Referência", {"Referencia", "Referência"}},
                               {"Descrição", {"Descricao", "Nome"}},
                               {"Início", {"Inicio"}},
                               {"Fim", {"Fim"}},
                               {"Valor", {"Valor", "Preco", "Preço"}},
                               {"Desconto", {"Desconto"}},
                               {"Tipo Doc.", {"Tipo_Documento"}},
                               {"Obs.", {"Observacoes"}},
                               {"Data", {"Data"}}})),
    };
}

} // namespace

namespace EntityFormTabs {

// Position is the tab index, so "Ficha" is 0 and "Maps" is 9. Those two have no catalogue entry;
// the eight between repeat the titles held there, and both places need the same change.
const QStringList &titles()
{
    static const QStringList names{QStringLiteral("Ficha"),          QStringLiteral("Contactos"),
                                   QStringLiteral("Moradas"),        QStringLiteral("Marca e Modelo"),
                                   QStringLiteral("Relacionados"),   QStringLiteral("Variáveis"),
                                   QStringLiteral("Ficheiros"),      QStringLiteral("Acesso"),
                                   QStringLiteral("Preços"),         QStringLiteral("Maps")};
    return names;
}

const EntityTab &tab(int index)
{
    // Both statics live until the program ends, so the references handed out by tab() and
    // columns() stay valid for callers that keep them.
    static const QList<EntityTab> catalogue = entityTabCatalogue();
    static const EntityTab none;
    // Tab 8 is at position 7; an index of 0, 9 or below zero gets the blank tab, with no columns
    // and an empty query action.
    return index >= 1 && index <= 8 ? catalogue.at(index - 1) : none;
}

const QList<TableColumn> &columns(int index)
{
    static const QList<TableColumn> methods =
        entityTabColumns({{"Descrição", {"Descricao"}}, {"Número", {"Numero"}}, {"Extensão", {"Extensao"}}, {"Data", {"Data"}}});
    // Index 10 is a column set without a tab. Other indexes outside 1 to 8 end in the blank tab's
    // empty column list.
    return index == 10 ? methods : tab(index).columns;
}

QString emptyTextKey(int index)
{
    static const QStringList keys{QStringLiteral("emptyContacts"),  QStringLiteral("emptyAddresses"),
                                  QStringLiteral("emptyBrandModels"), QStringLiteral("emptyRelated"),
                                  QStringLiteral("emptyVariables"), QStringLiteral("emptyFiles"),
                                  QStringLiteral("emptyAccess"),    QStringLiteral("emptyPrices")};
    return index >= 1 && index <= 8 ? keys.at(index - 1) : QString();
}

QString cellText(const Row &row, const TableColumn &column)
{
    // Columns are recognised by their label, so renaming one in the catalogue also changes how its
    // cells read. The password column has no keys: eight bullets appear whatever the row holds,
    // which hides even whether a password is set.
    if (column.label == u"Palavra-passe") {
        return QStringLiteral("••••••••");
    }
    if (column.label == u"Ativo" || column.label == u"Correspondência") {
        const QString flag = column.value(row).toLower();
        // "1", "true" and "sim" in any letter case read as yes; everything else, an absent value
        // included, reads as "Não".
        return flag == u"1" || flag == u"true" || flag == u"sim" ? QStringLiteral("Sim") : QStringLiteral("Não");
    }
    return column.value(row);
}

int actionWidth(int index)
{
    // The files tab, index 6, gets the wider action column.
    return index == 6 ? 100 : 52;
}

int minimumTableWidth(int index)
{
    // The nine address columns need 9 × 125 + 52 = 1177 px; an index without columns still gets
    // 52.
    return int(columns(index).size()) * 125 + 52;
}

} // namespace EntityFormTabs
