/*
 * Runs the dialog that shows, edits or deletes one row, keeping the current texts in `m_values`
 * and the texts it was opened with in `m_args.fields`. Typing writes to `m_values` directly, while
 * code changes a field through `setText`, which keeps control and note in step. A choice empties
 * the fields that depend on it and starts a read, whose answer is used only if that choice still
 * stands. Saving and deleting both go through `runWrite`, which holds the dialog busy until the
 * outcome is known. Coroutines check that the dialog still exists before touching it after a wait.
 */
#include "entities/office/jq_entity_tab_dialog.h"

#include "controls/delete_confirm_dialog.h"
#include "controls/fit_width.h"
#include "controls/jq_value_list.h"
#include "core/client/quenzor_action_id.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "entities/office/entity_tab_chips.h"
#include "entities/office/entity_tab_picker.h"
#include "entities/office/jq_entity_tab_controls.h"
#include "entities/office/jq_entity_tab_pickers.h"
#include "entities/office/jq_entity_tab_rules.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QList<JqValueListItem> jqTabItems(const QList<LookupValue> &values)
{
    QList<JqValueListItem> out;
    out.reserve(values.size());
    for (const LookupValue &value : values) {
        out.append(JqValueListItem{value.code, value.label});
    }
    return out;
}

// Blank text becomes an invalid QVariant, meaning no choice: "  " gives no code, " PT " gives
// "PT".
QVariant jqTabCode(const QString &text)
{
    const QString code = text.trimmed();
    return code.isEmpty() ? QVariant() : QVariant(code);
}

} // namespace

// The initialisers after `m_args` read from it and not from `args`, which has been moved from by
// then. So `m_args` has to stay declared ahead of `m_values` and `m_lookups` in the class.
JqEntityTabDialog::JqEntityTabDialog(JqEntityTabDialogArgs args, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_args(std::move(args))
    , m_values(m_args.fields)
    , m_lookups(m_args.lookups)
{
    setObjectName(QStringLiteral("jqEntityTabDialog"));
    setWindowTitle(m_args.title);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen reported, an area of 1280 by 800 is assumed, and the height limit below
    // becomes 800 * 9 / 10 = 720.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    setFixedWidth(jqFitWidth(area.width(), 520, 32));
    setMaximumHeight(area.height() * 9 / 10);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceXl, KivoStyle::spaceL);
    outer->setSpacing(KivoStyle::spaceM);
    auto *title = new QLabel(m_args.title, this);
    title->setObjectName(QStringLiteral("jqEntityTabTitle"));
    KivoStyle::setKind(title, KivoStyle::Kind::title);
    outer->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *fieldColumn = new QVBoxLayout(body);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(KivoStyle::spaceS);
    // The pickers must exist before the loop below, because `field` builds the search fields
    // through them. They get a test to call instead of a flag, so they see the state of the
    // moment.
    m_pickers = new JqEntityTabPickers([this] { return alive() && !m_busy; }, this);
    // Typing a name forgets the code picked before it.
    connect(m_pickers, &JqEntityTabPickers::edited, this, [this](const QString &name) { setText(name, QString()); });
    connect(m_pickers, &JqEntityTabPickers::picked, this, &JqEntityTabDialog::applyPicked);
    // A name in `lockedFields` gets no control but stays in `m_values`, so it still goes out with
    // a save.
    for (const auto &[name, text] : m_args.fields) {
        Q_UNUSED(text)
        if (!m_args.lockedFields.contains(name)) {
            fieldColumn->addWidget(field(name));
        }
    }
    m_chips = new EntityTabChips(body);
    // A chip is a shortcut for typing: its text lands in "Valor" as if entered there, and a row
    // without that field ignores it.
    connect(m_chips, &EntityTabChips::chosen, this, [this](const QString &value) {
        if (!m_busy) {
            setText(QStringLiteral("Valor"), value);
        }
    });
    fieldColumn->addWidget(m_chips);
    if (m_args.title == u"Acesso" && m_args.readOnly) {
        auto *level = new QLabel(QStringLiteral("A alteração do nível aguarda uma operação oficial disponível no servidor."), body);
        level->setObjectName(QStringLiteral("jqEntityTabLevelNote"));
        level->setWordWrap(true);
        KivoStyle::setKind(level, KivoStyle::Kind::help);
        fieldColumn->addWidget(level);
    }
    fieldColumn->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // Above the buttons, outside the scroll area: what a press said is seen where it was pressed.
    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(QStringLiteral("jqEntityTabError"));
    m_errorLine->setWordWrap(true);
    KivoStyle::setKind(m_errorLine, KivoStyle::Kind::errorText);
    m_errorLine->hide();
    outer->addWidget(m_errorLine);

    const JqEntityTabControls::Buttons buttons = JqEntityTabControls::buttonRow(m_args.canDelete, !m_args.readOnly, this);
    m_delete = buttons.remove;
    m_close = buttons.close;
    m_save = buttons.save;
    m_saveBusy = buttons.saveBusy;
    if (m_delete) {
        connect(m_delete, &QPushButton::clicked, this, [this] { TaskRunner::run(this, remove()); });
    }
    // "Fechar", Esc, the window's close and a click outside ask before changed fields are dropped.
    m_opened = m_values;
    m_guard = new UnsavedEditsGuard(this, [this] { return hasUnsavedEdits(); });
    connect(m_close, &QPushButton::clicked, this, [this] { m_guard->leave(); });
    if (m_save) {
        connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });
    }
    outer->addLayout(buttons.row);
    KivoStyle::apply(this);

    // The row may open with a variable already set, so its values are read at once and not only
    // after a choice.
    if (m_args.variableValues) {
        TaskRunner::run(this, loadVariableValues());
    }
}

