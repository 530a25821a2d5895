/*
 * Decides what the stock-movements table shows: the start of its period, its columns, how values
 * are written, the sort order and the language. Titles, hiding and number or date treatment rest
 * on the field's name alone, so a field that no kind lists can still get a column and a title.
 * columns() builds on kind() and isHidden(), cell() and sorted() on isNumeric(), and text() on
 * tables read from a resource. The state kept here is static, built on first use and not changed
 * afterwards.
 */
#include "office/catalogue/panels/catalog_account_rules.h"

#include "core/numbers/office_number.h"
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"
#include "platform/data/stable_merge_sort.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

QDate catalogAccountStart(QDate today)
{
    // Moves to the first of the month before subtracting, then fits the day to the month reached:
    // 2024-05-31 goes to 2024-02-01, and the smaller of 31 and 29 gives 2024-02-29. The year
    // carries over, so 2025-01-15 gives 2024-10-15.
    const QDate month = QDate(today.year(), today.month(), 1).addMonths(-3);
    return QDate(month.year(), month.month(), std::min(today.day(), month.daysInMonth()));
}

namespace CatalogAccountRules {

namespace {
using TextTables = QHash<QString, QHash<QString, QString>>;

// Maps a language code to a table from Portuguese text to its translation, the same nesting as in
// the JSON file.
const TextTables &catalogAccountTables()
{
    // Read on the first call and kept until the program ends; the language guarantees a single
    // initialisation even when threads arrive together.
    static const TextTables tables = [] {
        TextTables out;
        QFile file(QStringLiteral(":/assets/catalogue/catalog_account_texts.json"));
        // Without the file the tables are empty and text() falls back to the Portuguese. That
        // empty result is kept too, so the file isn't tried again.
        if (!file.open(QIODevice::ReadOnly)) {
            return out;
        }
        // Content that isn't a JSON object gives an empty object here, so the loop adds nothing.
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (auto language = root.begin(); language != root.end(); ++language) {
            const QJsonObject entries = language.value().toObject();
            // operator[] creates the table even when the language has no entries, so the language
            // still appears in textLanguages().
            QHash<QString, QString> &table = out[language.key()];
            for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
                table.insert(entry.key(), entry.value().toString());
            }
        }
        return out;
    }();
    return tables;
}
} // namespace

const QList<CatalogAccountKind> &kinds()
{
    static const QStringList movements{QStringLiteral("Entidade"),       QStringLiteral("Nome"),
                                       QStringLiteral("Descricao"),      QStringLiteral("Armazem"),
                                       QStringLiteral("Data_Documento"), QStringLiteral("Data_Movimento"),
                                       QStringLiteral("Entrada"),        QStringLiteral("Saida"),
                                       QStringLiteral("Entrada_Caixa"),  QStringLiteral("Saida_Caixa"),
                                       QStringLiteral("Entrada_Barras"), QStringLiteral("Saida_Barras"),
                                       QStringLiteral("Tipo_Documento"), QStringLiteral("Preco_Linha"),
                                       QStringLiteral("Estado")};
    // "conta" must stay first, because kind() falls back on the first entry.
    static const QList<CatalogAccountKind> list{
        {QStringLiteral("conta"), QStringLiteral("Conta corrente"), QStringLiteral("Conta corrente"), movements},
        {QStringLiteral("todos"), QStringLiteral("Todos"), QStringLiteral("Todos os movimentos"), movements},
        {QStringLiteral("aberto"), QStringLiteral("Abertos"), QStringLiteral("Movimentos abertos"),
         {QStringLiteral("Entidade"), QStringLiteral("Nome"), QStringLiteral("Descricao"), QStringLiteral("Data_Documento"),
          QStringLiteral("Data_Movimento"), QStringLiteral("Entrada"), QStringLiteral("Saida"),
          QStringLiteral("Tipo_Documento"), QStringLiteral("Preco_Linha")}},
        {QStringLiteral("final_mes"), QStringLiteral("Fim do mês"), QStringLiteral("Fim do mês"),
         {QStringLiteral("Ano"), QStringLiteral("Mes"), QStringLiteral("Dia"), QStringLiteral("Referencia"),
          QStringLiteral("Existencias"), QStringLiteral("Preco_Ultima_Compra"), QStringLiteral("Activo"),
          QStringLiteral("Servico"), QStringLiteral("Data"), QStringLiteral("Processo")}},
        {QStringLiteral("tarnix"), QStringLiteral("Tarnix"), QStringLiteral("Tarnix"),
         {QStringLiteral("Referencia"), QStringLiteral("Unidade"), QStringLiteral("Quantidade"), QStringLiteral("Data"),
          QStringLiteral("Utilizador"), QStringLiteral("Diferenca"), QStringLiteral("Processado"),
          QStringLiteral("Eliminado")}},
    };
    return list;
}

// The reference points into the static list, so callers may keep it. That list has fixed entries,
// which makes first() valid as the fallback.
const CatalogAccountKind &kind(const QString &code)
{
    for (const CatalogAccountKind &each : kinds()) {
        if (each.code == code) {
            return each;
        }
    }
    return kinds().first();
}

