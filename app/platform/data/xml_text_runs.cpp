/*
 * Decodes stretches of XML text that hold no markup, and cuts the long ones out of a document.
 * reduce looks for a run between a ">" and the next "<", has decodePlain turn it into its final
 * characters and leaves one marker in its place, so the shortened document and the ordered runs
 * together stand for the original. decodePlain works on a copy through decodePlainInPlace, which
 * checks the whole text before it writes.
 */
#include "platform/data/xml_text_runs.h"

namespace {

// The replacement of a predefined entity at `at` (just after "&"), and its length up to
// and including ";"; 0 when it is none of the five.
qsizetype xmlTextRunsEntity(QStringView text, qsizetype at, QChar &out)
{
    static constexpr struct
    {
        // Room for the longest names, "quot;" and "apos;", with their closing zero, which `size`
        // leaves out of the comparison.
        char16_t name[6];
        qsizetype size;
        char16_t value;
    } entities[] = {{u"lt;", 3, u'<'}, {u"gt;", 3, u'>'}, {u"amp;", 4, u'&'}, {u"quot;", 5, u'"'}, {u"apos;", 5, u'\''}};
    const QStringView rest = text.mid(at);
    for (const auto &entity : entities) {
        if (rest.startsWith(QStringView(entity.name, entity.size))) {
            out = QChar(entity.value);
            return entity.size;
        }
    }
    return 0;
}

} // namespace

namespace XmlTextRuns {

std::optional<QString> decodePlain(QStringView text)
{
    QString out = text.toString();
    if (!decodePlainInPlace(out)) {
        return std::nullopt;
    }
    return out;
}

bool decodePlainInPlace(QString &text)
{
    // Checked whole first: a text that is not plain stays as it was.
    const qsizetype size = text.size();
    qsizetype firstEntity = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0xD800) {
            if (c == u'&') {
                QChar replacement;
                const qsizetype length = xmlTextRunsEntity(text, i + 1, replacement);
                if (length == 0) {
                    return false;
                }
                // What stands before the first entity is already in its final place, so the
                // rewriting below starts here.
                firstEntity = firstEntity < 0 ? i : firstEntity;
                // Stops on the ";", which the loop's own step then passes: for "&lt;" at 0 the
                // length is 3 and reading goes on at 4.
                i += length;
            } else if (c == u'<' || (c == u'>' && i >= 2 && text[i - 1] == u']' && text[i - 2] == u']')) {
                return false;
            }
        } else if (c == u'\t' || c == u'\n' || (c >= 0xE000 && c <= 0xFFFD)) {
            continue;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            ++i;
        } else {
            return false;
        }
    }
    if (firstEntity < 0) {
        return true;
    }
    QChar *data = text.data();
    qsizetype out = firstEntity;
    for (qsizetype i = firstEntity; i < size;) {
        if (data[i] == u'&') {
            QChar replacement;
            // The lookup cannot fail here, as the first pass accepted each "&". The write position
            // stays at or behind the read position, because four to six characters become one:
            // "a&lt;b" ends with `out` at 3.
            i += xmlTextRunsEntity(QStringView(data, size), i + 1, replacement) + 1;
            data[out++] = replacement;
        } else {
            data[out++] = data[i++];
        }
    }
    text.truncate(out);
    return true;
}

std::optional<Reduced> reduce(QStringView text, qsizetype minRun)
{
    if (text.size() < minRun || text.contains(QChar(marker)) || text.contains(u"<!DOCTYPE")) {
        return std::nullopt;
    }
    std::optional<Reduced> out;
    qsizetype copied = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype lt = text.indexOf(u'<', from);
        if (lt < 0) {
            break;
        }
        // The run ends at "<" and starts after the last ">" before it.
        if (lt - from >= minRun) {
            // With no ">" in the stretch lastIndexOf gives -1, so `gt` becomes from - 1 and the
            // check below passes the stretch over.
            const qsizetype gt = from + text.mid(from, lt - from).lastIndexOf(u'>');
            if (gt >= from && lt - gt - 1 >= minRun) {
                if (std::optional<QString> decoded = decodePlain(text.mid(gt + 1, lt - gt - 1))) {
                    if (!out) {
                        out.emplace();
                        out->document.reserve(text.size() / 4);
                    }
                    out->document.append(text.mid(copied, gt + 1 - copied));
                    out->document.append(QChar(marker));
                    out->runs.append(std::move(*decoded));
                    // The "<" goes out with the next piece. "<a>", 2000 plain characters and
                    // "</a>" give lt 2003 and gt 2, and the document becomes "<a>", the marker,
                    // "</a>".
                    copied = lt;
                }
            }
        }
        from = lt + 1;
    }
    if (out) {
        out->document.append(text.mid(copied));
    }
    return out;
}

} // namespace XmlTextRuns
