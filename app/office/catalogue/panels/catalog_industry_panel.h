#pragma once

#include "office/catalogue/panels/catalog_panel.h"
#include "platform/app_export.h"

#include <optional>

class CatalogPanelKit;

// "Industrialização": the lines an article is made of. Every write is followed by a fresh
// read, and counts as done only when the list read back shows the line's article.
class APP_EXPORT CatalogIndustryPanel : public CatalogPanel
{
    Q_OBJECT
public:
    // Opens the line editor: the line changed (none for a new line).
    using EditLine = std::function<QCoro::Task<std::optional<Row>>(QWidget *context, std::optional<Row> line,
                                                                   CatalogPanelInputs::ArticleSearch articleSearch)>;

    explicit CatalogIndustryPanel(int tab, QWidget *parent = nullptr);

    void setInputs(CatalogPanelInputs inputs) override;
    QString reference() const { return m_reference; }
    CatalogPanelKit *kit() const { return m_kit; }
    void setEditLine(EditLine edit) { m_editLine = std::move(edit); }

    // Reads the list; true only when the reply was applied.
    QCoro::Task<bool> refresh();
    QCoro::Task<void> edit(std::optional<Row> line);
    QCoro::Task<void> remove(Row line);

Q_SIGNALS:
    void operationEnded();

private:

    QString m_reference;
    bool m_started = false;
    EditLine m_editLine;
    CatalogPanelKit *m_kit = nullptr;
};
