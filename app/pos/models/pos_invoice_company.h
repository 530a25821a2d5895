#pragma once

#include "platform/app_export.h"

#include <QString>
#include <QStringList>

// The issuer of a printed point-of-sale document.
struct APP_EXPORT PosInvoiceCompany
{
    QString name;
    QString address;
    QString vat;
    QString headerHtml; // as the back end keeps it

    // The header as plain lines; without a header, name, address and "NIF: " line.
    QStringList displayHeaderLines() const;

    // Plain lines of header HTML: br and closing p break lines, other tags read as spaces,
    // the usual entities decoded, blank lines dropped.
    static QStringList htmlToLines(const QString &html);

    bool operator==(const PosInvoiceCompany &other) const = default;
};
