/*
 * Reads a drop rule and spends it: parse checks the text, and take uses matches to count one loss
 * per fitting request until none remain.
 */
#include "reply_drop.h"

#include <QRegularExpression>

std::optional<ReplyDrop> ReplyDrop::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    ReplyDrop drop;
    if (trimmed.isEmpty()) {
        return drop;
    }
    static const QRegularExpression form(QStringLiteral("^([A-Za-z][A-Za-z0-9_.]*)(?::([0-9]{1,6}))?$"));
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Six digits at most keep the number within int; NAME:0 is refused below.
    const int count = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    if (count < 1) {
        return std::nullopt;
    }
    drop.m_name = match.captured(1);
    drop.m_remaining = count;
    return drop;
}

bool ReplyDrop::matches(const SoapRequest &request) const
{
    if (m_name.isEmpty()) {
        return false;
    }
    if (request.action == m_name) {
        return true;
    }
    // Action KIVO with Operation Create fits the rule KIVO.Create, while the rule KIVO fits
    // whatever the operation.
    const QString operation = request.field(QStringLiteral("Operation"));
    return !operation.isEmpty() && request.action + QLatin1Char('.') + operation == m_name;
}

bool ReplyDrop::take(const SoapRequest &request)
{
    if (m_remaining <= 0 || !matches(request)) {
        return false;
    }
    --m_remaining;
    return true;
}
