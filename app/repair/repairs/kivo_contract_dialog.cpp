/*
 * Builds a form from a contract's fields and keeps what is typed in one map of values by field
 * name. Editors write into that map through setValue, which also renews the series list and the
 * messages on show. A record read or a look-up list arriving goes the other way, from the map into
 * the widgets, with their signals blocked so that nothing echoes back. Look-up lists come one by
 * one after the form is built, and their rows are kept so a box can be refilled without asking
 * again. Saves and the opening read share one busy state, which disables the inputs and, except
 * for a plain read, refuses closing.
 */
#include "repair/repairs/kivo_contract_dialog.h"

#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "platform/ui/elided_combo_box.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "platform/ui/wheel_guard.h"
#include "repair/records/kivo_contract_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace KivoContractDialogParts {
constexpr int inputWidth = 280;
constexpr int inputGap = 16;
using Form = KivoContractForm::Input;

QString objectNameFor(const QString &name)
{
    return QStringLiteral("kivoField_") + name;
}

} // namespace KivoContractDialogParts


// m_outbox is worked out from m_args, not from the args already moved away. That holds because the
// class declares m_args before m_outbox and members are initialised in that order; swapping the
// declarations would read an empty struct.
KivoContractDialog::KivoContractDialog(KivoContractDialogArgs args, QWidget *parent)
    : QDialog(parent)
    , m_args(std::move(args))
    , m_outbox(outboxOf(m_args))
{
    using namespace KivoContractDialogParts;
    setObjectName(QStringLiteral("kivoContractDialog"));
    setWindowTitle(m_args.title);
    setMaximumWidth(960);
    KivoStyle::apply(this);
    m_values = KivoContractForm::initialValues(m_args.contract, m_args.values);
    // The stamp given by the caller is only the first one: takeRecord replaces it with the stamp
    // of the record it reads, and save with the one in each answer.
    m_stamp = m_args.values.value(KivoContractForm::stampField());
    // Runs before the buttons and the first message are made, since m_earlier and m_held decide
    // below which of them appear.
    takeKept();
    // Copied after takeKept, which may lay the values of a kept write over m_values. Taken
    // earlier, those values would count as edits and leaving an untouched form would ask about
    // them.
    m_opened = m_values;
    // Esc, the close icon, "Cancelar", a click beside it and the window's close all ask before
    // typed values are thrown away; a running save refuses them all anyway.
    m_guard = new UnsavedEditsGuard(this, [this] { return !m_saving && hasEdits(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceL, KivoStyle::spaceXl, KivoStyle::spaceL);
    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(m_args.title, this);
    // Keeps a title that contains markup characters as written, where the label would otherwise
    // guess at rich text.
    title->setTextFormat(Qt::PlainText);
    KivoStyle::setKind(title, KivoStyle::Kind::title);
    heading->addWidget(title, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("kivoContractClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("Fechar"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] { m_guard->leave(); });
    heading->addWidget(m_close);
    layout->addLayout(heading);

    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("kivoContractBusy"));
    // A range from 0 to 0 makes Qt show a bar that moves without a percentage, as the length of a
    // request is not known.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    m_busy->hide();
    layout->addWidget(m_busy);
    // Two lines kept for the reason, so the buttons under it stay where they were clicked.
    // A refused change names each stored value beside the typed one: room for them all.
    m_errorLabel = new FieldSentenceLine(this, 6);
    m_errorLabel->setObjectName(QStringLiteral("kivoContractError"));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("kivoContractCancel"));
    // Push buttons in a QDialog are auto-default, so Enter in a line edit would click one of them.
    // It is turned off for every push button here, and Enter in a field neither leaves nor saves.
    m_cancel->setAutoDefault(false);
    KivoStyle::setKind(m_cancel, KivoStyle::Kind::textButton);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_guard->leave(); });
    buttons->addWidget(m_cancel);

    // Without a usable contract the constructor ends here, with the sentence and "Cancelar" alone.
    // m_grid, m_save and m_confirmEarlier stay null, which is why placeInputs and setSaving test
    // them, and no list or record is asked for.
    if (!m_args.contract.usable) {
        auto *unavailable = new QLabel(QStringLiteral("Este formulário não está disponível: a aplicação não tem a "
                                                      "descrição dos seus campos."),
                                       this);
        unavailable->setObjectName(QStringLiteral("kivoContractUnavailable"));
        unavailable->setWordWrap(true);
        layout->addWidget(unavailable);
        layout->addLayout(buttons);
        resize(520, sizeHint().height());
        return;
    }

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_form = new QWidget(scroll);
    m_grid = new QGridLayout(m_form);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(inputGap);
    m_grid->setVerticalSpacing(inputGap);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(m_form);
    layout->addWidget(scroll, 1);
    buildForm();

    // The label is also quoted in the messages, here and in settleHeld, through m_save->text(), so
    // the sentences follow whichever word the button carries.
    m_save = new QPushButton(m_args.operation == u"Email.Send" ? QStringLiteral("Enviar") : QStringLiteral("Guardar"),
                             this);
    m_save->setObjectName(QStringLiteral("kivoContractSave"));
    m_save->setAutoDefault(false);
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });
    // takeKept fills m_earlier only for a create, so a form that changes a record never gets this
    // button. Index 1 puts it after the stretch and before "Cancelar".
    if (!m_earlier.isEmpty()) {
        m_confirmEarlier = new QPushButton(QStringLiteral("Confirmar só a anterior"), this);
        m_confirmEarlier->setObjectName(QStringLiteral("kivoContractConfirmEarlier"));
        m_confirmEarlier->setAutoDefault(false);
        KivoStyle::setKind(m_confirmEarlier, KivoStyle::Kind::textButton);
        connect(m_confirmEarlier, &QPushButton::clicked, this, [this] { TaskRunner::run(this, confirmEarlierOnly()); });
        buttons->insertWidget(1, m_confirmEarlier);
    }
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    // The width is 896 plus the two margins, and placeInputs takes the margins and the same 24 off
    // again. That leaves 872, and (872 + 16) / 296 is exactly 3 columns; one pixel less gives 2,
    // so both places must change together.
    resize(3 * inputWidth + 2 * inputGap + 2 * KivoStyle::spaceXl + 24, 620);
    // Three cases: this form's own write held from before, an earlier create waiting, or a held
    // change of a record that can be read. The last says nothing here, because openRecord settles
    // it and reports the outcome itself.
    if (m_held && !m_heldEarlier) {
        showError(QStringLiteral("Esta gravação ficou sem resposta e pode já estar feita. \"%1\" confirma-a sem a "
                                 "repetir.")
                      .arg(m_save->text()));
    } else if (!m_earlier.isEmpty()) {
        showError(QStringLiteral("Uma gravação anterior deste tipo ficou sem resposta e pode já estar feita%1. Ao "
                                 "gravar, é confirmada primeiro tal como foi, sem se repetir; este formulário faz outro "
                                 "registo.")
                      .arg(earlierName(m_earlier.constFirst())));
    }
    // Started last, since both tasks use the widgets made above. They overlap, and either may
    // finish first: fillLookup selects by the code in m_values, and showValues selects again once
    // the record is in.
    TaskRunner::run(this, loadLookups());
    // A change shows its record as stored, read now, with the stamp it was read with.
    if (!KivoContractForm::readOperationOf(m_args.operation).isEmpty()) {
        TaskRunner::run(this, openRecord());
    }
}

