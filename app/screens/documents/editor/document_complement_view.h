#pragma once

#include "platform/app_export.h"

#include <QWidget>

class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentHeaderView;
class DocumentSummaryBox;

// The complementary view of an existing document: the editable header, then slots for the
// tab strip, the panel of the selected tab and the addresses panel, beside the totals.
class APP_EXPORT DocumentComplementView : public QWidget
{
    Q_OBJECT
public:
    DocumentComplementView(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent = nullptr);

    DocumentHeaderView *header() const { return m_header; }
    QWidget *tabStripSlot() const { return m_tabStripSlot; }
    QWidget *panelSlot() const { return m_panelSlot; }
    QWidget *addressesSlot() const { return m_addressesSlot; }
    DocumentSummaryBox *summaryBox() const { return m_summary; }

private:
    DocumentHeaderView *m_header = nullptr;
    QWidget *m_tabStripSlot = nullptr;
    QWidget *m_panelSlot = nullptr;
    QWidget *m_addressesSlot = nullptr;
    DocumentSummaryBox *m_summary = nullptr;
};
