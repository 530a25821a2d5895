#include "platform/data/xml_plain_scanner.h"

#include "platform/data/xml_attributes.h"
#include "platform/data/xml_limits.h"
#include "platform/data/xml_stream_handler.h"

#include <QString>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Decoded texts this long are handed over rather than lent.
constexpr qsizetype xmlPlainLongText = 64 * 1024;
constexpr qsizetype xmlPlainLongestName = 4096;

bool xmlPlainIsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Per ASCII character: 1 when it may start a name, 2 when it may go on one.
constexpr std::array<quint8, 128> xmlPlainNameClasses = [] {
    std::array<quint8, 128> out{};
    for (int c = 0; c < 128; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool more = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        out[size_t(c)] = quint8((start ? 1 : 0) | (more ? 2 : 0));
    }
    return out;
}();

bool xmlPlainIsNameStart(char16_t c)
{
    return c < 128 && (xmlPlainNameClasses[c] & 1);
}

bool xmlPlainIsNameChar(char16_t c)
{
    return c < 128 && (xmlPlainNameClasses[c] & 2);
}

// Names here are ASCII: folded by one bit instead of through the case tables.
bool xmlPlainIsLetter(char16_t c, char16_t lower)
{
    return (c | 0x20) == lower;
}

bool xmlPlainStartsWithXml(QStringView name)
{
    return name.size() >= 3 && xmlPlainIsLetter(name[0].unicode(), u'x') && xmlPlainIsLetter(name[1].unicode(), u'm')
           && xmlPlainIsLetter(name[2].unicode(), u'l');
}

bool xmlPlainIsXmlns(QStringView name)
{
    return name.size() == 5 && xmlPlainStartsWithXml(name) && xmlPlainIsLetter(name[3].unicode(), u'n')
           && xmlPlainIsLetter(name[4].unicode(), u's');
}

} // namespace

// Friend of XmlStreamHandler, for its name table.
class XmlPlainScan
{
public:
    XmlPlainScan(QStringView text, XmlStreamHandler &handler, bool namespaces)
        : m_at(text.utf16())
        , m_end(text.utf16() + text.size())
        , m_handler(handler)
        , m_namespaces(namespaces)
    {
    }

    bool run()
    {
        if (m_at == m_end || *m_at != u'<') {
            return false;
        }
        if (startsWith(u"<?xml") && !declaration()) {
            return false;
        }
        skipSpace();
        while (m_at < m_end) {
            if (*m_at != u'<' || m_end - m_at < 2) {
                return false;
            }
            const char16_t next = m_at[1];
            if (next == u'/') {
                if (!endTag()) {
                    return false;
                }
            } else if (xmlPlainIsNameStart(next)) {
                if (!startTag()) {
                    return false;
                }
            } else {
                return false;
            }
            if (m_open.empty()) {
                skipSpace();
                return m_at == m_end;
            }
            if (!text()) {
                return false;
            }
        }
        return false;
    }

    bool started = false;

private:
    struct Declared
    {
        QStringView prefix;
        size_t depth;
    };

    bool startsWith(QStringView what) const
    {
        return m_end - m_at >= what.size() && QStringView(m_at, what.size()) == what;
    }

    void skipSpace()
    {
        while (m_at < m_end && xmlPlainIsSpace(*m_at)) {
            ++m_at;
        }
    }

    // After a name: "=", a quote, white space around the "=" allowed; the quote read past.
    bool valueOpens(char16_t &quote)
    {
        skipSpace();
        if (m_at == m_end || *m_at != u'=') {
            return false;
        }
        ++m_at;
        skipSpace();
        if (m_at == m_end || (*m_at != u'"' && *m_at != u'\'')) {
            return false;
        }
        quote = *m_at++;
        return true;
    }

