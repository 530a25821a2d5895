/*
 * Rewrites the body of a finished reply so that the payload between the MobResult tags arrives in
 * another form. One table pairs each name with its form and serves both parsing and listing, so
 * the two cannot disagree. The tags are found by plain byte search, and the new content is put
 * back between them.
 */
#include "pos_payload_form.h"

namespace {
const QList<std::pair<QString, PosPayloadForm::Form>> &payloadFormNames()
{
    static const QList<std::pair<QString, PosPayloadForm::Form>> names{
        {QStringLiteral("plain"), PosPayloadForm::Form::Plain},
        {QStringLiteral("escaped"), PosPayloadForm::Form::Escaped},
        {QStringLiteral("escaped-twice"), PosPayloadForm::Form::EscapedTwice},
        {QStringLiteral("split"), PosPayloadForm::Form::Split},
        {QStringLiteral("bare"), PosPayloadForm::Form::Bare},
    };
    return names;
}

// Escaped pieces under "XML_" leaves, never cut inside a surrogate pair.
QByteArray payloadFormParts(const QString &payload)
{
    const QByteArray name = "XML_F52E2B61-18A1-11d1-B105-00805F49916B";
    QByteArray out;
    qsizetype begin = 0;
    while (begin < payload.size()) {
        // partSize counts UTF-16 units of the unescaped text: 5000 units give pieces of 2033, 2033
        // and 934, and a piece grows to 2034 when the cut would part a surrogate pair. Escaping
        // follows the cut, so no escape sequence is split between two leaves.
        qsizetype end = qMin(begin + PosPayloadForm::partSize, payload.size());
        if (end < payload.size() && payload.at(end).isLowSurrogate()) {
            ++end;
        }
        out += '<' + name + '>' + SoapReply::escape(payload.mid(begin, end - begin)) + "</" + name + '>';
        begin = end;
    }
    return out;
}
} // namespace

std::optional<PosPayloadForm::Form> PosPayloadForm::parse(const QString &name)
{
    for (const auto &[known, form] : payloadFormNames()) {
        if (known == name.trimmed()) {
            return form;
        }
    }
    return std::nullopt;
}

QStringList PosPayloadForm::names()
{
    QStringList out;
    for (const auto &entry : payloadFormNames()) {
        out.append(entry.first);
    }
    return out;
}

SoapReply PosPayloadForm::reformed(const SoapReply &reply, Form form)
{
    const QByteArray open = "<MobResult>";
    const qsizetype start = reply.body.indexOf(open);
    // Searching from the end keeps a payload whole even if it holds a closing tag itself; a
    // missing tag gives -1, which the next test catches.
    const qsizetype end = reply.body.lastIndexOf("</MobResult>");
    if (form == Form::Plain || start < 0 || end < start) {
        return reply;
    }
    const qsizetype contentStart = start + open.size();
    const QString payload = QString::fromUtf8(reply.body.mid(contentStart, end - contentStart));
    QByteArray content;
    switch (form) {
    case Form::Plain:
        return reply;
    case Form::Escaped:
        content = SoapReply::escape(payload);
        break;
    case Form::EscapedTwice:
        content = SoapReply::escape(QString::fromUtf8(SoapReply::escape(payload)));
        break;
    case Form::Split:
        content = payloadFormParts(payload);
        break;
    case Form::Bare: {
        // The envelope goes, MobResult tags included; everything but the body is copied from the
        // reply.
        SoapReply bare = reply;
        bare.body = SoapReply::escape(payload);
        return bare;
    }
    }
    SoapReply out = reply;
    out.body = reply.body.left(contentStart) + content + reply.body.mid(end);
    return out;
}
