/*
 * Runs the gallery window: a column of buttons beside an area where a Navigator shows the chosen
 * page. The constructor creates the buttons switched off; start then loads the texts, signs in,
 * fills m_session and switches them on. A click goes through run, which awaits one of the static
 * openers and puts the text it returns into m_result. The openers share m_session and m_navigator,
 * build sample input where a page needs it, and turn the page's outcome, or its absence, into that
 * text.
 */
#include "pos_page_gallery.h"

#include "gallery_samples.h"

#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/texts/pos_translation_assets.h"
#include "deployment.h"
#include "entities/pos/pos_entity_search_screen.h"
#include "main.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_brand.h"
#include "pos/documents/email/pos_email_flow.h"
#include "pos/documents/preview/pos_invoice_preview_args.h"
#include "pos/documents/preview/pos_invoice_preview_screen.h"
#include "pos/history/pos_history_screen.h"
#include "pos/reports/pos_report_screen.h"
#include "pos/sale/calculator/classic_multiplication_dialog.h"
#include "pos/sale/copy/copy_document_dialog.h"
#include "pos/sale/copy/copy_document_types.h"
#include "pos/sale/delivery/classic_delivery_screen.h"
#include "pos/sale/partial/pos_partial_close_screen.h"
#include "pos/sale/payment/classic_payment_request.h"
#include "pos/sale/payment/classic_payment_screen.h"
#include "pos/sale/review/classic_entry_review_screen.h"
#include "pos/sale/scanner/classic_command_scanner_screen.h"
#include "pos/sale/scanner/pos_barcode_scanner_screen.h"
#include "pos/sale/search/classic_article_search_dialog.h"
#include "pos/sale/selector/classic_terminal_selector_screen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>

