#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QWidget>

class DocumentFormDialogState;
class QLabel;

// The editor's totals: "Débito", "Crédito", "Impostos" and, heavier, "Total", each as a
// plain amount without sign, following the document's fields.
class APP_EXPORT DocumentSummaryBox : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentSummaryBox(DocumentFormDialogState *state, QWidget *parent = nullptr);

    // The text a row shows for `field` now.
    QString shown(const QString &field) const;

private:
    QLabel *addRow(const QString &label, const QString &field, bool bold);
    void refresh(const QString &field);

    QPointer<DocumentFormDialogState> m_state;
    QList<std::pair<QString, QLabel *>> m_values; // field, its value label
};
