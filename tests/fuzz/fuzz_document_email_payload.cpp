// The SMTP payload of a document e-mail, wherever the row stands in the reply.
#include "fuzz_input.h"

#include "platform/errors/general_error.h"
#include "pos/documents/email/pos_document_email_payload.h"

#include <QRegularExpression>

// Builds the e-mail payload from a reply and checks that its required fields are filled and that
// the XML file name keeps to a narrow set of characters. A GeneralError is an accepted refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const PosDocumentEmailPayload payload = PosDocumentEmailPayload::fromSoapResponse(FuzzInput::reply(data, size));
        FuzzInput::require(!payload.smtpHost.isEmpty() && !payload.smtpUser.isEmpty()
                               && !payload.smtpPassword.isEmpty() && !payload.fromEmail.isEmpty()
                               && !payload.documentXml.isEmpty(),
                           "a payload read has every required field");
        static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9-]([A-Za-z0-9_-]*[A-Za-z0-9-])?\\.xml$"));
        const QString name = payload.xmlFileName();
        // The pattern lets underscores stand only inside the name: A_1.xml passes, _A.xml and
        // A_.xml do not. It would accept A__1.xml, hence the separate test for a double
        // underscore.
        FuzzInput::require(safe.match(name).hasMatch() && !name.contains(QStringLiteral("__")),
                           "the XML file name is a safe name");
    } catch (const GeneralError &) {
    }
    return 0;
}
