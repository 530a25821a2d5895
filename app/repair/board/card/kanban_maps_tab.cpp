/*
 * Lets the user type an address and a pair of coordinates, check and save them, and look at an
 * address on a map. Typing flows from the fields into the inputs held by the shared dialog state,
 * and sync() carries those inputs back into the fields. Both directions meet in the state, so the
 * tab keeps no copy of its own. Saving checks the three fields first and then starts the state's
 * task, which is handed no text.
 */
#include "repair/board/card/kanban_maps_tab.h"

#include "controls/entity_google_map.h"
#include "core/texts/field_rule_text.h"
#include "platform/field_rules.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/card/kanban_tab_fields.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KanbanMapsTab::KanbanMapsTab(KanbanCardDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("kanbanMapsTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    m_address = KanbanTabFields::line(this, column, QStringLiteral("kanbanMapsAddress"), QStringLiteral("Morada"));
    auto *place = new QHBoxLayout;
    m_latitude = KanbanTabFields::line(this, place, QStringLiteral("kanbanMapsLatitude"), QStringLiteral("Latitude"), 180);
    m_longitude =
        KanbanTabFields::line(this, place, QStringLiteral("kanbanMapsLongitude"), QStringLiteral("Longitude"), 180);
    m_save = new QPushButton(QStringLiteral("Guardar"), this);
    m_save->setObjectName(QStringLiteral("kanbanMapsSave"));
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    place->addWidget(m_save, 0, Qt::AlignBottom);
    m_show = new QPushButton(QStringLiteral("Ver no mapa"), this);
    m_show->setObjectName(QStringLiteral("kanbanMapsShow"));
    KivoStyle::setKind(m_show, KivoStyle::Kind::outlinedButton);
    place->addWidget(m_show, 0, Qt::AlignBottom);
    place->addStretch();
    column->addLayout(place);
    m_map = new EntityGoogleMap(state->inputs().mapAddress, this);
    m_map->setObjectName(QStringLiteral("kanbanMapsMap"));
    m_map->setFixedHeight(320);
    column->addWidget(m_map);
    column->addStretch();

    // Each keystroke is stored in the state straight away. Otherwise the next sync() would find
    // the field different from the state and put the older text back over what was typed.
    connect(m_address, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->inputs().address = text; });
    connect(m_latitude, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->inputs().latitude = text; });
    connect(m_longitude, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state->inputs().longitude = text; });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A value the back end would refuse is said beside its field and never leaves the dialog.
        const FieldRules::Checked address =
            FieldRules::text(m_address->text(), FieldRules::textLimit(QStringLiteral("Morada")));
        const FieldRules::Checked latitude = FieldRules::latitude(m_latitude->text());
        const FieldRules::Checked longitude = FieldRules::longitude(m_longitude->text());
        // The three results are shown before they are tested together, so a wrong address and a
        // latitude of 91 are both marked by a single click.
        FieldSentence::show(m_address, FieldRuleText::office(address));
        FieldSentence::show(m_latitude, FieldRuleText::office(latitude));
        FieldSentence::show(m_longitude, FieldRuleText::office(longitude));
        if (address.ok() && latitude.ok() && longitude.ok()) {
            // Reached only when all three checks pass; one refused field holds back the other two
            // as well.
            TaskRunner::run(this, m_state->saveMaps());
        }
    });
    for (QLineEdit *field : {m_address, m_latitude, m_longitude}) {
        FieldSentence::clearOnEdit(field);
    }
    connect(m_show, &QPushButton::clicked, this, [this] { m_state->showTypedAddress(); });
}

void KanbanMapsTab::sync()
{
    // Run this after the state changes. KanbanTabFields::setText writes only a differing text and
    // blocks its signals, so these calls do not come back through the textChanged handlers.
    const bool writing = m_state->writing();
    const KanbanTabInputs &inputs = m_state->inputs();
    KanbanTabFields::setText(m_address, inputs.address);
    KanbanTabFields::setText(m_latitude, inputs.latitude);
    KanbanTabFields::setText(m_longitude, inputs.longitude);
    // A card its user may not change shows its address, and nothing to save.
    const bool locked = writing || !m_state->mayChange();
    m_address->setReadOnly(locked);
    m_latitude->setReadOnly(locked);
    m_longitude->setReadOnly(locked);
    // Only saving is locked. The map button stays enabled, so an address can still be looked up on
    // a card that is read-only or being written.
    m_save->setEnabled(!locked);
    // The map follows mapAddress, a separate input from the typed address, so the keystroke
    // handlers above do not move it.
    m_map->setAddress(inputs.mapAddress);
}