// With no context, or no navigator found from it, nothing is shown and the task ends at once
// without an error. The arguments are taken by value so that the coroutine owns them while it
// waits.
QCoro::Task<void> KivoContractDialog::open(QWidget *context, KivoContractDialogArgs args)
{
    QPointer<QWidget> alive(context);
    Navigator *navigator = alive ? Navigator::of(alive) : nullptr;
    if (!navigator) {
        co_return;
    }
    // A click beside it closes it like "Cancelar"; while saving the dialog refuses, as for Esc.
    co_await navigator->showDialog(new KivoContractDialog(std::move(args)), DialogOptions{true});
}

void KivoContractDialog::buildForm()
{
    using namespace KivoContractDialogParts;
    for (const KivoContractField &field : std::as_const(m_args.contract.fields)) {
        // A hidden field gets no input, so checkInputs never looks at it and no message can appear
        // for it. Its value stays in m_values and is handed to requestFields with the others.
        if (KivoContractForm::inputFor(field, m_args.hidden) == Form::hidden) {
            continue;
        }
        Input input;
        input.field = field;
        input.box = new QWidget(m_form);
        input.box->setFixedWidth(inputWidth);
        auto *box = new QVBoxLayout(input.box);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(KivoStyle::spaceXs);
        if (!KivoContractForm::isCheckBox(field.name)) {
            auto *caption = new QLabel(field.label, input.box);
            caption->setTextFormat(Qt::PlainText);
            box->addWidget(caption);
        }
        input.editor = buildEditor(field, input.box);
        box->addWidget(input.editor);
        // Two lines kept under every input, wrapped at words: a sentence is read whole and
        // nothing below it moves when it comes or goes.
        input.message = new FieldSentenceLine(input.box, 2);
        input.message->setObjectName(QStringLiteral("kivoMessage_") + field.name);
        input.message->hide();
        box->addWidget(input.message);
        box->addStretch(1);
        m_inputs.append(input);
    }
    placeInputs();
}

