/*
 * Builds the messages of the assistant's conversation and works out what a bubble may show of
 * them. Three factories fill the fields, and a stored reply is what marks an answer; parts() and
 * the file helpers build on that mark. A reply's attachment arrives as a name and a Base64 text,
 * which are turned here into a bare file name and bytes.
 */
#include "assistant/ai_message.h"

#include <QRegularExpression>

AiMessage AiMessage::question(const QString &text)
{
    AiMessage message;
    message.fromUser = true;
    message.bubbleText = text;
    return message;
}

AiMessage AiMessage::answer(const QString &question, const JqAiResponse &reply, const QString &emptyText)
{
    AiMessage message;
    message.bubbleText = reply.answer.isEmpty() ? emptyText : reply.answer;
    message.askedQuestion = question;
    message.reply = reply;
    return message;
}

AiMessage AiMessage::greeting(const QString &text)
{
    AiMessage message;
    message.bubbleText = text;
    return message;
}

AiMessageParts AiMessage::parts() const
{
    if (!reply) {
        return {bubbleText, QString(), false};
    }
    static const QRegularExpression tag(QStringLiteral("<\\p{L}[^>]*>"));
    // A letter must follow "<" directly, so "3 < 5" stays plain text.
    if (tag.match(bubbleText).hasMatch()) {
        return {bubbleText, QString(), true};
    }
    static const QRegularExpression heading(
        QStringLiteral("(?:fontes?\\s+e\\s+relev[aâ]ncia|fontes?|refer[eê]ncias?)\\s*:"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch found = heading.match(bubbleText);
    if (!found.hasMatch()) {
        return {bubbleText, QString(), false};
    }
    // The heading goes with the sources: "Total 10. Fontes: a, b" gives the body "Total 10. " and
    // the sources "Fontes: a, b".
    return {bubbleText.left(found.capturedStart()), bubbleText.mid(found.capturedStart()), false};
}

bool AiMessage::hasFile() const
{
    return reply && reply->attachmentBase64 && !reply->attachmentBase64->isEmpty();
}

QString AiMessage::fileLabel(const QString &fallback) const
{
    return reply && reply->attachmentName ? *reply->attachmentName : fallback;
}

QString AiMessage::safeFileName(const std::optional<QString> &suggested)
{
    QString name = suggested.value_or(QString());
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes are already slashes here, so "C:\tmp\a.pdf" ends as "a.pdf"; "dir/" leaves
    // nothing and falls to the default name.
    name = name.section(QLatin1Char('/'), -1);
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return QStringLiteral("resposta");
    }
    return name;
}

std::optional<QByteArray> AiMessage::decodeFile(const QString &base64)
{
    // hasFile() only sees that the text is not empty; one of line breaks alone passes there and
    // yields nothing here.
    QString text = base64;
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // Only Latin-1 survives toLatin1() unchanged; anything wider is no Base64 anyway.
    if (text.isEmpty() || QString::fromLatin1(text.toLatin1()) != text) {
        return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return std::move(decoded.decoded);
}
