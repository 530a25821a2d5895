#include "pos/documents/paper/invoice_pdf_builder.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/state_error.h"
#include "pos/documents/paper/document_paper.h"
#include "pos/documents/paper/invoice_paper_metrics.h"
#include "pos/documents/paper/invoice_paper_painter.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <QStringList>

#include <utility>

namespace {

// The two faces, read from the assets on every build. Registering a face rebuilds the
// font database, so a face whose bytes did not change since the last build keeps its
// registration.
class PdfFaces
{
public:
    PdfFaces()
    {
        static QByteArray registeredBytes;
        static QString registeredFamily;
        QByteArray bytes;
        for (const QString &path : {InvoicePdfBuilder::regularFacePath, InvoicePdfBuilder::boldFacePath}) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                throw KeyedError<StateError>(QStringLiteral("pdfFontUnreadable"), {{QStringLiteral("font"), path.mid(2)}});
            }
            const QByteArray face = file.readAll();
            if (face.isEmpty()) {
                throw KeyedError<StateError>(QStringLiteral("pdfFontUnreadable"), {{QStringLiteral("font"), path.mid(2)}});
            }
            bytes += face;
        }
        if (bytes == registeredBytes && !registeredFamily.isEmpty()) {
            m_family = registeredFamily;
            return;
        }
        QString family;
        for (const QString &path : {InvoicePdfBuilder::regularFacePath, InvoicePdfBuilder::boldFacePath}) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
            if (id < 0) {
                throw KeyedError<StateError>(QStringLiteral("pdfFontInvalid"), {{QStringLiteral("font"), path.mid(2)}});
            }
            if (family.isEmpty()) {
                family = QFontDatabase::applicationFontFamilies(id).value(0);
            }
        }
        registeredBytes = bytes;
        registeredFamily = family;
        m_family = family;
    }

    QString family() const { return m_family; }

private:
    QString m_family;
};

} // namespace

InvoicePdfBuilder::InvoicePdfBuilder(PosInvoice invoice, PosDocumentLanguage language)
    : m_invoice(std::move(invoice))
    , m_language(language)
{
}

QByteArray InvoicePdfBuilder::build(const PosInvoicePdfPageFormat &format) const
{
    const PdfFaces faces;
    const QList<InvoicePaperBlock> blocks = content(m_invoice, m_language);
    const InvoicePaperMetrics metrics = InvoicePaperMetrics::pdf(format.width, faces.family());

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One device unit per point, so the painter draws in points.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Quenzor Kivo"));
    writer.setTitle(DocumentPaper::documentLabel(m_invoice));
    const InvoicePaperPainter painter(metrics, &writer);
    const double height = painter.height(blocks);
    // Qt 6.4's writer rounds the page box to whole points (164 and 227 for 164.41 and
    // 226.77); the layout keeps the exact width and the box is off by under half a point.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(format.width, height), QPageSize::Point, QString(),
                                               QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter pdf;
    if (!pdf.begin(&writer)) {
        throw KeyedError<StateError>(QStringLiteral("pdfCreateFailed"));
    }
    painter.paint(blocks, &pdf);
    pdf.end();
    return bytes;
}
