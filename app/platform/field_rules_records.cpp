// The rules of values chosen from lists, and the text limits of the service desk's records
// beyond the forms' fields (the order sheet, a card's notes, links and files).
#include "platform/field_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

// Only the emptiness test trims. The comparison takes the text as given and is case-sensitive, so
// " Red" is refused when the list holds "Red", and an accepted value is exactly one of the listed
// ones.
FieldRules::Checked FieldRules::choice(const QString &text, const QStringList &allowed, bool required)
{
    if (text.trimmed().isEmpty()) {
        return required ? Checked{QString(), QStringLiteral("fieldRequired"), {}} : Checked{};
    }
    if (!allowed.contains(text)) {
        return Checked{QString(), QStringLiteral("fieldChoice"), {}};
    }
    return Checked{text, QString(), {}};
}

FieldRules::Checked FieldRules::unlockPattern(const QString &text, bool required)
{
    // One dot, then up to eight more each led by a dash, so "5" is already a pattern and nine dots
    // are the longest.
    static const QRegularExpression form(QStringLiteral("^[1-9](-[1-9]){0,8}$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return required ? Checked{QString(), QStringLiteral("fieldRequired"), {}} : Checked{};
    }
    // The expression checks the shape only, so repeats are found by hand: "1-5-1" fits the form,
    // but its second 1 is already in the set. Dashes are skipped, as they recur in any longer
    // pattern.
    bool repeated = false;
    QSet<QChar> seen;
    for (const QChar c : trimmed) {
        if (c.isDigit()) {
            repeated = repeated || seen.contains(c);
            seen.insert(c);
        }
    }
    if (!form.match(trimmed).hasMatch() || repeated) {
        return Checked{QString(), QStringLiteral("fieldUnlockPattern"), {}};
    }
    return Checked{trimmed, QString(), {}};
}

const QStringList &FieldRules::cardColourNames()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid for callers.
    static const QStringList names{QStringLiteral("White"), QStringLiteral("Gray"),   QStringLiteral("Black"),
                                   QStringLiteral("Navy"),  QStringLiteral("Blue"),   QStringLiteral("Teal"),
                                   QStringLiteral("Green"), QStringLiteral("Yellow"), QStringLiteral("Khaki"),
                                   QStringLiteral("Orange"), QStringLiteral("Red"),   QStringLiteral("Pink"),
                                   QStringLiteral("Purple")};
    return names;
}

FieldRules::Checked FieldRules::cardColour(const QString &text, bool required)
{
    static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return required ? Checked{QString(), QStringLiteral("fieldRequired"), {}} : Checked{};
    }
    // Names match in any case, but the value keeps the case as typed: "navy" is accepted and
    // passed on as "navy", not "Navy". A reader of the value has to compare it the same way.
    if (!rgb.match(trimmed).hasMatch() && !cardColourNames().contains(trimmed, Qt::CaseInsensitive)) {
        return Checked{QString(), QStringLiteral("fieldChoice"), {}};
    }
    return Checked{trimmed, QString(), {}};
}

int FieldRules::orderSheetTextLimit(const QString &field)
{
    // These entries win over textLimit(), which answers for any name not listed. Names match
    // exactly, case included.
    static const QHash<QString, int> limits{
        {QStringLiteral("IMEI"), 50},        {QStringLiteral("Senha"), 100},
        {QStringLiteral("PinSIM"), 25},      {QStringLiteral("PadraoDesbloqueio"), 50},
        {QStringLiteral("CondicoesVersao"), 50}, {QStringLiteral("NIF"), 25},
    };
    // Tipo, Marca, Modelo, NumeroSerie, Acessorios and EstadoGeral as the repair form's texts;
    // DescricaoCliente is the repair's notes.
    return limits.value(field, textLimit(field));
}

int FieldRules::cardTextLimit(const QString &field)
{
    // Same lookup as orderSheetTextLimit(): "URL" gives 2000, while "url" is not in the table and
    // gets what textLimit() says.
    static const QHash<QString, int> limits{
        {QStringLiteral("Message"), 2000},      {QStringLiteral("URL"), 2000},
        {QStringLiteral("Observacao"), 2000},   {QStringLiteral("Nome_Ficheiro"), 250},
        {QStringLiteral("Descricao"), 250},
    };
    return limits.value(field, textLimit(field));
}