// Each editor starts from m_values and is connected only after that, so building the form is not
// taken for typing. The handlers capture the name by value because they outlive this call. Look-up
// boxes are returned empty; fillLookup gives them their rows and their selection.
QWidget *KivoContractDialog::buildEditor(const KivoContractField &field, QWidget *parent)
{
    using namespace KivoContractDialogParts;
    const QString name = field.name;
    const QString value = m_values.value(name);
    switch (KivoContractForm::inputFor(field, m_args.hidden)) {
    case Form::checkBox: {
        auto *check = new QCheckBox(field.label, parent);
        check->setObjectName(objectNameFor(name));
        // Whatever is not exactly "true" shows as unticked, and m_values keeps the original text
        // until the box is clicked.
        check->setChecked(value == u"true");
        connect(check, &QCheckBox::toggled, this, [this, name](bool on) {
            setValue(name, on ? QStringLiteral("true") : QStringLiteral("false"));
        });
        return check;
    }
    case Form::lookup: {
        // A series names every type it serves: what its box cannot hold ends in "…", whole in the tooltip.
        auto *combo = new ElidedComboBox(parent);
        combo->setObjectName(objectNameFor(name));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(10);
        WheelGuard::install(combo);
        // activated comes from the user's choice and not from setCurrentIndex, so refilling the
        // box in code does not write a value.
        connect(combo, &QComboBox::activated, this,
                [this, name, combo](int index) { setValue(name, combo->itemData(index).toString()); });
        if (name == u"Entidade") {
            // Hundreds of customers, names repeated: found by any part of name, code or tax id.
            combo->setEditable(true);
            // Enter on unknown text would otherwise add it to the list as an item that carries no
            // code.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->lineEdit()->setPlaceholderText(QStringLiteral("Nome, código ou NIF"));
            combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
            combo->completer()->setFilterMode(Qt::MatchContains);
            combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
            connect(combo, &QComboBox::currentIndexChanged, this, [this, name, combo](int index) {
                setValue(name, index < 0 ? QString() : combo->itemData(index).toString());
            });
            // findText wants the whole text in the same case, although the popup matches any part
            // in any case. With an item "Silva", typing "sil" offers it but stores an empty value
            // until it is picked or typed in full.
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, name, combo](const QString &text) {
                // Typed text that names no customer chooses none.
                const int index = combo->findText(text);
                setValue(name, index < 0 ? QString() : combo->itemData(index).toString());
            });
        }
        return combo;
    }
    default:
        break;
    }
    if (KivoContractForm::isLongText(name)) {
        auto *edit = new QPlainTextEdit(value, parent);
        edit->setObjectName(objectNameFor(name));
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 16);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, name, edit] { setValue(name, edit->toPlainText()); });
        return edit;
    }
    auto *edit = new QLineEdit(value, parent);
    edit->setObjectName(objectNameFor(name));
    if (KivoContractForm::isDate(name)) {
        edit->setPlaceholderText(QStringLiteral("AAAA-MM-DD"));
    }
    if (KivoContractForm::isNumericType(field.type)) {
        // Only a hint for on-screen keyboards: any text can still be typed and reaches m_values
        // unchanged, to be judged by messageFor.
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    if (KivoContractForm::isSecret(name)) {
        edit->setEchoMode(QLineEdit::Password);
    }
    connect(edit, &QLineEdit::textChanged, this, [this, name](const QString &text) { setValue(name, text); });
    return edit;
}

