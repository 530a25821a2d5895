/*
 * Shows a PDF preview in a dialog, with a button to open it in the browser and a drop-down of
 * e-mail addresses loaded in the background. The slots and coroutines change the recipient, error,
 * notice and loading members and then call refresh(), which copies them into the widgets and emits
 * stateChanged. Placing the drop-down and buttons is separate and follows the width through
 * arrangeActions(). showDocumentPreview() makes the dialog and waits until it ends, through the
 * navigator when there is one.
 */
#include "office/print/document_preview_dialog.h"

#include "controls/open_print_uri.h"
#include "core/errors/quenzor_error_text.h"
#include "core/texts/pos_text.h"
#include "office/print/document_email_recipients.h"
#include "office/print/document_preview_native.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Below this width the drop-down takes a line of its own; above it, it leaves this much
// room for the two buttons beside it.
constexpr int wideActions = 650;
// At the narrowest wide layout, 650 px, this leaves 320 px for the drop-down.
constexpr int buttonsRoom = 330;
} // namespace

// The given recipients are filtered like loaded ones and shown at first; when there is a loader,
// its result replaces them, and a failed load clears them.
DocumentPreviewDialog::DocumentPreviewDialog(QUrl uri, QStringList initialRecipients, RecipientLoader loadEmailRecipients,
                                             QWidget *parent)
    : QDialog(parent)
    , m_uri(std::move(uri))
    , m_loader(std::move(loadEmailRecipients))
    , m_recipients(documentEmailRecipients(initialRecipients))
{
    setObjectName(QStringLiteral("documentPreviewDialog"));
    KivoStyle::apply(this);
    // One language for the whole dialog: the one its recipient field and retry always had.
    const PosText texts = PosText::of(parent);
    setWindowTitle(texts.ui(QStringLiteral("previewTitle")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    layout->setSpacing(KivoStyle::spaceS);

    auto *title = new QLabel(texts.ui(QStringLiteral("previewTitle")), this);
    title->setObjectName(QStringLiteral("previewTitle"));
    KivoStyle::setKind(title, KivoStyle::Kind::title);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    m_pdf = documentPreview(m_uri, this);
    layout->addWidget(m_pdf, 1);

    auto *browser = new QPushButton(KivoIcons::openOutside(KivoStyle::primary()),
                                    texts.ui(QStringLiteral("previewOpenInBrowser")), this);
    browser->setObjectName(QStringLiteral("openInBrowser"));
    KivoStyle::setKind(browser, KivoStyle::Kind::textButton);
    // The task runner starts the coroutine, because a clicked handler cannot wait for it.
    connect(browser, &QPushButton::clicked, this, [this] { TaskRunner::run(this, openInBrowser()); });
    layout->addWidget(browser, 0, Qt::AlignLeft);

    m_noticeLabel = new QLabel(this);
    m_noticeLabel->setObjectName(QStringLiteral("previewNotice"));
    m_noticeLabel->setWordWrap(true);
    KivoStyle::setKind(m_noticeLabel, KivoStyle::Kind::errorText);
    layout->addWidget(m_noticeLabel);

    m_actions = new QWidget(this);
    m_actionsLayout = new QGridLayout(m_actions);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setHorizontalSpacing(KivoStyle::spaceS);
    m_recipientBox = new QComboBox(m_actions);
    m_recipientBox->setObjectName(QStringLiteral("recipientBox"));
    m_recipientBox->setPlaceholderText(texts.ui(QStringLiteral("recipientEmail")));
    m_recipientBox->setToolTip(texts.ui(QStringLiteral("recipientEmail")));
    m_recipientBox->setAccessibleName(texts.ui(QStringLiteral("recipientEmail")));
    connect(m_recipientBox, &QComboBox::currentIndexChanged, this, &DocumentPreviewDialog::pick);
    m_send = new QPushButton(KivoIcons::mail(KivoStyle::onPrimary()), texts.ui(QStringLiteral("sendEmail")), m_actions);
    m_send->setObjectName(QStringLiteral("sendEmail"));
    KivoStyle::setKind(m_send, KivoStyle::Kind::filledButton);
    // This connection sends no mail.
    m_send->setEnabled(false);
    m_close = new QPushButton(texts.ui(QStringLiteral("closeWindow")), m_actions);
    m_close->setObjectName(QStringLiteral("closePreview"));
    KivoStyle::setKind(m_close, KivoStyle::Kind::outlinedButton);
    // A dialog shown by a navigator has to leave through its route, so that the navigator knows it
    // is gone; a bare dialog just rejects itself.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        } else {
            reject();
        }
    });
    layout->addWidget(m_actions);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("recipientProgress"));
    // An empty range makes Qt show a busy bar without a percentage, since the length of the load
    // is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    layout->addWidget(m_progress);

    // The message and its retry button share one row, so refresh() shows or hides them together.
    m_errorRow = new QWidget(this);
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    m_errorLabel = new QLabel(m_errorRow);
    m_errorLabel->setObjectName(QStringLiteral("recipientError"));
    m_errorLabel->setWordWrap(true);
    KivoStyle::setKind(m_errorLabel, KivoStyle::Kind::errorText);
    auto *retry = new QPushButton(texts.ui(QStringLiteral("retry")), m_errorRow);
    retry->setObjectName(QStringLiteral("retryRecipients"));
    KivoStyle::setKind(retry, KivoStyle::Kind::textButton);
    connect(retry, &QPushButton::clicked, this, [this] { TaskRunner::run(this, loadRecipients()); });
    errorLayout->addWidget(m_errorLabel, 1);
    errorLayout->addWidget(retry);
    layout->addWidget(m_errorRow);

    auto *unavailable = new QLabel(texts.ui(QStringLiteral("previewEmailUnavailable")), this);
    unavailable->setObjectName(QStringLiteral("emailUnavailable"));
    unavailable->setWordWrap(true);
    KivoStyle::setKind(unavailable, KivoStyle::Kind::help);
    layout->addWidget(unavailable);

    // The widgets get their cells and first contents before the load starts, because
    // loadRecipients() itself calls refresh() and needs them all to exist.
    arrangeActions();
    refresh();
    if (m_loader) {
        TaskRunner::run(this, loadRecipients());
    }
}

