/*
 * Turns a service-order row into the texts the sheet shows, and the edited texts back into the
 * fields of a save. fromRow fills `texts` with display forms and keeps the raw row in `values`;
 * refusals and diagnosisDate then judge the edits, and saveFields builds its row without refusing
 * anything, so both have to be asked before it. Ticks and the unlock pattern are read from
 * `values`, the other sheet fields from `texts`. ServiceOrderSearchMerge needs no draft: it
 * gathers rows over several add calls and sorts them when result is asked for.
 */
#include "repair/order/service_order_draft.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace ServiceOrderDraftParts {
struct Conditions
{
    QString version;
    QStringList texts;
};

// Reads the resource once, on the first call, and hands out the same object from then on. A
// resource that cannot be opened or parsed leaves the version and the texts empty, so conditions()
// then gives an empty list instead of failing.
const Conditions &conditionsFile()
{
    static const Conditions conditions = [] {
        Conditions read;
        QFile file(QStringLiteral(":/assets/service-order-conditions.json"));
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
            read.version = object.value(QStringLiteral("version")).toString();
            // An entry that is no string is kept as an empty text, so the entries after it keep
            // their numbers.
            for (const QJsonValue &text : object.value(QStringLiteral("conditions")).toArray()) {
                read.texts.append(text.toString());
            }
        }
        return read;
    }();
    return conditions;
}
} // namespace ServiceOrderDraftParts

const QStringList &ServiceOrderDraft::fieldNames()
{
    // The order here is the order in which refusals reports. A field missing from this list is
    // neither filled by fromRow nor checked by refusals, even when editableFields names it.
    static const QStringList names{
        QStringLiteral("NumeroOrdem"), QStringLiteral("DataAbertura"), QStringLiteral("PrevisaoDiagnostico"),
        QStringLiteral("NIF"),         QStringLiteral("Nome"),         QStringLiteral("Morada"),
        QStringLiteral("Contacto"),    QStringLiteral("Email"),        QStringLiteral("Tipo"),
        QStringLiteral("Marca"),       QStringLiteral("Modelo"),       QStringLiteral("NumeroSerie"),
        QStringLiteral("IMEI"),        QStringLiteral("Senha"),        QStringLiteral("PinSIM"),
        QStringLiteral("Acessorios"),  QStringLiteral("EstadoGeral"),  QStringLiteral("DescricaoCliente")};
    return names;
}

const QStringList &ServiceOrderDraft::readOnlyFields()
{
    // The customer's own record and the day the order was opened are changed elsewhere, never here.
    static const QStringList names{QStringLiteral("NumeroOrdem"), QStringLiteral("DataAbertura"),
                                   QStringLiteral("Nome"),        QStringLiteral("Morada"),
                                   QStringLiteral("Contacto"),    QStringLiteral("Email")};
    return names;
}

// These are the fields refusals checks and the closing loop of saveFields writes.
// PrevisaoDiagnostico and NIF stand in neither this list nor readOnlyFields: the first is parsed
// by diagnosisDate and saved as a date, the second is not saved at all.
const QStringList &ServiceOrderDraft::editableFields()
{
    static const QStringList names{QStringLiteral("Tipo"),       QStringLiteral("Marca"),
                                   QStringLiteral("Modelo"),     QStringLiteral("NumeroSerie"),
                                   QStringLiteral("IMEI"),       QStringLiteral("Senha"),
                                   QStringLiteral("PinSIM"),     QStringLiteral("Acessorios"),
                                   QStringLiteral("EstadoGeral"), QStringLiteral("DescricaoCliente")};
    return names;
}