JqEntityTabDialog::~JqEntityTabDialog() = default;

// Compares the texts exactly. A field changed and then typed back to its first text counts as
// unchanged, while one added space counts as an edit. Both rows hold the same names, since
// `setText` refuses unknown ones and the text handlers only write names taken from the opened row.
bool JqEntityTabDialog::hasUnsavedEdits() const
{
    // While a write runs the dialog cannot be left anyway; once it is done nothing is lost.
    if (m_args.readOnly || m_busy || !alive()) {
        return false;
    }
    for (const auto &[name, text] : m_values) {
        if (text != m_opened.value(name)) {
            return true;
        }
    }
    return false;
}

// The rule gets "Data" as the row was opened, not as it is now, so typing in that field cannot
// lock or unlock others halfway through an edit.
bool JqEntityTabDialog::isLocked(const QString &field) const
{
    return JqEntityTabRules::locked(field, m_args.readOnly, m_args.fields.value(QStringLiteral("Data")));
}

// The order of the tests decides the control: the file name first, then the two search fields,
// then a list if the field has lookups, and plain text for the rest. A search field whose search
// callback was not given falls through to a list or a text input.
QWidget *JqEntityTabDialog::field(const QString &name)
{
    if (name == u"Nome_Ficheiro") {
        const JqEntityTabControls::Built built = JqEntityTabControls::fileField(name, m_values.value(name), this);
        m_controls.insert(name, built.control);
        return built.box;
    }
    const QString named = m_args.fields.value(QStringLiteral("Descricao"));
    if (name == u"Relacionado" && m_args.relatedSearch) {
        // The picker is given the stored description to show, while the code it stands for stays
        // in `m_values`.
        EntityTabPicker *picker = m_pickers->build(name, m_args.relatedSearch, named, this);
        m_controls.insert(name, picker);
        return picker;
    }
    if (name == u"Referencia" && m_args.referenceSearch) {
        EntityTabPicker *picker = m_pickers->build(name, m_args.referenceSearch, named, this);
        picker->setLocked(referenceLocked());
        m_controls.insert(name, picker);
        return picker;
    }
    if (m_lookups.contains(name)) {
        return valueList(name);
    }
    return textInput(name);
}

// The handlers write each keystroke into `m_values`, so a save needs no pass over the controls.
// The numeric keyboard hint is for price fields only, and only under the title "Preço".
QWidget *JqEntityTabDialog::textInput(const QString &name)
{
    const bool number = m_args.title == u"Preço" && JqEntityTabRules::priceNumberFields().contains(name);
    const JqEntityTabControls::Built built =
        JqEntityTabControls::textInput({name, m_values.value(name), isLocked(name), number}, this);
    if (auto *notes = qobject_cast<QPlainTextEdit *>(built.control)) {
        connect(notes, &QPlainTextEdit::textChanged, this, [this, name, notes] {
            m_values.insert(name, notes->toPlainText());
            refreshNote(name);
        });
    } else if (auto *line = qobject_cast<QLineEdit *>(built.control)) {
        connect(line, &QLineEdit::textChanged, this, [this, name](const QString &text) {
            m_values.insert(name, text);
            refreshNote(name);
        });
    }
    m_controls.insert(name, built.control);
    if (built.note) {
        m_notes.insert(name, built.note);
    }
    return built.box;
}

