#include "repair/order/service_order_company_html.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <algorithm>

namespace {
struct CompanyHtmlImage
{
    int position = 0;
    int length = 0;
    QTextImageFormat format;
};

// Every image character of the document, tables and frames included, in document order.
QList<CompanyHtmlImage> companyHtmlImages(const QTextDocument &document)
{
    QList<CompanyHtmlImage> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat()) {
                out.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
            }
        }
    }
    return out;
}

// The document looks an image up by the URL of its name; resources are stored under that key.
QUrl companyHtmlKey(const QUrl &address)
{
    return QUrl(address.toString(QUrl::FullyEncoded));
}
} // namespace

std::optional<QUrl> ServiceOrderCompanyHtml::imageAddress(const QString &source, const QUrl &base)
{
    const QString written = source.trimmed();
    if (written.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(written, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QUrl address = url.isRelative() ? base.resolved(url) : url;
    if (!address.isValid() || address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || address.host().isEmpty()) {
        return std::nullopt;
    }
    // One pass takes out one of several slashes in a row ("///a" gives "//a"): repeated until
    // nothing changes, so that the address kept reads back as itself. A fragment is never sent
    // to the server and does not read back alike ("##" comes back "#%23"): it is dropped.
    QUrl normal = address.adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFragment);
    for (QUrl again = normal.adjusted(QUrl::NormalizePathSegments); again != normal;
         again = normal.adjusted(QUrl::NormalizePathSegments)) {
        normal = again;
    }
    return normal;
}

QList<QUrl> ServiceOrderCompanyHtml::prepare(QTextDocument &document, const QString &html, const QUrl &base)
{
    document.setBaseUrl(base);
    document.setHtml(html);
    QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    const QList<CompanyHtmlImage> images = companyHtmlImages(document);
    QList<QUrl> kept;
    for (const CompanyHtmlImage &image : images) {
        const std::optional<QUrl> address = imageAddress(image.format.name(), base);
        if (address && !kept.contains(*address)) {
            kept.append(*address);
        }
    }
    // From the end, so that removing one leaves the positions of the others as found.
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        const std::optional<QUrl> address = imageAddress(it->format.name(), base);
        if (!address) {
            cursor.removeSelectedText();
            continue;
        }
        QTextImageFormat format = it->format;
        format.setName(companyHtmlKey(*address).toString());
        cursor.setCharFormat(format);
        // Until its picture arrives the image is blank: the document never looks for it itself.
        document.addResource(QTextDocument::ImageResource, companyHtmlKey(*address), blank);
    }
    return kept;
}

QSize ServiceOrderCompanyHtml::fitted(QSize natural, QSize box)
{
    if (natural.width() <= 0 || natural.height() <= 0 || box.width() <= 0 || box.height() <= 0) {
        return {};
    }
    if (natural.width() <= box.width() && natural.height() <= box.height()) {
        return natural;
    }
    const QSize scaled = natural.scaled(box, Qt::KeepAspectRatio);
    return {std::max(1, scaled.width()), std::max(1, scaled.height())};
}

void ServiceOrderCompanyHtml::addImage(QTextDocument &document, const QUrl &address, const QImage &image, QSize box)
{
    if (image.isNull()) {
        return;
    }
    const QString name = companyHtmlKey(address).toString();
    QSize largest;
    for (const CompanyHtmlImage &found : companyHtmlImages(document)) {
        if (found.format.name() != name) {
            continue;
        }
        // The size the HTML asks for, else the picture's own, then kept inside the box.
        const double width = found.format.width();
        const double height = found.format.height();
        QSizeF wanted = image.size();
        if (width > 0 && height > 0) {
            wanted = {width, height};
        } else if (width > 0) {
            wanted = {width, width * image.height() / image.width()};
        } else if (height > 0) {
            wanted = {height * image.width() / image.height(), height};
        }
        const QSize shown = fitted(wanted.toSize().expandedTo(QSize(1, 1)), box);
        QTextImageFormat format = found.format;
        format.setWidth(shown.width());
        format.setHeight(shown.height());
        QTextCursor cursor(&document);
        cursor.setPosition(found.position);
        cursor.setPosition(found.position + found.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
        largest = largest.expandedTo(shown);
    }
    if (largest.isEmpty()) {
        return;
    }
    // Twice the shown size is enough for the print, which draws the sheet at twice its size.
    const QSize kept = largest * 2;
    const QImage stored = image.width() > kept.width() || image.height() > kept.height()
                              ? image.scaled(kept, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : image;
    document.addResource(QTextDocument::ImageResource, companyHtmlKey(address), stored);
    document.markContentsDirty(0, document.characterCount());
}

QImage ServiceOrderCompanyHtml::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > maximumImageBytes) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(maximumDecodedMegabytes);
    return reader.read();
}