QString ServiceOrderDraft::label(const QString &field)
{
    // Only names that differ from their label are listed; any other field is its own label, as
    // "Marca" is. PadraoDesbloqueio is no sheet text but is here because refusals can report it.
    static const Row labels{{QStringLiteral("NumeroOrdem"), QStringLiteral("Nº Ordem")},
                            {QStringLiteral("DataAbertura"), QStringLiteral("Data de Abertura")},
                            {QStringLiteral("PrevisaoDiagnostico"), QStringLiteral("Previsão Diagnóstico")},
                            {QStringLiteral("NumeroSerie"), QStringLiteral("Nº Série")},
                            {QStringLiteral("PinSIM"), QStringLiteral("Pin SIM")},
                            {QStringLiteral("Acessorios"), QStringLiteral("Acessórios")},
                            {QStringLiteral("EstadoGeral"), QStringLiteral("Estado Geral")},
                            {QStringLiteral("DescricaoCliente"), QStringLiteral("Descrição do Cliente")},
                            {QStringLiteral("PadraoDesbloqueio"), QStringLiteral("Padrão de Desbloqueio")}};
    return labels.value(field, field);
}

FieldRules::Checked ServiceOrderDraft::checkText(const QString &field, const QString &text)
{
    return FieldRules::text(text, FieldRules::orderSheetTextLimit(field));
}

QList<std::pair<QString, FieldRules::Checked>> ServiceOrderDraft::refusals() const
{
    QList<std::pair<QString, FieldRules::Checked>> refused;
    // Walks fieldNames rather than editableFields so that the result keeps sheet order. An
    // unreadable diagnosis date is not reported here; diagnosisDate tells of it.
    for (const QString &field : fieldNames()) {
        if (!editableFields().contains(field)) {
            continue;
        }
        if (const FieldRules::Checked checked = checkText(field, texts.value(field)); !checked.ok()) {
            refused.append({field, checked});
        }
    }
    // Drawn on the square, so only a value read from the record can be wrong.
    const QString pattern = QStringLiteral("PadraoDesbloqueio");
    if (const FieldRules::Checked checked = FieldRules::unlockPattern(values.value(pattern)); !checked.ok()) {
        refused.append({pattern, checked});
    }
    return refused;
}

QString ServiceOrderDraft::displayDate(const QString &text)
{
    // Left open at the end, so a date-time matches too and its written day is kept with no time
    // zone shift: "2024-03-05T23:30:00Z" gives "05/03/2024" everywhere.
    static const QRegularExpression leading(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    const QRegularExpressionMatch match = leading.match(text);
    if (match.hasMatch()) {
        return match.captured(3) + QLatin1Char('/') + match.captured(2) + QLatin1Char('/') + match.captured(1);
    }
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        // The compact forms: yyyyMMdd, optionally followed by a time.
        static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(T[\\d:.]+Z?)?$"));
        const QRegularExpressionMatch found = compact.match(text);
        if (found.hasMatch()) {
            // "20240305T101500" gives 5 March 2024. Eight digits that make no real day, such as
            // "20241340", give an invalid date here and come back from the method unchanged.
            date = QDate(found.captured(1).toInt(), found.captured(2).toInt(), found.captured(3).toInt());
        }
    }
    if (!date.isValid()) {
        date = QDateTime::fromString(text, Qt::ISODate).date();
    }
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : text;
}

std::optional<QDate> ServiceOrderDraft::readDate(const QString &text)
{
    // Anchored at both ends and without room for blanks, so callers trim first, as diagnosisDate
    // does. One-digit parts are fine: "5/3/2024" is 5 March 2024.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)/(\\d+)/(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const int day = match.captured(1).toInt(&okDay);
    const int month = match.captured(2).toInt(&okMonth);
    const int year = match.captured(3).toInt(&okYear);
    // The flags catch numbers too long for an int, which the pattern lets through; isValid catches
    // days that do not exist, such as 31/02/2024.
    if (!okDay || !okMonth || !okYear || !QDate::isValid(year, month, day)) {
        return std::nullopt;
    }
    return QDate(year, month, day);
}

// Has three outcomes: blank text is valid without a date, a readable date is valid and carries it,
// and anything else is invalid without a date.
ServiceOrderDraft::DiagnosisDate ServiceOrderDraft::diagnosisDate() const
{
    const QString text = texts.value(QStringLiteral("PrevisaoDiagnostico")).trimmed();
    if (text.isEmpty()) {
        return {};
    }
    const std::optional<QDate> date = readDate(text);
    return {date.has_value(), date};
}

