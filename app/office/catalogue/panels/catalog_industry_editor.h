#pragma once

#include "office/catalogue/panels/catalog_industry_rules.h"
#include "office/catalogue/panels/catalog_panel.h"
#include "platform/app_export.h"

#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Nova industrialização" / "Alterar industrialização": one line of what an article is made
// of. Closes with the fields to send, or with nothing.
class APP_EXPORT CatalogIndustryEditor : public QDialog
{
    Q_OBJECT
public:
    CatalogIndustryEditor(std::optional<Row> line, CatalogPanelInputs::ArticleSearch articleSearch,
                          QWidget *parent = nullptr);

    const CatalogIndustryDraft &draft() const { return m_draft; }
    void shareResult(std::shared_ptr<std::optional<Row>> result) { m_result = std::move(result); }

    QPushButton *articleButton() const { return m_article; }
    QLineEdit *numberField(const QString &name) const { return m_numbers.value(name); }
    QLabel *numberError(const QString &name) const { return m_numberErrors.value(name); }
    QCheckBox *fixedBox() const { return m_fixed; }
    QPushButton *saveButton() const { return m_save; }
    // Opens the article picker and takes the row chosen (new lines only).
    QCoro::Task<void> pickArticle();
    // "Gravar".
    void save();

private:
    void showArticle();

    CatalogIndustryDraft m_draft;
    CatalogPanelInputs::ArticleSearch m_articleSearch;
    std::shared_ptr<std::optional<Row>> m_result = std::make_shared<std::optional<Row>>();

    QPushButton *m_article = nullptr;
    QHash<QString, QLineEdit *> m_numbers;
    QHash<QString, QLabel *> m_numberErrors;
    QCheckBox *m_fixed = nullptr;
    QPushButton *m_save = nullptr;
};

// Opens the industrialisation editor over `context`'s window.
APP_EXPORT QCoro::Task<std::optional<Row>> editCatalogIndustry(QWidget *context, std::optional<Row> line,
                                                               CatalogPanelInputs::ArticleSearch articleSearch);
