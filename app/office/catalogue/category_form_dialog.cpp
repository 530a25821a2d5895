/*
 * Edits one category through a draft that the controls write into as the user types or chooses.
 * The constructor builds the form from the draft, sets up the unsaved-edits guard against a copy
 * of it, then starts loading the candidate parents. A save checks the draft, sends its values and,
 * once the outcome is known, moves the copy forward if nothing would be lost by leaving. Loading
 * and saving are coroutines that may outlive the dialog, so each holds a QPointer and tests it
 * after waiting.
 */
#include "office/catalogue/category_form_dialog.h"

#include "controls/jq_value_list.h"
#include "core/client/quenzor_action_id.h"
#include "core/errors/office_failure_text.h"
#include "core/texts/field_rule_text.h"
#include "office/catalogue/panels/catalog_editor_parts.h"
#include "platform/field_rules.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
JqFieldDecoration categoryCaption(const QString &label)
{
    JqFieldDecoration decoration;
    decoration.labelText = label;
    return decoration;
}

// 0 to 99, and the stored order when it lies beyond.
QList<JqValueListItem> categoryOrderItems(int stored)
{
    QList<JqValueListItem> out;
    for (int i = 0; i <= 99; ++i) {
        out.append(JqValueListItem{QVariant(i), QString::number(i)});
    }
    // A stored order of 120 gives 101 items, 0 to 99 and then 120, so the list has an item
    // matching the draft's value; 99 or less adds nothing.
    if (stored > 99) {
        out.append(JqValueListItem{QVariant(stored), QString::number(stored)});
    }
    return out;
}

QLabel *categoryRequired(const QString &name, QWidget *parent)
{
    // Keeps its room while hidden, so nothing below moves when it is said.
    auto *label = new FieldSentenceLine(parent);
    label->setText(QStringLiteral("Obrigatório"));
    label->setObjectName(name);
    label->hide();
    return label;
}
} // namespace

