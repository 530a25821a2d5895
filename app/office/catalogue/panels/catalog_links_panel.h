#pragma once

#include "office/catalogue/panels/catalog_link_rules.h"
#include "office/catalogue/panels/catalog_panel.h"
#include "platform/app_export.h"

#include <optional>

class CatalogPanelKit;

// "Componentes" and "Compatíveis": the articles linked to one article. Every write is
// followed by a fresh read, and counts as done only when the list read back shows it.
class APP_EXPORT CatalogLinksPanel : public CatalogPanel
{
    Q_OBJECT
public:
    // Opens the link editor: the row changed (none for a new link).
    using EditLink = std::function<QCoro::Task<std::optional<Row>>(QWidget *context, CatalogLinkKind kind,
                                                                   std::optional<Row> row, QString ownReference,
                                                                   CatalogPanelInputs::ArticleSearch articleSearch)>;

    CatalogLinksPanel(int tab, CatalogLinkKind kind, QWidget *parent = nullptr);

    // The kind comes from the inputs' kind name when it names one.
    void setInputs(CatalogPanelInputs inputs) override;
    CatalogLinkKind kind() const { return m_kind; }
    QString reference() const { return m_reference; }
    CatalogPanelKit *kit() const { return m_kit; }
    void setEditLink(EditLink edit) { m_editLink = std::move(edit); }

    QCoro::Task<bool> refresh();
    QCoro::Task<void> edit(std::optional<Row> row);
    QCoro::Task<void> remove(Row row);

Q_SIGNALS:
    void operationEnded();

private:
    void applyKind();

    CatalogLinkKind m_kind;
    QString m_reference;
    bool m_started = false;
    EditLink m_editLink;
    CatalogPanelKit *m_kit = nullptr;
};
