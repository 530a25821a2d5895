/*
 * Lets the user cancel an account document, giving a reason, and reports whether it was done.
 * ask() shows the dialog through the navigator and waits for its result. The inputs write into
 * m_draft, and refresh() carries the draft's state back to the widgets, so it must follow a change
 * that they should show. sendCancel() runs the callback, checks the reply and closes the dialog
 * only on success. While the draft is marked as working, reject() and closeEvent() keep the dialog
 * open.
 */
#include "office/finance/account/account_status_dialog.h"

#include "office/finance/account/current_account_items.h"

#include "core/errors/office_failure_text.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AccountStatusDialog::AccountStatusDialog(const Row &row, Cancel cancel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_draft(AccountStatusDraft::fromRow(row))
    , m_send(std::move(cancel))
{
    setObjectName(QStringLiteral("accountStatusDialog"));
    setWindowTitle(QStringLiteral("Anular documento"));
    setMinimumWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceM);
    auto *title = new QLabel(QStringLiteral("Anular documento"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    column->addWidget(title);
    auto *description = new QLabel(m_draft.description, this);
    description->setObjectName(QStringLiteral("accountStatusDescription"));
    KivoStyle::setKind(description, KivoStyle::Kind::help);
    column->addWidget(description);

    auto *notice = new QLabel(QStringLiteral("Só será anulado se, e só se, não estiver associado a outro documento, por "
                                             "exemplo um recibo, nem tiver sido dado como pago."),
                              this);
    notice->setWordWrap(true);
    column->addWidget(notice);
    // This only adds the explanation; whether the button can be pressed is decided by the draft in
    // refresh().
    if (m_draft.system || m_draft.settled) {
        auto *locked = new QLabel(
            QStringLiteral("Pago / abatido ou documento de sistema: não pode ser anulado por aqui."), this);
        locked->setObjectName(QStringLiteral("accountStatusLocked"));
        locked->setWordWrap(true);
        KivoStyle::setKind(locked, KivoStyle::Kind::errorText);
        column->addWidget(locked);
    }

    auto *form = new QFormLayout;
    m_situation = new QComboBox(this);
    m_situation->setObjectName(QStringLiteral("accountStatusSituation"));
    m_situation->addItem(QStringLiteral("Não anulado"), QStringLiteral("0"));
    m_situation->addItem(QStringLiteral("Anulado"), QStringLiteral("1"));
    // Selected before the connection below, so filling the box does not write to the draft. A
    // situation other than "0" or "1" gives index -1, which leaves nothing selected.
    m_situation->setCurrentIndex(m_situation->findData(m_draft.situation));
    connect(m_situation, &QComboBox::currentIndexChanged, this, [this] {
        m_draft.situation = m_situation->currentData().toString();
    });
    form->addRow(QStringLiteral("Situação"), m_situation);
    m_reason = new QLineEdit(m_draft.reason, this);
    m_reason->setObjectName(QStringLiteral("accountStatusReason"));
    m_reason->setMaxLength(50);
    connect(m_reason, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.setReason(text); });
    form->addRow(QStringLiteral("Motivo"), m_reason);
    column->addLayout(form);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("accountStatusError"));
    m_error->setWordWrap(true);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(QStringLiteral("Fechar"), this);
    m_close->setObjectName(QStringLiteral("accountStatusClose"));
    KivoStyle::setKind(m_close, KivoStyle::Kind::textButton);
    connect(m_close, &QPushButton::clicked, this, &AccountStatusDialog::reject);
    m_cancel = new QPushButton(QStringLiteral("Anular"), this);
    m_cancel->setObjectName(QStringLiteral("accountStatusCancel"));
    KivoStyle::setKind(m_cancel, KivoStyle::Kind::filledButton);
    connect(m_cancel, &QPushButton::clicked, this, [this] { TaskRunner::run(this, sendCancel()); });
    buttons->addWidget(m_close);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    KivoStyle::apply(this);
    // Comes last because it touches the inputs, both buttons and the error label, which must all
    // exist.
    refresh();
}

QString AccountStatusDialog::shownError() const
{
    // isVisibleTo() ignores whether the dialog itself is on screen, so the error can be read even
    // before it is shown.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void AccountStatusDialog::refresh()
{
    m_situation->setEnabled(!m_draft.working);
    m_reason->setReadOnly(!m_draft.canEditReason());
    m_reason->setEnabled(m_draft.canEditReason());
    m_close->setEnabled(m_draft.canClose());
    m_cancel->setEnabled(m_draft.canCancel());
    m_cancel->setText(m_draft.working ? QStringLiteral("A anular…") : QStringLiteral("Anular"));
    m_error->setVisible(m_draft.error.has_value());
    m_error->setText(m_draft.error.value_or(QString()));
}

QCoro::Task<void> AccountStatusDialog::sendCancel()
{
    // The draft is asked again here, so a call that does not come from the enabled button sends
    // nothing.
    if (!m_draft.canCancel()) {
        co_return;
    }
    // A refusal is shown at once, without calling the callback.
    if (const std::optional<QString> refused = m_draft.refusal()) {
        m_draft.error = refused;
        refresh();
        co_return;
    }
    // The dialog may be destroyed while the reply is awaited. The guard tells the resumed
    // coroutine whether its members still exist.
    QPointer<AccountStatusDialog> self(this);
    // Set before the wait, so that the dialog is already locked when control returns to the event
    // loop.
    m_draft.working = true;
    m_draft.error.reset();
    refresh();
    // Local copies: the document number is compared with the reply before the guard is checked,
    // when m_draft may already be gone.
    const QString document = m_draft.document;
    const QString reason = m_draft.reason;
    std::optional<QString> failure;
    try {
        QCoro::Task<Rows> sent = m_send(document, reason);
        const Rows reply = co_await std::move(sent);
        // A reply without an error is not enough; it must also confirm this very document, or the
        // attempt counts as failed.
        if (!accountCancelConfirmed(reply, document)) {
            failure = OfficeFailureText::localize(QStringLiteral("O servidor não confirmou a anulação."),
                                                  QStringLiteral("SERVICE_ERROR"));
        }
    } catch (...) {
        // Exceptions end up in the same variable as an unconfirmed reply, so both share the
        // failure path below.
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    // Cleared on success as well, since closeEvent() would refuse to close the dialog while it is
    // set.
    m_draft.working = false;
    if (failure) {
        // The dialog stays open with the message and the typed reason, ready for another try.
        m_draft.error = failure;
        refresh();
        co_return;
    }
    m_draft.changed = true;
    refresh();
    if (Navigator *navigator = Navigator::of(this)) {
        // The true passed here is what ask() returns to its caller. Without a navigator the dialog
        // closes as a plain accepted QDialog.
        navigator->popRoute(this, QVariant(true));
    } else {
        accept();
    }
}

// Reached by the Fechar button and by the Escape key, which QDialog sends here.
void AccountStatusDialog::reject()
{
    if (m_draft.working) {
        return; // nothing closes it while the cancellation runs
    }
    QDialog::reject();
}

void AccountStatusDialog::closeEvent(QCloseEvent *event)
{
    if (m_draft.working) {
        // An ignored close event leaves the window open, which covers closing requested by the
        // window system.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QCoro::Task<bool> AccountStatusDialog::ask(QWidget *context, Row row, Cancel cancel)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        co_return false;
    }
    auto *dialog = new AccountStatusDialog(row, std::move(cancel));
    const RouteResult result = co_await navigator->showDialog(dialog);
    // Closing without a result counts as false, so true means the cancellation was confirmed.
    co_return result && result->toBool();
}