// The control has to be in `m_controls` before `refreshList`, which finds it there and gives it
// its items, its value and, when it may be chosen from, its callback.
QWidget *JqEntityTabDialog::valueList(const QString &name)
{
    const JqEntityTabControls::Built built = JqEntityTabControls::valueList(name, isLocked(name), this);
    m_controls.insert(name, built.control);
    if (built.note) {
        m_notes.insert(name, built.note);
    }
    refreshList(name);
    return built.box;
}

// Looks at "Data" as opened: blank or only spaces means a new price, whose article can still be
// picked unless a write is running.
bool JqEntityTabDialog::referenceLocked() const
{
    // A stored price keeps its article.
    return m_busy || !m_args.fields.value(QStringLiteral("Data")).trimmed().isEmpty();
}

// Asks `isHidden` and not `isVisible`: the latter is also false while the dialog itself is not on
// screen, which would make a set note read as empty.
QString JqEntityTabDialog::note(const QString &field) const
{
    const QLabel *label = m_notes.value(field);
    return label && !label->isHidden() ? label->text() : QString();
}

// A field the row does not have is ignored, so callers can clear dependent fields without testing
// for them. Signals are blocked because the text handler would store the same value again; that is
// also why the note is refreshed by hand at the end.
void JqEntityTabDialog::setText(const QString &field, const QString &text)
{
    if (!m_values.contains(field)) {
        return;
    }
    m_values.insert(field, text);
    QWidget *control = m_controls.value(field);
    if (auto *line = qobject_cast<QLineEdit *>(control)) {
        const QSignalBlocker blocker(line);
        line->setText(text);
    } else if (auto *notes = qobject_cast<QPlainTextEdit *>(control)) {
        const QSignalBlocker blocker(notes);
        notes->setPlainText(text);
    } else if (qobject_cast<JqValueList *>(control)) {
        refreshList(field);
    }
    refreshNote(field);
}

// Replaces the choices only. The code in `m_values` stays, so a caller that wants it gone clears
// it first.
void JqEntityTabDialog::setList(const QString &field, QList<LookupValue> items)
{
    m_lookups.insert(field, std::move(items));
    refreshList(field);
}

void JqEntityTabDialog::refreshList(const QString &field)
{
    auto *list = qobject_cast<JqValueList *>(m_controls.value(field));
    if (!list) {
        return;
    }
    const QString text = m_values.value(field);
    list->setItems(jqTabItems(lookupWithCurrent(m_lookups.value(field), text)));
    list->setInitialValue(jqTabCode(text));
    list->reset();
    // The callback is swapped only when the list turns on or off: it may be the one running.
    const bool choosable = !isLocked(field) && !m_busy;
    // The first call finds no entry and goes on to set the callback. Later a new set of items
    // leaves it alone, while a write swaps it twice: off when the dialog turns busy, on again
    // afterwards.
    if (m_choosable.contains(field) && m_choosable.value(field) == choosable) {
        return;
    }
    m_choosable.insert(field, choosable);
    if (choosable) {
        // An invalid value is a cleared choice and is passed on as empty text.
        list->setOnChanged([this, field](const QVariant &value) {
            choose(field, value.isValid() ? value.toString() : QString());
        });
    } else {
        list->setOnChanged({});
    }
}

// The note needs three things: an existing row, a text in the field when it was opened, and
// nothing but blanks in it now. A field opened with "Lisboa" and emptied shows it; one that was
// blank from the start does not.
void JqEntityTabDialog::refreshNote(const QString &field)
{
    QLabel *label = m_notes.value(field);
    if (!label) {
        return;
    }
    // Blanks are never sent: an emptied field keeps its value on the server.
    const bool kept = m_args.existing && !m_args.fields.value(field).trimmed().isEmpty()
        && m_values.value(field).trimmed().isEmpty();
    label->setText(kept ? QStringLiteral("Campo vazio: o servidor mantém o valor anterior.") : QString());
    label->setVisible(kept);
}