CategoryFormDialog::CategoryFormDialog(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_draft(CategoryDraft::fromRow(row))
    , m_isNew(isNew)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("categoryFormDialog"));
    KivoStyle::apply(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(this);
    KivoStyle::setKind(card, KivoStyle::Kind::card);
    card->setMinimumWidth(520);
    card->setMaximumWidth(720);
    outer->addWidget(card, 0, Qt::AlignTop | Qt::AlignHCenter);
    outer->addStretch(1);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceL, KivoStyle::spaceXl, KivoStyle::spaceL);
    column->setSpacing(KivoStyle::spaceS);

    auto *title = new QLabel(isNew ? QStringLiteral("Nova categoria") : QStringLiteral("Categoria"), card);
    title->setObjectName(QStringLiteral("categoryTitle"));
    KivoStyle::setKind(title, KivoStyle::Kind::title);
    column->addWidget(title);

    auto caption = [card, column](const QString &text) {
        auto *label = new QLabel(text, card);
        KivoStyle::setKind(label, KivoStyle::Kind::help);
        column->addWidget(label);
    };
    caption(QStringLiteral("Código"));
    m_code = new QLineEdit(m_draft.code, card);
    m_code->setObjectName(QStringLiteral("categoryCode"));
    // The code can be typed only for a new category; for an existing one it is shown but fixed.
    m_code->setReadOnly(!isNew);
    column->addWidget(m_code);
    m_codeRequired = categoryRequired(QStringLiteral("categoryCodeRequired"), card);
    column->addWidget(m_codeRequired);
    caption(QStringLiteral("Descrição"));
    m_description = new QLineEdit(m_draft.description, card);
    m_description->setObjectName(QStringLiteral("categoryDescription"));
    column->addWidget(m_description);
    m_descriptionRequired = categoryRequired(QStringLiteral("categoryDescriptionRequired"), card);
    column->addWidget(m_descriptionRequired);
    // textChanged also fires when code sets the text, unlike textEdited, so the draft follows the
    // field either way.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.code = text; });
    connect(m_description, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_draft.description = text;
        m_descriptionRequired->hide(); // said again at the next GUARDAR if still so
    });

    // Created without items or a change handler; fillParents() supplies both, now and again when
    // the candidates arrive.
    m_parent = new JqValueList(categoryCaption(QStringLiteral("Pai")), QVariant(QString()), {}, {}, card);
    m_parent->setObjectName(QStringLiteral("categoryParent"));
    column->addWidget(m_parent);
    fillParents();

    // A value that isn't valid counts as 0, the order a new draft starts with.
    const JqValueList::OnChanged orderChanged = [this](const QVariant &value) {
        m_draft.order = value.isValid() ? value.toInt() : 0;
    };
    m_order = new JqValueList(categoryCaption(QStringLiteral("Ordem")), QVariant(m_draft.order), categoryOrderItems(m_draft.order),
                              orderChanged, card);
    m_order->setObjectName(QStringLiteral("categoryOrder"));
    column->addWidget(m_order);

    const JqValueList::OnChanged posChanged = [this](const QVariant &value) { m_draft.pos = value.isValid() && value.toBool(); };
    m_pos = new JqValueList(categoryCaption(QStringLiteral("POS")), QVariant(m_draft.pos),
                            {JqValueListItem{QVariant(true), QStringLiteral("Sim")}, JqValueListItem{QVariant(false), QStringLiteral("Não")}},
                            posChanged, card);
    m_pos->setObjectName(QStringLiteral("categoryPos"));
    column->addWidget(m_pos);

    m_active = new QCheckBox(QStringLiteral("Activo"), card);
    m_active->setObjectName(QStringLiteral("categoryActive"));
    m_active->setChecked(m_draft.active);
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) { m_draft.active = on; });
    column->addWidget(m_active);

    // The failure has a room of its own over the buttons, kept while empty: GUARDAR stays where
    // it was clicked when a sentence comes.
    m_failure = new FieldSentenceLine(card, 2);
    m_failure->setObjectName(QStringLiteral("categorySaveFailure"));
    m_failure->hide();
    column->addWidget(m_failure);
    auto *buttons = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("VOLTAR"), card);
    m_back->setObjectName(QStringLiteral("categoryBackButton"));
    KivoStyle::setKind(m_back, KivoStyle::Kind::outlinedButton);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    m_save = new QPushButton(QStringLiteral("GUARDAR"), card);
    m_save->setObjectName(QStringLiteral("categorySaveButton"));
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // The copy is taken once the controls are built. The guard compares whole drafts, so typing a
    // letter in the description and deleting it again leaves nothing unsaved.
    m_loaded = m_draft;
    m_guard = new UnsavedEditsGuard(this, [this] { return m_draft != m_loaded; });
    m_guard->setLeave([this] {
        if (m_callbacks.close) {
            m_callbacks.close();
        }
    });
    // "VOLTAR" goes through the guard, not straight to the close callback, so unsaved edits are
    // considered first. qOverload<>() picks the leave() without arguments, which connect()
    // couldn't choose by name alone.
    connect(m_back, &QPushButton::clicked, m_guard, qOverload<>(&UnsavedEditsGuard::leave));
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });

    // Started last, because loadParents() reads m_code and refills m_parent, and both must exist
    // by then.
    TaskRunner::run(this, loadParents());
}

// Rebuilds the list as "Sem pai", which carries an empty code, followed by the candidates, and
// selects the draft's parent if it is among them. With candidates A1 and B2 and a draft parent of
// B2, the list has three items and B2 is selected.
void CategoryFormDialog::fillParents()
{
    QList<JqValueListItem> items{JqValueListItem{QVariant(QString()), QStringLiteral("Sem pai")}};
    bool listed = false;
    for (const LookupValue &parent : std::as_const(m_parents)) {
        items.append(JqValueListItem{QVariant(parent.code), parent.label.isEmpty() ? QStringLiteral("Sem descrição") : parent.label});
        listed = listed || parent.code == m_draft.parent;
    }
    m_parent->setItems(items);
    // A parent missing from the list shows "Sem pai" but stays as loaded until one is chosen.
    m_parent->setInitialValue(QVariant(listed ? m_draft.parent : QString()));
    // The candidates can arrive while a save is running, when setSaving() has taken the handler
    // away. Putting it back here would let the draft's parent change before the save ends;
    // setSaving(false) restores it.
    if (!m_saving) {
        m_parent->setOnChanged([this](const QVariant &value) { m_draft.parent = value.isValid() ? value.toString() : QString(); });
    }
}

