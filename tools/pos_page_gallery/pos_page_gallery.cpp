#include "pos_page_gallery.h"

#include "gallery_samples.h"

#include "deployment.h"
#include "main.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/functions/i18n/pos_translation_assets.h"
#include "pos/controls/classic/classic_brand.h"
#include "pos/screen/classic/calculator/classic_multiplication_dialog.h"
#include "pos/screen/classic/copy/copy_document_dialog.h"
#include "pos/screen/classic/copy/copy_document_types.h"
#include "pos/screen/classic/delivery/classic_delivery_screen.h"
#include "pos/screen/classic/partial/pos_partial_close_screen.h"
#include "pos/screen/classic/review/classic_entry_review_screen.h"
#include "pos/screen/classic/payment/classic_payment_request.h"
#include "pos/screen/classic/payment/classic_payment_screen.h"
#include "services/quenzor_error_text.h"
#include "services/quenzor_service.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {
QString describe(const QList<PosPartialCloseLine> &lines)
{
    QStringList out;
    for (const PosPartialCloseLine &line : lines) {
        out.append(QStringLiteral("line: %1 %2 x %3 of %4")
                       .arg(line.reference, line.description)
                       .arg(line.quantity)
                       .arg(line.ticketQuantity));
    }
    return out.join(QLatin1Char('\n'));
}

QString describe(const ClassicPaymentRequest &request)
{
    QStringList out{QStringLiteral("paymentType: ") + request.paymentType,
                    QStringLiteral("documentType: ") + request.documentType,
                    QStringLiteral("series: ") + request.series,
                    QStringLiteral("customerName: ") + request.customerName,
                    QStringLiteral("customerEmail: ") + request.customerEmail,
                    QStringLiteral("amount: ") + request.amount,
                    QStringLiteral("taxId: ") + request.taxId,
                    QStringLiteral("entityCode: ") + request.entityCode,
                    QStringLiteral("originalDocumentType: ") + request.originalDocumentType,
                    QStringLiteral("originalSeries: ") + request.originalSeries,
                    QStringLiteral("originalNumber: ") + request.originalNumber,
                    QStringLiteral("creditReason: ") + request.creditReason};
    for (const PosInvoicePaymentPart &part : request.paymentParts) {
        out.append(QStringLiteral("part: %1 %2 %3").arg(part.paymentType, part.method, part.amount));
    }
    if (!request.partialLines.isEmpty()) {
        out.append(describe(request.partialLines));
    }
    return out.join(QLatin1Char('\n'));
}
} // namespace

PosPageGallery::PosPageGallery(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Quenzor Kivo – páginas do ponto de venda"));
    auto *layout = new QHBoxLayout(this);
    auto *side = new QVBoxLayout;
    layout->addLayout(side);
    auto *pages = new QWidget(this);
    pages->setMinimumSize(970, 600);
    layout->addWidget(pages, 1);
    m_navigator = new Navigator(pages);
    m_navigator->resetTo(new QLabel(QStringLiteral("Escolha uma página."), this));

    m_result = new QLabel(QStringLiteral("A entrar com a conta de demonstração…"), this);
    m_result->setObjectName(QStringLiteral("gallery-result"));
    m_result->setWordWrap(true);
    m_result->setFixedWidth(220);
    m_result->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    addPage(QStringLiteral("Pagamento"), &PosPageGallery::openPayment);
    addPage(QStringLiteral("Emitir parcial"), &PosPageGallery::openPartialClose);
    addPage(QStringLiteral("Copiar documento"), &PosPageGallery::openCopyDocument);
    addPage(QStringLiteral("Calculadora"), &PosPageGallery::openCalculator);
    addPage(QStringLiteral("Entrada registada"), &PosPageGallery::openEntryReview);
    addPage(QStringLiteral("Entrega"), &PosPageGallery::openDelivery);
    for (QPushButton *button : std::as_const(m_buttons)) {
        side->addWidget(button);
    }
    side->addWidget(m_result, 1);
}

PosPageGallery::~PosPageGallery() = default;

void PosPageGallery::addPage(const QString &title, Opener open)
{
    auto *button = new QPushButton(title, this);
    button->setObjectName(QStringLiteral("gallery-") + title);
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, open] { TaskRunner::run(this, run(open)); });
    m_buttons.append(button);
}

