/*
 * Edits one link of an article in a dialog built around a CatalogLinkDraft. The draft is opened
 * from the given row or from defaults; check boxes and the article picker change it at once, while
 * number and notes texts are copied in by save. When all is valid, save turns the draft into the
 * row to send, stores it in a shared holder and closes. editCatalogLink owns the other end of that
 * holder and returns its content once the dialog is done.
 */
#include "office/catalogue/panels/catalog_link_editor.h"

#include "office/catalogue/panels/catalog_article_picker.h"
#include "office/catalogue/panels/catalog_editor_parts.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTextCursor>

namespace {
// Just the label changes for Preco_Venda; the field name stays the key in the draft and in the
// widget hashes.
QString catalogLinkLabel(const QString &field)
{
    return field == u"Preco_Venda" ? QStringLiteral("Preço") : field;
}
} // namespace

// The draft is opened in the initialiser list because the body reads it for the title and the
// first values of the widgets.
CatalogLinkEditor::CatalogLinkEditor(CatalogLinkKind kind, std::optional<Row> row, QString ownReference,
                                     CatalogPanelInputs::ArticleSearch articleSearch, QWidget *parent)
    : QDialog(parent)
    , m_draft(CatalogLinkRules::open(kind, row))
    , m_ownReference(std::move(ownReference))
    , m_articleSearch(std::move(articleSearch))
{
    setObjectName(QStringLiteral("catalogLinkEditor"));
    KivoStyle::apply(this);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    m_article = CatalogEditorParts::addHead(this, column,
                                            m_draft.isNew ? QStringLiteral("Novo ") + CatalogLinkRules::title(kind)
                                                          : QStringLiteral("Alterar componente"),
                                            QStringLiteral("linkArticle"), m_draft.isNew);

    // The kind decides which widgets exist. For a compatible link the number hashes stay empty and
    // the boxes null; for a component m_notes stays null, which save tests.
    if (kind == CatalogLinkKind::component) {
        auto *form = new QFormLayout;
        for (const QString &field : CatalogLinkRules::numberFields()) {
            const CatalogEditorParts::NumberCell cell = CatalogEditorParts::addNumberRow(
                form, this, {QStringLiteral("link"), field, catalogLinkLabel(field), m_draft.texts.value(field)});
            m_numbers.insert(field, cell.edit);
            m_numberErrors.insert(field, cell.error);
        }
        column->addLayout(form);
        m_shown = new QCheckBox(QStringLiteral("Apresenta"), this);
        m_shown->setObjectName(QStringLiteral("linkApresenta"));
        m_shown->setChecked(m_draft.shown);
        m_fixed = new QCheckBox(QStringLiteral("Fixo"), this);
        m_fixed->setObjectName(QStringLiteral("linkFixo"));
        m_fixed->setChecked(m_draft.fixed);
        column->addWidget(m_shown);
        column->addWidget(m_fixed);
        connect(m_shown, &QCheckBox::toggled, this, [this](bool on) { m_draft.shown = on; });
        connect(m_fixed, &QCheckBox::toggled, this, [this](bool on) { m_draft.fixed = on; });
    } else {
        column->addWidget(new QLabel(QStringLiteral("Observações"), this));
        m_notes = new QPlainTextEdit(m_draft.texts.value(QStringLiteral("Observacoes")), this);
        m_notes->setObjectName(QStringLiteral("linkObservacoes"));
        // Four text lines plus 16 pixels: a line spacing of 15 gives a height of 76.
        m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 16);
        column->addWidget(m_notes);
        connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = m_notes->toPlainText();
            if (text.size() > notesLimit) {
                // Without the blocker, setPlainText would emit textChanged again from inside this
                // handler. It also puts the cursor at the start, hence the move to the end. A
                // paste that makes 230 characters is cut to the first 200.
                const QSignalBlocker blocker(m_notes);
                m_notes->setPlainText(text.left(notesLimit));
                m_notes->moveCursor(QTextCursor::End);
            }
        });
    }

    QPushButton *save = CatalogEditorParts::addFoot(this, column, QStringLiteral("link"));
    connect(save, &QPushButton::clicked, this, &CatalogLinkEditor::save);
    connect(m_article, &QPushButton::clicked, this, [this] { TaskRunner::run(this, pickArticle()); });
    showTarget();
}

void CatalogLinkEditor::showTarget()
{
    m_article->setText(m_draft.targetDescription.isEmpty() ? QStringLiteral("Escolher artigo (pesquisa ao 3.º carácter)")
                                                           : m_draft.targetDescription);
}

// Cancelling the picker leaves the draft as it was. The visibility test drops a choice that
// arrives after this dialog has closed; reference and description are replaced together so the
// button names the article that will be sent.
QCoro::Task<void> CatalogLinkEditor::pickArticle()
{
    QPointer<CatalogLinkEditor> self(this);
    QCoro::Task<std::optional<Row>> picking = showCatalogArticlePicker(this, m_articleSearch, m_ownReference);
    const std::optional<Row> article = co_await std::move(picking);
    if (!self || !article || !isVisible()) {
        co_return;
    }
    m_draft.target = CatalogLinkRules::pickedReference(*article);
    m_draft.targetDescription = CatalogLinkRules::pickedDescription(*article);
    showTarget();
}

// A missing article stops the save before the numbers are looked at.
void CatalogLinkEditor::save()
{
    if (m_draft.target.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Escolha um artigo."), std::chrono::milliseconds(4000));
        return;
    }
    bool valid = true;
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it) {
        // The loop does not stop at the first bad number, so each error label is shown or hidden
        // afresh. "1,234" passes for Quantidade with 5 decimals but fails for Factor with 2.
        const bool ok = CatalogLinkRules::numberValid(it.value()->text(), CatalogLinkRules::decimals(it.key()));
        m_numberErrors.value(it.key())->setVisible(!ok);
        valid = valid && ok;
        m_draft.texts.insert(it.key(), it.value()->text());
    }
    if (m_notes) {
        m_draft.texts.insert(QStringLiteral("Observacoes"), m_notes->toPlainText());
    }
    if (!valid) {
        return;
    }
    *m_result = CatalogLinkRules::result(m_draft);
    // The result has to be stored before accept, as the waiting editCatalogLink reads it after the
    // dialog closes.
    accept();
}

// The holder is shared so the result can be read without touching the dialog after the wait. It
// stays empty unless save stored a row, so closing in another way returns nothing.
QCoro::Task<std::optional<Row>> editCatalogLink(QWidget *context, CatalogLinkKind kind, std::optional<Row> row,
                                                QString ownReference, CatalogPanelInputs::ArticleSearch articleSearch)
{
    auto result = std::make_shared<std::optional<Row>>();
    auto *dialog = new CatalogLinkEditor(kind, std::move(row), std::move(ownReference), std::move(articleSearch),
                                         context ? context->window() : nullptr);
    dialog->shareResult(result);
    co_await showAndAwait(context, dialog);
    co_return *result;
}
