/*
 * Turns a document into one e-mail and hands it to the SMTP client. sendInvoice first checks what
 * it can locally, then asks the back end for the payload, which supplies the account, the sender,
 * the texts and the XML. The plain and HTML bodies are built from that same payload and end with
 * the same footer lines. Nothing is kept between calls, and each failed check ends the sending
 * with a keyed error before the mailer is reached.
 */
#include "pos/documents/email/pos_email_delivery_service.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/general_error.h"
#include "platform/errors/state_error.h"
#include "pos/documents/email/pos_email_addresses.h"
#include "pos/documents/email/smtp_mailer.h"
#include "pos/protocol/pos_document_reference.h"
#include "pos/protocol/pos_service.h"

#include "deployment.h"

#include <optional>

namespace PosEmailDeliveryService {
namespace {

// A name of only blanks counts as missing, so the sentence in the bodies still names an issuer
// through the general wording.
QString issuer(const PosDocumentEmailPayload &payload)
{
    const QString company = payload.companyName.trimmed();
    return company.isEmpty() ? QStringLiteral("a empresa emissora") : company;
}

} // namespace

QStringList emailFooterLines()
{
    // The setting is one string with its lines parted by a bar. Empty parts are dropped: "A||B"
    // gives two lines, not three.
    return QString::fromUtf8(Deployment::emailFooterLines).split(u'|', Qt::SkipEmptyParts);
}

QString escapeHtml(const QString &text)
{
    // The ampersand must be replaced first. Done later, it would also hit the entities made by the
    // other steps, and "<" would end as "&amp;lt;" instead of "&lt;".
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'\'', QStringLiteral("&#39;"));
    return out;
}

QString plainBody(const PosDocumentEmailPayload &payload)
{
    QString out = QStringLiteral("Segue em anexo o documento ") + payload.documentLabel
                  + QStringLiteral(" emitido por ") + issuer(payload)
                  + QStringLiteral(".\n\nEste envio é efetuado por conta da empresa emissora.\n\n");
    for (const QString &line : emailFooterLines()) {
        out += line + u'\n';
    }
    return out;
}

// Says the same as plainBody, so a change of wording belongs in both. The label and the issuer are
// escaped because they come from the payload and may hold characters such as "&" that have a
// meaning in HTML.
QString htmlBody(const PosDocumentEmailPayload &payload)
{
    return QStringLiteral("<p>Segue em anexo o documento ") + escapeHtml(payload.documentLabel)
           + QStringLiteral(" emitido por ") + escapeHtml(issuer(payload))
           + QStringLiteral(".</p>\n<p>Este envio é efetuado por conta da empresa emissora.</p>\n<p>\n")
           + emailFooterLines().join(QStringLiteral("<br>\n")) + QStringLiteral("\n</p>\n");
}

// The parameters are taken by value because the coroutine still needs them after it has been
// suspended, when the caller's own objects may be gone.
QCoro::Task<void> sendInvoice(GlobalData data, PosInvoice invoice, PosEmailAttachmentInput input)
{
    const std::optional<QString> id = PosDocumentReference::normalizeInternalId(invoice.internalId);
    if (!id) {
        throw KeyedError<GeneralError>(QStringLiteral("emailDocumentIdMissing"));
    }
    // The trimmed form is both checked and sent to. This comes before the request, so a mistyped
    // address costs no round trip to the back end.
    const QString recipient = input.recipient.trimmed();
    if (!PosEmailAddresses::isValidEmailAddress(recipient)) {
        throw KeyedError<GeneralError>(QStringLiteral("invalidEmail"));
    }
    const std::optional<QString> reply =
        co_await PosService::getDocumentEmailPayload(std::move(data), *id, input.languageCode);
    if (!reply || reply->trimmed().isEmpty()) {
        // No answer: the page may say there is no connection at all.
        throw KeyedError<StateError>(QStringLiteral("emailDataNotReturned"));
    }
    const PosDocumentEmailPayload payload = PosDocumentEmailPayload::fromSoapResponse(*reply);
    // The sender goes into the envelope and the headers: only a plain address may.
    if (!PosEmailAddresses::isValidEmailAddress(payload.fromEmail)) {
        throw KeyedError<GeneralError>(QStringLiteral("emailSenderInvalid"));
    }

    SmtpServer server;
    server.host = payload.smtpHost;
    server.port = payload.smtpPort;
    server.implicitTls = payload.usesImplicitTls();
    server.user = payload.smtpUser;
    server.password = payload.smtpPassword;

    SmtpMessage message;
    message.fromAddress = payload.fromEmail;
    message.fromName = payload.companyName;
    message.to = recipient;
    message.subject = payload.subject();
    message.textBody = plainBody(payload);
    message.htmlBody = htmlBody(payload);
    // The PDF comes from the caller as the page built it, while the XML and its file name come
    // from the payload.
    message.attachments = {
        SmtpAttachment{input.pdf, input.pdfFileName, QStringLiteral("application/pdf")},
        SmtpAttachment{payload.documentXml.toUtf8(), payload.xmlFileName(), QStringLiteral("application/xml")},
    };
    co_await SmtpMailer::send(std::move(server), std::move(message));
}

} // namespace PosEmailDeliveryService
