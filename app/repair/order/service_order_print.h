#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QMap>
#include <QString>
#include <QStringList>

class QTextDocument;

// What the printed service-order sheet holds: the texts as the sheet shows them.
struct ServiceOrderPrintout
{
    QMap<QString, QString> fields; // by back-end name, as shown (dates as dd/MM/yyyy)
    bool counter = false;          // "Entrada" at the counter
    bool carrier = false;          // "Entrada" by carrier
    QString pattern;               // the unlock pattern; printed masked
    QStringList conditions;        // numbered, as the sheet shows them
    QString companyName;           // when there is no company header
    const QTextDocument *header = nullptr; // company header and footer, pictures included
    const QTextDocument *footer = nullptr;
};

// The sheet as A4 pages of PDF, drawn with a painter in points: text
// stays text and lines stay lines, and each picture is kept at no more than 300 dots per inch
// of its printed size. A long text goes on to the next page, marked, with the conditions and
// signatures after it. Every field is printed with its label; the device password, the SIM PIN
// and the unlock pattern are printed masked, since the sheet is handed to the customer.
namespace ServiceOrderPrint {

inline constexpr int pictureDotsPerInch = 300;
APP_EXPORT extern const QString masked;

// The document; throws std::runtime_error when no PDF could be begun.
APP_EXPORT QByteArray pdf(const ServiceOrderPrintout &sheet);
// `picture` as stored in the document when printed `points` large (1/72 inch): scaled down,
// proportions kept, to at most 300 dots per inch; never enlarged.
APP_EXPORT QImage fittedPicture(const QImage &picture, QSizeF points);
// `value` as printed for `field`: secrets masked, the rest as given.
APP_EXPORT QString printed(const QString &field, const QString &value);

} // namespace ServiceOrderPrint
