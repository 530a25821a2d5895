/*
 * Lays out the transport inputs in a left-aligned flow that wraps with the panel's width. The
 * freight mode comes first, as a lookup over a fixed list, followed by one text input for each
 * entry of a local table. The section keeps no values or pointers of its own: the shared form
 * inputs object creates each editor from a field name, a label and a width.
 */
#include "office/documents/editor/sections/document_transport_section.h"

#include "office/documents/editor/document_form_inputs.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

#include <QVBoxLayout>

const QList<LookupValue> &DocumentTransportSection::freightModes()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<LookupValue> modes = {{QStringLiteral("9"), QStringLiteral("Sem frete")},
                                             {QStringLiteral("0"), QStringLiteral("Por conta do emitente")},
                                             {QStringLiteral("1"), QStringLiteral("Por conta do destinatario/remetente")},
                                             {QStringLiteral("2"), QStringLiteral("Por conta de terceiros")}};
    return modes;
}

DocumentTransportSection::DocumentTransportSection(DocumentFormInputs *inputs, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("complementTransport"));
    auto *flow = new FlowLayout(KivoStyle::spaceS, KivoStyle::spaceS, FlowLayout::Placement::left, this);
    flow->setContentsMargins(0, 0, 0, 0);
    DocumentLookupSpec freight;
    freight.field = QStringLiteral("Modalidade_Frete");
    freight.label = QStringLiteral("Modalidade do frete");
    freight.values = [] { return freightModes(); };
    freight.width = 320;
    flow->addWidget(inputs->lookup(freight, this));
    struct TransportField
    {
        const char *field;
        const char *label;
        int width;
    };
    // The order here is the order on screen. To add a plain text field, add a line with its field
    // name, label and width.
    static const TransportField fields[] = {
        {"Estado_Expedicao", "Estado expedição", 190},
        {"Estado_Transportador", "Estado transportador", 190},
        {"Estado_Viatura", "Estado viatura", 190},
        {"Expedicao", "Expedição", 190},
        {"Nome_Expeditor", "Expeditor", 360},
        {"Chave", "Placa", 150},
        {"Chave_Relacionada", "Atrelado", 150},
        {"Vagao", "Vagão", 150},
        {"Balsa", "Balsa", 150},
        {"Navio", "Navio", 180},
    };
    for (const TransportField &field : fields) {
        // Labels hold accented letters and must be read as UTF-8; read as Latin-1, the "ã" of
        // "Vagão" would become two characters.
        flow->addWidget(inputs->input(
            {QString::fromLatin1(field.field), QString::fromUtf8(field.label), field.width,
                                       DocumentInputSpec::Keyboard::text, 1, false},
                                      this));
    }
}