// Used for the first load and for retry. It clears the old error and choice, waits for the loader,
// and then publishes either the filtered list or the error text.
QCoro::Task<void> DocumentPreviewDialog::loadRecipients()
{
    if (!m_loader) {
        co_return;
    }
    // Goes null when the dialog is destroyed, which can happen during the wait.
    QPointer<DocumentPreviewDialog> self(this);
    // Identifies this run, so that a reply which comes after a newer run has started can be told
    // apart and dropped.
    const int ticket = m_loads.start();
    m_loading = true;
    m_recipientError.reset();
    m_selected.reset();
    refresh();
    // The dialog may close while this runs: the loader is kept by the call itself.
    RecipientLoader loader = m_loader;
    QStringList loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await loader();
    } catch (...) {
        // The failure is kept for later because the dialog must be known to exist before its
        // members are written.
        failure = std::current_exception();
    }
    // The pointer is tested first, since m_loads belongs to the dialog. An outdated run also
    // leaves m_loading alone: the newer run still needs it and will reset it.
    if (!self || !m_loads.isLatest(ticket)) {
        co_return;
    }
    if (failure) {
        // After a failure the drop-down is emptied, so no address from before stands beside the
        // error.
        m_recipients.clear();
        m_recipientError = QuenzorErrorText::forDisplay(failure);
    } else {
        m_recipients = documentEmailRecipients(loaded);
    }
    m_loading = false;
    refresh();
}

// Opens the same address outside the dialog. Success changes nothing here; a failure becomes the
// notice under the button, which stays until pick() clears it.
QCoro::Task<void> DocumentPreviewDialog::openInBrowser()
{
    QPointer<DocumentPreviewDialog> self(this);
    std::exception_ptr failure;
    try {
        co_await openPrintUri(m_uri);
    } catch (...) {
        failure = std::current_exception();
    }
    // As in loadRecipients(), no member may be touched once the dialog is gone.
    if (!self || !failure) {
        co_return;
    }
    m_notice = QuenzorErrorText::forDisplay(failure);
    refresh();
}

void DocumentPreviewDialog::pick(int index)
{
    // Index -1 means no choice. While refresh() refills the box, its index changes are not the
    // user's, and handling them would call refresh() again from within itself.
    if (m_filling || index < 0 || index >= m_recipients.size()) {
        return;
    }
    // The address is kept rather than the index, so refresh() can find it again after the box has
    // been refilled.
    m_selected = m_recipients.at(index);
    m_notice.reset();
    refresh();
}