    // A name of ASCII letters, digits, "_", "-" and ".", with at most one colon inside.
    bool name(QStringView &out, qsizetype &colon)
    {
        const char16_t *begin = m_at;
        colon = -1;
        if (m_at == m_end || !xmlPlainIsNameStart(*m_at)) {
            return false;
        }
        ++m_at;
        while (m_at < m_end && xmlPlainIsNameChar(*m_at)) {
            ++m_at;
        }
        if (m_at < m_end && *m_at == u':') {
            colon = m_at - begin;
            ++m_at;
            if (m_at == m_end || !xmlPlainIsNameStart(*m_at)) {
                return false;
            }
            while (m_at < m_end && xmlPlainIsNameChar(*m_at)) {
                ++m_at;
            }
        }
        out = QStringView(begin, m_at);
        // Past any real name: left to the XML reader, whose refusals differ there.
        return out.size() <= xmlPlainLongestName;
    }

    // The replacement of the predefined entity at "&"; 0 when it is none of the five.
    char16_t entity()
    {
        // Compared character by character where it stands: replies escape every tag of a
        // payload, so this runs for a good part of their characters.
        const auto known = [this](const char *name, qsizetype size, char16_t value) -> char16_t {
            if (m_end - m_at < size) {
                return 0;
            }
            for (qsizetype i = 1; i < size; ++i) {
                if (m_at[i] != char16_t(name[i])) {
                    return 0;
                }
            }
            m_at += size;
            return value;
        };
        if (m_end - m_at < 2) {
            return 0;
        }
        switch (m_at[1]) {
        case u'l':
            return known("&lt;", 4, u'<');
        case u'g':
            return known("&gt;", 4, u'>');
        case u'a':
            return m_end - m_at >= 3 && m_at[2] == u'm' ? known("&amp;", 5, u'&') : known("&apos;", 6, u'\'');
        case u'q':
            return known("&quot;", 6, u'"');
        default:
            return 0;
        }
    }

    // One character of text or of an attribute value other than "&" and the delimiter; false
    // for what the XML reader would refuse or change (a control, a carriage return, a lone
    // surrogate, a non-character).
    bool plainCharacter(bool inText)
    {
        const char16_t c = *m_at;
        if ((c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD)) {
            ++m_at;
            return true;
        }
        if (inText && (c == u'\t' || c == u'\n')) {
            ++m_at;
            return true;
        }
        if (QChar::isHighSurrogate(c) && m_end - m_at >= 2 && QChar::isLowSurrogate(m_at[1])) {
            m_at += 2;
            return true;
        }
        return false;
    }

    bool declaration()
    {
        m_at += 5;
        const auto pseudo = [this](QStringView key, auto accept) {
            const char16_t *before = m_at;
            skipSpace();
            if (m_at == before || !startsWith(key)) {
                m_at = before;
                return false;
            }
            m_at += key.size();
            char16_t quote = 0;
            if (!valueOpens(quote)) {
                return false;
            }
            const char16_t *value = m_at;
            while (m_at < m_end && *m_at != quote) {
                ++m_at;
            }
            if (m_at == m_end || !accept(QStringView(value, m_at))) {
                return false;
            }
            ++m_at;
            return true;
        };
        if (!pseudo(u"version", [](QStringView value) { return value == u"1.0"; })) {
            return false;
        }
        // The text is decoded already: the only name accepted is the one it was sent in.
        const char16_t *afterVersion = m_at;
        if (!pseudo(u"encoding", [](QStringView value) { return value.compare(u"utf-8", Qt::CaseInsensitive) == 0; })) {
            m_at = afterVersion;
        }
        const char16_t *afterEncoding = m_at;
        if (!pseudo(u"standalone", [](QStringView value) { return value == u"yes" || value == u"no"; })) {
            m_at = afterEncoding;
        }
        skipSpace();
        if (!startsWith(u"?>")) {
            return false;
        }
        m_at += 2;
        return true;
    }