QCoro::Task<void> PosPageGallery::start()
{
    QPointer<PosPageGallery> self(this);
    try {
        co_await PosTranslationAssets::load();
    } catch (const std::exception &e) {
        qWarning("Translation assets not loaded: %s", e.what());
    }
    if (!self) {
        co_return;
    }
    m_service = std::make_unique<QuenzorService>(new QNetworkAccessManager(QCoreApplication::instance()));
    QList<QuenzorSession> sessions;
    try {
        sessions = co_await m_service->loginSessions(QString::fromUtf8(Deployment::demoUser),
                                                     QString::fromUtf8(Deployment::demoPassword));
    } catch (...) {
        if (self) {
            m_result->setText(QuenzorErrorText::forDisplay(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    if (sessions.isEmpty()) {
        m_result->setText(QStringLiteral("A conta de demonstração não deu nenhuma empresa."));
        co_return;
    }
    QuenzorSession chosen = sessions.constFirst();
    for (const QuenzorSession &session : std::as_const(sessions)) {
        if (session.company.compare(QString::fromUtf8(Deployment::demoCompany), Qt::CaseInsensitive) == 0) {
            chosen = session;
        }
    }
    m_session = posDataFromSession(chosen, m_service->endpoint());
    m_result->setText(QStringLiteral("Sessão de %1 na empresa %2.").arg(chosen.user, chosen.company));
    for (QPushButton *button : std::as_const(m_buttons)) {
        button->setEnabled(true);
    }
}

QCoro::Task<void> PosPageGallery::run(Opener open)
{
    QPointer<PosPageGallery> self(this);
    m_result->setText(QStringLiteral("Aberta…"));
    const QString shown = co_await open(this);
    if (self) {
        m_result->setText(shown);
    }
}

QCoro::Task<QString> PosPageGallery::openPayment(PosPageGallery *gallery)
{
    auto *page = new ClassicPaymentScreen(GallerySamples::payment(gallery->m_session));
    const RouteResult result = co_await gallery->m_navigator->push(page);
    if (!result) {
        co_return QStringLiteral("Voltar: nenhum pedido.");
    }
    co_return describe(result->value<ClassicPaymentRequest>());
}

QCoro::Task<QString> PosPageGallery::openPartialClose(PosPageGallery *gallery)
{
    auto *page = new PosPartialCloseScreen(QStringLiteral("5"), GallerySamples::ticketLines());
    const RouteResult result = co_await gallery->m_navigator->push(page);
    if (!result) {
        co_return QStringLiteral("Voltar: nenhuma linha.");
    }
    co_return describe(result->value<QList<PosPartialCloseLine>>());
}

QCoro::Task<QString> PosPageGallery::openCopyDocument(PosPageGallery *gallery)
{
    const std::optional<CopyDocumentRequest> request =
        co_await showCopyDocumentDialog(gallery->m_navigator->currentPage(), copyDocumentTypesLoader(gallery->m_session));
    if (!request) {
        co_return QStringLiteral("Cancelar: nenhum documento.");
    }
    co_return QStringLiteral("documentType: %1\nseries: %2\nnumber: %3")
        .arg(request->documentType, request->series, request->number);
}

QCoro::Task<QString> PosPageGallery::openCalculator(PosPageGallery *gallery)
{
    const std::optional<QString> value =
        co_await showMultiplicationDialog(gallery->m_navigator->currentPage(), QStringLiteral("2"));
    if (!value) {
        co_return QStringLiteral("Cancelar: nenhum valor.");
    }
    co_return QStringLiteral("Usar valor: \"%1\"").arg(*value);
}

QCoro::Task<QString> PosPageGallery::openEntryReview(PosPageGallery *gallery)
{
    ClassicEntryReviewRequest request = GallerySamples::entryReview(gallery->m_session);
    co_await ClassicEntryReviewScreen::open(gallery->m_navigator->currentPage(), std::move(request));
    co_return QStringLiteral("Nova entrada.");
}

QCoro::Task<QString> PosPageGallery::openDelivery(PosPageGallery *gallery)
{
    auto *page = new ClassicDeliveryScreen(gallery->m_session, GallerySamples::deliveryCustomer(),
                                           classicBrandForServer(gallery->m_session.apiUrl));
    co_await gallery->m_navigator->push(page);
    co_return QStringLiteral("Voltar.");
}