ServiceOrderDraft ServiceOrderDraft::fromRow(const Row &row)
{
    ServiceOrderDraft draft;
    draft.values = row;
    for (const QString &field : fieldNames()) {
        QString text = row.value(field);
        // These two are shown as day/month/year, the form readDate takes back: "2024-03-05" in the
        // row becomes "05/03/2024" in `texts` and is saved as "2024-03-05" again. `values` keeps
        // the form the row came with.
        if (field == QStringLiteral("DataAbertura") || field == QStringLiteral("PrevisaoDiagnostico")) {
            text = displayDate(text);
        }
        draft.texts.insert(field, text);
    }
    return draft;
}

Row ServiceOrderDraft::saveFields(const QString &repair) const
{
    // Whatever spelling was loaded, such as "true" or "Sim", is saved as "1" or "0".
    const auto flag = [this](const QString &field) {
        return isTicked(field) ? QStringLiteral("1") : QStringLiteral("0");
    };
    Row fields;
    fields.insert(QStringLiteral("Reparacao"), repair);
    // Blank and unreadable text both leave the key out, so the saved row cannot tell them apart;
    // only diagnosisDate().valid does.
    if (const std::optional<QDate> date = diagnosisDate().date) {
        fields.insert(QStringLiteral("PrevisaoDiagnostico"), date->toString(QStringLiteral("yyyy-MM-dd")));
    }
    fields.insert(QStringLiteral("IMEI"), texts.value(QStringLiteral("IMEI")));
    fields.insert(QStringLiteral("EntradaBalcao"), flag(QStringLiteral("EntradaBalcao")));
    fields.insert(QStringLiteral("EntradaTransportadora"), flag(QStringLiteral("EntradaTransportadora")));
    fields.insert(QStringLiteral("PinSIM"), texts.value(QStringLiteral("PinSIM")));
    fields.insert(QStringLiteral("PadraoDesbloqueio"), values.value(QStringLiteral("PadraoDesbloqueio")));
    fields.insert(QStringLiteral("CondicoesVersao"), conditionsVersion());
    // The equipment as the sheet shows it: every field the sheet lets one edit is kept.
    for (const QString &field : editableFields()) {
        // IMEI and PinSIM were written above just as typed; this check keeps the loop from
        // replacing them with trimmed texts.
        if (!fields.contains(field)) {
            fields.insert(field, texts.value(field).trimmed());
        }
    }
    return fields;
}

// Upper and lower case count alike; anything else, an empty value included, is not ticked.
bool ServiceOrderDraft::ticked(const QString &value)
{
    const QString lower = value.toLower();
    return lower == QStringLiteral("1") || lower == QStringLiteral("true") || lower == QStringLiteral("sim");
}

QString ServiceOrderDraft::normalizeNif(const QString &text)
{
    QString normal = text.trimmed();
    // Takes out inner blanks too, while letters stay: "PT 123.456-789" becomes "PT123456789".
    normal.remove(QRegularExpression(QStringLiteral("[\\s.\\-]")));
    return normal;
}

QString ServiceOrderDraft::nifOf(const Row &entity)
{
    // The first key present decides, even when its value is empty; the later keys are then not
    // looked at.
    for (const QString &key : {QStringLiteral("Contribuinte"), QStringLiteral("NIF"), QStringLiteral("VatNumber")}) {
        if (entity.contains(key)) {
            return normalizeNif(entity.value(key));
        }
    }
    return {};
}

QString ServiceOrderDraft::entityCode(const Row &entity)
{
    return entity.contains(QStringLiteral("Entidade")) ? entity.value(QStringLiteral("Entidade"))
                                                       : entity.value(QStringLiteral("Codigo"));
}