void KivoContractDialog::showValues()
{
    for (const Input &input : std::as_const(m_inputs)) {
        const QString value = m_values.value(input.field.name);
        // Without this, a code missing from the loaded list would move the "Entidade" box to index
        // -1, and its handler would empty the very value being shown.
        const QSignalBlocker blocker(input.editor);
        if (auto *check = qobject_cast<QCheckBox *>(input.editor)) {
            check->setChecked(value == u"true");
        } else if (auto *combo = qobject_cast<QComboBox *>(input.editor)) {
            // findData gives -1 while the list has not come yet, so the box looks empty. The code
            // is still in m_values and fillLookup selects it when the rows arrive.
            combo->setCurrentIndex(combo->findData(value));
            combo->setToolTip(combo->currentText());
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(input.editor)) {
            text->setPlainText(value);
        } else if (auto *line = qobject_cast<QLineEdit *>(input.editor)) {
            line->setText(value);
        }
    }
}

// Rebuilds one box from the rows already fetched, cut down by offeredRows to what suits the
// current values. It never changes m_values.
void KivoContractDialog::fillLookup(const QString &name)
{
    for (const Input &input : std::as_const(m_inputs)) {
        auto *combo = qobject_cast<QComboBox *>(input.editor);
        if (input.field.name != name || !combo) {
            continue;
        }
        // clear() drops the selection, and the "Entidade" handler would then store an empty value
        // before the loop below compares the codes with it.
        const QSignalBlocker blocker(combo);
        combo->clear();
        int current = -1;
        for (const Row &row : KivoContractForm::offeredRows(name, m_lookupRows.value(name), m_values)) {
            const QString code = row.value(QStringLiteral("Codigo"));
            combo->addItem(KivoContractForm::lookupText(name, row), code);
            // The first row with the code wins when codes repeat.
            if (current < 0 && code == m_values.value(name)) {
                current = combo->count() - 1;
            }
        }
        // Qt selects the first item added to an empty box by itself, so -1 has to be set as well:
        // a stored code that is not offered must show as nothing, not as the first row.
        combo->setCurrentIndex(current);
        combo->setToolTip(combo->currentText()); // chosen with its signals held back
    }
}

