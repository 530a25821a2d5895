/*
 * Builds the question shown before a series is sent and turns the way it closes into a bool. ask()
 * shows the dialog through the Navigator found from the context widget and waits for the route's
 * result, which the send button supplies by popping the route with true.
 */
#include "office/admin/tablet_admin_send_dialog.h"

#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TabletAdminSendDialog::TabletAdminSendDialog(const QString &question, const AdminRows::Language &language,
                                             QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("adminSendDialog"));
    setMinimumWidth(380);
    const QString title = language.t(QStringLiteral("Comunicar série à AT"), QStringLiteral("Send series to the tax authority (AT)"));
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    auto *heading = new QLabel(title, this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    auto *text = new QLabel(question, this);
    text->setObjectName(QStringLiteral("adminSendQuestion"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(language.t(QStringLiteral("Cancelar"), QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("adminSendCancel"));
    KivoStyle::setKind(cancel, KivoStyle::Kind::textButton);
    auto *send = new QPushButton(language.t(QStringLiteral("Comunicar"), QStringLiteral("Send")), this);
    send->setObjectName(QStringLiteral("adminSendConfirm"));
    KivoStyle::setKind(send, KivoStyle::Kind::filledButton);
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(send, &QPushButton::clicked, this, [this] {
        // The value must travel with the popped route, because ask() reads the route result and
        // not the dialog's own result code. accept() serves a dialog that has no Navigator around
        // it.
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->popRoute(this, QVariant(true));
        } else {
            accept();
        }
    });
    KivoStyle::apply(this);
}

QCoro::Task<bool> TabletAdminSendDialog::ask(QWidget *context, QString question, AdminRows::Language language)
{
    Navigator *navigator = Navigator::of(context);
    // With no Navigator the question cannot be put, so the answer is no and nothing gets sent.
    if (!navigator) {
        co_return false;
    }
    const RouteResult result =
        co_await navigator->showDialog(new TabletAdminSendDialog(question, language), DialogOptions{true});
    // A route closed without a value has an empty result, so that is tested before it is read.
    co_return result.has_value() && result->toBool();
}
