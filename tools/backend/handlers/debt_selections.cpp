/*
 * Turns the selection XML of a receipt request into checked rows, with amounts held as integer
 * cents. read() walks the tokens once, sends both key attributes through wholeNumber() and the
 * amount through decimalCents(), and throws at the first bad value, so a caller gets the complete
 * list or none of it.
 */
#include "debt_selections.h"

#include "handler_context.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <optional>

namespace DebtSelections {

namespace {
// "12.50" or "-0.05" in cents; nothing for any other text.
std::optional<qint64> decimalCents(const QString &text)
{
    // Thirteen integer digits keep the cents well inside qint64. Both decimals are required, so
    // "12.5" and "12,50" give nothing.
    static const QRegularExpression decimal(QStringLiteral("^(-?)([0-9]{1,13})\\.([0-9]{2})$"));
    const QRegularExpressionMatch match = decimal.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // The sign is captured apart because "-0" would read as plain 0: "-0.05" gives 0 * 100 + 5 =
    // 5, then -5.
    const qint64 cents = match.captured(2).toLongLong() * 100 + match.captured(3).toLongLong();
    return match.captured(1).isEmpty() ? cents : -cents;
}
} // namespace

qint64 wholeNumber(const QString &text, const QString &what)
{
    // Fifteen digits always fit in qint64, so the conversion below cannot overflow. A missing
    // attribute arrives as empty text and is refused here too.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,15}$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch()) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("%1 inválido: %2").arg(what, trimmed));
    }
    return trimmed.toLongLong();
}

QList<Row> read(const QString &selections)
{
    const QString refused = QStringLiteral("Seleção inválida.");
    QXmlStreamReader xml(selections);
    QList<Row> rows;
    QSet<std::pair<qint64, qint64>> named;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            throw HandlerError(QStringLiteral("Erro_Selecao"), refused);
        }
        if (token != QXmlStreamReader::StartElement || xml.name() != u"row") {
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        Row row;
        row.document = wholeNumber(a.value(QStringLiteral("Documento")).toString(), QStringLiteral("Documento"));
        row.sequence = wholeNumber(a.value(QStringLiteral("Sequencia")).toString(), QStringLiteral("Sequência"));
        const std::optional<qint64> amount = decimalCents(a.value(QStringLiteral("Valor")).toString());
        if (!amount) {
            throw HandlerError(QStringLiteral("Erro_Valor"), refused);
        }
        row.cents = *amount;
        // Twice the same debt would settle it twice over.
        if (named.contains({row.document, row.sequence})) {
            throw HandlerError(QStringLiteral("Erro_Selecao"),
                               QStringLiteral("A seleção repete o documento %1.").arg(row.document));
        }
        named.insert({row.document, row.sequence});
        rows.append(row);
    }
    // Malformed XML also ends the loop, so the error is checked here and the rows gathered before
    // it are dropped.
    if (xml.hasError() || rows.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Selecao"), refused);
    }
    return rows;
}

} // namespace DebtSelections
