// Reading replies: rows, faults and row errors; the action and search rules.
#include "services/quenzor_service.h"

#include <QRegularExpression>

// Goes character by character, so the ampersands it writes are not escaped a second time. Control
// characters other than tab, line feed and carriage return are dropped: "01", U+001D, "10" comes
// out as "0110".
QString QuenzorService::xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&apos;");
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            out += c;
            break;
        default:
            // A scanned GS1 code carries U+001D: kept, the envelope would not be XML.
            if (c.unicode() >= 0x20) {
                out += c;
            }
        }
    }
    return out;
}

// Tests a name against the XML name rules, colon excluded. "_1" passes; "1a", "-a" and an empty
// name do not.
bool QuenzorService::isElementName(const QString &name)
{
    const auto isStart = [](char32_t c) {
        return (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0xD6)
            || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
            || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
            || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
            || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    };
    const auto isFollowing = [&isStart](char32_t c) {
        return isStart(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7
            || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
    };
    // Unpaired surrogates must be refused before toUcs4, which replaces them with U+FFFD. That
    // code point lies inside the last range below 0x10000 and would pass as a letter.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (name.at(i).isSurrogate()) {
            return false;
        }
    }
    // No ":": a prefix would need a namespace the request does not declare.
    const QList<uint> points = name.toUcs4();
    if (points.isEmpty() || !isStart(points.first())) {
        return false;
    }
    for (const uint c : points) {
        if (!isFollowing(c)) {
            return false;
        }
    }
    return true;
}

// Takes matching elements at any depth, one row for each in document order. Elements without
// children give no row, so an empty result table reads as no rows.
Rows QuenzorService::rows(const XmlDocument &document, const QString &name)
{
    Rows out;
    const auto &elements = document.elements();
    for (const auto &element : elements) {
        if (element.localName != name || element.children.isEmpty()) {
            continue;
        }
        Row row;
        for (int child : element.children) {
            QString key = elements.at(child).name;
            const qsizetype colon = key.indexOf(QLatin1Char(':'));
            // Drops a namespace prefix, so "a:Nome" is stored as "Nome"; a colon in first place is
            // left alone.
            if (colon > 0) {
                key = key.mid(colon + 1);
            }
            row.insert(key, document.innerText(child));
        }
        out.append(row);
    }
    return out;
}

// Wants three letters or digits after trimming, wherever they stand: "A-1" has two and fails,
// "A-12" has three and passes.
bool QuenzorService::hasMinimumEntitySearch(const QString &text)
{
    int count = 0;
    const QString trimmed = text.trimmed();
    for (auto it = trimmed.cbegin(); it != trimmed.cend(); ++it) {
        char32_t code = it->unicode();
        // A surrogate pair is joined and counted as one character; taken separately, its halves
        // would not count as letters at all.
        if (it->isHighSurrogate() && it + 1 != trimmed.cend() && (it + 1)->isLowSurrogate()) {
            code = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        // The count rises for letters and digits alone, because the increment is skipped when the
        // first test fails.
        if (QChar::isLetterOrNumber(code) && ++count >= 3) {
            return true;
        }
    }
    return false;
}

// With supplier documents on, "Lookup.DocumentType" becomes "Supplier.Lookup.DocumentType". A name
// that already has the prefix matches neither test, so mapping it again changes nothing.
QString QuenzorService::contractAction(const QString &action) const
{
    const QString trimmed = action.trimmed();
    if (m_supplierDocuments
        && (trimmed.startsWith(QLatin1String("Document.")) || trimmed == QLatin1String("Lookup.DocumentType"))) {
        return QStringLiteral("Supplier.") + trimmed;
    }
    return trimmed;
}

// Dotted parts, each starting with a letter: "Catalog.Read" passes, while "A..B", "A.1" and an
// empty action fail. send depends on this to write the action without escaping.
bool QuenzorService::validAction(const QString &action)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9]*(\\.[A-Za-z][A-Za-z0-9]*)*$"));
    return pattern.match(action).hasMatch();
}

