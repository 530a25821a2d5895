/*
 * Declares the dialog for one link and the coroutine that opens it and waits for its result. The
 * kind given at construction fixes which widgets exist, and a result leaves through a shared
 * holder rather than the dialog itself.
 */
#pragma once

#include "office/catalogue/panels/catalog_link_rules.h"
#include "office/catalogue/panels/catalog_panel.h"
#include "platform/app_export.h"

#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Novo componente" / "Novo compatível" / "Alterar componente": one link of an article.
// Closes with the fields to send, or with nothing.
class APP_EXPORT CatalogLinkEditor : public QDialog
{
    Q_OBJECT
public:
    CatalogLinkEditor(CatalogLinkKind kind, std::optional<Row> row, QString ownReference,
                      CatalogPanelInputs::ArticleSearch articleSearch, QWidget *parent = nullptr);

    static constexpr int notesLimit = 200;

    const CatalogLinkDraft &draft() const { return m_draft; }
    // Replaces the holder that save writes to, so it must be called before the user can save.
    void shareResult(std::shared_ptr<std::optional<Row>> result) { m_result = std::move(result); }

    QPushButton *articleButton() const { return m_article; }
    // Null for an unknown name, and for all names when the link is a compatible one.
    QLineEdit *numberField(const QString &name) const { return m_numbers.value(name); }
    QLabel *numberError(const QString &name) const { return m_numberErrors.value(name); }
    // Both boxes are null unless the link is a component.
    QCheckBox *shownBox() const { return m_shown; }
    QCheckBox *fixedBox() const { return m_fixed; }
    // Null for a component.
    QPlainTextEdit *notesField() const { return m_notes; }
    // Opens the article picker and takes the row chosen.
    QCoro::Task<void> pickArticle();
    // "Gravar".
    void save();

private:
    void showTarget();

    // Number and notes texts reach the draft in save; until then the widgets hold the newer ones.
    CatalogLinkDraft m_draft;
    // The article whose link is edited, handed to the picker.
    QString m_ownReference;
    CatalogPanelInputs::ArticleSearch m_articleSearch;
    // Starts with a holder of its own, so save can write even if shareResult was not called.
    std::shared_ptr<std::optional<Row>> m_result = std::make_shared<std::optional<Row>>();

    QPushButton *m_article = nullptr;
    QHash<QString, QLineEdit *> m_numbers;
    QHash<QString, QLabel *> m_numberErrors;
    QCheckBox *m_shown = nullptr;
    QCheckBox *m_fixed = nullptr;
    QPlainTextEdit *m_notes = nullptr;
};

// Opens the link editor over `context`'s window.
APP_EXPORT QCoro::Task<std::optional<Row>> editCatalogLink(QWidget *context, CatalogLinkKind kind, std::optional<Row> row,
                                                           QString ownReference,
                                                           CatalogPanelInputs::ArticleSearch articleSearch);
