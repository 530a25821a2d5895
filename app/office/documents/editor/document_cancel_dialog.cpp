/*
 * Asks the clerk for the reason of a cancellation and hands it back as a coroutine result. ask()
 * waits in one of two ways: on a route of the navigator, whose result carries the reason, or on a
 * window-modal dialog, whose reason is read from the object once it is accepted. confirm() ends
 * either wait with a reason, and it stores that reason before closing because the guard against
 * lost edits reads the same member.
 */
#include "office/documents/editor/document_cancel_dialog.h"

#include "platform/ui/dialog_waiter.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DocumentCancelDialog::DocumentCancelDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("documentCancelDialog"));
    const QString title = QStringLiteral("Anular documento");
    setWindowTitle(title);
    KivoStyle::apply(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    layout->setSpacing(KivoStyle::spaceM);
    auto *heading = new QLabel(title, this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    layout->addWidget(heading);
    auto *label = new QLabel(QStringLiteral("Motivo da anulação"), this);
    layout->addWidget(label);
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("cancelReason"));
    // This limit counts the raw text with its spaces, while the minimum is tested on the trimmed
    // text in confirm().
    m_reason->setMaxLength(maximumReason);
    label->setBuddy(m_reason);
    layout->addWidget(m_reason);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_back = new QPushButton(QStringLiteral("Voltar"), this);
    m_back->setObjectName(QStringLiteral("cancelBack"));
    m_back->setAutoDefault(false);
    KivoStyle::setKind(m_back, KivoStyle::Kind::textButton);
    m_confirm = new QPushButton(QStringLiteral("Confirmar anulação"), this);
    m_confirm->setObjectName(QStringLiteral("cancelConfirm"));
    m_confirm->setDefault(true);
    KivoStyle::setKind(m_confirm, KivoStyle::Kind::filledButton);
    buttons->addWidget(m_back);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    FieldSentence::clearOnEdit(m_reason);
    // A reason typed and not confirmed is asked about before it is thrown away.
    auto *guard = new UnsavedEditsGuard(this, [this] { return !m_confirmed && !m_reason->text().trimmed().isEmpty(); });
    // Goes through the guard instead of reject(), so that a typed reason is asked about before it
    // is lost.
    connect(m_back, &QPushButton::clicked, guard, qOverload<>(&UnsavedEditsGuard::leave));
    connect(m_confirm, &QPushButton::clicked, this, &DocumentCancelDialog::confirm);
    setMinimumWidth(420);
}

void DocumentCancelDialog::confirm()
{
    const QString reason = m_reason->text().trimmed();
    // With a minimum of 5, "  abc  " trims to 3 characters and the dialog stays open; "abcde"
    // passes.
    if (reason.size() < minimumReason) {
        FieldSentence::show(m_reason, QStringLiteral("Escreva um motivo de pelo menos %1 caracteres.").arg(minimumReason));
        m_reason->setFocus();
        return;
    }
    // Must come before the close: from here the guard's condition is false, so confirming does not
    // raise the question about a lost reason.
    m_confirmed = reason;
    // A navigator can be found that does not hold this dialog as a route; then accept() gives the
    // outcome that ask() waits for.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->routes().contains(this)) {
        navigator->popRoute(this, QVariant(reason));
    } else {
        accept();
    }
}

QCoro::Task<std::optional<QString>> DocumentCancelDialog::ask(QWidget *context)
{
    auto *dialog = new DocumentCancelDialog(context ? context->window() : nullptr);
    if (Navigator *navigator = Navigator::of(context)) {
        DialogOptions options;
        options.closeOnOutsideClick = true;
        const RouteResult result = co_await navigator->showDialog(dialog, options);
        // A missing result, or one that holds no text, means the user went back.
        if (!result || !result->canConvert<QString>()) {
            co_return std::nullopt;
        }
        co_return result->toString();
    }
    // Outside a navigator (a bare window) the dialog waits on its own.
    QPointer<DocumentCancelDialog> guard(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    std::optional<QString> reason;
    // The parent window may have destroyed the dialog during the wait; then no reason is given and
    // nothing is left to delete.
    if (guard) {
        if (outcome == QDialog::Accepted) {
            reason = guard->confirmedReason();
        }
        guard->deleteLater();
    }
    co_return reason;
}