// No value hides the line. The colour is set on each call, so a real error after a notice does not
// keep the quieter one.
void JqEntityTabDialog::setError(std::optional<QString> error, bool notice)
{
    m_error = std::move(error);
    // A write kept for its answer is no error: it is said in the quieter colour.
    KivoStyle::setKind(m_errorLine, notice ? KivoStyle::Kind::help : KivoStyle::Kind::errorText);
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

void JqEntityTabDialog::setBusy(bool busy)
{
    // Set before anything below, because `refreshList` and `referenceLocked` read it.
    m_busy = busy;
    for (QPushButton *button : {m_delete, m_close, m_save}) {
        if (button) {
            button->setEnabled(!busy);
        }
    }
    if (m_save) {
        // The caption makes way for the spinner, which exists whenever the save button does.
        m_save->setText(busy ? QString() : QStringLiteral("Gravar"));
        m_saveBusy->setVisible(busy);
    }
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const bool locked = isLocked(it.key()) || busy;
        // The file name is left out because it is read-only for good; going through here would
        // open it for typing after a write if its rule does not lock it.
        if (auto *line = qobject_cast<QLineEdit *>(it.value()); line && it.key() != u"Nome_Ficheiro") {
            line->setReadOnly(locked);
        } else if (auto *notes = qobject_cast<QPlainTextEdit *>(it.value())) {
            notes->setReadOnly(locked);
        } else if (qobject_cast<JqValueList *>(it.value())) {
            refreshList(it.key());
        }
    }
    m_pickers->setBusy(busy, referenceLocked());
    m_chips->setBusy(busy);
}

// Stores the choice first and then handles what hangs on it. Dependent texts are emptied before
// their lists, so the rebuilt list is not handed the old code as its current one. A choice is
// dropped while a write runs, on a locked field, or on a field without lookups.
void JqEntityTabDialog::choose(const QString &chosenField, const QString &chosenCode)
{
    // Copies: the caller's texts may belong to a list rebuilt below.
    const QString field = chosenField;
    const QString code = chosenCode;
    if (m_busy || !alive() || isLocked(field) || !m_lookups.contains(field)) {
        return;
    }
    setText(field, code);
    if (field == u"Marca" && m_args.brandModels) {
        setText(QStringLiteral("Codigo_MM"), QString());
        setList(QStringLiteral("Codigo_MM"), {});
        TaskRunner::run(this, loadModels(code));
    } else if (field == u"Variavel" && m_args.variableValues) {
        setText(QStringLiteral("Valor"), QString());
        TaskRunner::run(this, loadVariableValues());
    } else if (field == u"Pais") {
        for (const QString &dependent : {QStringLiteral("Estado"), QStringLiteral("Municipio")}) {
            setText(dependent, QString());
            // A dependent that has no list of its own at this point only has its text cleared.
            if (m_lookups.contains(dependent)) {
                setList(dependent, {});
            }
        }
        // Only the states are read here. The cities wait until a state is chosen, as they need
        // both codes.
        TaskRunner::run(this, loadStates(code));
    } else if (field == u"Estado") {
        setText(QStringLiteral("Municipio"), QString());
        if (m_lookups.contains(QStringLiteral("Municipio"))) {
            setList(QStringLiteral("Municipio"), {});
        }
        TaskRunner::run(this, loadCities(m_values.value(QStringLiteral("Pais")).trimmed(), code));
    }
}

// Fills the states of `country`. If the clerk picks "PT" and then "ES", a late answer for "PT" no
// longer matches "Pais" and is dropped. A failed read leaves the list empty and shows no message.
QCoro::Task<void> JqEntityTabDialog::loadStates(QString country)
{
    if (!m_args.addressStates) {
        co_return;
    }
    // The dialog can be deleted while the read is awaited. This pointer then turns null, and it
    // must be tested before any member is used, `alive` included.
    QPointer<JqEntityTabDialog> self(this);
    QList<LookupValue> items;
    try {
        QCoro::Task<QList<LookupValue>> read = m_args.addressStates(country);
        items = co_await std::move(read);
    } catch (...) {
        // The list stays empty; the field can still be saved blank.
    }
    if (self && alive() && m_values.value(QStringLiteral("Pais")) == country) {
        setList(QStringLiteral("Estado"), std::move(items));
    }
}

QCoro::Task<void> JqEntityTabDialog::loadCities(QString country, QString state)
{
    if (!m_args.addressCities) {
        co_return;
    }
    QPointer<JqEntityTabDialog> self(this);
    QList<LookupValue> items;
    try {
        QCoro::Task<QList<LookupValue>> read = m_args.addressCities(country, state);
        items = co_await std::move(read);
    } catch (...) {
        // As for the states.
    }
    // Both codes must still stand. "Pais" is trimmed here because `choose` trimmed it before
    // passing it on; "Estado" is compared as it was stored.
    if (self && alive() && m_values.value(QStringLiteral("Pais")).trimmed() == country
        && m_values.value(QStringLiteral("Estado")) == state) {
        setList(QStringLiteral("Municipio"), std::move(items));
    }
}

