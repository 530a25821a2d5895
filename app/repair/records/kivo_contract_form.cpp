/*
 * Decides how a service-module form behaves from the names and types of its contract fields. A
 * form goes from inputFor and initialValues, through check and checkAgainstOthers while values are
 * edited, to requestFields, which builds what is sent. These steps rest on the same small name and
 * type predicates, so adding a name to one of them changes several steps at once. followUpOf maps
 * each write to the write that can change its result, and RepairOutbox also uses it to tell
 * creates from changes. No function keeps state between calls; the static lists are constant.
 */
#include "repair/records/kivo_contract_form.h"

#include "core/numbers/office_number.h"
#include "core/texts/field_rule_text.h"
#include "platform/field_rules.h"

#include <QDate>

namespace KivoContractForm {

bool isCheckBox(const QString &name)
{
    // Names are compared exactly, case included. A name listed here gets a check box, starts as
    // "true" or "false" and is passed by check without any rule.
    static const QSet<QString> names{
        QStringLiteral("Activo"),        QStringLiteral("Anonimo"),        QStringLiteral("Urgente"),
        QStringLiteral("Garantia"),      QStringLiteral("GarantiaProva"),  QStringLiteral("EntradaBalcao"),
        QStringLiteral("EntradaTransportadora"), QStringLiteral("CondicoesAceites"), QStringLiteral("Visivel"),
        QStringLiteral("Substitui"),     QStringLiteral("Fecha"),          QStringLiteral("Efectuar")};
    return names.contains(name);
}

const QStringList &lookupNames()
{
    static const QStringList names{QStringLiteral("Estado"),    QStringLiteral("SLA"),
                                   QStringLiteral("Condicao"),  QStringLiteral("Codigo_MM"),
                                   QStringLiteral("Atendente"), QStringLiteral("Posicao"),
                                   QStringLiteral("Entidade"),  QStringLiteral("Variavel"),
                                   QStringLiteral("Tipo_Documento"), QStringLiteral("Serie_Documento")};
    return names;
}

bool isLookup(const QString &name)
{
    // Shares the ordered list with lookupNames, so a field cannot be treated as a look-up without
    // its list being requested too.
    return lookupNames().contains(name);
}

bool isAlwaysHidden(const QString &name)
{
    static const QSet<QString> names{QStringLiteral("Atendente"), QStringLiteral("Posicao"),
                                     QStringLiteral("Tipo_Reparacao"), QStringLiteral("Falha"),
                                     QStringLiteral("Data")};
    return names.contains(name);
}

bool isNumericType(const QString &type)
{
    // Includes the three decimal types, so code that treats whole numbers differently has to test
    // isDecimalType first, as check does.
    static const QSet<QString> types{QStringLiteral("bigint"), QStringLiteral("int"),     QStringLiteral("smallint"),
                                     QStringLiteral("money"),  QStringLiteral("numeric"), QStringLiteral("decimal")};
    return types.contains(type);
}

bool isDecimalType(const QString &type)
{
    return type == u"money" || type == u"numeric" || type == u"decimal";
}

bool isSecret(const QString &name)
{
    // RepairOutbox::holdsSecret relies on this list: a write with a non-blank value under one of
    // these names is not kept in the outbox.
    return name == u"Senha" || name == u"PinSIM" || name == u"Desbloqueio";
}

bool isLongText(const QString &name)
{
    return name == u"Observacoes" || name == u"Comentarios" || name == u"Texto";
}

bool isDate(const QString &name)
{
    // A prefix test: it matches "Data" itself as well as names such as "Data_Fim". Callers that
    // need to tell them apart compare the name again.
    return name.startsWith(QLatin1String("Data"));
}

Input inputFor(const KivoContractField &field, const QSet<QString> &hidden)
{
    // Hiding has to be tested first. "Atendente" and "Posicao" are look-up names as well and would
    // otherwise be shown as look-ups.
    if (hidden.contains(field.name) || isAlwaysHidden(field.name)) {
        return Input::hidden;
    }
    if (isCheckBox(field.name)) {
        return Input::checkBox;
    }
    if (isLookup(field.name)) {
        return Input::lookup;
    }
    return Input::text;
}

Row initialValues(const KivoContract &contract, const Row &values)
{
    Row out;
    for (const KivoContractField &field : contract.fields) {
        const QString &name = field.name;
        QString dotted = name;
        dotted.replace(QLatin1Char('_'), QLatin1Char('.'));
        QString value;
        // Presence decides here, not content: a value that is given but empty wins over the
        // contract's default. For "Data_Fim" the order is "Data_Fim", then "Data.Fim", then the
        // default.
        if (values.contains(name)) {
            value = values.value(name);
        } else if (values.contains(dotted)) {
            value = values.value(dotted);
        } else if (name == u"Condicao" && values.contains(QStringLiteral("Condicao_Equipamento"))) {
            value = values.value(QStringLiteral("Condicao_Equipamento"));
        } else if (field.defaultText) {
            value = *field.defaultText;
        }
        // A record stamp keeps only its day.
        if (isDate(name) && name != u"Data" && value.size() > 10) {
            value = value.left(10);
        }
        // An amount in the office's own way of writing it; sent back with a point.
        if (isDecimalType(field.type)) {
            value = OfficeNumber::editableText(value);
        }
        if (isCheckBox(name)) {
            // "1" and "true" in any case count as ticked; everything else, an empty value
            // included, becomes "false". A check box therefore never starts empty, and
            // requestFields sends an unticked one too.
            value = (value == u"1" || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                ? QStringLiteral("true")
                : QStringLiteral("false");
        }
        out.insert(name, value);
    }
    return out;
}

QString stampField()
{
    return QStringLiteral("Alterado");
}

QString readOperationOf(const QString &operation)
{
    // "Update" is the one operation with a read of its own; the others get an empty name.
    return operation == u"Update" ? QStringLiteral("Read") : QString();
}

Row requestFields(const KivoContract &contract, const Row &values)
{
    Row out;
    for (const KivoContractField &field : contract.fields) {
        QString value = values.value(field.name);
        // The contract drives the loop, so values it does not name are dropped. A field name that
        // occurs twice is taken once, at its first place.
        if (value.isEmpty() || out.contains(field.name)) {
            continue;
        }
        out.insert(field.name, value);
    }
    for (const KivoContractField &field : contract.fields) {
        // Turns amounts back from the office's way of writing them, which initialValues put into
        // the form, to the form that is sent.
        if (isDecimalType(field.type) && out.contains(field.name)) {
            out.insert(field.name, FieldRules::wireNumber(out.value(field.name)));
        }
    }
    return out;
}

QString check(const KivoContractField &field, const QString &value, const QStringList &codes)
{
    static const QString required = QStringLiteral("Obrigatório");
    if (isCheckBox(field.name)) {
        return {};
    }
    if (isLookup(field.name)) {
        // A required look-up passes only with a loaded code, so it fails as long as `codes` is
        // empty. An optional one is not compared with the codes.
        return field.required && !codes.contains(value) ? required : QString();
    }
    if (field.required && value.isEmpty()) {
        return required;
    }
    if (value.trimmed().isEmpty()) {
        return {};
    }
    // The rules the back end applies to the same field, so a value is refused here or nowhere.
    FieldRules::Checked checked;
    // The order of these tests matters, as the first match wins. Percentage and quantity are
    // chosen by name and must precede the type tests, or a "Desconto" of type "numeric" would be
    // checked as an amount. Decimal types must precede isNumericType, which includes them and
    // would hold them to whole numbers from 0 to 99999.
    if (isPercent(field.name)) {
        checked = FieldRules::percentage(value);
    } else if (field.name == u"Quantidade") {
        checked = FieldRules::quantity(value);
    } else if (isDecimalType(field.type)) {
        checked = FieldRules::amount(value);
    } else if (isNumericType(field.type)) {
        checked = FieldRules::wholeNumber(value, QStringLiteral("0"), QStringLiteral("99999"));
    } else if (isDate(field.name)) {
        checked = FieldRules::isoDate(value);
    } else if (field.name == u"Email") {
        checked = FieldRules::email(value);
    }
    // The length limit comes second, so a value that already failed its own rule keeps that
    // message. Fields that matched no branch get this check alone.
    if (checked.ok()) {
        checked = FieldRules::text(value, FieldRules::textLimit(field.name));
    }
    return FieldRuleText::office(checked);
}

QString checkAgainstOthers(const QString &name, const Row &values)
{
    if (name != u"Data_Fim") {
        return {};
    }
    const std::optional<QDate> end = dayOf(values.value(name).trimmed());
    const std::optional<QDate> start = dayOf(values.value(QStringLiteral("Data_Inicio")).trimmed());
    // Compared by day, so equal days pass whatever their times. If either day is missing or
    // unreadable there is no message here; check reports on the format of each field by itself.
    if (start && end && *end < *start) {
        return QStringLiteral("A previsão de entrega não pode ser antes da data de entrada.");
    }
    return {};
}

Rows offeredRows(const QString &name, const Rows &rows, const Row &values)
{
    if (name != u"Serie_Documento") {
        return rows;
    }
    const QString type = values.value(QStringLiteral("Tipo_Documento")).trimmed();
    Rows out;
    for (const Row &row : rows) {
        if (!row.contains(QStringLiteral("Tipos_Documento"))) {
            out.append(row);
            continue;
        }
        const QStringList types = row.value(QStringLiteral("Tipos_Documento")).split(QLatin1Char(','));
        for (const QString &served : types) {
            // A row with "FT, FR" is offered for type "fr": the parts are trimmed and case is
            // ignored. While no document type is chosen, no row with this column is offered. The
            // break keeps a row that lists a type twice from being added twice.
            if (!type.isEmpty() && served.trimmed().compare(type, Qt::CaseInsensitive) == 0) {
                out.append(row);
                break;
            }
        }
    }
    return out;
}

QString lookupText(const QString &name, const Row &row)
{
    const QString description = row.value(QStringLiteral("Descricao"));
    if (name != u"Entidade") {
        return description;
    }
    // The code is always appended for a customer, the tax id only when it is not blank: "Loja —
    // 45" or "Loja — 45 · NIF" and the number.
    QString text = description + QStringLiteral(" — ") + row.value(QStringLiteral("Codigo"));
    const QString taxId = row.value(QStringLiteral("Contribuinte")).trimmed();
    if (!taxId.isEmpty()) {
        text += QStringLiteral(" · NIF ") + taxId;
    }
    return text;
}

bool isPercent(const QString &name)
{
    return name == u"Desconto";
}

std::optional<QDate> dayOf(const QString &text)
{
    const FieldRules::Checked read = FieldRules::isoDate(text);
    // An accepted but empty result is no day either, so a blank field gives nullopt. The day is
    // cut from the rule's result, not from the raw text.
    if (!read.ok() || read.value.isEmpty()) {
        return std::nullopt;
    }
    return QDate::fromString(read.value.left(10), Qt::ISODate);
}

bool isEmailAddress(const QString &text)
{
    return FieldRules::email(text, true).ok();
}

std::optional<FollowUp> followUpOf(const QString &operation)
{
    const QString line = QStringLiteral("Linha");
    const QList<std::pair<QString, QString>> row{{line, line}};
    static const QStringList sections{QStringLiteral("Credential"), QStringLiteral("Variable")};
    if (operation == u"Create") {
        const QString repair = QStringLiteral("Reparacao");
        // Both names of the repair in the later "Update" are filled from the one "Reparacao" of
        // the reply.
        return FollowUp{QStringLiteral("Update"), {{repair, repair}, {QStringLiteral("KIVO"), repair}}};
    }
    if (operation == u"Line.Create") {
        const QString section = QStringLiteral("Seccao");
        // A line needs its section as well as its number, unlike the other rows, which are named
        // by "Linha" alone.
        return FollowUp{QStringLiteral("Line.Update"), {{line, line}, {section, section}}};
    }
    if (operation == u"Email.Send") {
        return FollowUp{QStringLiteral("Email.Update"), row};
    }
    for (const QString &section : sections) {
        if (operation == section + QStringLiteral(".Create")) {
            return FollowUp{section + QStringLiteral(".Update"), row};
        }
    }
    // A move or a transfer sent again leaves the repair where the clerk chose last.
    static const QStringList byKey{QStringLiteral("Update"),          QStringLiteral("Action.Save"),
                                   QStringLiteral("Line.Update"),     QStringLiteral("Credential.Update"),
                                   QStringLiteral("Variable.Update"), QStringLiteral("Email.Update"),
                                   QStringLiteral("Move"),            QStringLiteral("Transfer")};
    // These change a record they already name, so the operation follows itself and takes no keys.
    // RepairOutbox::isCreate counts every operation missing from this list as a create, so a new
    // kind of change has to be added here.
    if (byKey.contains(operation)) {
        return FollowUp{operation, {}};
    }
    return std::nullopt;
}

} // namespace KivoContractForm