void KivoContractDialog::placeInputs()
{
    using namespace KivoContractDialogParts;
    if (!m_grid) {
        return;
    }
    // The dialog's own width: the form's lags behind until its layout has run.
    const int room = width() - 2 * KivoStyle::spaceXl - 24;
    // The last column has no gap after it, so one gap is added to the room before dividing by 296.
    // A room of 576 gives 592 / 296 = 2 columns and 575 gives 1. The lower bound also keeps the
    // divisions by columns below from dividing by zero.
    const int columns = qBound(1, (room + inputGap) / (inputWidth + inputGap), 3);
    // Most resizes leave the count as it was and need no new placing. m_placedColumns starts at 0,
    // which the bound above never yields, so the first call always places the inputs.
    if (columns == m_placedColumns) {
        return;
    }
    m_placedColumns = columns;
    for (const Input &input : std::as_const(m_inputs)) {
        m_grid->removeWidget(input.box);
    }
    // Fills row by row in contract order: the input at index 4 lands in row 1, column 1 of three
    // columns, or row 2, column 0 of two.
    for (int i = 0; i < m_inputs.size(); ++i) {
        m_grid->addWidget(m_inputs[i].box, i / columns, i % columns, Qt::AlignTop);
    }
}

void KivoContractDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeInputs();
}

// Every editor's change passes through here. The series is renewed before the messages, as its
// check uses the codes now offered. Only messages already on show are checked again, so typing
// raises no new complaint under an untouched input; all of those are, because one field's rule may
// depend on another's value.
void KivoContractDialog::setValue(const QString &name, const QString &value)
{
    m_values.insert(name, value);
    if (name == u"Tipo_Documento") {
        offerSeries();
    }
    // A message shown under an input goes as soon as it stops being true.
    for (const Input &input : std::as_const(m_inputs)) {
        if (input.message->isVisible()) {
            showMessage(input);
        }
    }
}

void KivoContractDialog::offerSeries()
{
    const QString series = QStringLiteral("Serie_Documento");
    // The key is there only once the list has been fetched, which happens only for a contract with
    // that field. Until then the chosen series is left alone.
    if (!m_lookupRows.contains(series)) {
        return;
    }
    // Another type serves other series: the one chosen stays while the new type has it too,
    // else the type's first series is taken.
    const Rows offered = KivoContractForm::offeredRows(series, m_lookupRows.value(series), m_values);
    bool kept = false;
    for (const Row &row : offered) {
        kept = kept || row.value(QStringLiteral("Codigo")) == m_values.value(series);
    }
    if (!kept) {
        // Written straight into m_values, not through setValue, which is still running for the
        // document type and checks the messages afterwards. If the new type offers A and B and the
        // value was C, A is taken; if it offers none, the value becomes empty.
        m_values.insert(series, offered.isEmpty() ? QString() : offered.constFirst().value(QStringLiteral("Codigo")));
    }
    // Needed even when the series was kept, because the rows offered beside it may have changed.
    fillLookup(series);
}

// The field's own check comes first, and the rules between fields are asked only when it passes,
// so an input shows one reason at a time.
QString KivoContractDialog::messageFor(const Input &input) const
{
    QStringList codes;
    for (const Row &row : KivoContractForm::offeredRows(input.field.name, m_lookupRows.value(input.field.name), m_values)) {
        codes.append(row.value(QStringLiteral("Codigo")));
    }
    const QString message = KivoContractForm::check(input.field, m_values.value(input.field.name), codes);
    return message.isEmpty() ? KivoContractForm::checkAgainstOthers(input.field.name, m_values) : message;
}

bool KivoContractDialog::showMessage(const Input &input)
{
    const QString message = messageFor(input);
    input.message->setText(message);
    input.message->setVisible(!message.isEmpty());
    return message.isEmpty();
}

bool KivoContractDialog::checkInputs()
{
    bool ok = true;
    QWidget *first = nullptr;
    for (const Input &input : std::as_const(m_inputs)) {
        // showMessage must stay on the left: it updates the sentence under each input, and with
        // the operands swapped the inputs after the first failing one would keep old messages.
        if (!showMessage(input) && !first) {
            first = input.editor;
        }
    }
    ok = first == nullptr;
    if (first) {
        // A disabled widget cannot take the focus, so save() calls this before setSaving(true).
        first->setFocus(Qt::OtherFocusReason);
    }
    return ok;
}

