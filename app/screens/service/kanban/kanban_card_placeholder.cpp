/*
 * Builds a small modal-style dialog with the card's label, a fixed notice and one close button,
 * all in the constructor. The card's id is copied into the dialog, so the opener can still ask
 * which card it was for once it has closed.
 */
#include "screens/service/kanban/kanban_card_placeholder.h"

#include "platform/ui/kivo_style.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KanbanCardPlaceholder::KanbanCardPlaceholder(const KanbanCard &card, QWidget *parent)
    : QDialog(parent)
    , m_cardId(card.id())
{
    setObjectName(QStringLiteral("kanbanCardPlaceholder"));
    setWindowTitle(card.label());
    auto *title = new QLabel(card.label(), this);
    title->setObjectName(QStringLiteral("kanbanPlaceholderTitle"));
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    auto *text = new QLabel(QStringLiteral("A ficha completa do cartão ainda não está disponível nesta versão."), this);
    text->setWordWrap(true);
    KivoStyle::setKind(text, KivoStyle::Kind::help);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("kanbanPlaceholderClose"));
    KivoStyle::setKind(close, KivoStyle::Kind::filledButton);
    // A button with RejectRole only makes the box emit rejected; without this connection the click
    // would leave the dialog open. Escape ends in the same reject().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    layout->setSpacing(KivoStyle::spaceM);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    KivoStyle::apply(this);
}
