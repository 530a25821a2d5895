/*
 * Shows an address as text above a map, and builds such an address from the record form.
 * setAddress gives the label and the map the same string, while postalAddress only returns its
 * result, which appears once it is passed to setAddress. The place codes of the form become names
 * through lookupDescription.
 */
#include "entities/office/entity_map_panel.h"

#include "controls/entity_google_map.h"
#include "controls/entity_map_address.h"
#include "entities/office/entity_form_ficha.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

EntityMapPanel::EntityMapPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("entityMapPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new QFrame(this);
    KivoStyle::setKind(box, KivoStyle::Kind::card);
    outer->addWidget(box);
    outer->addStretch(1);
    auto *column = new QVBoxLayout(box);
    column->setSpacing(KivoStyle::spaceS);
    auto *title = new QLabel(QStringLiteral("Google Maps"), box);
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    column->addWidget(title);
    m_address = new QLabel(QStringLiteral("Morada não preenchida"), box);
    m_address->setObjectName(QStringLiteral("entityMapAddress"));
    m_address->setWordWrap(true);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_address);
    m_map = new EntityGoogleMap(QString(), box);
    m_map->setObjectName(QStringLiteral("entityMapView"));
    m_map->setFixedHeight(420);
    column->addWidget(m_map);
}

void EntityMapPanel::setAddress(const QString &address)
{
    // Only the label gets the placeholder; the map receives the empty string itself.
    m_address->setText(address.isEmpty() ? QStringLiteral("Morada não preenchida") : address);
    m_map->setAddress(address);
}

QString EntityMapPanel::addressText() const
{
    // Returns what the label shows, so with no address set this is the placeholder and not an
    // empty string.
    return m_address->text();
}

QString EntityMapPanel::lookupDescription(const QList<LookupValue> &list, const QString &code)
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty()) {
        return QString();
    }
    // The first item with the code decides, ignoring case and outer spaces: "pt " finds an item
    // "PT" labelled "Portugal" and gives "Portugal". A code not in the list comes back trimmed, so
    // the address still carries something for it.
    for (const LookupValue &item : list) {
        if (item.code.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            const QString label = item.label.trimmed();
            // The placeholder of a code the list lacked is no place name.
            return label.isEmpty() || label == u"Sem descrição" ? wanted : label;
        }
    }
    return wanted;
}

QString EntityMapPanel::postalAddress(const EntityFormFicha &ficha)
{
    const auto text = [&ficha](const char *field) { return ficha.text(QString::fromLatin1(field)); };
    // The same field name picks both the typed code and the list that describes it.
    const auto place = [&ficha, &text](const char *field) {
        return lookupDescription(ficha.list(QString::fromLatin1(field)), text(field));
    };
    // The first six parts go in as the form holds them; only the last three are codes to look up.
    return buildEntityPostalMapAddress(text("Morada1"), text("Numero"), text("Morada2"), text("Localidade"),
                                       text("Codigo_Postal"), text("Descricao_Postal"), place("Municipio"),
                                       place("Estado"), place("Pais"));
}
