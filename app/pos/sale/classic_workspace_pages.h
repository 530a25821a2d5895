#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "pos/controls/classic/classic_brand.h"
#include "pos/documents/pos_invoice_builder.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_entity_search_result.h"
#include "pos/models/pos_invoice.h"
#include "pos/models/produto_pos.h"
#include "pos/sale/classic_ticket_line.h"
#include "pos/sale/copy/copy_document_request.h"
#include "pos/sale/payment/classic_payment_request.h"
#include "pos/sale/payment/classic_payment_screen_args.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the position selector is opened with.
struct ClassicPositionRequest
{
    GlobalData data;
    PosTerminal terminal = PosTerminal::restaurante;
    QString current;
    QString documentType;
    int tableCount = 10;
};

// What the review of a registered waiter entry is opened with.
struct ClassicEntryReviewRequest
{
    QString position;
    QString user;
    bool orderCard = false;
    QList<ClassicTicketLine> lines;
    ClassicBrand brand = ClassicBrand::tolvane;
};

// The pages and dialogs the sale workspace opens, each an awaitable entry that the owner
// fills. `owner` is the workspace: a page finds its navigator through it. The workspace
// checks after every wait that it is still shown. An empty entry means the page is not
// there yet: the workspace says so in a notice and goes on as if the page answered nothing.
struct ClassicWorkspacePages
{
    using PositionPage = std::function<QCoro::Task<std::optional<QString>>(QWidget *owner, ClassicPositionRequest)>;
    using EntryReviewPage = std::function<QCoro::Task<void>(QWidget *owner, ClassicEntryReviewRequest)>;
    using NoticePage = std::function<QCoro::Task<void>(QWidget *owner, QString title, QString text)>;
    using PaymentPage =
        std::function<QCoro::Task<std::optional<ClassicPaymentRequest>>(QWidget *owner, ClassicPaymentScreenArgs)>;
    using CustomerSearchPage =
        std::function<QCoro::Task<std::optional<PosEntitySearchResult>>(QWidget *owner, GlobalData data)>;
    using PreviewPage = std::function<QCoro::Task<bool>(QWidget *owner, PosInvoice invoice, GlobalData data)>;
    using ArticleSearchPage =
        std::function<QCoro::Task<std::optional<ProdutoPos>>(QWidget *owner, GlobalData data, QString entityCode)>;
    using ScannerPage = std::function<QCoro::Task<std::optional<QString>>(QWidget *owner)>;
    using CopyDocumentPage =
        std::function<QCoro::Task<std::optional<CopyDocumentRequest>>(QWidget *owner, CopyDocumentTypesLoader loader)>;
    using SessionPage = std::function<QCoro::Task<void>(QWidget *owner, GlobalData data)>;
    using InvoiceBuilder = std::function<PosInvoice(const PosInvoiceInput &input, const PosInvoiceOptions &options)>;

    // The position selector; the chosen position, or nothing.
    PositionPage choosePosition;
    // The review of a registered waiter entry; returns when it is closed.
    EntryReviewPage reviewEntry;
    // A message dialog with one "OK" button; returns when it is closed.
    NoticePage notice;
    // The payment and close page; the close to perform, or nothing after "Voltar".
    PaymentPage paymentPage;
    // The customer search (with its editor); the chosen customer, or nothing.
    CustomerSearchPage customerSearchPage;
    // The preview of a closed document; true after a successful print.
    PreviewPage previewPage;
    // The article search for the given customer code (or ""); the chosen product, or nothing.
    ArticleSearchPage articleSearchPage;
    // The barcode scanner; the first code read, trimmed, or nothing.
    ScannerPage scannerPage;
    // The copy dialog, reading the copyable types through the loader; the copy, or nothing.
    CopyDocumentPage copyDocumentPage;
    // The document history and the reports of the point of sale.
    SessionPage historyPage;
    SessionPage reportPage;
    // Builds the printable document of a closed sale; empty means PosInvoiceBuilder::fromPedido.
    InvoiceBuilder buildInvoice;
};

// The pages the application has: one line per page that exists, added as pages arrive.
APP_EXPORT ClassicWorkspacePages defaultClassicWorkspacePages();
