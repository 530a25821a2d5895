/*
 * Edits one industrialisation line in a dialog and hands the outcome to a waiting coroutine. The
 * constructor turns the line into a draft and builds one number row per entry of
 * CatalogIndustryRules::fields(); the checkbox and the picker write to the draft at once, the
 * number fields only when save runs. A valid save stores the converted draft in the shared result
 * before closing. editCatalogIndustry holds the other reference to that result and reads it after
 * the wait.
 */
#include "office/catalogue/panels/catalog_industry_editor.h"

#include "office/catalogue/panels/catalog_article_picker.h"
#include "office/catalogue/panels/catalog_editor_parts.h"
#include "office/catalogue/panels/catalog_link_rules.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The draft is opened in the initialiser list because the title, the article button and the
// starting texts below all depend on it.
CatalogIndustryEditor::CatalogIndustryEditor(std::optional<Row> line, CatalogPanelInputs::ArticleSearch articleSearch,
                                             QWidget *parent)
    : QDialog(parent)
    , m_draft(CatalogIndustryRules::open(line))
    , m_articleSearch(std::move(articleSearch))
{
    setObjectName(QStringLiteral("catalogIndustryEditor"));
    KivoStyle::apply(this);
    setMinimumWidth(720);
    auto *column = new QVBoxLayout(this);
    m_article = CatalogEditorParts::addHead(
        this, column, m_draft.isNew ? QStringLiteral("Nova industrialização") : QStringLiteral("Alterar industrialização"),
        QStringLiteral("industryArticle"), m_draft.isNew);

    auto *form = new QFormLayout;
    for (const CatalogIndustryField &field : CatalogIndustryRules::fields()) {
        const CatalogEditorParts::NumberCell cell = CatalogEditorParts::addNumberRow(
            form, this, {QStringLiteral("industry"), field.name, field.label, m_draft.texts.value(field.name)});
        // Both maps are keyed by the field's name, which is how save finds the edit and the error
        // label again.
        m_numbers.insert(field.name, cell.edit);
        m_numberErrors.insert(field.name, cell.error);
    }
    column->addLayout(form);
    m_fixed = new QCheckBox(QStringLiteral("Fixo"), this);
    m_fixed->setObjectName(QStringLiteral("industryFixo"));
    m_fixed->setChecked(m_draft.fixed);
    column->addWidget(m_fixed);
    connect(m_fixed, &QCheckBox::toggled, this, [this](bool on) { m_draft.fixed = on; });

    m_save = CatalogEditorParts::addFoot(this, column, QStringLiteral("industry"));
    connect(m_save, &QPushButton::clicked, this, &CatalogIndustryEditor::save);
    connect(m_article, &QPushButton::clicked, this, [this] { TaskRunner::run(this, pickArticle()); });
    showArticle();
}

void CatalogIndustryEditor::showArticle()
{
    m_article->setText(m_draft.description.isEmpty() ? QStringLiteral("Referência indústria · escolher artigo")
                                                     : m_draft.description);
}

// The button is already disabled for an existing line; the check here covers direct calls to this
// public method.
QCoro::Task<void> CatalogIndustryEditor::pickArticle()
{
    if (!m_draft.isNew) {
        co_return;
    }
    QPointer<CatalogIndustryEditor> self(this);
    QCoro::Task<std::optional<Row>> picking = showCatalogArticlePicker(this, m_articleSearch);
    const std::optional<Row> article = co_await std::move(picking);
    // The editor may have been destroyed or closed while the picker was open. `self` is tested
    // first because isVisible() needs a living object.
    if (!self || !article || !isVisible()) {
        co_return;
    }
    m_draft.reference = CatalogLinkRules::pickedReference(*article);
    m_draft.description = CatalogLinkRules::pickedDescription(*article);
    showArticle();
}

// The article is checked first, so without one the number errors are left as they were.
void CatalogIndustryEditor::save()
{
    if (m_draft.reference.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Escolha um artigo."), std::chrono::milliseconds(4000));
        return;
    }
    bool valid = true;
    // The loop does not stop at the first bad number, so every error label is shown or hidden to
    // match its current text.
    for (const CatalogIndustryField &field : CatalogIndustryRules::fields()) {
        const QString text = m_numbers.value(field.name)->text();
        const bool ok = CatalogIndustryRules::numberValid(text, field.before, field.after);
        m_numberErrors.value(field.name)->setVisible(!ok);
        valid = valid && ok;
        m_draft.texts.insert(field.name, text);
    }
    if (!valid) {
        return;
    }
    *m_result = CatalogIndustryRules::result(m_draft);
    accept();
}

// Cancelling leaves the shared optional empty, so the caller gets nothing. Sharing it means the
// result can be read without touching the dialog after the wait.
QCoro::Task<std::optional<Row>> editCatalogIndustry(QWidget *context, std::optional<Row> line,
                                                    CatalogPanelInputs::ArticleSearch articleSearch)
{
    auto result = std::make_shared<std::optional<Row>>();
    auto *dialog = new CatalogIndustryEditor(std::move(line), std::move(articleSearch), context ? context->window() : nullptr);
    dialog->shareResult(result);
    co_await showAndAwait(context, dialog);
    co_return *result;
}