namespace {
QString describe(const QList<PosPartialCloseLine> &lines)
{
    QStringList out;
    for (const PosPartialCloseLine &line : lines) {
        // The first call fills %1 and %2 with the two texts, and the following calls take the
        // lowest markers left, %3 and then %4. Closing 1 of 2 coffees reads "line: CAF01 Café 1 x
        // 1 of 2" when the reference is CAF01, the description "Café 1" and the quantities 1 and
        // 2.
        out.append(QStringLiteral("line: %1 %2 x %3 of %4")
                       .arg(line.reference, line.description)
                       .arg(line.quantity)
                       .arg(line.ticketQuantity));
    }
    return out.join(QLatin1Char('\n'));
}

QString describe(const ClassicPaymentRequest &request)
{
    // Every one of these fields is printed even when empty, so a value the page left out shows as
    // a bare label.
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
    // An empty list would turn into an empty string and leave a blank last line, so it is skipped.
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
    // The application's own display locale, so pages read their words as they do there.
    setLocale(QLocale(QLocale::Portuguese, QLocale::Portugal));
    auto *layout = new QHBoxLayout(this);
    auto *side = new QVBoxLayout;
    layout->addLayout(side);
    auto *pages = new QWidget(this);
    pages->setMinimumSize(970, 600);
    layout->addWidget(pages, 1);
    m_navigator = new Navigator(pages);
    // The Navigator starts with a placeholder page, so the openers that ask for currentPage have a
    // widget to work from before anything has been pushed.
    m_navigator->resetTo(new QLabel(QStringLiteral("Escolha uma página."), this));

    m_result = new QLabel(QStringLiteral("A entrar com a conta de demonstração…"), this);
    m_result->setObjectName(QStringLiteral("gallery-result"));
    m_result->setWordWrap(true);
    // With a fixed width and word wrap, a long result grows downwards instead of taking room from
    // the pages.
    m_result->setFixedWidth(220);
    m_result->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The order of these calls is the order of the buttons in the column, since addPage appends to
    // m_buttons and the loop below lays them out from it.
    addPage(QStringLiteral("Pagamento"), &PosPageGallery::openPayment);
    addPage(QStringLiteral("Emitir parcial"), &PosPageGallery::openPartialClose);
    addPage(QStringLiteral("Cliente"), &PosPageGallery::openCustomerSearch);
    addPage(QStringLiteral("Documento"), &PosPageGallery::openPreview);
    addPage(QStringLiteral("Histórico"), &PosPageGallery::openHistory);
    addPage(QStringLiteral("Relatórios"), &PosPageGallery::openReports);
    addPage(QStringLiteral("Mesas"), &PosPageGallery::openTables);
    addPage(QStringLiteral("Comanda"), &PosPageGallery::openCards);
    addPage(QStringLiteral("Pesquisar artigo"), &PosPageGallery::openArticleSearch);
    addPage(QStringLiteral("Ler código de barras"), &PosPageGallery::openBarcodeScanner);
    addPage(QStringLiteral("Ler comanda"), &PosPageGallery::openCommandScanner);
    addPage(QStringLiteral("Destinatário do email"), &PosPageGallery::openEmailRecipient);
    addPage(QStringLiteral("Copiar documento"), &PosPageGallery::openCopyDocument);
    addPage(QStringLiteral("Calculadora"), &PosPageGallery::openCalculator);
    addPage(QStringLiteral("Entrada registada"), &PosPageGallery::openEntryReview);
    addPage(QStringLiteral("Entrega"), &PosPageGallery::openDelivery);
    for (QPushButton *button : std::as_const(m_buttons)) {
        side->addWidget(button);
    }
    // The stretch gives the spare height to the result text and keeps the buttons together at the
    // top.
    side->addWidget(m_result, 1);
}

// Defined here because the header only forward-declares QuenzorService, and unique_ptr needs the
// complete type to delete it.
PosPageGallery::~PosPageGallery() = default;

void PosPageGallery::addPage(const QString &title, Opener open)
{
    auto *button = new QPushButton(title, this);
    button->setObjectName(QStringLiteral("gallery-") + title);
    // Off until start has a session, because the openers read m_session.
    button->setEnabled(false);
    // The lambda keeps its own copy of the opener for repeated clicks, and run takes it by value,
    // so the coroutine still holds it after the click handler has returned.
    connect(button, &QPushButton::clicked, this, [this, open] { TaskRunner::run(this, run(open)); });
    m_buttons.append(button);
}

QCoro::Task<void> PosPageGallery::start()
{
    // The window can be destroyed while this coroutine is suspended. self then becomes null, so it
    // has to be checked after each co_await before a member is touched.
    QPointer<PosPageGallery> self(this);
    try {
        co_await PosTranslationAssets::load();
    } catch (const std::exception &e) {
        // Missing texts do not stop the sign-in; the failure is only logged.
        qWarning("Translation assets not loaded: %s", e.what());
    }
    if (!self) {
        co_return;
    }
    // The network manager belongs to the application object, not to this window, so closing the
    // gallery does not delete it.
    m_service = std::make_unique<QuenzorService>(new QNetworkAccessManager(QCoreApplication::instance()));
    QList<QuenzorSession> sessions;
    try {
        sessions = co_await m_service->loginSessions(QString::fromUtf8(Deployment::demoUser),
                                                     QString::fromUtf8(Deployment::demoPassword));
    } catch (...) {
        if (self) {
            // The exception is still being handled here, which current_exception needs. The
            // buttons stay off after a failed sign-in, as they do when no company comes back.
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
    // The first session is the fallback when no company has the configured name. Case is ignored
    // in the comparison, and the loop runs to the end, so the last of several matches wins.
    QuenzorSession chosen = sessions.constFirst();
    for (const QuenzorSession &session : std::as_const(sessions)) {
        if (session.company.compare(QString::fromUtf8(Deployment::demoCompany), Qt::CaseInsensitive) == 0) {
            chosen = session;
        }
    }
    m_session = posDataFromSession(chosen, m_service->endpoint());
    m_result->setText(QStringLiteral("Sessão de %1 na empresa %2.").arg(chosen.user, chosen.company));
    // This has to follow the assignment of m_session, or a click could open a page with an empty
    // session.
    for (QPushButton *button : std::as_const(m_buttons)) {
        button->setEnabled(true);
    }
}

QCoro::Task<void> PosPageGallery::run(Opener open)
{
    // A page may stay open for a long time, and the window may be gone when it returns, so the
    // label is written only if self is still set. If the opener throws, the last line is not
    // reached and the label keeps "Aberta…".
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
    // push completes when the page is popped. An empty result means it was left without a request;
    // otherwise the type read from the result has to be the one the page pops with.
    const RouteResult result = co_await gallery->m_navigator->push(page);
    if (!result) {
        co_return QStringLiteral("Voltar: nenhum pedido.");
    }
    co_return describe(result->value<ClassicPaymentRequest>());
}

QCoro::Task<QString> PosPageGallery::openPartialClose(PosPageGallery *gallery)
{
    // Uses the same position and lines as the payment sample, so both pages can be compared on one
    // ticket.
    auto *page = new PosPartialCloseScreen(QStringLiteral("5"), GallerySamples::ticketLines());
    const RouteResult result = co_await gallery->m_navigator->push(page);
    if (!result) {
        co_return QStringLiteral("Voltar: nenhuma linha.");
    }
    co_return describe(result->value<QList<PosPartialCloseLine>>());
}

QCoro::Task<QString> PosPageGallery::openCustomerSearch(PosPageGallery *gallery)
{
    const std::optional<PosEntitySearchResult> chosen =
        co_await PosEntitySearchScreen::choose(gallery->m_navigator->stack(), gallery->m_session);
    if (!chosen) {
        co_return QStringLiteral("Voltar: nenhum cliente.");
    }
    co_return QStringList{QStringLiteral("code: ") + chosen->code, QStringLiteral("name: ") + chosen->name,
                          QStringLiteral("taxId: ") + chosen->taxId, QStringLiteral("email: ") + chosen->email}
        .join(QLatin1Char('\n'));
}

QCoro::Task<QString> PosPageGallery::openPreview(PosPageGallery *gallery)
{
    PosInvoicePreviewArgs args;
    args.invoice = GallerySamples::invoice(gallery->m_session);
    args.data = gallery->m_session;
    auto *page = new PosInvoicePreviewScreen(std::move(args));
    const RouteResult result = co_await gallery->m_navigator->push(page);
    if (!result) {
        co_return QStringLiteral("Voltar: nada impresso.");
    }
    // There are three outcomes: no result, handled above, true for printed, and false for closed
    // without printing.
    co_return result->toBool() ? QStringLiteral("Impresso.") : QStringLiteral("Fechada.");
}

QCoro::Task<QString> PosPageGallery::openHistory(PosPageGallery *gallery)
{
    PosHistoryScreenArgs args;
    args.data = gallery->m_session;
    // The pop value is ignored; the await only delays the text until the page has closed.
    co_await gallery->m_navigator->push(new PosHistoryScreen(std::move(args)));
    co_return QStringLiteral("Histórico fechado.");
}

QCoro::Task<QString> PosPageGallery::openReports(PosPageGallery *gallery)
{
    co_await gallery->m_navigator->push(new PosReportScreen(gallery->m_session));
    co_return QStringLiteral("Relatórios fechados.");
}

namespace {
QString describePosition(const std::optional<QString> &position)
{
    // Only an empty optional counts as going back. Shared by openTables and openCards, which ask
    // the same selector with different requests.
    return position ? QStringLiteral("Posição: ") + *position : QStringLiteral("Voltar: nenhuma posição.");
}
} // namespace

QCoro::Task<QString> PosPageGallery::openTables(PosPageGallery *gallery)
{
    // The fields are filled by position. Unlike openCards, this request names the restaurant
    // terminal and leaves the third field empty, where openCards gives "101".
    ClassicPositionRequest request{gallery->m_session, PosTerminal::restaurante, QString(), QStringLiteral("FS"), 20};
    const std::optional<QString> chosen =
        co_await ClassicTerminalSelectorScreen::choose(gallery->m_navigator->currentPage(), std::move(request));
    co_return describePosition(chosen);
}

QCoro::Task<QString> PosPageGallery::openCards(PosPageGallery *gallery)
{
    ClassicPositionRequest request{gallery->m_session, PosTerminal::balcao, QStringLiteral("101"), QStringLiteral("FS"), 0};
    const std::optional<QString> chosen =
        co_await ClassicTerminalSelectorScreen::choose(gallery->m_navigator->currentPage(), std::move(request));
    co_return describePosition(chosen);
}

QCoro::Task<QString> PosPageGallery::openArticleSearch(PosPageGallery *gallery)
{
    const std::optional<ProdutoPos> article =
        co_await ClassicArticleSearchDialog::pick(gallery->m_navigator->currentPage(), gallery->m_session, QString());
    if (!article) {
        co_return QStringLiteral("Cancelar: nenhum artigo.");
    }
    // The three texts are filled in one pass, so a percent sign with a digit in an article's
    // description is not taken for a marker.
    co_return QStringLiteral("referencia: %1\ndescricao: %2\nprecoVenda: %3")
        .arg(article->referencia, article->descricao, article->precoVenda);
}

QCoro::Task<QString> PosPageGallery::openBarcodeScanner(PosPageGallery *gallery)
{
    const std::optional<QString> code = co_await PosBarcodeScannerScreen::read(gallery->m_navigator->currentPage());
    co_return code ? QStringLiteral("Código: ") + *code : QStringLiteral("Voltar: nenhum código.");
}

QCoro::Task<QString> PosPageGallery::openCommandScanner(PosPageGallery *gallery)
{
    const std::optional<QString> code = co_await ClassicCommandScannerScreen::read(gallery->m_navigator->currentPage());
    co_return code ? QStringLiteral("Comanda: ") + *code : QStringLiteral("Voltar: nenhuma comanda.");
}

QCoro::Task<QString> PosPageGallery::openEmailRecipient(PosPageGallery *gallery)
{
    // Only the customer's name and tax number are set; the other invoice fields keep their
    // defaults. The invoice lives in the coroutine's frame, so it stays valid during the await.
    // This opener itself sends nothing and only reports the chosen address.
    PosInvoice invoice;
    invoice.customer.name = QStringLiteral("Ana Martins");
    invoice.customer.vat = QStringLiteral("123456789");
    const std::optional<PosEmailSelection> chosen =
        co_await PosEmailFlow::askEmailAddress(gallery->m_navigator->currentPage(), gallery->m_session, invoice);
    if (!chosen) {
        co_return QStringLiteral("Cancelado.");
    }
    co_return QStringLiteral("Enviar para %1").arg(chosen->email);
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
    // The quotes make an empty value or stray spaces visible.
    co_return QStringLiteral("Usar valor: \"%1\"").arg(*value);
}

QCoro::Task<QString> PosPageGallery::openEntryReview(PosPageGallery *gallery)
{
    ClassicEntryReviewRequest request = GallerySamples::entryReview(gallery->m_session);
    // The request is moved because it is not used again. This page yields no value to show, so the
    // text is the same however it was closed.
    co_await ClassicEntryReviewScreen::open(gallery->m_navigator->currentPage(), std::move(request));
    co_return QStringLiteral("Nova entrada.");
}

QCoro::Task<QString> PosPageGallery::openDelivery(PosPageGallery *gallery)
{
    // The brand comes from the session's server address, as in the payment and entry review
    // samples, so these pages look alike for one account.
    auto *page = new ClassicDeliveryScreen(gallery->m_session, GallerySamples::deliveryCustomer(),
                                           classicBrandForServer(gallery->m_session.apiUrl));
    co_await gallery->m_navigator->push(page);
    co_return QStringLiteral("Voltar.");
}
