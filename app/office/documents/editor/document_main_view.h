#pragma once

#include "platform/app_export.h"

#include <QWidget>

class DocumentDeliverySummary;
class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentHeaderView;
class DocumentSummaryBox;

// The "DOCUMENTOS" view of an existing document: the read-only header, the lines (the line
// creator and the table go into their slots) and, below, the delivery summary beside the
// totals.
class APP_EXPORT DocumentMainView : public QWidget
{
    Q_OBJECT
public:
    DocumentMainView(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    DocumentHeaderView *header() const { return m_header; }
    QWidget *lineCreatorSlot() const { return m_lineCreatorSlot; }
    QWidget *linesTableSlot() const { return m_linesTableSlot; }
    DocumentDeliverySummary *deliverySummary() const { return m_delivery; }
    DocumentSummaryBox *summaryBox() const { return m_summary; }

private:
    DocumentHeaderView *m_header = nullptr;
    QWidget *m_lineCreatorSlot = nullptr;
    QWidget *m_linesTableSlot = nullptr;
    DocumentDeliverySummary *m_delivery = nullptr;
    DocumentSummaryBox *m_summary = nullptr;
};