// Fills the models of `brand`. Unlike the address reads, a failure is told in the error line.
QCoro::Task<void> JqEntityTabDialog::loadModels(QString brand)
{
    if (!m_args.brandModels) {
        co_return;
    }
    QPointer<JqEntityTabDialog> self(this);
    QList<LookupValue> items;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<LookupValue>> read = m_args.brandModels(brand);
        items = co_await std::move(read);
    } catch (...) {
        // Held until the dialog is known to be there, since showing it needs the error label.
        failure = std::current_exception();
    }
    if (!self || !alive()) {
        co_return;
    }
    if (failure) {
        setError(OfficeFailureText::describe(failure));
    } else if (m_values.value(QStringLiteral("Marca")) == brand) {
        setList(QStringLiteral("Codigo_MM"), std::move(items));
    }
}

// Takes the variable from `m_values` itself, so it serves both the opening and a new choice;
// `choose` must therefore store the new code before starting it. The answer is used only if the
// variable is still the same one.
QCoro::Task<void> JqEntityTabDialog::loadVariableValues()
{
    if (!m_args.variableValues) {
        co_return;
    }
    QPointer<JqEntityTabDialog> self(this);
    const QString variable = m_values.value(QStringLiteral("Variavel"));
    QStringList values;
    std::exception_ptr failure;
    try {
        QCoro::Task<QStringList> read = m_args.variableValues(variable);
        values = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !alive()) {
        co_return;
    }
    if (failure) {
        setError(OfficeFailureText::describe(failure));
    } else if (m_values.value(QStringLiteral("Variavel")) == variable) {
        m_chips->setValues(std::move(values));
    }
}

// Does nothing when the row has no such picker, as is the case without a search callback.
void JqEntityTabDialog::scheduleRelatedSearch(const QString &text)
{
    if (EntityTabPicker *picker = m_pickers->related()) {
        picker->schedule(text);
    }
}

// Not a coroutine itself: it hands on the pickers' task, which the caller awaits.
QCoro::Task<void> JqEntityTabDialog::pickRelated()
{
    return m_pickers->pickRelated();
}

void JqEntityTabDialog::scheduleReferenceSearch(const QString &text)
{
    if (EntityTabPicker *picker = m_pickers->reference()) {
        picker->schedule(text);
    }
}

QCoro::Task<void> JqEntityTabDialog::pickReference()
{
    return m_pickers->pickReference();
}

// The code goes into the picked field and the readable name into "Descricao". The picker then
// shows a name again: the picked one for "Relacionado", whatever "Descricao" now holds for
// "Referencia".
void JqEntityTabDialog::applyPicked(const QString &field, const QString &code, const QString &name)
{
    if (!alive()) {
        return;
    }
    setText(field, code);
    setText(QStringLiteral("Descricao"), name);
    EntityTabPicker *picker = field == u"Relacionado" ? m_pickers->related() : m_pickers->reference();
    // The pointer is not tested, so `picked` may only be raised for a picker that has been built.
    picker->setText(field == u"Relacionado" ? name : m_values.value(QStringLiteral("Descricao")));
}

QCoro::Task<void> JqEntityTabDialog::save()
{
    if (m_busy || !alive() || m_args.readOnly) {
        co_return;
    }
    // The check works on a copy that it may rewrite. Only the price numbers are taken back from
    // it, and they have to be, because `runWrite` sends `m_values` and not this copy.
    Row checked = m_values;
    const std::optional<QString> failure = JqEntityTabRules::check(m_args.title, checked);
    // Price numbers already read are shown as they will be sent, even when a later one fails.
    for (const QString &number : JqEntityTabRules::priceNumberFields()) {
        if (checked.value(number) != m_values.value(number)) {
            setText(number, checked.value(number));
        }
    }
    if (failure) {
        setError(OfficeFailureText::localize(*failure, QStringLiteral("INVALID_REQUEST")));
        co_return;
    }
    QPointer<JqEntityTabDialog> self(this);
    // Clears the last message before the write, so that an old refusal does not stand beside a
    // running save.
    setError(std::nullopt);
    QCoro::Task<WriteOutcome> saving = runWrite(false);
    const WriteOutcome outcome = co_await std::move(saving);
    if (!self || !alive()) {
        co_return;
    }
    // At most one of `refused` and `done` is set. With neither, the dialog stays open and says
    // nothing.
    if (outcome.refused) {
        setError(outcome.refused, outcome.kept);
    }
    if (outcome.done) {
        finish();
    }
}

