/*
 * Turns the relaxed JSON of a board reply into an OrderedJson tree in one forward pass. parse()
 * sets a reader over the caller's text, value() picks a reader method by the first unit that is
 * not blank, and object() and array() call value() again for what they hold. They all share one
 * cursor, m_position, and leave it just past what they read. Errors leave by fail(), which reports
 * the cursor as it stands, so the cursor has to be on the offending unit before fail() is called.
 */
#include "repair/records/kanban_literal.h"

#include "platform/data/ordered_json.h"

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <limits>

namespace {

bool kanbanIsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

bool kanbanIsKeyStart(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || unit == u'_' || unit == u'$';
}

// Gives 0 to 15, or -1 for a unit that is no hexadecimal digit; callers must test for the -1
// before using the result as a number.
int kanbanHexDigit(char16_t unit)
{
    if (kanbanIsDigit(unit)) {
        return unit - u'0';
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    return -1;
}

// Units known to be ASCII narrow one by one; anything else goes through Qt's UTF-8 encoder,
// so lone surrogates come out as they would from QString::toStdString().
std::string kanbanToStd(const char16_t *units, qsizetype size, bool ascii)
{
    if (!ascii) {
        const QByteArray utf8 = QStringView(units, size).toUtf8();
        return std::string(utf8.constData(), std::size_t(utf8.size()));
    }
    std::string out(std::size_t(size), '\0');
    for (qsizetype i = 0; i < size; ++i) {
        out[std::size_t(i)] = char(units[i]);
    }
    return out;
}

} // namespace

// The exception keeps its own copy of the text, because the reader that throws it holds only a
// reference.
KanbanFormatError::KanbanFormatError(QString source, qsizetype offset)
    : FormatError(QStringLiteral("Dados Kanban inválidos"))
    , m_source(std::move(source))
    , m_offset(offset)
{
}

KanbanFormatError::~KanbanFormatError() = default;

// Nothing is copied: m_source and m_units both point into the caller's string, which must stay
// alive and unchanged while the reader is used. parse() meets this by keeping the reader local.
KanbanLiteral::KanbanLiteral(const QString &text)
    : m_source(text)
    , m_units(QStringView(text).utf16())
    , m_size(text.size())
{
}

OrderedJson KanbanLiteral::parse(const QString &text)
{
    KanbanLiteral reader(text);
    OrderedJson out = reader.value();
    reader.skipBlanks();
    // One value must fill the whole text, so "{} {}" fails here at offset 3, the second brace.
    if (!reader.atEnd()) {
        reader.fail();
    }
    return out;
}

void KanbanLiteral::fail() const
{
    throw KanbanFormatError(m_source, m_position);
}

void KanbanLiteral::skipBlanks()
{
    // Every unit up to the space counts as blank, control characters included, which is wider than
    // the four blanks of strict JSON.
    while (m_position < m_size && m_units[m_position] <= 32) {
        ++m_position;
    }
}

OrderedJson KanbanLiteral::value()
{
    skipBlanks();
    // Scalars count as a level too: 40 nested empty lists pass, but a number inside the innermost
    // one would be level 41 and fails. The limit bounds the recursion, and so the stack a reply
    // can use. After a throw m_depth is not restored, which does no harm because the reader is
    // dropped.
    if (++m_depth > maxDepth || atEnd()) {
        fail();
    }
    const char16_t c = at(m_position);
    OrderedJson out;
    if (c == u'{') {
        out = object();
    } else if (c == u'[') {
        out = array();
    } else if (c == u'"' || c == u'\'') {
        out = string();
    } else {
        out = literal();
    }
    --m_depth;
    return out;
}

OrderedJson KanbanLiteral::object()
{
    OrderedJson out = OrderedJson::object();
    ++m_position; // "{"
    for (;;) {
        skipBlanks();
        if (atEnd()) {
            fail();
        }
        // Tested at the top of each round, this accepts both "{}" and the brace after a trailing
        // comma. A lone comma, as in "{,}", reaches bareKey() and fails there.
        if (at(m_position) == u'}') {
            ++m_position;
            return out;
        }
        const char16_t c = at(m_position);
        std::string key = (c == u'"' || c == u'\'') ? string() : bareKey();
        skipBlanks();
        if (atEnd() || at(m_position) != u':') {
            fail();
        }
        ++m_position;
        OrderedJson item = value();
        // A repeated key replaces the value in its first place.
        out[std::move(key)] = std::move(item);
        skipBlanks();
        if (!atEnd() && at(m_position) == u'}') {
            ++m_position;
            return out;
        }
        if (atEnd() || at(m_position) != u',') {
            fail();
        }
        ++m_position;
    }
}

OrderedJson KanbanLiteral::array()
{
    OrderedJson out = OrderedJson::array();
    ++m_position; // "["
    for (;;) {
        skipBlanks();
        if (!atEnd() && at(m_position) == u']') {
            ++m_position;
            return out;
        }
        // At the end of the text value() fails by itself, so this loop needs no end test of its
        // own before the call. A comma with no item before it, as in "[1,,2]", fails inside
        // literal().
        out.push_back(value());
        skipBlanks();
        if (!atEnd() && at(m_position) == u']') {
            ++m_position;
            return out;
        }
        if (atEnd() || at(m_position) != u',') {
            fail();
        }
        ++m_position;
    }
}

// The caller must have checked that the cursor is not at the end, since the first unit is read
// without a test. Digits may follow but not lead: "a1" is a key, "1a" is not.
std::string KanbanLiteral::bareKey()
{
    const qsizetype begin = m_position;
    if (!kanbanIsKeyStart(at(begin))) {
        fail();
    }
    qsizetype end = begin + 1;
    while (end < m_size && (kanbanIsKeyStart(at(end)) || kanbanIsDigit(at(end)))) {
        ++end;
    }
    m_position = end;
    return kanbanToStd(m_units + begin, end - begin, true);
}

std::string KanbanLiteral::string()
{
    // The opening quote decides which one closes, so the other kind is ordinary text inside:
    // "d'agua" needs no escape.
    const char16_t quote = at(m_position++);
    // Most strings hold no escape: find the closing quote and convert the span at once.
    const qsizetype begin = m_position;
    qsizetype end = begin;
    bool ascii = true;
    while (end < m_size && at(end) != quote && at(end) != u'\\') {
        ascii = ascii && at(end) < 0x80;
        ++end;
    }
    if (end >= m_size) {
        // An unclosed string is reported at the end of the text, not at its opening quote.
        m_position = m_size;
        fail();
    }
    if (at(end) == quote) {
        m_position = end + 1;
        return kanbanToStd(m_units + begin, end - begin, ascii);
    }
    // Escapes are decoded into UTF-16 first, so an escaped surrogate pairs with a written one.
    m_unescaped.clear();
    m_unescaped.append(QStringView(m_units + begin, end - begin));
    m_position = end;
    for (;;) {
        if (atEnd()) {
            fail();
        }
        const char16_t c = at(m_position++);
        if (c == quote) {
            return m_unescaped.toStdString();
        }
        if (c != u'\\') {
            m_unescaped.append(QChar(c));
            continue;
        }
        if (atEnd()) {
            fail();
        }
        const char16_t escaped = at(m_position++);
        switch (escaped) {
        case u'u': {
            if (m_position + 4 > m_size) {
                fail(); // just after the "u"
            }
            uint unit = 0;
            for (qsizetype i = 0; i < 4; ++i) {
                const int digit = kanbanHexDigit(at(m_position + i));
                if (digit < 0) {
                    fail();
                }
                unit = unit * 16 + uint(digit);
            }
            m_unescaped.append(QChar(char16_t(unit)));
            m_position += 4;
            break;
        }
        case u'n':
            m_unescaped.append(QLatin1Char('\n'));
            break;
        case u'r':
            m_unescaped.append(QLatin1Char('\r'));
            break;
        case u't':
            m_unescaped.append(QLatin1Char('\t'));
            break;
        case u'b':
            m_unescaped.append(QChar(u'\b'));
            break;
        case u'f':
            m_unescaped.append(QChar(u'\f'));
            break;
        // Any other escaped unit stands for itself, which covers both quotes, the backslash and
        // the slash.
        default:
            m_unescaped.append(QChar(escaped));
        }
    }
}

OrderedJson KanbanLiteral::literal()
{
    const qsizetype begin = m_position;
    const auto digitAt = [this](qsizetype position) { return position < m_size && kanbanIsDigit(at(position)); };
    const bool negative = at(begin) == u'-';
    qsizetype end = negative ? begin + 1 : begin;
    if (!digitAt(end)) {
        for (const QLatin1String word : {QLatin1String("true"), QLatin1String("false"),
                                         QLatin1String("null")}) {
            // Only the beginning is compared, so "trueX" reads as true and leaves the cursor on
            // the "X", where the caller then fails.
            if (QStringView(m_units + begin, m_size - begin).startsWith(word)) {
                m_position = begin + word.size();
                return word.front() == QLatin1Char('t') ? OrderedJson(true)
                       : word.front() == QLatin1Char('f') ? OrderedJson(false)
                                                         : OrderedJson(nullptr);
            }
        }
        fail();
    }
    bool integral = true;
    while (digitAt(end)) {
        ++end;
    }
    if (end < m_size && at(end) == u'.') {
        integral = false;
        ++end;
        while (digitAt(end)) {
            ++end;
        }
    }
    if (end < m_size && (at(end) == u'e' || at(end) == u'E')) {
        qsizetype exponent = end + 1;
        if (exponent < m_size && (at(exponent) == u'+' || at(exponent) == u'-')) {
            ++exponent;
        }
        // An "e" without digits is not part of the number.
        if (digitAt(exponent)) {
            integral = false;
            end = exponent;
            while (digitAt(end)) {
                ++end;
            }
        }
    }
    m_position = end;
    if (integral) {
        // The negative side reaches one further: 9223372036854775808 fits only with a minus sign.
        const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        quint64 magnitude = 0;
        bool fits = true;
        for (qsizetype i = negative ? begin + 1 : begin; fits && i < end; ++i) {
            const uint digit = uint(at(i) - u'0');
            // Tested before multiplying, so a wrapped result is never accepted. With the positive
            // limit, 922337203685477580 may be followed by 7, as (limit - 7) / 10 is the same
            // number, but not by 8, which gives one less. An integer that does not fit goes on to
            // the decimal path below.
            fits = magnitude <= (limit - digit) / 10;
            magnitude = magnitude * 10 + digit;
        }
        if (fits) {
            // The subtraction is done unsigned because the lowest 64-bit integer has no positive
            // counterpart to negate.
            return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
        }
    }
    std::string ascii = kanbanToStd(m_units + begin, end - begin, true);
    bool ok = false;
    const double decimal = QByteArrayView(ascii.data(), qsizetype(ascii.size())).toDouble(&ok);
    // Outside the range of a double the text still reads as a number, as infinity.
    return ok ? decimal
              : (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
}
