/*
 * Lays out the title, the chips and the "NOVO" button in one row; a chip click only puts the
 * marking back, while the button's click goes out as newRequested.
 */
#include "entities/office/entity_list_bar.h"

#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

EntityListBar::EntityListBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("entityListBar"));
    KivoStyle::apply(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Pesquisar"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    row->addWidget(title);
    const QStringList labels{QStringLiteral("Tudo"), QStringLiteral("Abertos"), QStringLiteral("Dívida"),
                             QStringLiteral("Vencidos")};
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new QPushButton(labels[i], this);
        chip->setObjectName(QStringLiteral("entityChip%1").arg(i));
        chip->setCheckable(true);
        // Starts with the same marking that the click handler restores.
        chip->setChecked(i == 0);
        KivoStyle::setKind(chip, KivoStyle::Kind::segment);
        // What the chips would filter is not defined: "Tudo" stays marked whatever is tapped.
        connect(chip, &QPushButton::clicked, this, [this] {
            // A checkable button flips itself before clicked arrives, so the marking has to be
            // undone here: tapping chip 2 checks it, then the loop unchecks it and leaves chip 0
            // checked. Tapping chip 0 unchecks it, and the loop checks it again.
            for (int j = 0; j < m_chips.size(); ++j) {
                m_chips[j]->setChecked(j == 0);
            }
        });
        m_chips.append(chip);
        row->addWidget(chip);
    }
    row->addStretch();
    auto *add = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("NOVO"), this);
    add->setObjectName(QStringLiteral("newRecordButton"));
    KivoStyle::setKind(add, KivoStyle::Kind::outlinedButton);
    connect(add, &QPushButton::clicked, this, &EntityListBar::newRequested);
    row->addWidget(add);
}
