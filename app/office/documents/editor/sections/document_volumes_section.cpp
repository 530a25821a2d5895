/*
 * Lays out the inputs for weights and packages in a wrapping, left-aligned flow, one for each
 * entry of a local table. The form inputs object creates each editor, so the section itself holds
 * no values.
 */
#include "office/documents/editor/sections/document_volumes_section.h"

#include "office/documents/editor/document_form_inputs.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

DocumentVolumesSection::DocumentVolumesSection(DocumentFormInputs *inputs, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("complementVolumes"));
    auto *flow = new FlowLayout(KivoStyle::spaceS, KivoStyle::spaceS, FlowLayout::Placement::left, this);
    flow->setContentsMargins(0, 0, 0, 0);
    using Keyboard = DocumentInputSpec::Keyboard;
    struct VolumeField
    {
        const char *field;
        const char *label;
        int width;
        Keyboard keyboard;
    };
    // Order here is order on screen. Numeracao_Volumes is typed as text although its label says
    // "Número": it holds the packages' numbering, while Volumes holds how many there are.
    static const VolumeField fields[] = {
        {"Peso_Liquido", "Peso líquido", 150, Keyboard::number},
        {"Peso_Bruto", "Peso bruto", 150, Keyboard::number},
        {"Volumes", "Volumes", 130, Keyboard::number},
        {"Numeracao_Volumes", "Número volumes", 220, Keyboard::text},
        {"Especie", "Espécies", 300, Keyboard::text},
        {"Marca", "Marca", 300, Keyboard::text},
    };
    for (const VolumeField &field : fields) {
        flow->addWidget(inputs->input(
            {QString::fromLatin1(field.field), QString::fromUtf8(field.label), field.width, field.keyboard, 1, false},
            this));
    }
}
