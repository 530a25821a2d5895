/*
 * Runs a delete supplied by the caller inside a confirmation dialog that stays open until the
 * outcome is known. ask() shows it through the Navigator when the context has one, otherwise as a
 * window-modal dialog, and turns either result into a bool. The confirm button starts runDelete(),
 * which sets m_deleting; finish(), reject() and closeEvent() all hold back while that flag is set,
 * and refresh() brings the widgets into line with it. An exception from the operation becomes the
 * sentence in m_error, and the buttons work again.
 */
#include "office/documents/document_delete_dialog.h"

#include "core/errors/failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "office/documents/document_delete_text.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

DocumentDeleteDialog::DocumentDeleteDialog(QString documentId, QString languageCode, DeleteOperation onDelete,
                                           QWidget *parent)
    : QDialog(parent)
    , m_documentId(std::move(documentId))
    , m_languageCode(std::move(languageCode))
    , m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("documentDeleteDialog"));
    const QString title = documentDeleteText(QStringLiteral("delete"), m_languageCode);
    setWindowTitle(title);
    KivoStyle::apply(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    layout->setSpacing(KivoStyle::spaceM);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("deleteTitle"));
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    layout->addWidget(heading);
    auto *question = new QLabel(documentDeleteText(QStringLiteral("question"), m_languageCode, m_documentId), this);
    question->setObjectName(QStringLiteral("deleteQuestion"));
    question->setWordWrap(true);
    layout->addWidget(question);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("deleteProgress"));
    // Equal minimum and maximum make Qt show a moving busy bar, as the operation reports no
    // progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    // The bar and the refusal keep their room while hidden: the buttons stay where the user
    // clicked, so a second click at the same spot still finds them.
    QSizePolicy progressPolicy = m_progress->sizePolicy();
    progressPolicy.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(progressPolicy);
    layout->addWidget(m_progress);
    m_error = new FieldSentenceLine(this, errorLines);
    m_error->setObjectName(QStringLiteral("deleteError"));
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_back = new QPushButton(documentDeleteText(QStringLiteral("back"), m_languageCode), this);
    m_back->setObjectName(QStringLiteral("deleteBack"));
    KivoStyle::setKind(m_back, KivoStyle::Kind::textButton);
    m_delete = new QPushButton(title, this);
    m_delete->setObjectName(QStringLiteral("deleteConfirm"));
    KivoStyle::setKind(m_delete, KivoStyle::Kind::filledButton);
    buttons->addWidget(m_back);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons);

    connect(m_back, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_delete, &QPushButton::clicked, this, [this] { TaskRunner::run(this, runDelete()); });
    setMinimumWidth(420);
    refresh();
}

QString DocumentDeleteDialog::errorText() const
{
    // isHidden() looks at the label's own state; isVisible() would also be false while the dialog
    // itself is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

QCoro::Task<void> DocumentDeleteDialog::runDelete()
{
    // The flag is set before the first co_await, so a second click that still gets through returns
    // here and the delete is not sent twice.
    if (m_deleting || !m_onDelete) {
        co_return;
    }
    QPointer<DocumentDeleteDialog> self(this);
    m_deleting = true;
    m_error->clear();
    refresh();
    // Kept by this call: the dialog may be gone when the delete ends.
    DeleteOperation onDelete = m_onDelete;
    // Kept rather than handled inside the catch, so that the check for a destroyed dialog comes
    // first for success and failure alike.
    std::exception_ptr failure;
    try {
        co_await onDelete();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Must be cleared before finish(), which does nothing while a delete is running.
    m_deleting = false;
    if (!failure) {
        refresh();
        finish(true);
        co_return;
    }
    // Code and raw message are joined so that a refusal marker is found in whichever of the two
    // carries it. An exception of an unknown type leaves the text empty; that matches no key, and
    // FailureText words the failure instead.
    QString marker;
    try {
        std::rethrow_exception(failure);
    } catch (const QuenzorException &e) {
        marker = e.code + QLatin1Char(' ') + e.rawMessage;
    } catch (const std::exception &e) {
        marker = QString::fromUtf8(e.what());
    } catch (...) {
    }
    const std::optional<QString> key = documentDeleteErrorKey(marker);
    // Any other failure in the dialog's own language, the session's, as its question.
    const PosText texts = PosText::fromCode(PosLocaleController::accessLanguageCode(m_languageCode));
    const QString sentence = key ? documentDeleteText(*key, m_languageCode, m_documentId)
                                 : FailureText::describe(failure, texts);
    m_error->setText(sentence);
    // A sentence longer than its room still reads whole from the tooltip and a screen reader.
    m_error->setToolTip(sentence);
    m_error->setAccessibleDescription(sentence);
    refresh();
}

void DocumentDeleteDialog::finish(bool deleted)
{
    if (m_deleting) {
        return;
    }
    // A dialog shown as a route has to leave through the Navigator, which hands the value to the
    // co_await in ask(). Having a Navigator is not enough: the dialog must be among its routes,
    // otherwise done() ends it.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->routes().contains(this)) {
        navigator->popRoute(this, QVariant(deleted));
    } else {
        done(deleted ? QDialog::Accepted : QDialog::Rejected);
    }
}

void DocumentDeleteDialog::reject()
{
    // Esc while the delete runs: its outcome is not known yet.
    if (!m_deleting) {
        QDialog::reject();
    }
}

void DocumentDeleteDialog::closeEvent(QCloseEvent *event)
{
    // A close event arrives accepted, so it has to be ignored explicitly for the window to stay
    // open.
    if (m_deleting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DocumentDeleteDialog::refresh()
{
    // Widget state is derived from m_deleting and the error text alone; callers change those first
    // and then call this.
    m_progress->setVisible(m_deleting);
    m_error->setVisible(!m_error->text().isEmpty());
    m_back->setEnabled(!m_deleting);
    m_delete->setEnabled(!m_deleting);
    Q_EMIT stateChanged();
}

QCoro::Task<bool> DocumentDeleteDialog::ask(QWidget *context, QString documentId, QString languageCode,
                                            DeleteOperation onDelete)
{
    auto *dialog = new DocumentDeleteDialog(std::move(documentId), std::move(languageCode), std::move(onDelete),
                                            context ? context->window() : nullptr);
    if (Navigator *navigator = Navigator::of(context)) {
        const RouteResult result = co_await navigator->showDialog(dialog);
        // A route that ends without a value counts as not deleted.
        co_return result && result->toBool();
    }
    // The parent window may destroy the dialog during the wait, so it is released below only if it
    // still exists.
    QPointer<DocumentDeleteDialog> guard(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    if (guard) {
        guard->deleteLater();
    }
    co_return outcome == QDialog::Accepted;
}
