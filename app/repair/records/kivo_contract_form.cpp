#include "repair/records/kivo_contract_form.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace KivoContractForm {

bool isCheckBox(const QString &name)
{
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
    return name == u"Senha" || name == u"PinSIM" || name == u"Desbloqueio";
}

bool isLongText(const QString &name)
{
    return name == u"Observacoes" || name == u"Comentarios" || name == u"Texto";
}

bool isDate(const QString &name)
{
    return name.startsWith(QLatin1String("Data"));
}

Input inputFor(const KivoContractField &field, const QSet<QString> &hidden)
{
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
        if (isCheckBox(name)) {
            value = (value == u"1" || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                ? QStringLiteral("true")
                : QStringLiteral("false");
        }
        out.insert(name, value);
    }
    return out;
}

Row requestFields(const KivoContract &contract, const Row &values)
{
    Row out;
    for (const KivoContractField &field : contract.fields) {
        QString value = values.value(field.name);
        if (value.isEmpty() || out.contains(field.name)) {
            continue;
        }
        out.insert(field.name, value);
    }
    for (const KivoContractField &field : contract.fields) {
        if (isDecimalType(field.type) && out.contains(field.name)) {
            out.insert(field.name, out.value(field.name).replace(QLatin1Char(','), QLatin1Char('.')));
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
        return field.required && !codes.contains(value) ? required : QString();
    }
    if (field.required && value.isEmpty()) {
        return required;
    }
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    if (isNumericType(field.type)) {
        bool ok = false;
        const double number = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (!ok || !qIsFinite(number)) {
            return QStringLiteral("Número inválido");
        }
        if (isPercent(field.name) && (number < 0 || number > 100)) {
            return QStringLiteral("Indique uma percentagem de 0 a 100.");
        }
        if (field.name == u"Quantidade" && number <= 0) {
            return QStringLiteral("A quantidade tem de ser maior que zero.");
        }
        if (number < 0) {
            return QStringLiteral("Não pode ser negativo.");
        }
    }
    if (isDate(field.name) && !dayOf(text)) {
        return QStringLiteral("Indique uma data que exista (AAAA-MM-DD).");
    }
    if (field.name == u"Email" && !isEmailAddress(text)) {
        return QStringLiteral("Indique um endereço de email válido.");
    }
    return {};
}

QString checkAgainstOthers(const QString &name, const Row &values)
{
    if (name != u"Data_Fim") {
        return {};
    }
    const std::optional<QDate> end = dayOf(values.value(name).trimmed());
    const std::optional<QDate> start = dayOf(values.value(QStringLiteral("Data_Inicio")).trimmed());
    if (start && end && *end < *start) {
        return QStringLiteral("A previsão de entrega não pode ser antes da data de entrada.");
    }
    return {};
}

QString lookupText(const QString &name, const Row &row)
{
    const QString description = row.value(QStringLiteral("Descricao"));
    if (name != u"Entidade") {
        return description;
    }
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
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2})?)?$"));
    if (!form.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

bool isEmailAddress(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return text.size() <= 254 && form.match(text).hasMatch();
}

std::optional<FollowUp> followUpOf(const QString &operation)
{
    const QString line = QStringLiteral("Linha");
    const QList<std::pair<QString, QString>> row{{line, line}};
    static const QStringList sections{QStringLiteral("Credential"), QStringLiteral("Variable")};
    if (operation == u"Create") {
        const QString repair = QStringLiteral("Reparacao");
        return FollowUp{QStringLiteral("Update"), {{repair, repair}, {QStringLiteral("KIVO"), repair}}};
    }
    if (operation == u"Line.Create") {
        const QString section = QStringLiteral("Seccao");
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
    static const QStringList byKey{QStringLiteral("Update"),          QStringLiteral("Action.Save"),
                                   QStringLiteral("Line.Update"),     QStringLiteral("Credential.Update"),
                                   QStringLiteral("Variable.Update"), QStringLiteral("Email.Update")};
    if (byKey.contains(operation)) {
        return FollowUp{operation, {}};
    }
    return std::nullopt;
}

} // namespace KivoContractForm
