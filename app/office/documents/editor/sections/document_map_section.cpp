/*
 * Shows a map for the address chosen in the document, or a hint when there is no usable address
 * text. refresh() holds the whole decision: it asks mapAddress() for the text and makes sure that
 * just one of the two widgets sits in the box. It runs once at construction and again when the
 * address texts or the "Morada" field change.
 */
#include "office/documents/editor/sections/document_map_section.h"

#include "controls/entity_google_map.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "platform/ui/kivo_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kMapBoxHeight = 260;
} // namespace

// A blank text counts as none, so "   " gives an empty string and the hint; other texts are
// returned untrimmed.
QString DocumentMapSection::mapAddress(const DocumentFormDialogState &state)
{
    // The code as stored: a code with spaces is another address.
    const QString text = state.lookups().addressTexts().value(state.field(QStringLiteral("Morada")));
    return text.trimmed().isEmpty() ? QString() : text;
}

DocumentMapSection::DocumentMapSection(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementMap"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceS);
    auto *heading = new QLabel(QStringLiteral("Mapa"), this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("mapBox"));
    // A fixed height keeps the content below from moving when the map and the hint replace each
    // other.
    m_box->setFixedHeight(kMapBoxHeight);
    m_boxLayout = new QVBoxLayout(m_box);
    m_boxLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_box);
    connect(state, &DocumentFormDialogState::addressesChanged, this, &DocumentMapSection::refresh);
    connect(state, &DocumentFormDialogState::fieldChanged, this, [this](const QString &name) {
        if (name == u"Morada") {
            refresh();
        }
    });
    refresh();
}

// Null while the hint shows. Reading a QPointer casts from QObject to the class, which needs the
// full definition; the header only declares the class.
EntityGoogleMap *DocumentMapSection::map() const
{
    return m_map;
}

QLabel *DocumentMapSection::placeholder() const
{
    return m_placeholder;
}

void DocumentMapSection::refresh()
{
    const QString address = m_state ? mapAddress(*m_state) : QString();
    if (address.isEmpty()) {
        // Deleting also clears the QPointer and takes the widget out of the layout, so the next
        // valid address builds a new map. With no map yet this deletes null, which is harmless.
        delete m_map;
        if (!m_placeholder) {
            m_placeholder = new QLabel(QStringLiteral("Selecione uma morada com endereço para consultar o mapa."), m_box);
            m_placeholder->setObjectName(QStringLiteral("mapPlaceholder"));
            m_placeholder->setAlignment(Qt::AlignCenter);
            m_placeholder->setWordWrap(true);
            KivoStyle::setKind(m_placeholder, KivoStyle::Kind::help);
            m_boxLayout->addWidget(m_placeholder);
        }
        return;
    }
    delete m_placeholder;
    // An existing map is given the new address rather than rebuilt, so moving from one address to
    // another keeps the same widget.
    if (m_map) {
        m_map->setAddress(address);
        return;
    }
    m_map = new EntityGoogleMap(address, m_box);
    m_map->setObjectName(QStringLiteral("documentMap"));
    m_boxLayout->addWidget(m_map);
}