bool isHidden(const QString &field)
{
    // Whole names, compared with case: "Tipo" is hidden while "Tipo_Documento" stays. That is why
    // two spellings of the line number, differing in one capital, are both listed.
    static const QStringList hidden{QStringLiteral("Empresa"), QStringLiteral("Documento"),
                                    QStringLiteral("Sistema"), QStringLiteral("Tipo"),
                                    QStringLiteral("Talao"),   QStringLiteral("Numero_Linha_Documento"),
                                    QStringLiteral("Numero_LInha_Documento"), QStringLiteral("Apresenta")};
    return hidden.contains(field);
}

bool isNumeric(const QString &field)
{
    // Anchored at the start only, so one word covers a family of fields: "Entrada_Caixa" and
    // "Preco_Linha" are numeric, while a name that merely ends in "Entrada" isn't.
    static const QRegularExpression form(QStringLiteral("^(Saida|Entrada|Preco|Quantidade|Diferenca|Existencias)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return form.match(field).hasMatch();
}

bool isMoney(const QString &field)
{
    return field.startsWith(QStringLiteral("Preco"), Qt::CaseInsensitive);
}

QString cell(const QString &field, const QString &value, const QLocale &locale)
{
    if (isMoney(field)) {
        const std::optional<double> number = OfficeNumber::movementNumber(value);
        // Going through text fixes the price at two decimals before it is formatted: 3.2 becomes
        // "3.20", then "3,20" with Portuguese marks. A price that can't be read as a number leaves
        // the amount empty and falls through to movementCell(), where it still counts as numeric.
        const std::optional<OfficeNumber::Decimal> amount =
            number ? OfficeNumber::parsePlain(QString::number(*number, 'f', 2)) : std::nullopt;
        if (amount) {
            return OfficeNumber::format(*amount, 2, locale);
        }
    }
    return OfficeNumber::movementCell(value, isNumeric(field), isDate(field), locale);
}

bool isDate(const QString &field)
{
    // The ^ and $ belong to the first alternative alone: "Data" must be the whole name, while the
    // other three may stand anywhere in it, as "Data_" does in "Data_Documento".
    static const QRegularExpression form(QStringLiteral("(^Data$|Data_|_Data|Date)"), QRegularExpression::CaseInsensitiveOption);
    return form.match(field).hasMatch();
}

QString title(const QString &field)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("Tipo_Documento"), QStringLiteral("Tipo")},
        {QStringLiteral("Data_Documento"), QStringLiteral("Data")},
        {QStringLiteral("Data_Movimento"), QStringLiteral("Data movimento")},
        {QStringLiteral("Descricao"), QStringLiteral("Descrição")},
        {QStringLiteral("Saida"), QStringLiteral("Saída")},
        {QStringLiteral("Entrada"), QStringLiteral("Entrada")},
        {QStringLiteral("Entidade"), QStringLiteral("Entidade")},
        {QStringLiteral("Nome"), QStringLiteral("Nome")},
        {QStringLiteral("Preco_Linha"), QStringLiteral("Preço Un.")},
        {QStringLiteral("Saida_Caixa"), QStringLiteral("Saída/Cx")},
        {QStringLiteral("Entrada_Caixa"), QStringLiteral("Entrada/Cx")},
        {QStringLiteral("Saida_Barras"), QStringLiteral("Saída/Br")},
        {QStringLiteral("Entrada_Barras"), QStringLiteral("Entrada/Br")},
        {QStringLiteral("Estado"), QStringLiteral("Estado")},
        {QStringLiteral("Ano"), QStringLiteral("Ano")},
        {QStringLiteral("Mes"), QStringLiteral("Mês")},
        {QStringLiteral("Existencias"), QStringLiteral("Existências")},
        {QStringLiteral("Activo"), QStringLiteral("Ativo")},
        {QStringLiteral("Referencia"), QStringLiteral("Referência")},
        {QStringLiteral("Serie"), QStringLiteral("Série")},
        {QStringLiteral("Lote"), QStringLiteral("Lote")},
        {QStringLiteral("Observacoes"), QStringLiteral("Obs.")},
        {QStringLiteral("Unidade"), QStringLiteral("Unidade")},
        {QStringLiteral("Quantidade"), QStringLiteral("Quantidade")},
        {QStringLiteral("Diferenca"), QStringLiteral("Diferença")},
        {QStringLiteral("Utilizador"), QStringLiteral("Utilizador")},
        {QStringLiteral("Processado"), QStringLiteral("Processado")},
        {QStringLiteral("Eliminado"), QStringLiteral("Eliminado")},
        {QStringLiteral("Data"), QStringLiteral("Data")},
        {QStringLiteral("Armazem"), QStringLiteral("Armazém")},
        {QStringLiteral("Preco_Ultima_Compra"), QStringLiteral("Preço última compra")},
        {QStringLiteral("Dia"), QStringLiteral("Dia")},
        {QStringLiteral("Servico"), QStringLiteral("Serviço")},
        {QStringLiteral("Processo"), QStringLiteral("Processo")},
    };
    const auto found = titles.constFind(field);
    if (found != titles.cend()) {
        return found.value();
    }
    // A copy, because replace() changes the string in place. A field such as "Numero_Serie", which
    // has no title above, becomes "Numero Serie".
    QString own = field;
    return own.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QStringList columns(const QString &kindCode, const Rows &rows)
{
    QStringList out = kind(kindCode).columns;
    // Starting from the kind's own columns keeps a reply field that is already listed from being
    // added twice.
    QSet<QString> seen(out.cbegin(), out.cend());
    for (const Row &row : rows) {
        // For "aberto", which has nine columns, a row with Entidade, Lote and Empresa skips the
        // first and appends the other two; Empresa is then removed as hidden, leaving ten with
        // Lote last. Without rows the kind's columns stand alone.
        for (const auto &[name, value] : row) {
            if (!seen.contains(name)) {
                seen.insert(name);
                out.append(name);
            }
        }
    }
    // Done last, so the rule covers the kind's own columns as well as those from the reply.
    out.removeIf([](const QString &field) { return isHidden(field); });
    return out;
}

