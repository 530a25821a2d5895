#include "office/print/document_preview_native.h"

#include "core/errors/keyed_error.h"
#include "core/texts/pos_text.h"
#include "office/print/document_pdf_too_large.h"
#include "platform/async/deadline.h"
#include "platform/async/trust_ready.h"
#include "platform/errors/format_error.h"
#include "platform/plugins/pdf_check.h"
#include "platform/plugins/pdf_pages.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr std::chrono::milliseconds defaultPdfDeadline{30000};
std::chrono::milliseconds pdfDeadline = defaultPdfDeadline;
constexpr qint64 defaultPdfMaximumBytes = qint64(32) * 1024 * 1024;
qint64 pdfMaximumBytes = defaultPdfMaximumBytes;

struct PdfDownload
{
    QByteArray bytes;
    bool tooLarge = false;
};

// Stops a download past the limit; the abort runs from the event loop, not from inside the
// reply's own signal.
void refusePdf(QNetworkReply &reply, PdfDownload &body)
{
    body.tooLarge = true;
    body.bytes.clear();
    QMetaObject::invokeMethod(&reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void takePdf(QNetworkReply &reply, PdfDownload &body)
{
    if (body.tooLarge) {
        return;
    }
    body.bytes += reply.read(pdfMaximumBytes + 1 - body.bytes.size());
    if (body.bytes.size() > pdfMaximumBytes) {
        refusePdf(reply, body);
    }
}
} // namespace

std::chrono::milliseconds documentPdfDeadline()
{
    return pdfDeadline;
}

void setDocumentPdfDeadlineForTesting(std::optional<std::chrono::milliseconds> deadline)
{
    pdfDeadline = deadline.value_or(defaultPdfDeadline);
}

qint64 documentPdfMaximumBytes()
{
    return pdfMaximumBytes;
}

void setDocumentPdfMaximumBytesForTesting(std::optional<qint64> bytes)
{
    pdfMaximumBytes = bytes.value_or(defaultPdfMaximumBytes);
}

QCoro::Task<QByteArray> loadDocumentPdf(QUrl address)
{
    co_await TrustReady::ready();
    // This task owns the client and its reply until the reply has ended, whatever happens to the
    // view that asked. Both go later: a deadline resumes this task inside the reply's own
    // finished signal, where deleting the reply (a child of the client) would crash.
    std::unique_ptr<QNetworkAccessManager, QScopedPointerDeleteLater> client(new QNetworkAccessManager);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(client->get(request));
    // Read as it arrives, so that a body past the limit is never held whole.
    auto body = std::make_shared<PdfDownload>();
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, body] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > pdfMaximumBytes && !body->tooLarge) {
            refusePdf(*raw, *body);
        }
    });
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, body] { takePdf(*raw, *body); });
    co_await Async::finishWithin(raw, documentPdfDeadline());
    takePdf(*raw, *body);
    if (body->tooLarge) {
        throw DocumentPdfTooLarge();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = status == 200 && reply->error() == QNetworkReply::NoError ? body->bytes : QByteArray();
    if (bytes.size() < 4 || !bytes.startsWith("%PDF")) {
        throw KeyedError<FormatError>(QStringLiteral("previewPdfInvalid"));
    }
    co_return bytes;
}

QString NativePdfPreview::tooLargeText() const
{
    const PosText texts = PosText::of(this);
    const QString size = QLocale(texts.translationCode())
                             .formattedDataSize(pdfMaximumBytes, 0, QLocale::DataSizeTraditionalFormat);
    return texts.ui(QStringLiteral("previewPdfTooLarge"), {{QStringLiteral("size"), size}});
}

QString NativePdfPreview::failureText() const
{
    return PosText::of(this).ui(QStringLiteral("previewPdfUnavailable"));
}

QString NativePdfPreview::tooSlowText() const
{
    return PosText::of(this).ui(QStringLiteral("previewPdfTooSlow"));
}

NativePdfPreview::NativePdfPreview(QUrl address, QWidget *parent)
    : QWidget(parent)
    , m_address(std::move(address))
    , m_failure(new QLabel(failureText(), this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("pdfPreview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    auto *waiting = new QWidget(m_pages);
    auto *waitingLayout = new QVBoxLayout(waiting);
    auto *busy = new QProgressBar(waiting);
    busy->setObjectName(QStringLiteral("pdfLoading"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(240);
    waitingLayout->addStretch();
    waitingLayout->addWidget(busy, 0, Qt::AlignHCenter);
    waitingLayout->addStretch();

    m_failure->setObjectName(QStringLiteral("pdfFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    KivoStyle::setKind(m_failure, KivoStyle::Kind::help);

    m_pages->addWidget(waiting);
    m_pages->addWidget(m_failure);
}

NativePdfPreview::~NativePdfPreview() = default;

void NativePdfPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_state == State::idle) {
        setState(State::loading);
        TaskRunner::run(this, download());
    }
}

QCoro::Task<void> NativePdfPreview::download()
{
    QPointer<NativePdfPreview> self(this);
    QByteArray bytes;
    bool failed = false;
    bool tooLarge = false;
    try {
        bytes = co_await loadDocumentPdf(m_address);
    } catch (const DocumentPdfTooLarge &) {
        failed = tooLarge = true;
    } catch (...) {
        // Whatever else went wrong, the operator reads one sentence; the browser button is the way out.
        failed = true;
    }
    // Worded only while the view is there: its sentences are in its language.
    if (!self) {
        co_return;
    }
    if (failed) {
        showFailure(tooLarge ? tooLargeText() : failureText());
        co_return;
    }
    // Read first in a program of its own: a PDF that keeps the engine busy would freeze this
    // thread, and every later PDF of the process behind it.
    const PdfReading reading = co_await readPdfAway(bytes, pdfReadDeadline());
    if (!self) {
        co_return;
    }
    if (reading != PdfReading::answered) {
        showFailure(reading == PdfReading::tooSlow ? tooSlowText() : failureText());
        co_return;
    }
    try {
        m_view = pdfPages().createView(std::move(bytes), m_pages);
    } catch (const PluginError &) {
        showFailure(failureText()); // no PDF engine here: the same sentence
        co_return;
    }
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_pages->addWidget(m_view);
    m_pages->setCurrentWidget(m_view);
    setState(State::shown);
}

void NativePdfPreview::showFailure(const QString &text)
{
    m_failure->setText(text);
    m_pages->setCurrentWidget(m_failure);
    setState(State::failed);
}

void NativePdfPreview::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

NativePdfPreview *documentPreview(QUrl address, QWidget *parent)
{
    return new NativePdfPreview(std::move(address), parent);
}
