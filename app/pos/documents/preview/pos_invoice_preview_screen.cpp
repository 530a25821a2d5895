/*
 * Shows a document as paper and lets the user print it, save it as a PDF or send it by e-mail, in
 * the width and second language chosen on the page. The choices and the two busy flags are
 * members; whatever changes one calls refresh(), which brings the buttons, the language box and
 * the paper into line. The slow actions are coroutines started through TaskRunner. The page can be
 * closed while one waits, so those that use it afterwards hold a QPointer and test it first. A
 * successful print closes the page with true, which open() hands to its caller.
 */
#include "pos/documents/preview/pos_invoice_preview_screen.h"

#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_definition.h"
#include "platform/plugins/plugin.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/printing.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/pos_page_chrome.h"
#include "pos/documents/paper/document_paper.h"
#include "pos/documents/preview/pos_document_paper_widget.h"
#include "pos/documents/printing/thermal_printer_service.h"
#include "pos/protocol/classic_workspace_failure_text.h"

#include <QComboBox>
#include <QColor>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRectF>
#include <QScrollArea>
#include <QSize>
#include <QVBoxLayout>
#include <QVariant>

#include <utility>

namespace {

// refresh() fills %1 with the pill's colour; the disabled rule has its own and overrides it.
const QString previewPillStyle = QStringLiteral(
    "QPushButton { border: none; border-radius: 16px; padding: 6px 18px; font-family: Arial; font-size: 14px;"
    " font-weight: bold; color: white; background: %1; }"
    " QPushButton:disabled { background: #c4cad0; color: #f4f6f8; }");

// A printer drawn in the bar's colour, for desktops without an icon theme.
QIcon previewPrinterIcon()
{
    // Twice the 26 pixels at which the button shows the icon, so it is scaled down and not up.
    QPixmap pixmap(52, 52);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2f, 0x3b, 0x48);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(4, 18, 44, 20), 4, 4);
    // The two sheets are white with an outline, so that they stand out from the solid body they
    // overlap.
    painter.setBrush(Qt::white);
    painter.setPen(QPen(ink, 3));
    painter.drawRect(QRectF(14, 6, 24, 14));
    painter.drawRect(QRectF(14, 30, 24, 16));
    // The painter has to let go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