// Picks what the operator sees from a fault: an error code if the text holds one, else the
// database's own message when it is fit to show, else a general text.
QuenzorException QuenzorService::faultError(const XmlDocument &document, int fault)
{
    const int faultString = document.firstDescendant(fault, QStringLiteral("faultstring"));
    // Without a faultstring the text is empty, matches nothing below and ends in the general
    // message.
    const QString text = faultString >= 0 ? document.innerText(faultString).trimmed() : QString();

    static const QRegularExpression sqlDetail(QStringLiteral("SqlException:\\s*([^\\r\\n]+)"));
    // Captures the rest of the line after the marker: "SqlException: Stock em falta", followed by
    // a stack trace on further lines, gives "Stock em falta".
    const QRegularExpressionMatch detailMatch = sqlDetail.match(text);
    const std::optional<QString> detail =
        detailMatch.hasMatch() ? std::optional<QString>(detailMatch.captured(1).trimmed()) : std::nullopt;

    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
    const QString head = detail ? *detail : text.section(lineBreak, 0, 0);

    // The two forms match differently. "Erro_Login: falhou" is cut to "Erro_Login", while a plain
    // code has to fill the whole line, so "ABC falhou" is not a code.
    static const QRegularExpression erroCode(QStringLiteral("^Erro_[A-Za-z0-9_]+"));
    static const QRegularExpression plainCode(QStringLiteral("^[A-Z][A-Z0-9_]+$"));
    QString code;
    if (const auto m = erroCode.match(head); m.hasMatch()) {
        code = m.captured(0);
    } else if (plainCode.match(head).hasMatch()) {
        code = head;
    }
    // Codes leave before the filter for internal details, so a line that is just "TIMEOUT" is
    // passed on as a code although the filter lists that word.
    if (!code.isEmpty()) {
        return QuenzorException(code, code);
    }

    // Database internals (columns, syntax, permissions) are never shown to the operator.
    static const QRegularExpression internalDetail(
        QStringLiteral("invalid (?:object|column)|conversion failed|converting data type|incorrect syntax|deadlock|"
                       "permission|timeout|constraint|cannot insert|could not find stored procedure|operand type"),
        QRegularExpression::CaseInsensitiveOption);
    // A fault without the SqlException marker also ends here: its first line serves to find a code
    // and is not shown.
    if (!detail || detail->isEmpty() || internalDetail.match(*detail).hasMatch()) {
        return QuenzorException(QStringLiteral("O servidor não aceitou o pedido. Verifique o acesso."),
                                QStringLiteral("SERVICE_ERROR"));
    }
    return QuenzorException(*detail, QStringLiteral("SERVICE_ERROR"), true);
}

// Throws on the first row that reports an error, and the rows before it are lost to the caller
// too.
void QuenzorService::checkErrors(const Rows &rows, bool fiscalStatus)
{
    static const QStringList falseValues{QStringLiteral("0"), QStringLiteral("false")};
    static const QStringList statusFlags{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("false"),
                                         QStringLiteral("true")};
    for (const Row &row : rows) {
        // Erro wins whenever the column exists, even if blank; Error is read when Erro is absent.
        QString error = row.contains(QStringLiteral("Erro")) ? row.value(QStringLiteral("Erro"))
                                                               : row.value(QStringLiteral("Error"));
        // In a fiscal status row, 0, 1, true and false in Erro are a flag and not a failure, so
        // Error decides. Erro "1" with a blank Error passes here but would throw for other
        // actions; Erro "Falha" throws in both cases.
        if (fiscalStatus && row.contains(QStringLiteral("Nfe")) && row.contains(QStringLiteral("Documento"))
            && statusFlags.contains(row.value(QStringLiteral("Erro")).trimmed().toLower())) {
            error = row.value(QStringLiteral("Error"));
        }
        error = error.trimmed();
        if (error.isEmpty() || falseValues.contains(error.toLower())) {
            continue;
        }
        const QString text = row.firstNonBlank({QStringLiteral("Erro_Texto"), QStringLiteral("Mensagem")}).trimmed();
        const QString code = row.contains(QStringLiteral("Codigo_Erro")) ? row.value(QStringLiteral("Codigo_Erro"))
                                                                          : QStringLiteral("SERVICE_ERROR");
        // Erro "1" with Mensagem "Sem stock" gives "Sem stock", marked as server text. With no
        // message column filled, the text is just "1" and the mark is off.
        throw QuenzorException(text.isEmpty() ? error : text, code, !text.isEmpty());
    }
}
