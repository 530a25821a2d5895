#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class DocumentSectionModel;
class QLabel;

// "IMPOSTOS": the document's taxes in two tables, each on its own card: the external ones,
// then the internal ones (withholdings and others). Under each, while the list is empty and
// its last load did not fail, a line says there are none.
class APP_EXPORT DocumentTaxesSection : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentTaxesSection(DocumentFormDialogState *state, QWidget *parent = nullptr);

    // Whether a tax row belongs to the internal table ("Interno" 1 or true, any case).
    static bool isInternal(const Row &tax);
    // The columns of a tax table.
    static DocumentSectionModel *taxModel(QObject *parent = nullptr);

    DocumentSectionModel *model(bool internal) const { return internal ? m_internal : m_external; }
    QLabel *emptyText(bool internal) const { return internal ? m_internalEmpty : m_externalEmpty; }

private:
    QWidget *taxTable(bool internal, const QString &title);
    void refresh();

    QPointer<DocumentFormDialogState> m_state;
    DocumentSectionModel *m_external = nullptr;
    DocumentSectionModel *m_internal = nullptr;
    QLabel *m_externalEmpty = nullptr;
    QLabel *m_internalEmpty = nullptr;
};