    bool startTag()
    {
        if (m_open.size() >= size_t(XmlLimits::maxDepth)) {
            return false;
        }
        ++m_at;
        QStringView element;
        qsizetype elementColon = -1;
        // Names such as "XML_F52E..." are common; only the prefixes of "xml" are set apart.
        if (!name(element, elementColon) || (elementColon > 0 && xmlPlainStartsWithXml(element))
            || xmlPlainIsXmlns(element)) {
            return false;
        }
        m_attributes.clear();
        m_attributeLocals.clear();
        m_decoded.clear();
        m_defaultHere = false;
        const size_t declaredBefore = m_declared.size();
        bool empty = false;
        for (;;) {
            const char16_t *beforeSpace = m_at;
            skipSpace();
            if (m_at == m_end) {
                return false;
            }
            if (*m_at == u'>') {
                ++m_at;
                break;
            }
            if (*m_at == u'/') {
                if (m_end - m_at < 2 || m_at[1] != u'>') {
                    return false;
                }
                m_at += 2;
                empty = true;
                break;
            }
            if (m_at == beforeSpace || !attribute()) {
                return false;
            }
        }
        if (m_namespaces && (!declared(element, elementColon) || !attributePrefixesDeclared())) {
            return false;
        }
        if (!empty) {
            m_open.push_back(element);
        } else {
            m_declared.resize(declaredBefore);
        }
        const int id = m_handler.m_names.intern(element, elementColon > 0 ? element.mid(elementColon + 1) : element);
        started = true;
        m_handler.startElement(id, XmlAttributes(m_attributes.data(), qsizetype(m_attributes.size())));
        if (empty) {
            m_handler.endElement();
        }
        return true;
    }

    bool attribute()
    {
        QStringView key;
        qsizetype colon = -1;
        if (!name(key, colon)) {
            return false;
        }
        char16_t quote = 0;
        if (!valueOpens(quote)) {
            return false;
        }
        const char16_t *begin = m_at;
        const char16_t *copied = begin;
        QString decoded;
        bool decoding = false;
        while (m_at < m_end && *m_at != quote) {
            if (*m_at == u'&') {
                decoded.append(QStringView(copied, m_at));
                const char16_t replacement = entity();
                if (replacement == 0) {
                    return false;
                }
                decoded.append(QChar(replacement));
                copied = m_at;
                decoding = true;
            } else if (*m_at == u'<' || !plainCharacter(false)) {
                return false;
            }
        }
        if (m_at == m_end) {
            return false;
        }
        QStringView value(begin, m_at);
        ++m_at;
        if (decoding) {
            decoded.append(QStringView(copied, begin + value.size()));
            m_decoded.push_back(std::move(decoded));
            value = m_decoded.back();
        }
        const QStringView local = colon > 0 ? key.mid(colon + 1) : key;
        // Two attributes of one local name may name the same one once prefixes resolve.
        for (const QStringView other : m_attributeLocals) {
            if (other == local) {
                return false;
            }
        }
        if (xmlPlainStartsWithXml(key)) {
            // Only namespace declarations; in namespace mode they are not attributes.
            if (colon < 0 ? key != u"xmlns" : key.first(colon) != u"xmlns") {
                return false;
            }
            if (m_namespaces) {
                if (colon > 0) {
                    if (value.isEmpty() || xmlPlainStartsWithXml(local) || isDeclaredHere(local)) {
                        return false;
                    }
                    m_declared.push_back({local, m_open.size() + 1});
                } else if (m_defaultHere) {
                    return false;
                } else {
                    m_defaultHere = true;
                }
                return true;
            }
        }
        m_attributes.push_back({key, value});
        m_attributeLocals.push_back(local);
        return true;
    }

    bool isDeclaredHere(QStringView prefix) const
    {
        for (auto it = m_declared.rbegin(); it != m_declared.rend() && it->depth == m_open.size() + 1; ++it) {
            if (it->prefix == prefix) {
                return true;
            }
        }
        return false;
    }

    bool declared(QStringView name, qsizetype colon) const
    {
        if (colon < 0) {
            return true;
        }
        const QStringView prefix = name.first(colon);
        for (const Declared &declaration : m_declared) {
            if (declaration.prefix == prefix) {
                return true;
            }
        }
        return false;
    }

    bool attributePrefixesDeclared() const
    {
        for (const XmlAttributes::Attribute &attribute : m_attributes) {
            if (!declared(attribute.qualifiedName, attribute.qualifiedName.indexOf(u':'))) {
                return false;
            }
        }
        return true;
    }

