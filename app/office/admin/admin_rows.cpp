/*
 * Turns reply rows, which pair column names with texts, into the texts, flags and starting values
 * the page's widgets show. Nothing here keeps state or sends a request, so each result depends on
 * the arguments alone. An edit makes a round trip: editForm chooses the fields and their starting
 * values through the local field helper, a dialog lets the user change them, and editResult turns
 * them back into a row to write. The other functions each make one piece of the page, with flag as
 * the shared reading of yes and no.
 */
#include "office/admin/admin_rows.h"

namespace AdminRows {

Language::Language(const QString &sessionLanguage)
    : m_portuguese(isPortuguese(sessionLanguage))
{
}

bool Language::isPortuguese(const QString &sessionLanguage)
{
    // "PT", "BR", "pt", "pt-PT", "pt_BR" ... in any case: every way a session names Portuguese.
    const QString code = sessionLanguage.trimmed().toLower();
    // The prefixes need their separator: " PT_br" becomes "pt_br" and matches, while "por" or
    // "ptx" matches none of the four tests and leaves the page in English.
    return code == u"br" || code == u"pt" || code.startsWith(u"pt-") || code.startsWith(u"pt_");
}

bool flag(const QString &value)
{
    const QString lower = value.toLower();
    return lower == u"1" || lower == u"true";
}

bool confirmed(const Rows &rows)
{
    // One marked row is enough, whatever the others say. An empty reply skips the loop and counts
    // as not confirmed.
    for (const Row &row : rows) {
        if (flag(row.value(QStringLiteral("Confirmado")))) {
            return true;
        }
    }
    return false;
}

QString typeTitle(const Row &type)
{
    const QString description = type.value(QStringLiteral("Descricao"));
    // The code stands in only for an exactly empty description; one made of spaces is shown as it
    // is.
    return description.isEmpty() ? type.value(QStringLiteral("Tipo_Documento")) : description;
}

QString typeSubtitle(const Row &type, const Language &language)
{
    return flag(type.value(QStringLiteral("Activo"))) ? language.t(QStringLiteral("Ativo"), QStringLiteral("Active"))
                                                      : language.t(QStringLiteral("Inativo"), QStringLiteral("Inactive"));
}

SeriesCard seriesCard(const Row &series, const Language &language)
{
    // The title and canSend share this one reading, so a card titled as inactive cannot offer
    // sending.
    const bool active = flag(series.value(QStringLiteral("Activo")));
    SeriesCard card;
    card.title = series.value(QStringLiteral("Serie")) + QStringLiteral(" · ")
        + (active ? language.t(QStringLiteral("Ativa"), QStringLiteral("Active"))
                  : language.t(QStringLiteral("Inativa"), QStringLiteral("Inactive")));
    card.next = language.t(QStringLiteral("Próximo número"), QStringLiteral("Next number")) + QStringLiteral(": ")
        + series.value(QStringLiteral("Proximo_Numero"));
    card.at = QStringLiteral("AT: ") + series.value(QStringLiteral("Codigo_AT")) + QLatin1Char(' ')
        + series.value(QStringLiteral("Estado_AT"));
    // Both marks are needed: Activo "1" with Fiscal "0" gives an active title and canSend false.
    card.canSend = active && flag(series.value(QStringLiteral("Fiscal")));
    return card;
}

QString sendQuestion(const Row &series, const QString &type, const Language &language)
{
    const QString code = series.value(QStringLiteral("Serie"));
    // Both texts go in with one arg call, which fills the places in a single pass. With two
    // chained calls, a series code containing "%2" would be taken for a placeholder.
    return language.portuguese() ? QStringLiteral("Comunicar %1 do documento %2 à AT?").arg(code, type)
                                 : QStringLiteral("Send series %1 of %2 to the tax authority (AT)?").arg(code, type);
}

namespace {
struct FieldLook
{
    const char16_t *name;
    const char16_t *pt;
    const char16_t *en;
    int maxLength;
    int lines;
};

// The names must match those editForm lists, case included. A name without an entry keeps the
// defaults of EditField: no label, 20 characters and one line.
constexpr FieldLook looks[] = {
    {u"Serie", u"Série", u"Series", 10, 1},
    {u"Inicio_Serie", u"Número inicial", u"First number", 20, 1},
    {u"Fim_Serie", u"Número final", u"Last number", 20, 1},
    {u"Proximo_Numero", u"Próximo número", u"Next number", 20, 1},
    {u"Ordem", u"Ordem", u"Order", 20, 1},
    {u"Observacoes", u"Observações", u"Notes", 2000, 3},
    {u"Texto_E_Mail", u"Texto do email", u"Email text", 2000, 3},
};

EditField field(const QString &name, const Row &row, bool create, const Language &language)
{
    EditField out;
    out.name = name;
    for (const FieldLook &look : looks) {
        if (name == QStringView(look.name)) {
            out.label = language.t(QString::fromUtf16(look.pt), QString::fromUtf16(look.en));
            out.maxLength = look.maxLength;
            out.lines = look.lines;
        }
    }
    // Defaults are for absent columns only; a column that is present but empty stays empty. A new
    // series opened with an empty row starts with no Serie, Inicio_Serie "1", Fim_Serie "999999"
    // and Proximo_Numero "1".
    if (row.contains(name)) {
        out.value = row.value(name);
    } else if (name == u"Fim_Serie") {
        out.value = QStringLiteral("999999");
    } else if (name != u"Serie") {
        out.value = QStringLiteral("1");
    }
    // The code of an existing series identifies it in the write, so it can be typed only while
    // creating.
    out.editable = name != u"Serie" || create;
    // Proximo_Numero matches through "Numero", Inicio_Serie and Fim_Serie through "Serie"; Serie
    // itself is left out and stays free text.
    out.numeric = name == u"Ordem" || name.contains(u"Numero") || (name.contains(u"Serie") && name != u"Serie");
    return out;
}
} // namespace

EditForm editForm(const Row &row, bool isSeries, bool create, const Language &language)
{
    // The create argument counts only together with isSeries; for a document type it has no
    // effect.
    const bool newSeries = isSeries && create;
    QStringList names;
    EditForm form;
    if (newSeries) {
        names = {QStringLiteral("Serie"), QStringLiteral("Inicio_Serie"), QStringLiteral("Fim_Serie"),
                 QStringLiteral("Proximo_Numero")};
        form.title = language.t(QStringLiteral("Criar série"), QStringLiteral("Create series"));
    } else if (isSeries) {
        // The one field is locked here, so the active switch is all that can change on an existing
        // series.
        names = {QStringLiteral("Serie")};
        form.title = language.t(QStringLiteral("Alterar série"), QStringLiteral("Edit series"));
    } else {
        names = {QStringLiteral("Ordem"), QStringLiteral("Observacoes"), QStringLiteral("Texto_E_Mail")};
        form.title = typeTitle(row);
    }
    for (const QString &name : names) {
        form.fields.append(field(name, row, newSeries, language));
    }
    form.active = newSeries || flag(row.value(QStringLiteral("Activo")));
    form.seriesNote = isSeries;
    return form;
}

Row editResult(const QList<EditField> &fields, bool active)
{
    Row out;
    for (const EditField &f : fields) {
        // Locked fields are copied too, which is how Serie reaches the write of an existing
        // series.
        out.insert(f.name, f.value);
    }
    out.insert(QStringLiteral("Activo"), active ? QStringLiteral("1") : QStringLiteral("0"));
    return out;
}

UserConfigStart userConfigStart(const Row &config, const QString &supportUser)
{
    UserConfigStart start;
    start.user = config.value(QStringLiteral("Utilizador"));
    const QString support = supportUser.trimmed().toLower();
    // Both names are trimmed and lower-cased, so "Help " and "help" are the same account.
    start.fixedZero = !support.isEmpty() && start.user.trimmed().toLower() == support;
    start.admin = config.value(QStringLiteral("PodeAdministrar")) == u"1";
    start.level = start.fixedZero ? QStringLiteral("0") : config.value(QStringLiteral("Nivel"));
    start.language = config.value(QStringLiteral("Codigo_Lingua"));
    const QString color = config.value(QStringLiteral("Color"));
    start.color = color.trimmed().isEmpty() ? defaultColor : color;
    start.email = config.value(QStringLiteral("E_Mail"));
    for (int level = start.fixedZero ? 0 : 1; level <= 5; ++level) {
        start.levels.append(QString::number(level));
    }
    if (start.fixedZero) {
        start.shownLevel = QStringLiteral("0");
    } else if (start.levels.contains(start.level)) {
        // A stored level outside the list, such as "7" or an ordinary user's "0", leaves
        // shownLevel unset while level keeps the stored text.
        start.shownLevel = start.level;
    }
    return start;
}

} // namespace AdminRows
