#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class EntityGoogleMap;
class QLabel;
class QVBoxLayout;

// "MAPA": the map of the document's address ("Morada", as stored) once its one-line text is
// known; before that, or for an address without a street, a line asking for one.
class APP_EXPORT DocumentMapSection : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentMapSection(DocumentFormDialogState *state, QWidget *parent = nullptr);

    // The address text shown on the map; empty while the placeholder shows.
    static QString mapAddress(const DocumentFormDialogState &state);

    EntityGoogleMap *map() const;
    QLabel *placeholder() const;

private:
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    QWidget *m_box = nullptr;
    QVBoxLayout *m_boxLayout = nullptr;
    QPointer<EntityGoogleMap> m_map;
    QPointer<QLabel> m_placeholder;
};