    bool endTag()
    {
        m_at += 2;
        if (m_open.empty()) {
            return false;
        }
        // Only the open element's name may close it: compared where it stands rather than read
        // as a name first. A longer name, or one going on past a colon, is another name.
        const QStringView element = m_open.back();
        if (m_end - m_at <= element.size() || QStringView(m_at, element.size()) != element) {
            return false;
        }
        m_at += element.size();
        if (xmlPlainIsNameChar(*m_at) || *m_at == u':') {
            return false;
        }
        skipSpace();
        if (m_at == m_end || *m_at != u'>') {
            return false;
        }
        ++m_at;
        m_open.pop_back();
        while (!m_declared.empty() && m_declared.back().depth > m_open.size()) {
            m_declared.pop_back();
        }
        m_handler.endElement();
        return true;
    }

    // The text up to the next "<", handed on in one piece.
    bool text()
    {
        const char16_t *begin = m_at;
        // A short text's end is found first. A long one (a payload of megabytes) is read in
        // the one pass that finds its end: read twice, it would come from memory twice.
        const char16_t *windowEnd = m_at + std::min<qsizetype>(m_end - m_at, xmlPlainLongText);
        // Most texts are a field's few characters: their end is found inline, and only a
        // longer one is searched for.
        const char16_t *quickEnd = std::min(windowEnd, m_at + 32);
        const char16_t *end = m_at;
        while (end < quickEnd && *end != u'<') {
            ++end;
        }
        if (end == quickEnd) {
            const qsizetype rest = end < windowEnd ? QStringView(end, windowEnd).indexOf(u'<') : -1;
            end = rest < 0 ? m_end : end + rest;
        }
        // Decoded characters go straight into the scratch text once an entity is met; the
        // text never grows in decoding, so the room up to `end` is enough.
        // Characters are copied one by one as they are read: an escaped payload has an entity
        // every few characters, and a copy call per run between two cost more than the run.
        char16_t *out = nullptr;
        while (m_at < end) {
            const char16_t c = *m_at;
            if (c == u'<') {
                break;
            }
            if (c == u'&') {
                if (!out) {
                    m_scratch.resize(end - begin);
                    out = std::copy(begin, m_at, reinterpret_cast<char16_t *>(m_scratch.data()));
                }
                const char16_t replacement = entity();
                if (replacement == 0) {
                    return false;
                }
                *out++ = replacement;
                continue;
            }
            if (c == u'>') {
                if (m_at - begin >= 2 && m_at[-1] == u']' && m_at[-2] == u']') {
                    return false;
                }
                ++m_at;
            } else if (!plainCharacter(true)) {
                return false;
            }
            if (out) {
                *out++ = c;
                if (QChar::isHighSurrogate(c)) {
                    *out++ = m_at[-1];
                }
            }
        }
        if (out) {
            m_scratch.truncate(out - reinterpret_cast<const char16_t *>(m_scratch.constData()));
            if (m_scratch.size() >= xmlPlainLongText) {
                if (m_scratch.capacity() > 2 * m_scratch.size()) {
                    // Room was taken up to the document's end; a handler may keep this text.
                    m_scratch.squeeze();
                }
                m_handler.takeCharacters(std::exchange(m_scratch, QString()));
            } else {
                m_handler.characters(m_scratch);
            }
        } else if (m_at > begin) {
            m_handler.characters(QStringView(begin, m_at));
        }
        return true;
    }

    const char16_t *m_at;
    const char16_t *m_end;
    XmlStreamHandler &m_handler;
    bool m_namespaces;
    bool m_defaultHere = false;
    std::vector<QStringView> m_open;
    std::vector<XmlAttributes::Attribute> m_attributes;
    std::vector<QStringView> m_attributeLocals; // of m_attributes, for the check of duplicates
    std::vector<QString> m_decoded;
    std::vector<Declared> m_declared;
    QString m_scratch;
};

namespace XmlPlainScanner {

bool stream(QStringView text, XmlStreamHandler &handler, bool namespaces, bool *started)
{
    XmlPlainScan scan(text, handler, namespaces);
    const bool read = scan.run();
    if (started) {
        *started = scan.started;
    }
    return read;
}

} // namespace XmlPlainScanner
