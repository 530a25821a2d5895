/*
 * Reduces an HTML company header to plain text through a fixed series of replacements, each
 * working on the result of the one before.
 */
#include "office/documents/editor/document_header_text.h"

#include <QRegularExpression>

namespace DocumentForm {

QString plainHeaderText(const std::optional<QString> &header)
{
    if (!header || header->trimmed().isEmpty()) {
        return {};
    }
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blockEnd(QStringLiteral("</(p|div|tr)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    static const QRegularExpression breakThenSpace(QStringLiteral("\\n\\s+"));
    QString text = header->trimmed();
    // Breaks and block ends must become newlines before the general tag pattern runs, or it would
    // turn them into spaces.
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.replace(tag, QStringLiteral(" "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // After "&nbsp;", so that "&amp;nbsp;" ends as the text "&nbsp;" and not as a blank.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(blanks, QStringLiteral(" "));
    // The pattern also takes further newlines, so empty lines and indents disappear.
    text.replace(breakThenSpace, QStringLiteral("\n"));
    return text.trimmed();
}

} // namespace DocumentForm
