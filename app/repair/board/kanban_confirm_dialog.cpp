/*
 * Asks a yes-or-no question in a dialog and returns the answer from a coroutine. Confirming pops
 * the route with true, and ask() reads a missing or false result as no, so that closing the dialog
 * in another way can't pass for consent.
 */
#include "repair/board/kanban_confirm_dialog.h"

#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

KanbanConfirmDialog::KanbanConfirmDialog(const QString &question, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("kanbanConfirmDialog"));
    setMinimumWidth(360);
    setWindowTitle(QStringLiteral("Confirmar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    auto *heading = new QLabel(QStringLiteral("Confirmar"), this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    auto *text = new QLabel(question, this);
    text->setObjectName(QStringLiteral("kanbanConfirmQuestion"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("kanbanConfirmNo"));
    KivoStyle::setKind(cancel, KivoStyle::Kind::textButton);
    auto *yes = new QPushButton(QStringLiteral("Confirmar"), this);
    yes->setObjectName(QStringLiteral("kanbanConfirmYes"));
    KivoStyle::setKind(yes, KivoStyle::Kind::filledButton);
    buttons->addWidget(cancel);
    buttons->addWidget(yes);
    column->addLayout(buttons);
    // Rejecting hands over no value, which ask() takes as no.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(yes, &QPushButton::clicked, this, [this] {
        // The value has to travel with the route, as ask() looks at nothing else. Outside a
        // Navigator, accept() reports the yes through the usual QDialog result.
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->popRoute(this, QVariant(true));
        } else {
            accept();
        }
    });
    KivoStyle::apply(this);
}

// The question is taken by value, so it stays valid while the coroutine waits. With no context or
// Navigator the answer is no, as if the user had declined.
QCoro::Task<bool> KanbanConfirmDialog::ask(QWidget *context, QString question)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator) {
        co_return false;
    }
    const RouteResult result = co_await navigator->showDialog(new KanbanConfirmDialog(question));
    co_return result.has_value() && result->toBool();
}
