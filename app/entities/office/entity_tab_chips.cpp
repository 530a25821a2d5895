/*
 * Turns a list of texts into one button each and emits the text of the button clicked. The busy
 * flag is kept apart from the buttons, so chips built while busy start disabled too.
 */
#include "entities/office/entity_tab_chips.h"

#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

#include <QPushButton>

EntityTabChips::EntityTabChips(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("jqEntityTabChips"));
    new FlowLayout(KivoStyle::spaceS, KivoStyle::spaceS, FlowLayout::Placement::left, this);
    hide();
}

void EntityTabChips::setValues(QStringList values)
{
    m_values = std::move(values);
    // Taking an item out of the layout leaves both it and its widget to the caller; the widget is
    // deleted first because it is reached through the item.
    while (QLayoutItem *item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &value : std::as_const(m_values)) {
        auto *chip = new QPushButton(value, this);
        chip->setObjectName(QStringLiteral("jqEntityTabChip"));
        chip->setAutoDefault(false);
        chip->setEnabled(!m_busy);
        KivoStyle::setKind(chip, KivoStyle::Kind::outlinedButton);
        // `value` is captured by copy, as the click comes long after the loop.
        connect(chip, &QPushButton::clicked, this, [this, value] {
            if (!m_busy) {
                Q_EMIT chosen(value);
            }
        });
        layout()->addWidget(chip);
    }
    setVisible(!m_values.isEmpty());
}

void EntityTabChips::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *chip : findChildren<QPushButton *>()) {
        chip->setEnabled(!busy);
    }
}
