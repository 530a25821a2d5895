/*
 * Shows a form for one line that ties an article to a set of numbers, and hands the edited row
 * back to a coroutine. editCatalogIndustry creates the dialog, gives it a shared result slot and
 * waits for it to close. The dialog works on a draft: the picker and the check box write to it at
 * once, while save() copies the number texts in. Only a save that passes its checks fills the
 * slot, so a cancelled dialog yields an empty optional.
 */
#include "office/catalogue/catalog_industry_editor.h"

#include "office/catalogue/catalog_article_picker.h"
#include "office/catalogue/catalog_link_rules.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The draft is opened from `line` first because every widget below takes its starting value from
// it. shareResult() must be called before the user can save, since save() writes through m_result.
CatalogIndustryEditor::CatalogIndustryEditor(std::optional<Row> line, CatalogPanelInputs::ArticleSearch articleSearch,
                                             QWidget *parent)
    : QDialog(parent)
    , m_draft(CatalogIndustryRules::open(line))
    , m_articleSearch(std::move(articleSearch))
{
    setObjectName(QStringLiteral("catalogIndustryEditor"));
    const QString title = m_draft.isNew ? QStringLiteral("Nova industrialização") : QStringLiteral("Alterar industrialização");
    setWindowTitle(title);
    KivoStyle::apply(this);
    setMinimumWidth(720);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    m_article = new QPushButton(this);
    m_article->setObjectName(QStringLiteral("industryArticle"));
    m_article->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    KivoStyle::setKind(m_article, KivoStyle::Kind::outlinedButton);
    m_article->setEnabled(m_draft.isNew);
    column->addWidget(m_article);

    auto *form = new QFormLayout;
    // Each edit and its error label are stored under field.name. save() walks the same fields()
    // and uses both without a null test, so every name needs its pair here.
    for (const CatalogIndustryField &field : CatalogIndustryRules::fields()) {
        auto *edit = new QLineEdit(m_draft.texts.value(field.name), this);
        edit->setObjectName(QStringLiteral("industry_") + field.name);
        // A hint to on-screen keyboards only; letters can still be typed or pasted, so save()
        // tests the text.
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto *error = new QLabel(QStringLiteral("Número inválido"), this);
        error->setObjectName(QStringLiteral("industryError_") + field.name);
        KivoStyle::setKind(error, KivoStyle::Kind::errorText);
        error->hide();
        auto *cellBox = new QVBoxLayout;
        cellBox->setSpacing(0);
        cellBox->addWidget(edit);
        cellBox->addWidget(error);
        form->addRow(field.label, cellBox);
        m_numbers.insert(field.name, edit);
        m_numberErrors.insert(field.name, error);
    }
    column->addLayout(form);
    m_fixed = new QCheckBox(QStringLiteral("Fixo"), this);
    m_fixed->setObjectName(QStringLiteral("industryFixo"));
    m_fixed->setChecked(m_draft.fixed);
    column->addWidget(m_fixed);
    connect(m_fixed, &QCheckBox::toggled, this, [this](bool on) { m_draft.fixed = on; });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("industryCancel"));
    KivoStyle::setKind(cancel, KivoStyle::Kind::textButton);
    m_save = new QPushButton(QStringLiteral("Gravar"), this);
    m_save->setObjectName(QStringLiteral("industrySave"));
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &CatalogIndustryEditor::save);
    connect(m_article, &QPushButton::clicked, this, [this] { TaskRunner::run(this, pickArticle()); });
    showArticle();
}

void CatalogIndustryEditor::showArticle()
{
    m_article->setText(m_draft.description.isEmpty() ? QStringLiteral("Referência indústria · escolher artigo")
                                                     : m_draft.description);
}

QCoro::Task<void> CatalogIndustryEditor::pickArticle()
{
    if (!m_draft.isNew) {
        co_return;
    }
    // The dialog can be destroyed while the picker is open. `self` is tested first after the wait,
    // so isVisible() and the draft are reached only on a living dialog.
    QPointer<CatalogIndustryEditor> self(this);
    QCoro::Task<std::optional<Row>> picking = showCatalogArticlePicker(this, m_articleSearch);
    const std::optional<Row> article = co_await std::move(picking);
    if (!self || !article || !isVisible()) {
        co_return;
    }
    m_draft.reference = CatalogLinkRules::pickedReference(*article);
    m_draft.description = CatalogLinkRules::pickedDescription(*article);
    showArticle();
}

void CatalogIndustryEditor::save()
{
    if (m_draft.reference.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Escolha um artigo."), std::chrono::milliseconds(4000));
        return;
    }
    bool valid = true;
    for (const CatalogIndustryField &field : CatalogIndustryRules::fields()) {
        const QString text = m_numbers.value(field.name)->text();
        // The test runs before it is joined to `valid`, so no field is skipped: with the first and
        // third numbers wrong, both labels show at once, and a corrected number loses its label on
        // the next try.
        const bool ok = CatalogIndustryRules::numberValid(text, field.before, field.after);
        m_numberErrors.value(field.name)->setVisible(!ok);
        valid = valid && ok;
        m_draft.texts.insert(field.name, text);
    }
    if (!valid) {
        return;
    }
    *m_result = CatalogIndustryRules::result(m_draft);
    // The result is written before accept(), because closing the dialog lets the waiting coroutine
    // go on and read it.
    accept();
}

QCoro::Task<std::optional<Row>> editCatalogIndustry(QWidget *context, std::optional<Row> line,
                                                    CatalogPanelInputs::ArticleSearch articleSearch)
{
    // Owned jointly with the dialog, so it can still be read after the dialog is gone.
    auto result = std::make_shared<std::optional<Row>>();
    auto *dialog = new CatalogIndustryEditor(std::move(line), std::move(articleSearch), context ? context->window() : nullptr);
    dialog->shareResult(result);
    if (Navigator *navigator = Navigator::of(context)) {
        co_await navigator->showDialog(dialog);
        co_return *result;
    }
    // The parent window may destroy the dialog during the wait; the guard is then null and nothing
    // is left to delete.
    QPointer<CatalogIndustryEditor> guard(dialog);
    dialog->open();
    co_await awaitDialog(dialog);
    if (guard) {
        guard->deleteLater();
    }
    co_return *result;
}
