#pragma once

#include "platform/app_export.h"

#include <QWidget>

class DocumentAddressesSection;
class DocumentComplementPanels;
class DocumentComplementTabs;
class DocumentFormDialogState;
class DocumentFormInputs;
class DocumentHeaderView;
class DocumentSummaryBox;

// The complementary view of an existing document: the editable header, then the tab strip,
// the panel of the selected tab, and the addresses panel beside the totals.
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
    DocumentComplementTabs *tabs() const { return m_tabs; }
    DocumentComplementPanels *panels() const { return m_panels; }
    DocumentAddressesSection *addresses() const { return m_addresses; }

private:
    DocumentHeaderView *m_header = nullptr;
    QWidget *m_tabStripSlot = nullptr;
    QWidget *m_panelSlot = nullptr;
    QWidget *m_addressesSlot = nullptr;
    DocumentSummaryBox *m_summary = nullptr;
    DocumentComplementTabs *m_tabs = nullptr;
    DocumentComplementPanels *m_panels = nullptr;
    DocumentAddressesSection *m_addresses = nullptr;
};
