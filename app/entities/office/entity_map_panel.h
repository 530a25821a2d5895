#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"

#include <QList>
#include <QString>
#include <QWidget>

class EntityFormFicha;
class EntityGoogleMap;
class QLabel;

// The "Maps" tab of the customer editor: in a bordered box, the title, the address line (or
// "Morada não preenchida") and the map of that address.
class APP_EXPORT EntityMapPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EntityMapPanel(QWidget *parent = nullptr);

    void setAddress(const QString &address);
    QString addressText() const;
    EntityGoogleMap *map() const { return m_map; }

    // The trimmed label of `code` (trimmed, any case) in `list`; the trimmed code when no item
    // has it or its label is the "Sem descrição" placeholder; empty for a blank code.
    static QString lookupDescription(const QList<LookupValue> &list, const QString &code);
    // The postal address of the record tab's texts as they stand, places by their names.
    static QString postalAddress(const EntityFormFicha &ficha);

private:
    QLabel *m_address = nullptr;
    EntityGoogleMap *m_map = nullptr;
};
