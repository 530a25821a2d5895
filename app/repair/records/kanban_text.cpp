/*
 * Turns JSON board data into display text and colours. A value goes through kanbanValueText, which
 * has a text for every JSON type; the JSON overload of kanbanText then strips markup from that
 * result, while kanbanKeyText hands it back with the markup still in it. Both treat null as empty
 * before that call, which would otherwise spell it out as a word. Colours take a separate path
 * from plain text to a fixed fallback, so a caller gets a colour for any input.
 */
#include "repair/records/kanban_text.h"

#include "platform/data/ordered_json.h"
#include "platform/ui/colour_palette.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

QString kanbanValueText(const OrderedJson &value)
{
    switch (value.type()) {
    case OrderedJson::value_t::string:
        return Json::toQString(value.get_ref<const std::string &>());
    case OrderedJson::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case OrderedJson::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case OrderedJson::value_t::number_float: {
        const double d = value.get<double>();
        // Whole values below 1e21 are written out in full, so 3.0 reads "3.0" and stays distinct
        // from the integer 3. Larger and non-finite values take the shortest form instead: 1e21
        // reads "1e+21".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e21) {
            return QString::number(d, 'f', 0) + QStringLiteral(".0");
        }
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case OrderedJson::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case OrderedJson::value_t::null:
        return QStringLiteral("null");
    default:
        // The replace handler substitutes a replacement character for invalid UTF-8; the library's
        // default handler would throw here.
        return Json::toQString(value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
    }
}

QString kanbanKeyText(const OrderedJson &object, const char *key)
{
    if (!object.is_object()) {
        return {};
    }
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    return kanbanValueText(*found);
}

QString kanbanText(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString out = text;
    // Tags go before the entities are decoded. In the other order an escaped angle bracket would
    // turn into a tag and be removed together with the text inside it.
    out.remove(tag);
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return out.trimmed();
}

QString kanbanText(const OrderedJson &value)
{
    return value.is_null() ? QString() : kanbanText(kanbanValueText(value));
}

QColor kanbanColor(const QString &text)
{
    static const QRegularExpression sixHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    QString digits = text;
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    // One "#" is dropped wherever it stands. The pattern then needs six hex digits, so "#F0E68C"
    // becomes 0xFFF0E68C, while a three-digit short form falls through to the default.
    if (hash >= 0) {
        digits.remove(hash, 1);
    }
    if (sixHex.match(digits).hasMatch()) {
        return QColor::fromRgb(QRgb(0xFF000000u | digits.toUInt(nullptr, 16)));
    }
    // Names are looked up in the text as given, lower-cased but not trimmed: "Navy" is found, "
    // navy" is not.
    const QString name = text.toLower();
    static const QHash<QString, QRgb> fixed = {
        {QStringLiteral("navy"), 0xFF000080}, {QStringLiteral("khaki"), 0xFFF0E68C},
        {QStringLiteral("white"), 0xFFFFFFFF}, {QStringLiteral("black"), 0xFF000000},
    };
    if (const auto found = fixed.constFind(name); found != fixed.constEnd()) {
        return QColor::fromRgb(*found);
    }
    static const QStringList shades = {QStringLiteral("yellow"), QStringLiteral("green"),  QStringLiteral("red"),
                                       QStringLiteral("blue"),   QStringLiteral("orange"), QStringLiteral("pink"),
                                       QStringLiteral("teal"),   QStringLiteral("purple"), QStringLiteral("grey")};
    const QString paletteName = name == QLatin1String("gray") ? QStringLiteral("grey") : name;
    if (shades.contains(paletteName)) {
        // A listed shade that the palette cannot supply also ends in the default colour.
        if (const std::optional<QColor> colour = ColourPalette::byName(paletteName)) {
            return *colour;
        }
    }
    return QColor::fromRgb(0xFF1B7485);
}