// Rewrites the widgets from the members, so it can be called after any change of state and as
// often as needed.
void DocumentPreviewDialog::refresh()
{
    // The flag has to span the clearing, the filling and the index change, as these can emit
    // currentIndexChanged, which is connected to pick().
    m_filling = true;
    m_recipientBox->clear();
    m_recipientBox->addItems(m_recipients);
    // With no choice, or with one that is not in the list, the index is -1 and the placeholder
    // shows.
    m_recipientBox->setCurrentIndex(m_selected ? int(m_recipients.indexOf(*m_selected)) : -1);
    m_filling = false;
    m_recipientBox->setEnabled(!m_loading);
    m_progress->setVisible(m_loading);
    m_errorRow->setVisible(m_recipientError.has_value());
    m_errorLabel->setText(m_recipientError.value_or(QString()));
    m_noticeLabel->setVisible(m_notice.has_value());
    m_noticeLabel->setText(m_notice.value_or(QString()));
    // Sent last, so a listener finds the widgets already matching the state.
    Q_EMIT stateChanged();
}

// Places the drop-down and the two buttons in one line or in two, by the width of their own
// container. It can be repeated safely because it first takes the three out of the grid, which
// does not delete them.
void DocumentPreviewDialog::arrangeActions()
{
    const int available = m_actions->width();
    m_actionsLayout->removeWidget(m_recipientBox);
    m_actionsLayout->removeWidget(m_send);
    m_actionsLayout->removeWidget(m_close);
    if (available >= wideActions) {
        // An available width of 1000 gives the drop-down 670 px.
        m_recipientBox->setFixedWidth(available - buttonsRoom);
        m_actionsLayout->addWidget(m_recipientBox, 0, 0);
        m_actionsLayout->addWidget(m_send, 0, 1);
        m_actionsLayout->addWidget(m_close, 0, 2);
        m_actionsLayout->setColumnStretch(0, 0);
        // Column 3 holds no widget; its stretch takes up the spare width and keeps the three
        // pieces together on the left.
        m_actionsLayout->setColumnStretch(3, 1);
    } else {
        // These two undo the fixed width of the wide layout, which would otherwise keep the
        // drop-down at its old size.
        m_recipientBox->setMinimumWidth(0);
        m_recipientBox->setMaximumWidth(QWIDGETSIZE_MAX);
        // The drop-down spans three columns so that the buttons in the line below do not limit its
        // width.
        m_actionsLayout->addWidget(m_recipientBox, 0, 0, 1, 3);
        m_actionsLayout->addWidget(m_send, 1, 0);
        m_actionsLayout->addWidget(m_close, 1, 1);
        m_actionsLayout->setColumnStretch(3, 0);
    }
}

void DocumentPreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The base class handles the resize first; the arrangement then goes by the width the
    // container has.
    arrangeActions();
}

void DocumentPreviewDialog::showEvent(QShowEvent *event)
{
    // 16 points from the screen's sides, 1500 wide at most, the screen's height less 48.
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // On a 1920 by 1080 area this gives 1500 by 1032; on 1366 by 768 it gives 1334 by 720.
        // Resizing before the base call lets QDialog place the window by its final size.
        resize(qMin(1500, room.width() - 2 * KivoStyle::spaceL), room.height() - 48);
    }
    QDialog::showEvent(event);
    // The constructor's call ran before the dialog had this size, so the choice between one line
    // and two is made again.
    arrangeActions();
}

// Completes when the dialog has ended. The context may be null, in which case the dialog has no
// parent.
QCoro::Task<void> showDocumentPreview(QWidget *context, QUrl address, RecipientLoader loadEmailRecipients)
{
    // The recipients start empty here and can come only from the loader.
    auto *dialog = new DocumentPreviewDialog(std::move(address), {}, std::move(loadEmailRecipients),
                                             context ? context->window() : nullptr);
    if (Navigator *navigator = Navigator::of(context)) {
        co_await navigator->showDialog(dialog);
        co_return;
    }
    // Outside a navigator (a bare window): the dialog ends by itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and blocks just the parent window; the wait for the end is the
    // co_await below.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_await awaitDialog(dialog);
}
