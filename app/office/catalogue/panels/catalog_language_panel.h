#pragma once

#include "office/catalogue/panels/catalog_panel.h"
#include "platform/app_export.h"

#include <optional>

class CatalogPanelKit;

// "Língua": an article's descriptions in other languages, for all entities or for one. They
// are added and deleted, never changed; a write counts only when the list read back shows it.
class APP_EXPORT CatalogLanguagePanel : public CatalogPanel
{
    Q_OBJECT
public:
    // Opens the language editor over the options.
    using EditLanguage = std::function<QCoro::Task<std::optional<Row>>(QWidget *context, Rows options)>;

    explicit CatalogLanguagePanel(int tab, QWidget *parent = nullptr);

    void setInputs(CatalogPanelInputs inputs) override;
    QString reference() const { return m_reference; }
    CatalogPanelKit *kit() const { return m_kit; }
    const Rows &options() const { return m_options; }
    void setEditLanguage(EditLanguage edit) { m_editLanguage = std::move(edit); }

    // A row's language name: the first option with its code, else "Língua indisponível".
    QString languageName(const Row &row) const;
    // Reads the list and, with `options`, the languages too; true only when both were applied.
    QCoro::Task<bool> load(bool options = true);
    QCoro::Task<void> create();
    QCoro::Task<void> remove(Row row);

Q_SIGNALS:
    void operationEnded();

private:
    void setOptions(Rows options);

    QString m_reference;
    bool m_started = false;
    Rows m_options;
    EditLanguage m_editLanguage;
    CatalogPanelKit *m_kit = nullptr;
};
