#pragma once

#include "platform/plugins/plugin.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// Where a shared PDF went, and whether a program opened it there.
struct PdfShareOutcome
{
    QString location;
    bool opened = false;
};

// The system print dialog and sharing of PDF documents.
class APP_EXPORT Printing : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("printing"); }
    // True when the document was sent to a printer, false when the user cancelled.
    virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) = 0;
    // Offers the PDF to the user (saved where they choose, in a dialog titled `title`); nothing
    // when cancelled. A saved file is a success even when no program could open it.
    virtual QCoro::Task<std::optional<PdfShareOutcome>> sharePdf(QByteArray pdf, QString fileName, QString title) = 0;
};
