#pragma once

#include "platform/plugins/plugin.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class QWidget;

// PDF pages shown and printed: Qt's PDF engine and the print system are a module of their
// own, loaded on the first preview or print (the sign-in needs neither).
class APP_EXPORT PdfPages : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("pdf_pages"); }
    // A view of every page of `pdf`, scrolled vertically and fitted to its width; the view
    // keeps the bytes it reads.
    virtual QWidget *createView(QByteArray pdf, QWidget *parent) = 0;
    // The system print dialog, then every page drawn at the printer's resolution; false when
    // the user cancelled. Throws PdfTooSlowError when the PDF is still being read at
    // pdfReadDeadline() (before any dialog), PluginError when it cannot be read or the printer refuses.
    virtual QCoro::Task<bool> print(QByteArray pdf, QString jobName) = 0;
};

// The PDF engine was still reading the PDF at its deadline: nothing was printed.
class APP_EXPORT PdfTooSlowError : public PluginError
{
public:
    PdfTooSlowError();
    ~PdfTooSlowError() override;
};

// The module's pages, loaded on the first call (UI thread); throws PluginMissingError when the
// module is missing.
APP_EXPORT PdfPages &pdfPages();
