#pragma once

#include "platform/app_export.h"

#include <QString>

class PosText;

// How the report words the back end's document types and payment kinds: the first rule
// whose token matches, in order; unknown texts are shown as written.
class APP_EXPORT PosReportWording
{
public:
    // Short document-type names ("Fatura S.", "Fac/Rec", ...).
    static QString localizedDocumentText(const QString &text, const PosText &texts);
    // Payment kinds ("Dinheiro", "Cartão de débito", ...).
    static QString localizedPaymentText(const QString &text, const PosText &texts);
};