// Asks first, then deletes through the same path as a save. A refusal appears in a snack bar
// instead of the error line.
QCoro::Task<void> JqEntityTabDialog::remove()
{
    if (m_busy || !alive() || !m_args.canDelete) {
        co_return;
    }
    QPointer<JqEntityTabDialog> self(this);
    const QString heading = QStringLiteral("Eliminar registo?");
    // The title is put in lower case within the sentence: "Preço" gives "Confirma a eliminação de
    // preço?".
    const QString question = QStringLiteral("Confirma a eliminação de ") + m_args.title.toLower() + QLatin1Char('?');
    QCoro::Task<bool> asking = DeleteConfirmDialog::ask(this, heading, question);
    const bool confirmed = co_await std::move(asking);
    // All is tested again, since the dialog may have closed or a write may have started while the
    // question was open.
    if (!confirmed || !self || !alive() || m_busy) {
        co_return;
    }
    QCoro::Task<WriteOutcome> deleting = runWrite(true);
    const WriteOutcome outcome = co_await std::move(deleting);
    if (!self || !alive()) {
        co_return;
    }
    if (outcome.refused) {
        SnackBar::show(this, *outcome.refused);
    }
    if (outcome.done) {
        finish();
    }
}

// Turns the result of a write into an outcome and does not throw for a failed one. Busy is set
// before the callback is called, so a second press finds `m_busy` and returns. The outcome lives
// in the coroutine, so it is still returned when the dialog has gone in the meantime.
QCoro::Task<JqEntityTabDialog::WriteOutcome> JqEntityTabDialog::runWrite(bool remove)
{
    QPointer<JqEntityTabDialog> self(this);
    setBusy(true);
    WriteOutcome outcome;
    try {
        QCoro::Task<void> writing = remove ? m_args.onDelete() : m_args.onSave(m_values);
        co_await std::move(writing);
        outcome.done = true;
    } catch (const QuenzorException &failure) {
        outcome.refused = OfficeFailureText::describe(std::current_exception());
        // Marks a write that may have taken effect without an answer, which `save` shows as a
        // notice. A failure flagged `fromServer` is never marked so.
        outcome.kept = !failure.fromServer && QuenzorActionId::mayHaveBeenApplied(failure);
    } catch (...) {
        // Not a refusal the operator can act on: the dialog stays as it was.
    }
    if (self && alive()) {
        setBusy(false);
    }
    co_return outcome;
}

// QDialog brings Esc here as well, so this test also covers the keyboard.
void JqEntityTabDialog::reject()
{
    // A write under way decides the outcome; dismissing now would hide it.
    if (m_busy) {
        return;
    }
    stop();
    QDialog::reject();
}

// Comes before either way of closing, in `reject` and in `finish`, so that the pickers are
// cancelled while the dialog still exists.
void JqEntityTabDialog::stop()
{
    m_finished = true;
    m_pickers->cancel();
}

// Ends the dialog as done. The popped `true` and `accept` are the two forms of the same answer,
// and `run` turns either into true.
void JqEntityTabDialog::finish()
{
    stop();
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(true));
    } else {
        accept();
    }
}

// Opens the dialog and waits for it: true after a save or delete that went through, false when it
// was dismissed. A route that ends without a result counts as dismissed.
QCoro::Task<bool> JqEntityTabDialog::run(QWidget *context, JqEntityTabDialogArgs args)
{
    auto *dialog = new JqEntityTabDialog(std::move(args), context ? context->window() : nullptr);
    if (Navigator *navigator = Navigator::of(context)) {
        const RouteResult result = co_await navigator->showDialog(dialog);
        co_return result && result->toBool();
    }
    // The parent window can delete the dialog during the wait, so it is released only if it is
    // still there. `deleteLater` is used because the call that closed it may still be running.
    QPointer<JqEntityTabDialog> guard(dialog);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    if (guard) {
        guard->deleteLater();
    }
    co_return outcome == QDialog::Accepted;
}

QStringList JqEntityTabDialog::variableValues() const
{
    return m_chips->values();
}

EntityTabPicker *JqEntityTabDialog::relatedPicker() const
{
    return m_pickers->related();
}

EntityTabPicker *JqEntityTabDialog::referencePicker() const
{
    return m_pickers->reference();
}
