#include "controls/delete_confirm_dialog.h"

#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DeleteConfirmDialog::DeleteConfirmDialog(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("deleteConfirmDialog"));
    setWindowTitle(title);
    setMinimumWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceM);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("deleteConfirmTitle"));
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    auto *body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("deleteConfirmText"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("deleteConfirmCancel"));
    m_cancel->setAutoDefault(false);
    KivoStyle::setKind(m_cancel, KivoStyle::Kind::textButton);
    m_delete = new QPushButton(QStringLiteral("Eliminar"), this);
    m_delete->setObjectName(QStringLiteral("deleteConfirmDelete"));
    m_delete->setAutoDefault(false);
    KivoStyle::setKind(m_delete, KivoStyle::Kind::filledButton);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_delete, &QPushButton::clicked, this, [this] { answer(true); });
    KivoStyle::apply(this);
}

void DeleteConfirmDialog::answer(bool confirmed)
{
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(confirmed));
    } else if (confirmed) {
        accept();
    } else {
        reject();
    }
}

QCoro::Task<bool> DeleteConfirmDialog::ask(QWidget *context, QString title, QString text)
{
    auto *dialog = new DeleteConfirmDialog(title, text, context ? context->window() : nullptr);
    if (Navigator *navigator = Navigator::of(context)) {
        const RouteResult result = co_await navigator->showDialog(dialog);
        co_return result && result->toBool();
    }
    // Outside a navigator (a bare window) the dialog ends by itself.
    QPointer<DeleteConfirmDialog> guard(dialog);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    if (guard) {
        guard->deleteLater();
    }
    co_return outcome == QDialog::Accepted;
}
