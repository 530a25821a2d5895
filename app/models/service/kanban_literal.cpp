/*
 * Reads a loose, JavaScript-like form of JSON into an ordered JSON value: strings may use either
 * quote, keys may be bare words and a trailing comma is accepted. parse() starts a fresh reader,
 * and value() picks object(), array(), string() or literal() by the first character, with the
 * first two calling value() again for their contents. They share one position, which each leaves
 * just after what it has read. An error anywhere throws with the source and that position, so no
 * partial result is returned.
 */
#include "models/service/kanban_literal.h"

#include "platform/data/ordered_json.h"

#include <QRegularExpression>

#include <limits>

KanbanFormatError::KanbanFormatError(QString source, qsizetype offset)
    : FormatError(QStringLiteral("Dados Kanban inválidos"))
    , m_source(std::move(source))
    , m_offset(offset)
{
}

KanbanFormatError::~KanbanFormatError() = default;

KanbanLiteral::KanbanLiteral(const QString &text)
    : m_source(text)
{
}

OrderedJson KanbanLiteral::parse(const QString &text)
{
    KanbanLiteral reader(text);
    OrderedJson out = reader.value();
    // Only blanks may follow the value: "{} x" fails at offset 3.
    reader.skipBlanks();
    if (!reader.atEnd()) {
        reader.fail();
    }
    return out;
}

// Never returns. Callers rely on this and read the next character straight after their check.
void KanbanLiteral::fail() const
{
    throw KanbanFormatError(m_source, m_position);
}

// Every character up to code 32 counts as blank, control characters included; a no-break space
// (160) does not.
void KanbanLiteral::skipBlanks()
{
    while (!atEnd() && m_source.at(m_position).unicode() <= 32) {
        ++m_position;
    }
}

OrderedJson KanbanLiteral::value()
{
    skipBlanks();
    // The limit bounds the recursion, so deeply nested text ends in an error instead of exhausting
    // the stack. Scalars count as a level: "[[1]]" reaches depth 3. A throw skips the decrement
    // below, which is harmless because parse() drops the reader.
    if (++m_depth > maxDepth || atEnd()) {
        fail();
    }
    const QChar c = m_source.at(m_position);
    OrderedJson out;
    if (c == QLatin1Char('{')) {
        out = object();
    } else if (c == QLatin1Char('[')) {
        out = array();
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        out = Json::toStd(string());
    } else {
        out = literal();
    }
    --m_depth;
    return out;
}

// Expects the position on the opening brace. The closing brace is also tested at the top of the
// loop, which admits "{}" and "{a:1,}"; "{,}" fails at offset 1, as a comma cannot start a key.
OrderedJson KanbanLiteral::object()
{
    static const QRegularExpression bareKey(QStringLiteral("[A-Za-z_$][A-Za-z0-9_$]*"));
    OrderedJson out = OrderedJson::object();
    ++m_position; // "{"
    for (;;) {
        skipBlanks();
        if (!atEnd() && m_source.at(m_position) == QLatin1Char('}')) {
            ++m_position;
            return out;
        }
        if (atEnd()) {
            fail();
        }
        QString key;
        const QChar c = m_source.at(m_position);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            key = string();
        } else {
            // The match is anchored at the current position; otherwise the search would skip ahead
            // to a later word and take that as the key.
            const QRegularExpressionMatch match =
                bareKey.match(QStringView(m_source), m_position, QRegularExpression::NormalMatch,
                                  QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch()) {
                fail();
            }
            key = match.captured(0);
            m_position += key.size();
        }
        skipBlanks();
        if (atEnd() || m_source.at(m_position) != QLatin1Char(':')) {
            fail();
        }
        ++m_position;
        // operator[] on a present key replaces the value in its first place.
        out[Json::toStd(key)] = value();
        skipBlanks();
        if (!atEnd() && m_source.at(m_position) == QLatin1Char('}')) {
            ++m_position;
            return out;
        }
        if (atEnd() || m_source.at(m_position) != QLatin1Char(',')) {
            fail();
        }
        ++m_position;
    }
}

// Works like object(): "[1,2,]" has two elements, while "[1,,2]" fails at offset 3 because the
// second comma is read as a value.
OrderedJson KanbanLiteral::array()
{
    OrderedJson out = OrderedJson::array();
    ++m_position; // "["
    for (;;) {
        skipBlanks();
        if (!atEnd() && m_source.at(m_position) == QLatin1Char(']')) {
            ++m_position;
            return out;
        }
        out.push_back(value());
        skipBlanks();
        if (!atEnd() && m_source.at(m_position) == QLatin1Char(']')) {
            ++m_position;
            return out;
        }
        if (atEnd() || m_source.at(m_position) != QLatin1Char(',')) {
            fail();
        }
        ++m_position;
    }
}

// Only the quote that opened the text closes it, so the other kind can stand inside unescaped. Raw
// line breaks are kept as they are.
QString KanbanLiteral::string()
{
    const QChar quote = m_source.at(m_position++);
    QString out;
    for (;;) {
        if (atEnd()) {
            fail();
        }
        const QChar c = m_source.at(m_position++);
        if (c == quote) {
            return out;
        }
        if (c != QLatin1Char('\\')) {
            out.append(c);
            continue;
        }
        if (atEnd()) {
            fail();
        }
        const QChar escaped = m_source.at(m_position++);
        switch (escaped.unicode()) {
        case 'u': {
            // Digits are converted one by one because a four-character conversion would also
            // accept forms such as "0x41". For "0041" the unit grows 0, 0, 4, 65, which is "A".
            // The position moves only after all four are good.
            bool ok = m_position + 4 <= m_source.size();
            uint unit = 0;
            for (int i = 0; ok && i < 4; ++i) {
                const int digit = QStringView(m_source).mid(m_position + i, 1).toInt(&ok, 16);
                unit = unit * 16 + uint(digit);
            }
            if (!ok) {
                fail(); // just after the "u"
            }
            // Each escape adds one UTF-16 unit, so a character beyond the basic plane comes from
            // two escapes in a row.
            out.append(QChar(char16_t(unit)));
            m_position += 4;
            break;
        }
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'b':
            out.append(QChar(u'\b'));
            break;
        case 'f':
            out.append(QChar(u'\f'));
            break;
        // Quotes, backslash and slash stand for themselves here, and so does any unknown letter:
        // "\x" gives "x".
        default:
            out.append(escaped);
        }
    }
}

OrderedJson KanbanLiteral::literal()
{
    // A number needs a digit before its point: "1." matches, ".5" and "+5" do not. In "truex" only
    // "true" is taken, and the caller then fails on the "x".
    static const QRegularExpression pattern(
        QStringLiteral("-?(?:\\d+(?:\\.\\d*)?)(?:[eE][+-]?\\d+)?|true|false|null"));
    const QRegularExpressionMatch match = pattern.match(
        QStringView(m_source), m_position, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch()) {
        fail();
    }
    const QString text = match.captured(0);
    m_position += text.size();
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("false")) {
        return false;
    }
    if (text == QLatin1String("null")) {
        return nullptr;
    }
    bool ok = false;
    // Whole numbers stay integers while they fit 64 bits. "12" is an integer; "12.0", "1e3" and
    // 9223372036854775808 go on to the double below.
    const qint64 integer = text.toLongLong(&ok);
    if (ok) {
        return std::int64_t(integer);
    }
    // Outside the range of a double the text still reads as a number, as infinity.
    const double decimal = text.toDouble(&ok);
    return ok ? decimal : (text.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                               : std::numeric_limits<double>::infinity());
}