// Sorts pairs of a key and a row position, then copies the rows in the resulting order, so whole
// rows aren't moved about during the sort.
Rows sorted(const Rows &rows, const QString &field, bool ascending)
{
    if (isNumeric(field)) {
        // Each value read once, not once per comparison.
        QList<std::pair<double, qsizetype>> keys;
        keys.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // A value that can't be read takes 0, which places it between the negative and the
            // positive numbers: -2, unreadable, 5 is already in ascending order.
            keys.append({OfficeNumber::movementNumber(rows.at(i).value(field)).value_or(0.0), i});
        }
        // Descending swaps the operands instead of reversing the result. Equal keys then compare
        // as neither less in both directions, and the stable sort leaves them in the reply's
        // order; a reversal would turn them round.
        keys = stableMergeSort(std::move(keys), [ascending](const auto &a, const auto &b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        Rows out;
        out.reserve(rows.size());
        for (const auto &key : keys) {
            out.append(rows.at(key.second));
        }
        return out;
    }
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        keys.append({rows.at(i).value(field), i});
    }
    // Compares code units, not alphabetical order in a language: "Z" comes before "a", "É" after
    // "z", and "10" before "9".
    keys = stableMergeSort(std::move(keys), [ascending](const auto &a, const auto &b) {
        return ascending ? QString::compare(a.first, b.first, Qt::CaseSensitive) < 0
                         : QString::compare(b.first, a.first, Qt::CaseSensitive) < 0;
    });
    Rows out;
    out.reserve(rows.size());
    for (const auto &key : keys) {
        out.append(rows.at(key.second));
    }
    return out;
}

bool dateValid(const QString &text)
{
    // panelDate() may give no value or an empty text, and neither counts as a valid date.
    const std::optional<QString> date = OfficeNumber::panelDate(text);
    return date && !date->isEmpty();
}

QString language(const QString &screenTag)
{
    const std::optional<QString> configured = PosLocaleController::configuredCode();
    // A configured code made only of blanks counts as not configured, so the screen's tag is used.
    const QString code = configured && !configured->trimmed().isEmpty() ? *configured : screenTag;
    // Keeps the part before the first hyphen in lower case, so "pt-PT" ends as "pt", the form that
    // text() and numberLocale() compare with.
    return PosLocaleCatalog::translationCode(code).section(QLatin1Char('-'), 0, 0).toLower();
}

QString text(const QString &languageCode, const QString &portuguese)
{
    if (languageCode == u"pt") {
        return portuguese;
    }
    const TextTables &tables = catalogAccountTables();
    const QHash<QString, QString> english = tables.value(QStringLiteral("en"));
    const QHash<QString, QString> own = tables.contains(languageCode) ? tables.value(languageCode) : english;
    // The fallback works text by text: a language whose table lacks one entry shows English for
    // that entry alone, and the Portuguese if English lacks it too.
    return own.value(portuguese, english.value(portuguese, portuguese));
}

QStringList textLanguages()
{
    // QHash returns its keys in no fixed order, so sorting is what makes the result repeatable.
    QStringList out = catalogAccountTables().keys();
    out.sort();
    return out;
}

QStringList textKeys(const QString &languageCode)
{
    // A language without a table gives an empty list; the English fallback of text() doesn't apply
    // here.
    QStringList out = catalogAccountTables().value(languageCode).keys();
    out.sort();
    return out;
}

QLocale numberLocale(const QString &languageCode)
{
    // Portuguese as the rest of the office writes it ("1 234,5"), not the Brazilian
    // "1.234,5" that reads like a quantity with three decimals.
    if (languageCode == u"pt") {
        return QLocale(QLocale::Portuguese, QLocale::Portugal);
    }
    const QLocale locale(languageCode);
    // QLocale turns a name it doesn't know into the C locale, so this test catches unknown codes
    // and gives them United States marks, as in "1,234.5".
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) {
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return locale;
}

} // namespace CatalogAccountRules
