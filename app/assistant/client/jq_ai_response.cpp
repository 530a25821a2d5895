/*
 * Turns the text of an assistant reply into a JqAiResponse. fromBody takes the raw body,
 * decodeLine makes a JSON object of the whole text or of one of its lines, and fromJson reads that
 * object's fields or throws when it reports an error. Scalar fields pass through textOf, so the
 * code compares and stores text whatever the JSON type was.
 */
#include "assistant/client/jq_ai_response.h"

#include "assistant/client/jq_ai_exception.h"
#include "core/errors/keyed_error.h"
#include "platform/data/json_text.h"
#include "platform/data/ordered_json.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

std::optional<qint64> jqAiWholeNumber(const std::optional<QString> &text)
{
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    // The pattern keeps out fractions and exponents: "120" gives 120, "1.5" gives nothing. A digit
    // string too long for 64 bits passes the pattern but fails the conversion below, and also
    // gives nothing.
    if (!text || !whole.match(*text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
} // namespace

std::optional<QString> JqAiResponse::textOf(const OrderedJson &map, const char *key)
{
    return JsonText::member(map, key);
}

QString JqAiResponse::textFrom(const OrderedJson &map)
{
    for (const char *key : {"resposta", "texto", "message"}) {
        if (const auto text = textOf(map, key)) {
            return *text;
        }
    }
    return {};
}

QString JqAiResponse::withoutDataPrefix(const QString &line)
{
    if (!line.startsWith(QLatin1String("data:"))) {
        return line;
    }
    qsizetype at = 5;
    while (at < line.size() && line.at(at).isSpace()) {
        ++at;
    }
    return line.mid(at);
}

std::optional<OrderedJson> JqAiResponse::decodeLine(const QString &line)
{
    std::optional<OrderedJson> decoded = Json::parse(line);
    if (!decoded) {
        return std::nullopt;
    }
    if (decoded->is_object()) {
        return decoded;
    }
    OrderedJson map = OrderedJson::object();
    map["resposta"] = JsonText::of(*decoded).value_or(QString()).toStdString();
    return map;
}

JqAiResponse JqAiResponse::fromJson(const OrderedJson &map)
{
    // A missing, null, empty or zero "erro" means success; the number 0 and the string "0" look
    // the same here because textOf yields text. Any other value throws, with "erro_texto"
    // preferred as the message.
    if (const auto error = textOf(map, "erro"); error && !error->isEmpty() && *error != QLatin1String("0")) {
        if (const auto errorText = textOf(map, "erro_texto")) {
            throw JqAiException(*errorText);
        }
        throw JqAiException(*error);
    }
    JqAiResponse out;
    out.answer = textFrom(map);
    out.sqlUsed = textOf(map, "sql").value_or(QString());
    out.elapsedMs = jqAiWholeNumber(textOf(map, "took_ms"));
    out.traceId = textOf(map, "request_id").value_or(QString());
    if (const auto chart = map.find("chart_spec"); chart != map.end() && chart->is_object()) {
        // Copies the chart out of `map`, so the response may outlive the decoded reply.
        out.chartDescription = std::make_shared<const OrderedJson>(*chart);
    }
    out.attachmentName = textOf(map, "file_name");
    out.attachmentBase64 = textOf(map, "file_bytes");
    return out;
}

JqAiResponse JqAiResponse::fromBody(const QString &body)
{
    const QString text = body.trimmed();
    if (text.isEmpty()) {
        throw KeyedError<JqAiException>(QStringLiteral("aiEmptyReply"));
    }
    if (const auto whole = decodeLine(text)) {
        return fromJson(*whole);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    // Walks backwards because the last final line is the answer, while earlier ones may be
    // progress.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString line = *it;
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const auto decoded = decodeLine(withoutDataPrefix(line));
        // An absent "fim" compares unequal to "0", so a line without the key counts as final;
        // {"fim":0} is skipped as progress.
        if (decoded && textOf(*decoded, "fim") != QStringLiteral("0")) {
            return fromJson(*decoded);
        }
    }
    throw KeyedError<JqAiException>(QStringLiteral("aiInvalidReply"));
}
