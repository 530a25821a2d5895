/*
 * Maps a table row to the fields its dialog edits and supplies the hidden fields, title and value
 * lists that go with each tab. The tab number, 1 to 8, ties these together, so a new tab or a
 * changed order has to be carried through all of them. Rows may name the same value in several
 * ways, so a field usually has a list of keys and takes the first that isn't blank. An empty row
 * means a new record, which on some tabs gets starting values or a different set of fields.
 */
#include "entities/office/entity_tab_dialog_fields.h"

#include <QList>

namespace {

// Names are decoded as UTF-8 because some carry accents, such as "Variável".
QStringList tabFieldKeys(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names) {
        out.append(QString::fromUtf8(name));
    }
    return out;
}

// The first of `keys` whose value is not blank, untrimmed.
QString tabFieldFirst(const Row &row, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = row.value(QString::fromUtf8(key));
        if (!value.trimmed().isEmpty()) {
            return value;
        }
    }
    return {};
}

} // namespace

namespace EntityTabDialogFields {

Row fields(int tab, const Row &row, const QString &entityCode)
{
    const bool existing = !row.isEmpty();
    Row out;
    out.insert(QStringLiteral("Entidade"), entityCode);
    // Inserts the field even when no key has a value, so the dialog finds it with an empty text.
    // The order of the calls is the order in which the fields are put into the map.
    auto put = [&out, &row](const char *field, std::initializer_list<const char *> keys) {
        out.insert(QString::fromUtf8(field), tabFieldFirst(row, keys));
    };
    switch (tab) {
    case 1:
        // A new contact has no "Contacto" entry at all, rather than an empty one; "Codigo_Morada"
        // on tab 2 works the same way.
        if (existing) {
            put("Contacto", {"Contacto", "Numero_Contacto", "Codigo_Contacto", "Codigo"});
        }
        put("Nome", {"Nome", "Nome_Contacto"});
        put("Observacoes", {"Observacoes", "Nota"});
        put("Sistema", {"Sistema"});
        put("Data", {"Data"});
        break;
    case 2:
        if (existing) {
            put("Codigo_Morada", {"Codigo_Morada"});
        }
        // The street as stored, never a text that joins the number to it.
        put("Morada", {"Morada1", "Morada"});
        put("Numero", {"Numero", "N"});
        for (const char *name : {"Morada2", "Localidade", "Pais", "Estado", "Municipio"}) {
            put(name, {name});
        }
        put("Codigo_Postal", {"Codigo_Postal", "CP"});
        put("Descricao_Postal", {"Descricao_Postal"});
        put("Vendedor", {"Vendedor"});
        put("Sistema", {"Sistema"});
        break;
    case 3: {
        const QString brand = tabFieldFirst(row, {"Marca"});
        // The row's "Marca" may join brand and model: "A : B" gives the brand "A", and a text
        // without " : " is taken whole. The model list is queried with this shortened value.
        const qsizetype split = brand.indexOf(QStringLiteral(" : "));
        out.insert(QStringLiteral("Marca"), split < 0 ? brand : brand.left(split));
        put("Codigo_MM", {"Codigo_MM", "Codigo"});
        // Starts equal to "Codigo_MM" and is hidden, so it still tells which model the row had
        // after the operator picks another. "Original_Relacionado" on tab 4 does the same, so each
        // pair must read the same keys.
        put("Original_Codigo_MM", {"Codigo_MM", "Codigo"});
        put("Observacoes", {"Observacoes"});
        put("Data", {"Data"});
        break;
    }
    case 4:
        put("Relacionado", {"Entidade_Relacionado", "Relacionado", "Entidade_Relacionada"});
        put("Original_Relacionado", {"Entidade_Relacionado", "Relacionado", "Entidade_Relacionada"});
        put("Descricao", {"Descricao", "Nome"});
        put("Observacoes", {"Observacoes"});
        put("Data", {"Data"});
        break;
    case 5:
        put("Variavel", {"Variavel", "Variável"});
        put("Valor", {"Valor"});
        put("Data", {"Data"});
        break;
    case 6:
        put("Ficheiro", {"Ficheiro"});
        put("Nome_Ficheiro", {"Nome_Ficheiro"});
        put("Descricao", {"NOME", "Nome", "Descricao"});
        // These three start empty for an existing file as well; nothing is taken from the row for
        // them.
        out.insert(QStringLiteral("Tipo_Ficheiro"), QString());
        out.insert(QStringLiteral("Tamanho_Ficheiro"), QString());
        out.insert(QStringLiteral("Conteudo"), QString());
        put("Data", {"Data"});
        break;
    case 7:
        put("User", {"User", "Utilizador"});
        if (existing) {
            put("Nivel", {"Nivel"});
        } else {
            // A new access starts at level "8" with both password fields blank. An existing one
            // gets no password entries, but does get "Activo", which a new one lacks.
            out.insert(QStringLiteral("Nivel"), QStringLiteral("8"));
            out.insert(QStringLiteral("Password"), QString());
            out.insert(QStringLiteral("ConfirmPassword"), QString());
        }
        if (existing) {
            // Only the exact text "1" becomes "Sim"; "0", a blank or a missing value becomes
            // "Não".
            out.insert(QStringLiteral("Activo"),
                       row.value(QStringLiteral("Activo")) == u"1" ? QStringLiteral("Sim") : QStringLiteral("Não"));
        }
        put("Data", {"Data"});
        break;
    case 8:
        put("Referencia", {"Referencia", "Referência"});
        put("Descricao", {"Descricao"});
        if (existing) {
            put("Inicio", {"Inicio"});
            put("Fim", {"Fim"});
        } else {
            // Starting values for a new price only: "1" to "99" here and a discount of "0" below.
            // An existing row with a blank in one of these keeps the blank.
            out.insert(QStringLiteral("Inicio"), QStringLiteral("1"));
            out.insert(QStringLiteral("Fim"), QStringLiteral("99"));
        }
        put("Valor", {"Valor", "Preco", "Preço"});
        if (existing) {
            put("Desconto", {"Desconto"});
        } else {
            out.insert(QStringLiteral("Desconto"), QStringLiteral("0"));
        }
        put("Data", {"Data"});
        break;
    default:
        break;
    }
    return out;
}

const QStringList &hidden(int tab)
{
    // The sets are found by position: the first is tab 1 and the last tab 8, hence `tab - 1`
    // below. They must stay in the same order as the titles.
    static const QList<QStringList> sets{
        tabFieldKeys({"Entidade", "Contacto", "Sistema", "Data"}),
        tabFieldKeys({"Entidade", "Codigo_Morada", "Sistema", "Data"}),
        tabFieldKeys({"Entidade", "Original_Codigo_MM", "Data"}),
        tabFieldKeys({"Entidade", "Descricao", "Data", "Original_Relacionado"}),
        tabFieldKeys({"Entidade", "Data"}),
        tabFieldKeys({"Entidade", "Ficheiro", "Data", "Conteudo", "Tipo_Ficheiro", "Tamanho_Ficheiro"}),
        tabFieldKeys({"Entidade", "Data"}),
        tabFieldKeys({"Entidade", "Descricao", "Data"})};
    // Static because the function returns a reference, which has to stay valid after the call.
    static const QStringList none;
    return tab >= 1 && tab <= 8 ? sets.at(tab - 1) : none;
}

// The match is exact, case included: "Criar" gives "Create", while "criar" gives an empty text.
QString actionWord(const QString &operation)
{
    if (operation == u"Criar") {
        return QStringLiteral("Create");
    }
    if (operation == u"Alterar") {
        return QStringLiteral("Update");
    }
    if (operation == u"Eliminar") {
        return QStringLiteral("Delete");
    }
    return {};
}


QString title(int tab)
{
    static const QStringList titles{QStringLiteral("Contacto"),       QStringLiteral("Morada"),
                                    QStringLiteral("Marca e Modelo"), QStringLiteral("Relacionado"),
                                    QStringLiteral("Variável"),       QStringLiteral("Ficheiro"),
                                    QStringLiteral("Acesso"),         QStringLiteral("Preço")};
    return tab >= 1 && tab <= 8 ? titles.at(tab - 1) : QString();
}

// Queries come from the dialog's fields rather than the table row, so they use values already
// cleaned up by `fields`, such as the brand without its model. A tab without lists gives an empty
// result.
QList<EntityTabListRead> listReads(int tab, const Row &fields, const QString &entityCode)
{
    using Source = EntityTabListRead::Source;
    const QStringList defaultLabels = tabFieldKeys({"Descricao", "Description", "Nome", "Name"});
    QList<EntityTabListRead> out;
    switch (tab) {
    case 2: {
        const QString country = fields.value(QStringLiteral("Pais"));
        // The action and query stay empty because this source is not read through them; the levels
        // of tab 7 are described the same way.
        EntityTabListRead countries{Source::countries, {QStringLiteral("Pais"), {}, {}, {}, {}}, {}, false};
        const EntityFormRecord::EntityListRead states = EntityFormRecord::stateRead(country);
        const EntityFormRecord::EntityListRead cities =
            EntityFormRecord::cityRead(country, fields.value(QStringLiteral("Estado")));
        // The order follows the dependency: states need the country, and cities need the country
        // and the state. States and cities label a stored code with the same keys that label their
        // list items, while countries and sellers name no keys in the row.
        out << countries << EntityTabListRead{Source::read, states, states.labelKeys, false}
            << EntityTabListRead{Source::read, cities, cities.labelKeys, false}
            << EntityTabListRead{Source::read,
                                 {QStringLiteral("Vendedor"), QStringLiteral("Lookup.Seller"), QString(),
                                  tabFieldKeys({"Utilizador", "User", "Codigo", "Code"}), defaultLabels},
                                 {},
                                 false};
        break;
    }
    case 3:
        out << EntityTabListRead{Source::read,
                                 {QStringLiteral("Marca"), QStringLiteral("Lookup.Brand"), QString(),
                                  tabFieldKeys({"Marca", "Codigo", "Code"}), tabFieldKeys({"Descricao", "Marca", "Nome"})},
                                 {},
                                 false}
            << EntityTabListRead{Source::models,
                                 {QStringLiteral("Codigo_MM"), QStringLiteral("Lookup.Model"),
                                  fields.value(QStringLiteral("Marca")), {}, {}},
                                 {},
                                 true};
        break;
    case 5:
        // The variables are queried by the customer's code, not by a field of the row.
        out << EntityTabListRead{Source::read,
                                 {QStringLiteral("Variavel"), QStringLiteral("Lookup.Variable"), entityCode,
                                  tabFieldKeys({"Variavel", "Variável", "Codigo", "Code"}), defaultLabels},
                                 tabFieldKeys({"Descricao"}),
                                 false};
        break;
    case 7:
        out << EntityTabListRead{Source::levels, {QStringLiteral("Nivel"), {}, {}, {}, {}}, {}, false};
        break;
    default:
        break;
    }
    return out;
}

QString listDescription(const EntityTabListRead &read, const Row &row)
{
    if (read.modelAfterColon) {
        const QString brand = row.value(QStringLiteral("Marca"));
        // The last " : " counts here, and 3 is its length: "A : B" gives "B" and "A : B : C" gives
        // "C". Without a separator there is no label, so the brand is never shown as a model.
        const qsizetype split = brand.lastIndexOf(QStringLiteral(" : "));
        return split < 0 ? QString() : brand.mid(split + 3);
    }
    return row.firstNonBlank(read.descriptionKeys);
}

} // namespace EntityTabDialogFields