// Presence decides here as well: an empty Reparacao is returned as it is, without trying the other
// key. ServiceOrderSearchMerge uses the result both to recognise a repair and to sort by it.
QString ServiceOrderDraft::repairKey(const Row &row)
{
    return row.contains(QStringLiteral("Reparacao")) ? row.value(QStringLiteral("Reparacao"))
                                                     : row.value(QStringLiteral("KIVO"));
}

// Gives for example "#120  05/03/2024  Nome | Marca Modelo | Serie". An empty column leaves its
// separators standing.
QString ServiceOrderDraft::foundLine(const Row &row)
{
    const QString gap = QStringLiteral("  ");
    const QString bar = QStringLiteral(" | ");
    return QLatin1Char('#') + repairKey(row) + gap + displayDate(row.value(QStringLiteral("Data_Inicio"))) + gap
         + row.value(QStringLiteral("Nome")) + bar + row.value(QStringLiteral("Marca")) + QLatin1Char(' ')
         + row.value(QStringLiteral("Modelo")) + bar + row.value(QStringLiteral("Serie"));
}

QStringList ServiceOrderDraft::conditions(const QString &companyName)
{
    QStringList numbered;
    const QStringList &texts = ServiceOrderDraftParts::conditionsFile().texts;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QString text = texts.at(i);
        // The match is case-sensitive and covers just these two phrases; "a empresa" in lower case
        // stays as written. The article is kept, so the name follows "A" or "pela".
        text.replace(QStringLiteral("A empresa"), QStringLiteral("A ") + companyName);
        text.replace(QStringLiteral("pela empresa"), QStringLiteral("pela ") + companyName);
        numbered.append(QString::number(i + 1) + QStringLiteral(". ") + text + QLatin1Char(' '));
    }
    return numbered;
}

QList<int> ServiceOrderDraft::patternPoints(const QString &value)
{
    QList<int> dots;
    for (const QString &part : value.split(QLatin1Char('-'))) {
        // Digits only: toInt also takes "+5" and " 5", which are not dot numbers.
        const bool digits =
            !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        // Zero stands for "no dot" and fails the range test below. The length limit still lets
        // leading zeros through, so "007" is 7. For "1-5-9-5-12-x" the result is 1, 5, 9: the
        // second 5 is a repeat, 12 is out of range and x has no digits.
        const int dot = digits && part.size() < 4 ? part.toInt() : 0;
        if (dot >= 1 && dot <= 9 && !dots.contains(dot)) {
            dots.append(dot);
        }
    }
    return dots;
}

QString ServiceOrderDraft::conditionsVersion()
{
    return ServiceOrderDraftParts::conditionsFile().version;
}

void ServiceOrderSearchMerge::add(const QString &entity, const Rows &rows)
{
    for (const Row &row : rows) {
        if (row.value(QStringLiteral("Entidade")) != entity) {
            continue;
        }
        // Only a row that names a company can be turned away for it; a row without that column is
        // taken.
        if (row.contains(QStringLiteral("Empresa")) && row.value(QStringLiteral("Empresa")) != m_company) {
            continue;
        }
        const QString key = ServiceOrderDraft::repairKey(row);
        if (key.isEmpty()) {
            continue;
        }
        // m_keys and m_rows run in parallel, so the index found in one is valid in the other and
        // both must grow together. A replaced row keeps the place of the first one.
        const qsizetype at = m_keys.indexOf(key);
        if (at >= 0) {
            m_rows[at] = row;
        } else {
            m_keys.append(key);
            m_rows.append(row);
        }
    }
}

Rows ServiceOrderSearchMerge::result() const
{
    // Sorts a copy, so more rows can be added afterwards and merged as before.
    Rows sorted = m_rows;
    // Compared as numbers, so 100 comes before 99. A key that is no number counts as 0 and falls
    // behind the positive ones; equal numbers keep the order in which they were first added.
    const auto number = [](const Row &row) { return ServiceOrderDraft::repairKey(row).toLongLong(); };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&number](const Row &a, const Row &b) { return number(a) > number(b); });
    return sorted;
}
