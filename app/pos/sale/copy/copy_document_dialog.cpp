/*
 * Lets the operator pick a document type that is fetched at run time, enter a series and a number,
 * and hands the three back as one CopyDocumentRequest. load() runs the loader and records its
 * outcome in m_loading, m_failed and m_types; refresh() turns that state into what the widgets
 * show, so the state has to change first and refresh() follow. confirm() goes through validate()
 * and closes the route with the request as its result, which showCopyDocumentDialog() unpacks for
 * its caller. The chosen type lives in m_chosen, because refresh() empties and refills the combo
 * box.
 */
#include "pos/sale/copy/copy_document_dialog.h"

#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/sale/copy/copy_document_types.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include <utility>

namespace {
// Hidden from the start; a layout gives a hidden widget no room, so the form grows only when an
// error appears.
QLabel *copyDialogErrorLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #c62828;"));
    label->hide();
    return label;
}

// An empty text hides the label, so one call per field both raises a new error and clears an old
// one.
void copyDialogShowError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}
} // namespace

CopyDocumentDialog::CopyDocumentDialog(CopyDocumentTypesLoader loader, QWidget *parent)
    : QDialog(parent)
    , m_loader(std::move(loader))
    , m_texts(PosText::of(parent))
{
    setObjectName(QStringLiteral("copy-document-dialog"));
    setWindowTitle(m_texts.ui(QStringLiteral("copyDocument")));
    KivoStyle::setKind(this, KivoStyle::Kind::touchDialog);
    KivoStyle::apply(this);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(m_texts.ui(QStringLiteral("copyDocument")), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(heading);

    auto *form = new QWidget(this);
    form->setFixedWidth(380);
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(new QLabel(m_texts.ui(QStringLiteral("documentType")), form));
    m_typeBox = new QComboBox(form);
    m_typeBox->setObjectName(QStringLiteral("copy-document-type"));
    m_typeBox->setPlaceholderText(m_texts.ui(QStringLiteral("documentType")));
    fields->addWidget(m_typeBox);
    m_typeError = copyDialogErrorLabel(form, QStringLiteral("copy-document-type-error"));
    fields->addWidget(m_typeError);
    m_spinner = new BusySpinner(28, QColor(0x21, 0x71, 0x85), form);
    m_spinner->setObjectName(QStringLiteral("copy-document-loading"));
    fields->addWidget(m_spinner, 0, Qt::AlignHCenter);
    auto *problemRow = new QHBoxLayout;
    m_problem = new QLabel(form);
    m_problem->setObjectName(QStringLiteral("copy-document-problem"));
    m_problem->setWordWrap(true);
    problemRow->addWidget(m_problem, 1);
    m_retry = new QPushButton(m_texts.ui(QStringLiteral("retry")), form);
    m_retry->setObjectName(QStringLiteral("copy-document-retry"));
    m_retry->setFlat(true);
    problemRow->addWidget(m_retry);
    fields->addLayout(problemRow);

    fields->addWidget(new QLabel(m_texts.ui(QStringLiteral("series")), form));
    m_series = new QLineEdit(form);
    m_series->setObjectName(QStringLiteral("copy-document-series"));
    fields->addWidget(m_series);
    m_seriesError = copyDialogErrorLabel(form, QStringLiteral("copy-document-series-error"));
    fields->addWidget(m_seriesError);
    fields->addWidget(new QLabel(m_texts.ui(QStringLiteral("number")), form));
    m_number = new QLineEdit(form);
    m_number->setObjectName(QStringLiteral("copy-document-number"));
    // Only a hint to on-screen keyboards. Other characters can still be typed or pasted, so
    // validate() checks the digits itself.
    m_number->setInputMethodHints(Qt::ImhDigitsOnly);
    fields->addWidget(m_number);
    m_numberError = copyDialogErrorLabel(form, QStringLiteral("copy-document-number-error"));
    fields->addWidget(m_numberError);
    layout->addWidget(form);

    auto *buttons = new QDialogButtonBox(this);
    auto *cancel = buttons->addButton(m_texts.ui(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("copy-document-cancel"));
    m_confirm = buttons->addButton(m_texts.ui(QStringLiteral("copyDocument")), QDialogButtonBox::AcceptRole);
    m_confirm->setObjectName(QStringLiteral("copy-document-confirm"));
    layout->addWidget(buttons);

    // activated is sent for a user's choice only, not when refresh() clears and refills the box.
    // With currentIndexChanged each rebuild would overwrite m_chosen.
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        m_chosen = m_typeBox->itemData(index).toString();
    });
    connect(m_retry, &QPushButton::clicked, this, [this] { TaskRunner::run(this, load()); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (auto *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        } else {
            reject();
        }
    });
    connect(m_confirm, &QPushButton::clicked, this, &CopyDocumentDialog::confirm);
    // m_loading starts out true, so this first pass already shows the spinner and disables the
    // type box and the confirm button.
    refresh();
    TaskRunner::run(this, load());
}