// Asks the lookup callback for the category rows, keeps those usable as parents and refills the
// list. parentsLoaded comes only after rows were received and the list refilled; an unset
// callback, a failed request or a destroyed dialog ends this without it.
QCoro::Task<void> CategoryFormDialog::loadParents()
{
    QPointer<CategoryFormDialog> self(this);
    // A local copy, so the callable stays alive in the coroutine even if the dialog and its
    // m_callbacks are destroyed during the wait.
    const std::function<QCoro::Task<Rows>(QString, QString)> lookup = m_callbacks.lookup;
    if (!lookup) {
        co_return;
    }
    Rows rows;
    try {
        QCoro::Task<Rows> request = lookup(QStringLiteral("Category.Query"), QString());
        rows = co_await std::move(request);
    } catch (...) {
        // Not reported: only "Sem pai" is offered.
        co_return;
    }
    // The dialog may be gone after the wait, so no member may be touched before this test.
    if (!self) {
        co_return;
    }
    // Leaves out the code now in the field, so a category isn't offered as its own parent. For a
    // new category that is whatever has been typed by the time the reply arrives.
    m_parents = CategoryDraft::parentsFrom(rows, m_code->text());
    fillParents();
    Q_EMIT parentsLoaded();
}

// Disables the buttons and the check box, and gives the three lists an empty handler so that they
// can't write into the draft during a save. m_saving also turns away a second save() and stops
// fillParents() from attaching its handler.
void CategoryFormDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_back->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_active->setEnabled(!saving);
    // These replace the handlers set in the constructor and in fillParents() from the first save
    // on, so a change to one must be made in both places.
    const auto parentChanged = [this](const QVariant &value) { m_draft.parent = value.isValid() ? value.toString() : QString(); };
    const auto orderChanged = [this](const QVariant &value) { m_draft.order = value.isValid() ? value.toInt() : 0; };
    const auto posChanged = [this](const QVariant &value) { m_draft.pos = value.isValid() && value.toBool(); };
    m_parent->setOnChanged(saving ? JqValueList::OnChanged() : JqValueList::OnChanged(parentChanged));
    m_order->setOnChanged(saving ? JqValueList::OnChanged() : JqValueList::OnChanged(orderChanged));
    m_pos->setOnChanged(saving ? JqValueList::OnChanged() : JqValueList::OnChanged(posChanged));
}

// saveEnded comes only when values were sent and the dialog still exists afterwards; a call
// refused by the checks, or made during another save, ends without it.
QCoro::Task<void> CategoryFormDialog::save()
{
    if (m_saving) {
        co_return;
    }
    // Spaces alone count as blank. Both fields are checked before returning, so one press can show
    // both sentences.
    const bool codeBlank = m_draft.code.trimmed().isEmpty();
    // The description as the back end keeps it: required, and no longer than its limit.
    const FieldRules::Checked description =
        FieldRules::text(m_draft.description, FieldRules::textLimit(QStringLiteral("Descricao")), true);
    m_codeRequired->setVisible(codeBlank);
    m_descriptionRequired->setText(description.refusal == u"fieldRequired" ? QStringLiteral("Obrigatório")
                                                                           : FieldRuleText::office(description));
    m_descriptionRequired->setVisible(!description.ok());
    if (codeBlank || !description.ok()) {
        co_return;
    }
    QPointer<CategoryFormDialog> self(this);
    const std::function<QCoro::Task<void>(Row)> saveValues = m_callbacks.save;
    Row values = m_draft.values();
    m_failure->hide();
    setSaving(true);
    QCoro::Task<CatalogEditorParts::Sent> sending = CatalogEditorParts::send(
        saveValues, std::move(values), QStringLiteral("Não é possível gravar a categoria nesta versão."));
    // The outcome arrives as an exception_ptr in the result, and null means saved. The form is
    // therefore enabled again on one path for success and failure.
    const std::exception_ptr failure = (co_await std::move(sending)).failure;
    if (!self) {
        co_return;
    }
    setSaving(false);
    if (failure) {
        m_failure->setText(OfficeFailureText::describe(failure));
        m_failure->show();
    }
    // Saved, or kept without an answer and offered again when the category opens: leaving loses
    // nothing of it, so nothing is asked.
    const QString code = m_draft.code.trimmed();
    // A success moves the copy forward. A failure does so only if the save may have been applied,
    // the kept callback is set and it accepts the entry; after any other failure the edits still
    // count as unsaved. The order of the tests matters, as it keeps an unset callback from being
    // called.
    if (!failure
        || (QuenzorActionId::mayHaveBeenApplied(failure) && m_callbacks.kept
            && m_callbacks.kept(QStringLiteral("Category.Save"), code, Row{{QStringLiteral("Categoria"), code}}))) {
        m_loaded = m_draft;
    }
    // Emitted last, so a listener finds isSaving() false and the guard's copy already settled.
    Q_EMIT saveEnded();
}
