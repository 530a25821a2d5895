#pragma once

#include "office/catalogue/panels/catalog_panel.h"
#include "platform/app_export.h"

#include <optional>

class CatalogPanelKit;

// "Preços": the special prices of one article. Every write is followed by a fresh read, and
// counts as done only when the list read back shows it.
class APP_EXPORT CatalogPricesPanel : public CatalogPanel
{
    Q_OBJECT
public:
    // Opens the price editor: the row changed (none for a new price) and the rows loaded.
    using EditPrice = std::function<QCoro::Task<std::optional<Row>>(QWidget *context, std::optional<Row> row, Rows loaded)>;

    explicit CatalogPricesPanel(int tab, QWidget *parent = nullptr);

    void setInputs(CatalogPanelInputs inputs) override;
    QString reference() const { return m_reference; }
    CatalogPanelKit *kit() const { return m_kit; }
    void setEditPrice(EditPrice edit) { m_editPrice = std::move(edit); }

    // Reads the list; true only when the reply was applied.
    QCoro::Task<bool> refresh();
    // Creates (no row) or changes a price through the editor.
    QCoro::Task<void> edit(std::optional<Row> row);
    QCoro::Task<void> remove(Row row);

Q_SIGNALS:
    // An operation started from the panel ended (tests wait for it).
    void operationEnded();

private:
    QString m_reference;
    bool m_started = false;
    EditPrice m_editPrice;
    CatalogPanelKit *m_kit = nullptr;
};