// Used for saves, for settling earlier writes and for the opening read. With the editors disabled
// the user cannot change m_values while an answer is awaited. Each caller must switch it off again
// on every path where the dialog still exists and stays open.
void KivoContractDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_busy->setVisible(saving);
    m_close->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    if (m_confirmEarlier) {
        // Once no earlier create is waiting the button stays disabled, even after the save has
        // ended.
        m_confirmEarlier->setEnabled(!saving && !m_earlier.isEmpty());
    }
    if (m_save) {
        m_save->setEnabled(!saving);
    }
    for (const Input &input : std::as_const(m_inputs)) {
        input.editor->setEnabled(!saving);
    }
}

// The error and the notice share one label and exclude each other. An empty optional clears both,
// which is how a new save starts with a blank line; the style is reset because showNotice leaves
// it green.
void KivoContractDialog::showError(std::optional<QString> text)
{
    m_error = std::move(text);
    m_notice.reset();
    m_errorLabel->setStyleSheet(QString());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

void KivoContractDialog::showNotice(const QString &text)
{
    m_error.reset();
    m_notice = text;
    m_errorLabel->setStyleSheet(QStringLiteral("color: #1e7b34;"));
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(true);
}

// Compares contents, so typing a letter and deleting it again counts as no edit. m_opened moves on
// when a record is read or a write is kept on disk, and the answer is measured from there.
bool KivoContractDialog::hasEdits() const
{
    for (const auto &[name, value] : m_values) {
        if (value != m_opened.value(name)) {
            return true;
        }
    }
    return false;
}

void KivoContractDialog::reject()
{
    // A running save ends in front of the user, success or failure; a read alone may be left.
    if (m_saving && !m_reading) {
        return;
    }
    QDialog::reject();
}

// Follows the same rule as reject() for a close that comes from the window. accept() is not held
// back by either, and save() switches the busy state off before calling it.
void KivoContractDialog::closeEvent(QCloseEvent *event)
{
    if (m_saving && !m_reading) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QCoro::Task<void> KivoContractDialog::loadLookups()
{
    // The dialog can be deleted during any wait below. The service pointer and the session are
    // therefore copied into the coroutine, and self is tested before a member is touched again, in
    // the handlers too.
    QPointer<KivoContractDialog> self(this);
    QuenzorService *service = m_args.service;
    const QuenzorSession session = m_args.session;
    QStringList names;
    // Keeps the order of lookupNames and takes only the lists the contract has a field for; the
    // break adds a name once even if two fields bear it.
    for (const QString &name : KivoContractForm::lookupNames()) {
        for (const KivoContractField &field : std::as_const(m_args.contract.fields)) {
            if (field.name == name) {
                names.append(name);
                break;
            }
        }
    }
    const QString operation = QStringLiteral("Lookup");
    for (const QString &name : std::as_const(names)) {
        Row fields;
        // The word "Lookup" is both the operation and the name of its one field, whose value says
        // which list is wanted, such as "Entidade".
        fields.insert(operation, name);
        try {
            const QList<Rows> sets = co_await service->kivo(session, operation, fields);
            // Once the dialog is gone nothing more is asked: the lists would only be dropped.
            if (!self) {
                co_return;
            }
            Rows joined;
            for (const Rows &set : sets) {
                joined += set;
            }
            // Stored before fillLookup, which reads the rows from here, as do messageFor and
            // offerSeries later.
            m_lookupRows.insert(name, joined);
            fillLookup(name);
        } catch (const QuenzorException &) {
            if (!self) {
                co_return;
            }
            // A list that fails leaves its box without rows and the loop goes on to the next one.
            // A later failure replaces this text, since there is one line for errors.
            showError(OfficeFailureText::describe(std::current_exception()));
        } catch (...) {
            if (!self) {
                co_return;
            }
        }
    }
}

