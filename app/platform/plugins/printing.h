#pragma once

#include "platform/plugins/plugin.h"

#include <QByteArray>
#include <QCoroTask>

// The system print dialog and sharing of PDF documents.
class APP_EXPORT Printing : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("printing"); }
    // True when the document was sent to a printer, false when the user cancelled.
    virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) = 0;
    // Offers the PDF to the user (saved where they choose); false when cancelled.
    virtual QCoro::Task<bool> sharePdf(QByteArray pdf, QString fileName) = 0;
};