// Success and failure both end in the last two lines, which clear m_loading and redraw. The retry
// button is hidden while m_loading is set, so a click cannot start a second load beside a running
// one.
QCoro::Task<void> CopyDocumentDialog::load()
{
    // The dialog may be destroyed while the loader is awaited. The guarded pointer is null then,
    // and both the normal and the catch path must leave before touching a member.
    QPointer<CopyDocumentDialog> self(this);
    m_loading = true;
    m_failed = false;
    refresh();
    try {
        CopyDocumentTypes types = co_await m_loader();
        if (!self) {
            co_return;
        }
        m_types = std::move(types);
        // A reload may no longer offer the type picked earlier. With "A" chosen and only "B"
        // returned, the choice goes back to none and the operator has to pick again.
        if (m_chosen && !m_types.contains(*m_chosen)) {
            m_chosen.reset();
        }
    } catch (...) {
        if (!self) {
            co_return;
        }
        // m_types keeps what the last successful load gave, so m_failed alone has to block the
        // type box and the confirm button.
        m_failed = true;
    }
    m_loading = false;
    refresh();
}

void CopyDocumentDialog::refresh()
{
    m_typeBox->clear();
    for (const auto &[code, description] : m_types) {
        // The description is shown and the code travels as item data, where the activated handler
        // and findData() look for it.
        m_typeBox->addItem(description, code);
    }
    // Index -1 means no selection and brings up the placeholder text; findData() gives the same -1
    // for a code that is not in the box.
    m_typeBox->setCurrentIndex(m_chosen ? m_typeBox->findData(*m_chosen) : -1);
    m_typeBox->setEnabled(!m_loading && !m_failed);
    m_spinner->setVisible(m_loading);
    // A load that succeeds with no types counts as a problem too: it shows "noDocuments" with the
    // retry button, while a failure shows the server error.
    const bool problem = !m_loading && (m_failed || m_types.isEmpty());
    m_problem->setText(m_failed ? m_texts.serverError() : m_texts.ui(QStringLiteral("noDocuments")));
    m_problem->setVisible(problem);
    m_retry->setVisible(problem);
    m_confirm->setEnabled(!m_loading && !m_failed && !m_types.isEmpty());
}

// All three checks run before the early return, so every wrong field is marked in one go. With a
// type chosen, a blank series and the number "0", the series and number errors appear and the type
// error is hidden.
std::optional<CopyDocumentRequest> CopyDocumentDialog::validate()
{
    const bool typeOk = m_chosen && m_types.contains(*m_chosen);
    const bool seriesOk = !m_series->text().trimmed().isEmpty();
    const bool numberOk = isCopyDocumentNumber(m_number->text());
    copyDialogShowError(m_typeError, typeOk ? QString() : m_texts.ui(QStringLiteral("selectDocumentType")));
    copyDialogShowError(m_seriesError, seriesOk ? QString() : m_texts.ui(QStringLiteral("enterSeries")));
    copyDialogShowError(m_numberError, numberOk ? QString() : m_texts.ui(QStringLiteral("enterNumber")));
    if (!typeOk || !seriesOk || !numberOk) {
        return std::nullopt;
    }
    // Only outer blanks are removed; leading zeros stay, so " 007 " is passed on as "007".
    return CopyDocumentRequest{*m_chosen, m_series->text().trimmed(), m_number->text().trimmed()};
}

void CopyDocumentDialog::confirm()
{
    // The same condition by which refresh() disables the button; a change to one needs the same
    // change in the other.
    if (m_loading || m_failed || m_types.isEmpty()) {
        return;
    }
    const std::optional<CopyDocumentRequest> request = validate();
    if (!request) {
        return;
    }
    if (auto *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant::fromValue(*request));
    } else {
        accept();
    }
}

QCoro::Task<std::optional<CopyDocumentRequest>> showCopyDocumentDialog(QWidget *owner, CopyDocumentTypesLoader loader)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        co_return std::nullopt;
    }
    const RouteResult result = co_await navigator->showDialog(new CopyDocumentDialog(std::move(loader)));
    // A dialog closed without a value and a value of another type both count as a cancel.
    if (!result || !result->canConvert<CopyDocumentRequest>()) {
        co_return std::nullopt;
    }
    co_return result->value<CopyDocumentRequest>();
}
