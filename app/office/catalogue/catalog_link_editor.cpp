/*
 * Edits one link between the item and another article. A component gets number fields and two
 * check boxes; the other kind gets a single notes box. editCatalogLink opens the dialog and waits,
 * while picks and check boxes change the draft at once. save() collects the texts, checks the
 * numbers and writes the finished row to a result slot shared with the caller. Closing the dialog
 * any other way leaves that slot empty.
 */
#include "office/catalogue/catalog_link_editor.h"

#include "office/catalogue/catalog_article_picker.h"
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
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTextCursor>

namespace {
// Only the caption changes; the draft key and the object names keep the field name.
QString catalogLinkLabel(const QString &field)
{
    return field == u"Preco_Venda" ? QStringLiteral("Preço") : field;
}
} // namespace

// `kind` settles which widgets exist, and save() adapts to it through m_numbers and m_notes. As
// save() writes through m_result, shareResult() has to be called before the dialog is shown.
CatalogLinkEditor::CatalogLinkEditor(CatalogLinkKind kind, std::optional<Row> row, QString ownReference,
                                     CatalogPanelInputs::ArticleSearch articleSearch, QWidget *parent)
    : QDialog(parent)
    , m_draft(CatalogLinkRules::open(kind, row))
    , m_ownReference(std::move(ownReference))
    , m_articleSearch(std::move(articleSearch))
{
    setObjectName(QStringLiteral("catalogLinkEditor"));
    const QString title = m_draft.isNew ? QStringLiteral("Novo ") + CatalogLinkRules::title(kind)
                                        : QStringLiteral("Alterar componente");
    setWindowTitle(title);
    KivoStyle::apply(this);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    KivoStyle::setKind(heading, KivoStyle::Kind::heading);
    column->addWidget(heading);
    m_article = new QPushButton(this);
    m_article->setObjectName(QStringLiteral("linkArticle"));
    m_article->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    KivoStyle::setKind(m_article, KivoStyle::Kind::outlinedButton);
    // This is what keeps a stored link's target fixed, as pickArticle() itself does not look at
    // isNew.
    m_article->setEnabled(m_draft.isNew);
    column->addWidget(m_article);

    if (kind == CatalogLinkKind::component) {
        auto *form = new QFormLayout;
        for (const QString &field : CatalogLinkRules::numberFields()) {
            auto *edit = new QLineEdit(m_draft.texts.value(field), this);
            edit->setObjectName(QStringLiteral("link_") + field);
            auto *error = new QLabel(QStringLiteral("Número inválido"), this);
            error->setObjectName(QStringLiteral("linkError_") + field);
            KivoStyle::setKind(error, KivoStyle::Kind::errorText);
            error->hide();
            auto *cellBox = new QVBoxLayout;
            cellBox->setSpacing(0);
            cellBox->addWidget(edit);
            cellBox->addWidget(error);
            form->addRow(catalogLinkLabel(field), cellBox);
            // Both maps need the same keys: save() walks m_numbers and takes the label from
            // m_numberErrors without a null test.
            m_numbers.insert(field, edit);
            m_numberErrors.insert(field, error);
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
        // Four text lines plus 16 pixels for the space around them: a line spacing of 17 gives 4 *
        // 17 + 16 = 84.
        m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 16);
        column->addWidget(m_notes);
        // Keeps the notes within notesLimit while the user types or pastes. The cut is made at the
        // end of the text, wherever the new characters went in: five too many in the middle push
        // out the last five. The opening text is set before this connection, so it is measured
        // only from the first edit on.
        connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = m_notes->toPlainText();
            if (text.size() > notesLimit) {
                // setPlainText() would emit textChanged and enter this handler again. It also puts
                // the cursor at the start, so it is moved to the end for typing to go on.
                const QSignalBlocker blocker(m_notes);
                m_notes->setPlainText(text.left(notesLimit));
                m_notes->moveCursor(QTextCursor::End);
            }
        });
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("linkCancel"));
    KivoStyle::setKind(cancel, KivoStyle::Kind::textButton);
    auto *save = new QPushButton(QStringLiteral("Gravar"), this);
    save->setObjectName(QStringLiteral("linkSave"));
    KivoStyle::setKind(save, KivoStyle::Kind::filledButton);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &CatalogLinkEditor::save);
    connect(m_article, &QPushButton::clicked, this, [this] { TaskRunner::run(this, pickArticle()); });
    showTarget();
}

void CatalogLinkEditor::showTarget()
{
    m_article->setText(m_draft.targetDescription.isEmpty() ? QStringLiteral("Escolher artigo (pesquisa ao 3.º carácter)")
                                                           : m_draft.targetDescription);
}

QCoro::Task<void> CatalogLinkEditor::pickArticle()
{
    // The wait can outlive the dialog. Testing `self` first keeps the code after it off a
    // destroyed object; a hidden dialog or a picker closed without a choice leaves the draft
    // unchanged.
    QPointer<CatalogLinkEditor> self(this);
    QCoro::Task<std::optional<Row>> picking = showCatalogArticlePicker(this, m_articleSearch, m_ownReference);
    const std::optional<Row> article = co_await std::move(picking);
    if (!self || !article || !isVisible()) {
        co_return;
    }
    // Reference and description change together, since save() tests the one and the button shows
    // the other.
    m_draft.target = CatalogLinkRules::pickedReference(*article);
    m_draft.targetDescription = CatalogLinkRules::pickedDescription(*article);
    showTarget();
}

void CatalogLinkEditor::save()
{
    if (m_draft.target.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Escolha um artigo."), std::chrono::milliseconds(4000));
        return;
    }
    bool valid = true;
    // m_numbers is empty for a link with notes, so `valid` stays true. For a component each number
    // is tested against its own decimals, and the loop goes on after a failure so that every wrong
    // one is marked.
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it) {
        const bool ok = CatalogLinkRules::numberValid(it.value()->text(), CatalogLinkRules::decimals(it.key()));
        m_numberErrors.value(it.key())->setVisible(!ok);
        valid = valid && ok;
        // Stored even when the number is wrong; the draft becomes a row only past the `valid` test
        // below.
        m_draft.texts.insert(it.key(), it.value()->text());
    }
    if (m_notes) {
        m_draft.texts.insert(QStringLiteral("Observacoes"), m_notes->toPlainText());
    }
    if (!valid) {
        return;
    }
    *m_result = CatalogLinkRules::result(m_draft);
    // Comes after the result is written, because the caller wakes when the dialog closes and reads
    // it then.
    accept();
}

QCoro::Task<std::optional<Row>> editCatalogLink(QWidget *context, CatalogLinkKind kind, std::optional<Row> row,
                                                QString ownReference, CatalogPanelInputs::ArticleSearch articleSearch)
{
    // The dialog holds this too, so the row outlives whichever of the two ends first.
    auto result = std::make_shared<std::optional<Row>>();
    auto *dialog = new CatalogLinkEditor(kind, std::move(row), std::move(ownReference), std::move(articleSearch),
                                         context ? context->window() : nullptr);
    dialog->shareResult(result);
    if (Navigator *navigator = Navigator::of(context)) {
        co_await navigator->showDialog(dialog);
        co_return *result;
    }
    // Without a navigator the dialog is deleted here, unless its parent window destroyed it during
    // the wait and cleared the guard. deleteLater() leaves the deletion to the event loop, as the
    // dialog's own code may still be running when the wait ends.
    QPointer<CatalogLinkEditor> guard(dialog);
    dialog->open();
    co_await awaitDialog(dialog);
    if (guard) {
        guard->deleteLater();
    }
    co_return *result;
}
