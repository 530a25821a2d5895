#pragma once

#include "platform/plugins/mail_transfer.h"

// SMTP through libcurl: TLS always (implicit or STARTTLS), the server verified against the
// job's authorities only.
class CurlMailTransfer : public MailTransfer
{
public:
    CurlMailTransfer();
    QString pluginName() const override;
    MailTransferOutcome transfer(const MailTransferJob &job) const override;
};
