#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

#include <optional>

class QTextDocument;

// The company header and footer come from the back end as HTML. Their images are read only
// over HTTPS, by the sheet itself: every image of the document is renamed to its resolved
// https address or taken out, so the document never asks for a local file or plain http.
class APP_EXPORT ServiceOrderCompanyHtml
{
public:
    // Images larger than this are dropped; a decoded picture may take at most this many MiB.
    static constexpr qint64 maximumImageBytes = 2 * 1024 * 1024;
    static constexpr int maximumDecodedMegabytes = 64;

    // `source` as written in the HTML, resolved against `base`; nothing unless it is https
    // with a host.
    static std::optional<QUrl> imageAddress(const QString &source, const QUrl &base);

    // Loads `html` into `document` and settles its images: kept ones renamed to their https
    // address (a blank placeholder until the picture arrives), the rest removed. Returns the
    // addresses to fetch, each once, in document order.
    static QList<QUrl> prepare(QTextDocument &document, const QString &html, const QUrl &base);

    // `natural` made to fit `box`, proportions kept, never enlarged.
    static QSize fitted(QSize natural, QSize box);

    // Shows `image` wherever `document` refers to `address`, at most `box` large (the document
    // would draw it at its own size otherwise).
    static void addImage(QTextDocument &document, const QUrl &address, const QImage &image, QSize box);

    // A picture from downloaded bytes; null when they are no image or too large to decode.
    static QImage decode(const QByteArray &bytes);
};
