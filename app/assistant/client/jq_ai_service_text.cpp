// The assistant client's readings of the session and of HTML texts.
#include "assistant/client/jq_ai_service.h"

#include <QRegularExpression>

namespace {
// The value of the first sign-in field whose key, in lower case, is `key`.
std::optional<QString> jqAiSignInField(const QuenzorSession &session, const QString &key)
{
    // Only the field's name is lower-cased, so `key` has to be given in lower case. When two names
    // differ just in case, the first in row order wins.
    for (const auto &[name, value] : session.row) {
        if (name.toLower() == key) {
            return value;
        }
    }
    return std::nullopt;
}
} // namespace

QString JqAiService::accessLevel(const QuenzorSession &session)
{
    // A session without the field gives an empty string, so the request still carries the key.
    return jqAiSignInField(session, QStringLiteral("nivel")).value_or(QString()).trimmed();
}

QString JqAiService::language(const QuenzorSession &session)
{
    // Maps the session's language to the code sent to the assistant. Plain Portuguese is decided
    // by the country: "PT" with "pais" set to "BR" gives "pt-br", with another country or none
    // "pt-pt".
    const QString code = session.language.trimmed().toLower();
    if (code == QLatin1String("pt") || code == QLatin1String("pt-pt")) {
        const auto country = jqAiSignInField(session, QStringLiteral("pais"));
        return country && country->toLower() == QLatin1String("br") ? QStringLiteral("pt-br") : QStringLiteral("pt-pt");
    }
    // An explicit Brazilian code needs no look at the country.
    if (code == QLatin1String("br") || code == QLatin1String("pt-br")) {
        return QStringLiteral("pt-br");
    }
    if (code == QLatin1String("es") || code == QLatin1String("es-es")) {
        return QStringLiteral("es-es");
    }
    if (code.isEmpty()) {
        return QStringLiteral("pt-pt");
    }
    // Other codes pass through trimmed and in lower case, so " FR" gives "fr".
    return code;
}

QString JqAiService::plainText(const QString &html)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blockEnd(QStringLiteral("</(?:p|div|li)>"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A letter has to follow the bracket, or the slash or exclamation mark after it, so a
    // comparison such as "a < b" stays in the text.
    static const QRegularExpression tag(QStringLiteral("<[/!]?[A-Za-z][^>]*>"));
    QString text = html;
    // Breaks and block ends become newlines before the remaining tags go; the other way round the
    // lines would run together.
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.remove(tag);
    const std::pair<const char *, const char *> entities[] = {{"&nbsp;", " "},  {"&amp;", "&"},  {"&lt;", "<"},
                                                              {"&gt;", ">"},    {"&quot;", "\""}, {"&#39;", "'"},
                                                              {"&apos;", "'"}};
    // Entities are decoded after the tags are removed, so an escaped "&lt;b&gt;" survives as the
    // visible text "<b>".
    for (const auto &[entity, character] : entities) {
        text.replace(QLatin1String(entity), QLatin1String(character));
    }
    return text.trimmed();
}

QStringList JqAiService::parseTopQuestions(const QString &html)
{
    // The lazy match stops at the first closing tag, so neighbouring options stay apart, and a
    // label may span several lines.
    static const QRegularExpression option(QStringLiteral("<option\\b([^>]*)>(.*?)</option>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression valueAttribute(QStringLiteral("value\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QStringList questions;
    for (auto it = option.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QRegularExpressionMatch value = valueAttribute.match(match.captured(1));
        // One of the two groups is empty, depending on the quotes used, so joining them gives the
        // value: value='Vendas hoje' yields "Vendas hoje".
        QString question = value.hasMatch() ? value.captured(1) + value.captured(2) : QString();
        // A missing or empty value falls back to the option's label.
        if (question.isEmpty()) {
            question = match.captured(2);
        }
        question = plainText(question);
        // Compared after the clean-up, so two options that differ only in markup count once, at
        // the place of the first.
        if (!question.isEmpty() && !questions.contains(question)) {
            questions.append(question);
        }
    }
    return questions;
}
