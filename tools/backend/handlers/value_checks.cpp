#include "value_checks.h"

#include "handler_context.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {
const QString valueRefusedCode = QStringLiteral("Erro_Valor");

[[noreturn]] void valueRefused(const QString &text)
{
    throw HandlerError(valueRefusedCode, text);
}

bool valueRead(const QString &text, double *out)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString value = text.trimmed();
    if (!form.match(value).hasMatch()) {
        return false;
    }
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *out = value.toDouble(&ok);
    return ok;
}
} // namespace

double ValueChecks::number(const QString &label, const QString &value, const Range &range)
{
    if (value.trimmed().isEmpty()) {
        return 0;
    }
    double read = 0;
    if (!valueRead(value, &read)) {
        valueRefused(QStringLiteral("%1: \"%2\" não é um número.").arg(label, value.trimmed()));
    }
    double bound = 0;
    if (!range.minimum.isEmpty() && valueRead(range.minimum, &bound) && read < bound) {
        valueRefused(bound == 0 ? QStringLiteral("%1 não pode ser negativo.").arg(label)
                                : QStringLiteral("%1 não pode ser inferior a %2.").arg(label, range.minimum));
    }
    if (!range.maximum.isEmpty() && valueRead(range.maximum, &bound) && read > bound) {
        valueRefused(QStringLiteral("%1 não pode ser superior a %2.").arg(label, range.maximum));
    }
    return read;
}

void ValueChecks::percentage(const QString &label, const QString &value)
{
    if (value.trimmed().isEmpty()) {
        return;
    }
    double read = 0;
    if (!valueRead(value, &read)) {
        valueRefused(QStringLiteral("%1: \"%2\" não é um número.").arg(label, value.trimmed()));
    }
    if (read < 0 || read > 100) {
        valueRefused(QStringLiteral("%1 vai de 0 a 100 %.").arg(label));
    }
}

void ValueChecks::date(const QString &label, const QString &value)
{
    const QString text = value.trimmed().left(10);
    if (text.isEmpty()) {
        return;
    }
    if (!QDate::fromString(text, Qt::ISODate).isValid()) {
        valueRefused(QStringLiteral("%1: a data \"%2\" não existe.").arg(label, value.trimmed()));
    }
}

void ValueChecks::dateOrder(const QString &endLabel, const QString &end, const QString &startLabel, const QString &start)
{
    date(endLabel, end);
    date(startLabel, start);
    const QDate to = QDate::fromString(end.trimmed().left(10), Qt::ISODate);
    const QDate from = QDate::fromString(start.trimmed().left(10), Qt::ISODate);
    if (to.isValid() && from.isValid() && to < from) {
        valueRefused(QStringLiteral("%1 não pode ser anterior a %2.").arg(endLabel, startLabel));
    }
}

void ValueChecks::taxId(const QString &value, const QString &country)
{
    QString id = value.trimmed().toUpper();
    id.remove(QRegularExpression(QStringLiteral("[\\s.\\-/]")));
    if (id.isEmpty()) {
        return;
    }
    const QString code = country.trimmed().isEmpty() ? QStringLiteral("PT") : country.trimmed().toUpper();
    if (id.size() > 2 && id.startsWith(code) && !id.at(0).isDigit()) {
        id.remove(0, 2);
    }
    if (code != u"PT") {
        static const QRegularExpression other(QStringLiteral("^[A-Z0-9]{2,20}$"));
        if (!other.match(id).hasMatch()) {
            valueRefused(QStringLiteral("O número de contribuinte \"%1\" não é válido.").arg(value.trimmed()));
        }
        return;
    }
    bool valid = id.size() == 9 && std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); })
        && id.at(0) != u'0' && !(id.at(0) == u'4' && id.at(1) != u'5');
    if (valid) {
        int sum = 0;
        for (int i = 0; i < 8; ++i) {
            sum += id.at(i).digitValue() * (9 - i);
        }
        const int check = 11 - sum % 11;
        valid = id.at(8).digitValue() == (check >= 10 ? 0 : check);
    }
    if (!valid) {
        valueRefused(QStringLiteral("O número de contribuinte %1 não é válido (dígito de controlo).").arg(id));
    }
}

void ValueChecks::coordinate(const QString &label, const QString &value, double limit)
{
    Range range;
    range.minimum = QString::number(-limit);
    range.maximum = QString::number(limit);
    number(label, value, range);
}