PosInvoicePreviewScreen::PosInvoicePreviewScreen(PosInvoicePreviewArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_texts(PosText::of(this))
{
    setObjectName(QStringLiteral("invoice-preview-screen"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name so that the background does not pass to the child
    // widgets.
    setStyleSheet(QStringLiteral("#invoice-preview-screen { background: #eef1f4; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    outer->setSpacing(6);

    auto *bar = new QHBoxLayout;
    auto *back = PosPageChrome::backButton(this, QStringLiteral("preview-back"), m_texts.ui(QStringLiteral("back")));
    bar->addWidget(back);
    auto *title = new QLabel(m_texts.ui(QStringLiteral("document")), this);
    title->setObjectName(QStringLiteral("preview-title"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #2f3b48; font-family: Arial; font-size: 20px; font-weight: bold; }"));
    bar->addWidget(title, 1);
    m_printProgress = new QProgressBar(this);
    m_printProgress->setObjectName(QStringLiteral("preview-print-progress"));
    // Equal limits of 0 make a busy bar without a percentage; the print call reports no progress.
    m_printProgress->setRange(0, 0);
    m_printProgress->setFixedSize(40, 8);
    m_printProgress->setTextVisible(false);
    bar->addWidget(m_printProgress);
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("preview-print"));
    m_print->setToolTip(m_texts.ui(QStringLiteral("print")));
    m_print->setAccessibleName(m_texts.ui(QStringLiteral("print")));
    m_print->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), previewPrinterIcon()));
    m_print->setIconSize(QSize(26, 26));
    m_print->setFlat(true);
    m_print->setFixedSize(44, 40);
    connect(m_print, &QPushButton::clicked, this, [this] {
        // Keeps a second click from starting another print while one is running.
        if (!m_printing) {
            TaskRunner::run(this, printInvoice());
        }
    });
    bar->addWidget(m_print);
    outer->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("preview-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body take the full width of the view, which is what centres the paper and the rows
    // above it.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("preview-body"));
    body->setStyleSheet(QStringLiteral("#preview-body { background: #eef1f4; }"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 4, 8, 24);
    column->setSpacing(12);

    auto *languageRow = new QHBoxLayout;
    languageRow->addStretch(1);
    auto *languageLabel = new QLabel(m_texts.ui(QStringLiteral("labelColon"), {{QStringLiteral("label"), m_texts.ui(QStringLiteral("secondLanguage"))}}), body);
    languageLabel->setObjectName(QStringLiteral("preview-language-label"));
    languageRow->addWidget(languageLabel);
    m_language = new QComboBox(body);
    m_language->setObjectName(QStringLiteral("preview-language"));
    m_language->setMaximumWidth(230);
    m_language->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_language->setMinimumContentsLength(18);
    // Each entry carries the language's value as its data, and both the handler below and
    // refresh() go by that value and not by the position in the list. An entry without a locale is
    // shown as "none".
    for (const PosDocumentLanguage language : PosDocumentLanguage::values()) {
        QString text = m_texts.ui(QStringLiteral("none"));
        if (const std::optional<QLocale> locale = language.locale()) {
            text = m_texts.localeLabel(PosLocaleCatalog::resolveLocale(*locale));
        }
        m_language->addItem(text, int(language.value()));
    }
    // activated comes only from a choice by the user. refresh() can therefore set the index itself
    // without being called again from here.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        setSecondLanguage(PosDocumentLanguage(PosDocumentLanguage::Value(m_language->itemData(index).toInt())));
    });
    languageRow->addWidget(m_language);
    languageRow->addStretch(1);
    column->addLayout(languageRow);

    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    toolbar->addStretch(1);
    m_mm58 = pill(QStringLiteral("preview-58"), QStringLiteral("58mm"));
    connect(m_mm58, &QPushButton::clicked, this, [this] { setPaperLayout(PreviewLayout::mm58); });
    m_mm80 = pill(QStringLiteral("preview-80"), QStringLiteral("80mm"));
    connect(m_mm80, &QPushButton::clicked, this, [this] { setPaperLayout(PreviewLayout::mm80); });
    m_pdf = pill(QStringLiteral("preview-pdf"), m_texts.ui(QStringLiteral("pdf")));
    connect(m_pdf, &QPushButton::clicked, this, [this] { TaskRunner::run(this, openPdf()); });
    m_email = pill(QStringLiteral("preview-email"), m_texts.ui(QStringLiteral("sendEmail")));
    connect(m_email, &QPushButton::clicked, this, [this] {
        // An empty std::function throws when called, so a page without a mail flow must stop here.
        if (!m_sending && m_args.sendByEmail) {
            TaskRunner::run(this, sendPdfByEmail());
        }
    });
    for (QPushButton *button : {m_mm58, m_mm80, m_pdf, m_email}) {
        // pill() creates the buttons as children of the screen; they move into the body so that
        // they scroll with it.
        button->setParent(body);
        toolbar->addWidget(button);
    }
    toolbar->addStretch(1);
    column->addLayout(toolbar);

    // An invoice without a paid total gives no warning. The check is made once, as the page is
    // built.
    if (m_args.invoice.paidTotal && *m_args.invoice.paidTotal != m_args.invoice.total) {
        auto *mismatch = new QLabel(m_texts.ui(QStringLiteral("issuedTotalDiffers"),
                                               {{QStringLiteral("issued"), m_args.invoice.total},
                                                {QStringLiteral("paid"), *m_args.invoice.paidTotal}}),
                                    body);
        mismatch->setObjectName(QStringLiteral("preview-total-mismatch"));
        mismatch->setWordWrap(true);
        mismatch->setAlignment(Qt::AlignCenter);
        mismatch->setStyleSheet(QStringLiteral("QLabel { color: #c62828; font-weight: bold; font-size: 15px; }"));
        column->addWidget(mismatch);
    }

    m_paper = new PosDocumentPaperWidget(body);
    column->addWidget(m_paper, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The body is handed over with its layout already in place, as QScrollArea requires; the
    // scroll area owns it from here.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Touches every button, the language box and the paper, so it can run only once all of them
    // exist.
    refresh();
    // The settings arrive later: the page is first shown in its starting width and changes when
    // they are read.
    TaskRunner::run(this, loadDefaultLayout());
}

// Waits until the page is closed. Without a navigator nothing is opened and the answer is false,
// as it is when the page closes without a result.
QCoro::Task<bool> PosInvoicePreviewScreen::open(QWidget *owner, PosInvoicePreviewArgs args)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        co_return false;
    }
    const RouteResult result = co_await navigator->push(new PosInvoicePreviewScreen(std::move(args)));
    co_return result && result->toBool();
}

// Sets no colours, because they depend on the state; refresh() gives each pill its style.
QPushButton *PosInvoicePreviewScreen::pill(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setMinimumHeight(34);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Works everything out again from the members, so it can be called at any time and as often as
// needed. A change of state that skips it leaves the page showing the old one.
void PosInvoicePreviewScreen::refresh()
{
    const bool narrow = m_layout == PreviewLayout::mm58;
    const QString strong = QStringLiteral("#217185");
    const QString grey = QStringLiteral("#aab3bb");
    m_mm58->setStyleSheet(previewPillStyle.arg(narrow ? strong : grey));
    m_mm80->setStyleSheet(previewPillStyle.arg(narrow ? grey : strong));
    // The chosen width is otherwise marked by colour alone; the description tells it to a screen
    // reader.
    m_mm58->setAccessibleDescription(narrow ? QStringLiteral("selected") : QString());
    m_mm80->setAccessibleDescription(narrow ? QString() : QStringLiteral("selected"));
    m_pdf->setStyleSheet(previewPillStyle.arg(QStringLiteral("#2f3b48")));
    m_email->setStyleSheet(previewPillStyle.arg(QStringLiteral("#2f3b48")));
    m_email->setText(m_texts.ui(m_sending ? QStringLiteral("sending") : QStringLiteral("sendEmail")));
    // Disabled during a sending, and for good when the page was opened without a mail flow.
    m_email->setEnabled(!m_sending && bool(m_args.sendByEmail));
    m_print->setEnabled(!m_printing);
    // The button and the progress bar take turns: exactly one of them is meant to show.
    m_print->setVisible(!m_printing);
    m_printProgress->setVisible(m_printing);
    // The data was stored as an int and must be looked up as one. A value not in the list gives
    // -1, which leaves the box without a selection.
    const int index = m_language->findData(int(m_secondLanguage.value()));
    if (index != m_language->currentIndex()) {
        m_language->setCurrentIndex(index);
    }
    m_paper->setDocument(m_args.invoice, narrow, m_secondLanguage);
}

// The layout decides more than the view: printInvoice() and buildPdf() take their paper width from
// it.
void PosInvoicePreviewScreen::setPaperLayout(PreviewLayout layout)
{
    m_layout = layout;
    refresh();
}

void PosInvoicePreviewScreen::setSecondLanguage(PosDocumentLanguage language)
{
    m_secondLanguage = language;
    refresh();
}

// Meant for the mail flow, which reaches it through PosInvoiceMailPage. sendPdfByEmail() does not
// touch the flag, so a flow that passes true must pass false when it ends, or the pill stays
// disabled.
void PosInvoicePreviewScreen::setSending(bool sending)
{
    m_sending = sending;
    refresh();
}

QString PosInvoicePreviewScreen::pdfFileName() const
{
    return DocumentPaper::pdfFileName(m_args.invoice);
}

// Takes the layout and language in force at the call, so the PDF matches the paper on screen at
// that moment.
QCoro::Task<QByteArray> PosInvoicePreviewScreen::buildPdf()
{
    return buildPosInvoicePdf(m_args.invoice,
                              m_layout == PreviewLayout::mm80 ? PosInvoicePdfPaperSize::mm80 : PosInvoicePdfPaperSize::mm58,
                              m_secondLanguage);
}

QString PosInvoicePreviewScreen::failureText(std::exception_ptr error, const PosText &text)
{
    // A printer's own sentence names the printer; everything else is described as the sale
    // screen describes it.
    try {
        // The type of a stored exception can be told only by throwing it again. The pointer must
        // not be null, which holds for the callers here since they pass the exception they are
        // just handling.
        std::rethrow_exception(error);
    } catch (const PluginError &e) {
        return e.message();
    } catch (...) {
        return ClassicWorkspaceFailureText::describe(error, text);
    }
}

QCoro::Task<void> PosInvoicePreviewScreen::loadDefaultLayout()
{
    // Turns null when the page is destroyed, while this coroutine may still be waiting for the
    // settings.
    QPointer<PosInvoicePreviewScreen> self(this);
    std::optional<AppConfig> config;
    try {
        config = co_await ConfigService::load();
    } catch (...) {
        // Without readable settings the page keeps 58 mm.
        co_return;
    }
    // Has to come before any use of a member, because the page may be gone by now.
    if (!self || !config) {
        co_return;
    }
    setPaperLayout(config->printerPaperSize == PrinterPaperSize::mm80 ? PreviewLayout::mm80 : PreviewLayout::mm58);
}

// Marks the page busy before the first wait, so that the print button is hidden while the job
// runs.
QCoro::Task<void> PosInvoicePreviewScreen::printInvoice()
{
    QPointer<PosInvoicePreviewScreen> self(this);
    m_printing = true;
    refresh();
    // Copies held by the coroutine itself: choosing another language or closing the page during
    // the print does not change the job.
    const PosInvoice invoice = m_args.invoice;
    const PosDocumentLanguage language = m_secondLanguage;
    // The width on the screen is the width printed.
    const PrinterPaperSize paper = m_layout == PreviewLayout::mm80 ? PrinterPaperSize::mm80 : PrinterPaperSize::mm58;
    try {
        co_await ThermalPrinterService::printInvoice(invoice, language, paper);
        if (self) {
            // Cleared without a refresh at first, since the page is normally about to close. The
            // refresh further down is for a page that has no navigator and stays open.
            m_printing = false;
            if (auto *navigator = Navigator::of(this)) {
                navigator->popRoute(this, QVariant(true));
                co_return;
            }
            refresh();
        }
        // Leaves the function here, so the two lines after the catch block run only when printing
        // failed.
        co_return;
    } catch (...) {
        // With the page gone there is nowhere to show the message, and the failure is dropped.
        if (!self) {
            co_return;
        }
        SnackBar::show(this, m_texts.ui(QStringLiteral("printFailed"),
                                        {{QStringLiteral("error"), failureText(std::current_exception(), PosText::of(this))}}));
    }
    // After a failure the page stays open and the button comes back for another try.
    m_printing = false;
    refresh();
}

QCoro::Task<void> PosInvoicePreviewScreen::openPdf()
{
    QPointer<PosInvoicePreviewScreen> self(this);
    // Taken before the first wait, while the page is sure to exist.
    const QString fileName = pdfFileName();
    try {
        const QByteArray bytes = co_await buildPdf();
        // Building the PDF may outlast the page, and the next call reads the page's texts.
        if (!self) {
            co_return;
        }
        const std::optional<PdfShareOutcome> shared = co_await plugin<Printing>().sharePdf(bytes, fileName, m_texts.ui(QStringLiteral("savePdfTitle")));
        // An empty outcome is passed over without a message; a result shows the place where the
        // file was saved.
        if (self && shared) {
            // Saved is saved: a missing viewer is a note, not a failure.
            const QString key = shared->opened ? QStringLiteral("pdfSaved") : QStringLiteral("pdfSavedNotOpened");
            SnackBar::show(this, m_texts.ui(key, {{QStringLiteral("path"), shared->location}}));
        }
    } catch (...) {
        // Covers a failed build as well as a failed save; both are reported with the same text.
        if (self) {
            SnackBar::show(this, m_texts.ui(QStringLiteral("generatePdfFailed"),
                                            {{QStringLiteral("error"), failureText(std::current_exception(), PosText::of(this))}}));
        }
    }
}

QCoro::Task<void> PosInvoicePreviewScreen::sendPdfByEmail()
{
    // A copy, because the flow may still be running when the page and its arguments are destroyed.
    // The click handler has already made sure that it is not empty.
    const PosInvoiceMailFlow flow = m_args.sendByEmail;
    // Nothing follows this wait, so no check is needed here; staying off a closed page during the
    // sending is up to the flow.
    co_await flow(this);
}
