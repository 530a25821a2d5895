/*
 * Builds a yes-or-no dialog and turns the way it ends into a bool for a waiting coroutine. Both
 * buttons lead to answer(), which has to close the dialog the way askWith() opened it: as a route
 * of the navigator, or as a plain QDialog. Each way of closing feeds the wait on the matching
 * branch of askWith().
 */
#include "controls/confirm_question_dialog.h"

#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint turns off the default title bar hints and only the title is asked for again,
// so no close button is requested.
ConfirmQuestionDialog::ConfirmQuestionDialog(const ConfirmQuestion &question, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(question.name + QStringLiteral("Dialog"));
    setWindowTitle(question.title);
    setMinimumWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceM);
    auto *heading = new QLabel(question.title, this);
    heading->setObjectName(question.name + QStringLiteral("Title"));
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    auto *body = new QLabel(question.text, this);
    body->setObjectName(question.name + QStringLiteral("Text"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(question.name + QStringLiteral("Cancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise; with this off on both,
    // Enter does not pick one of them as the dialog's default.
    m_cancel->setAutoDefault(false);
    KivoStyle::setKind(m_cancel, KivoStyle::Kind::textButton);
    m_confirm = new QPushButton(question.confirmLabel, this);
    m_confirm->setObjectName(question.name + question.confirmName);
    m_confirm->setAutoDefault(false);
    KivoStyle::setKind(m_confirm, KivoStyle::Kind::filledButton);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { answer(true); });
    KivoStyle::apply(this);
}

void ConfirmQuestionDialog::answer(bool confirmed)
{
    // A navigator can be found although this dialog is not among its routes; then there is no
    // route to pop and the dialog ends by its own result.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->routes().contains(this)) {
        navigator->popRoute(this, QVariant(confirmed));
    } else if (confirmed) {
        accept();
    } else {
        reject();
    }
}

QCoro::Task<bool> ConfirmQuestionDialog::askWith(QWidget *context, ConfirmQuestionDialog *dialog, bool lightDismiss)
{
    if (Navigator *navigator = Navigator::of(context)) {
        DialogOptions options;
        options.closeOnOutsideClick = lightDismiss;
        const RouteResult result = co_await navigator->showDialog(dialog, options);
        // A route that ends without a value, as opposed to one popped by answer(), counts as no.
        co_return result && result->toBool();
    }
    // Outside a navigator (a bare window) the dialog ends by itself.
    QPointer<ConfirmQuestionDialog> guard(dialog);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    // The dialog may be destroyed during the wait, for example with its parent; the guard is then
    // null and only `outcome` is used. deleteLater() leaves the deletion to the event loop, as
    // this may still run within a signal of the dialog.
    if (guard) {
        guard->deleteLater();
    }
    co_return outcome == QDialog::Accepted;
}
