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
    // pdfReadDeadline() (before any dialog), PdfUnreadableError when it cannot be read, and
    // PrinterRefusedError when the printer does not take the pages.
    virtual QCoro::Task<bool> print(QByteArray pdf, QString jobName) = 0;
};

// The PDF engine was still reading the PDF at its deadline: nothing was printed.
class APP_EXPORT PdfTooSlowError : public PluginError
{
public:
    PdfTooSlowError();
    ~PdfTooSlowError() override;
};

// The PDF engine could not read the PDF: nothing was printed.
class APP_EXPORT PdfUnreadableError : public PluginError
{
public:
    PdfUnreadableError();
    ~PdfUnreadableError() override;
};

// The print system did not take the pages the user sent to a printer.
class APP_EXPORT PrinterRefusedError : public PluginError
{
public:
    PrinterRefusedError();
    ~PrinterRefusedError() override;
};

// The module's pages, loaded on the first call (UI thread); throws PluginMissingError when the
// module is missing.
APP_EXPORT PdfPages &pdfPages();
