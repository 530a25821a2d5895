/*
 * Runs the dialog that creates or changes an appointment and sees its write through to a known
 * end. save() checks the form, puts the request in the outbox and sends it under a request id; a
 * failure that leaves the outcome open keeps it in m_held, and the next save sends that same
 * request before any newer edits. Requests left over from earlier editors are settled first: a
 * change by decideKept() on opening, a new appointment by confirmEarlier() on saving. Each
 * coroutine that waits for an answer checks that the dialog still exists before touching it again.
 */
#include "repair/agenda/agenda_editor.h"

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/keyed_error.h"
#include "core/texts/field_rule_text.h"
#include "core/texts/office_texts.h"
#include "platform/errors/state_error.h"
#include "platform/field_rules.h"
#include "platform/seams.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "platform/ui/wheel_guard.h"
#include "repair/agenda/agenda_kept_save.h"
#include "repair/records/repair_outbox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The editor's texts, in its language.
QString agendaText(const QString &key, const PosText::Values &values = {})
{
    return officeTexts().ui(key, values);
}

// A failure's line, in the editor's language. `kept` when the write stays under its request id:
// saving again cannot make it twice, so the clerk is not sent to the agenda first.
QString agendaFailure(const std::exception_ptr &failure, bool kept)
{
    const QString line = OfficeFailureText::describe(failure);
    return kept ? line : line + QLatin1Char(' ') + agendaText(QStringLiteral("agendaCheckBeforeRepeat"));
}

// A label over its input, as one cell of the form's grid.
QWidget *labelled(const QString &label, QWidget *input, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(KivoStyle::spaceXs);
    auto *caption = new QLabel(label, box);
    KivoStyle::setKind(caption, KivoStyle::Kind::help);
    layout->addWidget(caption);
    // The layout hands the input over to `box`, so the parent that choice() or field() gave it is
    // only a temporary one.
    layout->addWidget(input);
    return box;
}

// A code the box does not hold selects the first item, so callers that must keep an unknown code
// have to add it beforehand, as showValues() does.
void selectCode(QComboBox *box, const QString &code)
{
    const int index = box->findData(code);
    box->setCurrentIndex(index < 0 ? 0 : index);
}
} // namespace

// The outbox is derived from m_args, as `args` has been moved from by then; m_args must therefore
// be declared before m_outbox. Kept writes are looked up before the widgets are built, but acted
// on only at the end, when there is a form to lock and a line to write in.
AgendaEditor::AgendaEditor(AgendaEditorArgs args, QWidget *parent)
    : QDialog(parent)
    , m_args(std::move(args))
    , m_outbox(outboxOf(m_args))
{
    setObjectName(QStringLiteral("agendaEditor"));
    const QString title = m_args.record ? QStringLiteral("Marcação") : QStringLiteral("Nova marcação");
    setWindowTitle(title);
    KivoStyle::apply(this);
    AgendaEditorDraft initial = AgendaEditorDraft::initial(m_args.record, m_args.slot, m_args.lookups);
    if (m_args.record) {
        const QString id = m_args.record->value(QStringLiteral("Agenda")).trimmed();
        m_deciding = m_outbox.forRecord(QStringLiteral("Agenda.Update"), recordOf(id)).has_value();
    } else {
        // A new appointment's editor opens blank; an earlier unanswered one is its own booking.
        const QList<OutboxWrite> earlier = m_outbox.all(QStringLiteral("Agenda.Create"));
        // Only the first is taken up by this editor; others stay in the outbox.
        if (!earlier.isEmpty()) {
            m_earlier = earlier.constFirst();
        }
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceXl, KivoStyle::spaceL, KivoStyle::spaceXl, KivoStyle::spaceL);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("agendaEditorTitle"));
    KivoStyle::setKind(heading, KivoStyle::Kind::title);
    layout->addWidget(heading);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget(scroll);
    // The stylesheet below selects the form by this name, so its transparent background does not
    // spread to the inputs inside.
    form->setObjectName(QStringLiteral("agendaEditorForm"));
    // The form lies on the dialog's own background.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#agendaEditorForm { background: transparent; }"));
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(KivoStyle::spaceL);
    grid->setVerticalSpacing(KivoStyle::spaceM);

    // Data: read-only, changed through the calendar.
    auto *dateRow = new QWidget(form);
    auto *dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    m_date = new QLineEdit(initial.date, dateRow);
    m_date->setObjectName(QStringLiteral("agendaEditorDate"));
    m_date->setReadOnly(true);
    m_pickDate = new QToolButton(dateRow);
    m_pickDate->setObjectName(QStringLiteral("agendaEditorPickDate"));
    m_pickDate->setToolTip(QStringLiteral("Escolher data"));
    m_pickDate->setIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar")));
    // An icon theme without this icon gives a null one, and the button would be blank.
    if (m_pickDate->icon().isNull()) {
        m_pickDate->setText(QStringLiteral("…"));
    }
    connect(m_pickDate, &QToolButton::clicked, this, [this] { TaskRunner::run(this, pickDay()); });
    dateLayout->addWidget(m_date, 1);
    dateLayout->addWidget(m_pickDate);
    grid->addWidget(labelled(QStringLiteral("Data"), dateRow, form), 0, 0);

    m_time = new QComboBox(form);
    m_time->setObjectName(QStringLiteral("agendaEditorTime"));
    // A combo box that cannot be edited ignores setCurrentText for a text it does not hold, so the
    // list is built with the initial time in mind.
    m_time->addItems(AgendaEditorRules::hours(initial.time));
    m_time->setCurrentText(initial.time);
    grid->addWidget(labelled(QStringLiteral("Hora"), m_time, form), 0, 1);

    m_attendant = choice(QStringLiteral("agendaEditorAttendant"), QStringLiteral("Atendente"), initial.attendant);
    grid->addWidget(labelled(QStringLiteral("Atendente"), m_attendant, form), 1, 0);
    const QString shownId = m_args.record ? m_args.record->value(QStringLiteral("Agenda"))
        : m_made.isEmpty()                 ? QStringLiteral("0")
                                           : m_made;
    auto *id = new QLineEdit(shownId, form);
    id->setObjectName(QStringLiteral("agendaEditorId"));
    id->setReadOnly(true);
    grid->addWidget(labelled(QStringLiteral("Agenda"), id, form), 1, 1);

    // No field stops the typing: a text past its length is said beside it on saving.
    m_name = field(QStringLiteral("agendaEditorName"), initial.name);
    grid->addWidget(labelled(QStringLiteral("Nome"), m_name, form), 2, 0, 1, 2);
    m_phone = field(QStringLiteral("agendaEditorPhone"), initial.phone);
    grid->addWidget(labelled(QStringLiteral("Telefone"), m_phone, form), 3, 0);
    m_mobile = field(QStringLiteral("agendaEditorMobile"), initial.mobile);
    grid->addWidget(labelled(QStringLiteral("Telemóvel"), m_mobile, form), 3, 1);
    m_email = field(QStringLiteral("agendaEditorEmail"), initial.email);
    grid->addWidget(labelled(QStringLiteral("e-Mail"), m_email, form), 4, 0);
    m_card = field(QStringLiteral("agendaEditorCard"), initial.card);
    grid->addWidget(labelled(QStringLiteral("Cartão Cliente"), m_card, form), 4, 1);
    m_keyId = field(QStringLiteral("agendaEditorKey"), initial.keyId);
    grid->addWidget(labelled(QStringLiteral("ID"), m_keyId, form), 5, 0);
    m_position = choice(QStringLiteral("agendaEditorPosition"), QStringLiteral("Posicao"), initial.position);
    grid->addWidget(labelled(QStringLiteral("Posição"), m_position, form), 5, 1);
    m_state = choice(QStringLiteral("agendaEditorState"), QStringLiteral("Estado"), initial.state);
    grid->addWidget(labelled(QStringLiteral("Estado"), m_state, form), 6, 0);

    m_notes = new QPlainTextEdit(initial.notes, form);
    m_notes->setObjectName(QStringLiteral("agendaEditorNotes"));
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 16);
    grid->addWidget(labelled(QStringLiteral("Observações"), m_notes, form), 7, 0, 1, 2);
    // The same seven inputs that textsFit() can mark with a sentence; one added there belongs here
    // too.
    for (QWidget *text : std::initializer_list<QWidget *>{m_name, m_phone, m_mobile, m_email, m_card, m_keyId, m_notes}) {
        FieldSentence::clearOnEdit(text);
    }
    // The empty row under the notes takes the spare height, which keeps the fields together at the
    // top.
    grid->setRowStretch(8, 1);
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    // Room kept for the reason, so the buttons under it stay where they were clicked; four lines
    // hold a kept change's sentence whole, with what was sent beside what is stored.
    m_errorLabel = new FieldSentenceLine(this, 4);
    m_errorLabel->setObjectName(QStringLiteral("agendaEditorError"));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Fechar"), this);
    m_close->setObjectName(QStringLiteral("agendaEditorClose"));
    // Push buttons in a QDialog are auto-default unless told otherwise. With it off on both
    // buttons, Enter in a text field neither closes nor saves.
    m_close->setAutoDefault(false);
    KivoStyle::setKind(m_close, KivoStyle::Kind::textButton);
    // m_guard is created further down; the lambda reads it only when clicked.
    connect(m_close, &QPushButton::clicked, this, [this] { m_guard->leave(); });
    buttons->addWidget(m_close);
    m_save = new QPushButton(QStringLiteral("Gravar"), this);
    m_save->setObjectName(QStringLiteral("agendaEditorSave"));
    m_save->setAutoDefault(false);
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, save()); });
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    WheelGuard::installAll(this);
    m_name->setFocus();
    setFixedWidth(530);
    resize(530, 640);
    // "Fechar", Esc and the window's close ask before typed values are thrown away.
    m_opened = draft();
    // The comparison is with what the widgets gave back after filling, not with `initial`, so a
    // value that a widget changed on its own does not count as an edit. While m_saving is set,
    // which includes deciding, nothing counts as unsaved.
    m_guard = new UnsavedEditsGuard(this, [this] { return !m_saving && draft() != m_opened; });
    if (m_deciding) {
        // The record as stored may already hold the change: read first, then show.
        setDeciding(true);
        showError(QStringLiteral("Uma gravação desta marcação ficou sem resposta: a ler a marcação para saber se "
                                 "ficou feita…"));
        TaskRunner::run(this, decideKept());
    } else if (m_earlier) {
        // Only a notice that names the earlier appointment: it is sent when the clerk saves, not
        // on opening.
        showError(agendaText(QStringLiteral("agendaEarlierKept"),
                             {{QStringLiteral("name"),
                               RepairOutbox::fieldsOf(*m_earlier).value(QStringLiteral("Nome")).trimmed()}}));
    }
}

// Kept writes belong to the combination of agenda, endpoint and session, so an editor has to be
// given the same ones to find them again. Without a service the endpoint part is empty.
WriteOutbox AgendaEditor::outboxOf(const AgendaEditorArgs &args)
{
    const QString endpoint = args.service ? args.service->endpoint().toString() : QString();
    return WriteOutbox(RepairOutbox::owner(QStringLiteral("agenda"), endpoint, args.session));
}

// The outbox key of an appointment: number 57 gives "Appointment/57". The constructor looks up
// with the key that save() stores under, so both pass the trimmed number. For a new appointment
// m_token must already be set.
QString AgendaEditor::recordOf(const QString &query) const
{
    return query.isEmpty() ? QStringLiteral("Appointment/new/") + m_token : QStringLiteral("Appointment/") + query;
}

// Finds out what became of the unanswered change of this appointment, then unlocks the form. Needs
// m_args.record, and is started only by the constructor when the outbox holds such a change.
QCoro::Task<void> AgendaEditor::decideKept()
{
    QPointer<AgendaEditor> self(this);
    const QString id = m_args.record->value(QStringLiteral("Agenda")).trimmed();
    const AgendaKeptChange decided =
        co_await AgendaKeptSave::decide(m_args.service, m_args.session, m_outbox, id, m_args.lookups);
    if (!self) {
        co_return;
    }
    // Applied or overtaken leaves nothing to send again, so the form moves on to the stored
    // record. Kept puts the sent values back for another try, and none leaves the form as it was
    // opened.
    switch (decided.outcome) {
    case AgendaKeptChange::Outcome::applied:
    case AgendaKeptChange::Outcome::overtaken:
        m_held.reset();
        // Its stamp too: the next save changes the appointment as it is now.
        if (decided.record) {
            m_args.record = *decided.record;
            showValues(AgendaEditorDraft::initial(m_args.record, m_args.slot, m_args.lookups));
        } else if (decided.outcome == AgendaKeptChange::Outcome::applied && decided.write) {
            // Applied, but not read: the form shows what was applied, and the next save reads the
            // stamp anew (the one it was opened with is this write's own past).
            const std::optional<OutboxWrite::OfficeRequest> request =
                OutboxWrite::readOfficeRequest(decided.write->request);
            if (request) {
                Row record = *m_args.record;
                // An empty stamp is the sign for save() to fetch the current one through
                // readStamp().
                record.insert(QStringLiteral("Data"), QString());
                m_args.record = record;
                showValues(AgendaEditorDraft::fromFields(request->fields));
            }
        }
        break;
    case AgendaKeptChange::Outcome::kept:
        hold(*decided.write);
        break;
    case AgendaKeptChange::Outcome::none:
        break;
    }
    // Unlocking comes before the new baseline is taken. The values now shown count as unedited, so
    // leaving straight away asks nothing; an empty sentence clears the notice about reading.
    setDeciding(false);
    m_opened = draft();
    showError(decided.sentence.isEmpty() ? std::nullopt : std::optional<QString>(decided.sentence));
}

void AgendaEditor::hold(const OutboxWrite &kept)
{
    // The values as they were sent, under the id and with the stamp they were sent with.
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(kept.request);
    // A request that cannot be read back leaves both the form and m_held untouched.
    if (!request) {
        return;
    }
    // `content` is what save() compares with the form to detect edits. The stamp is no field of
    // the form and is added only to the sent fields, so it is taken out here; `fields` keeps it
    // for sending again.
    Row content = request->fields;
    content.remove(QStringLiteral("Data"));
    m_held = Sent{kept.action, request->query, request->fields, content, kept.comId, kept.record};
    showValues(AgendaEditorDraft::fromFields(request->fields));
}

// Puts a whole draft into the widgets. The choices need care, since a value missing from a list
// would otherwise be replaced by another one without notice.
void AgendaEditor::showValues(const AgendaEditorDraft &values)
{
    m_date->setText(values.date);
    // The list is rebuilt around the wanted time only when it lacks it.
    if (m_time->findText(values.time) < 0) {
        m_time->clear();
        m_time->addItems(AgendaEditorRules::hours(values.time));
    }
    m_time->setCurrentText(values.time);
    const std::pair<QComboBox *, QString> choices[]{
        {m_attendant, values.attendant}, {m_position, values.position}, {m_state, values.state}};
    for (const auto &[box, code] : choices) {
        if (box->findData(code) < 0) {
            // The bare code serves as its own label when the lookups have none, and selectCode()
            // then finds it instead of falling back to the first item.
            box->insertItem(0, code, code);
        }
        selectCode(box, code);
    }
    m_name->setText(values.name);
    m_phone->setText(values.phone);
    m_mobile->setText(values.mobile);
    m_email->setText(values.email);
    m_card->setText(values.card);
    m_keyId->setText(values.keyId);
    m_notes->setPlainText(values.notes);
}

// Locks more than a save does: the text fields become read-only as well, because decideKept() may
// overwrite them through showValues().
void AgendaEditor::setDeciding(bool deciding)
{
    m_deciding = deciding;
    setSaving(deciding);
    for (QLineEdit *text : {m_name, m_phone, m_mobile, m_email, m_card, m_keyId}) {
        text->setReadOnly(deciding);
    }
    m_notes->setReadOnly(deciding);
}

// The label is what the clerk sees and the code goes into the item's data, where draft() and
// selectCode() look for it.
QComboBox *AgendaEditor::choice(const QString &objectName, const QString &kind, const QString &current)
{
    auto *box = new QComboBox(this);
    box->setObjectName(objectName);
    for (const LookupValue &item : AgendaEditorRules::choices(m_args.lookups, kind, current)) {
        box->addItem(item.label, item.code);
    }
    selectCode(box, current);
    return box;
}

QLineEdit *AgendaEditor::field(const QString &objectName, const QString &text)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setText(text);
    return edit;
}

// Checks all seven texts rather than stopping at the first, so each one that is too long gets its
// sentence in a single attempt. Returns true when all fit.
bool AgendaEditor::textsFit()
{
    // The back end keeps each text to the same length, so a longer one is refused here or nowhere.
    const std::pair<QWidget *, const char *> texts[]{
        {m_name, "Nome"},           {m_phone, "Telefone"}, {m_mobile, "Telemovel"},  {m_email, "eMail"},
        {m_card, "Cartao_Cliente"}, {m_keyId, "Chave"},    {m_notes, "Observacoes"},
    };
    QWidget *first = nullptr;
    for (const auto &[input, field] : texts) {
        // The cast is null only for the notes, the one input here that is not a line edit.
        const auto *line = qobject_cast<QLineEdit *>(input);
        const QString value = line ? line->text() : m_notes->toPlainText();
        const FieldRules::Checked checked = FieldRules::text(value, FieldRules::appointmentTextLimit(QLatin1String(field)));
        if (!checked.ok()) {
            FieldSentence::show(input, FieldRuleText::office(checked));
            // Table order decides the focus: with both the name and the notes too long, it goes to
            // the name.
            first = first ? first : input;
        }
    }
    if (first) {
        first->setFocus();
    }
    return !first;
}

// True only when the dialog was popped with true, as save() does after a confirmed write. Closing
// it otherwise, or a context without a navigator, gives false.
QCoro::Task<bool> AgendaEditor::open(QWidget *context, AgendaEditorArgs args)
{
    QPointer<QWidget> alive(context);
    Navigator *navigator = alive ? Navigator::of(alive) : nullptr;
    if (!navigator) {
        co_return false;
    }
    auto *dialog = new AgendaEditor(std::move(args));
    const RouteResult result = co_await navigator->showDialog(dialog);
    co_return result && result->toBool();
}

// Reads the form as it stands, with codes instead of labels for the choices. The guard and save()
// both depend on it, so a new field has to be added here to be noticed as edited and to be sent.
AgendaEditorDraft AgendaEditor::draft() const
{
    AgendaEditorDraft d;
    d.date = m_date->text();
    d.time = m_time->currentText();
    d.attendant = m_attendant->currentData().toString();
    d.position = m_position->currentData().toString();
    d.state = m_state->currentData().toString();
    d.name = m_name->text();
    d.phone = m_phone->text();
    d.mobile = m_mobile->text();
    d.email = m_email->text();
    d.card = m_card->text();
    d.keyId = m_keyId->text();
    d.notes = m_notes->toPlainText();
    return d;
}

QCoro::Task<void> AgendaEditor::pickDay()
{
    QPointer<AgendaEditor> self(this);
    QDate initial = QDate::fromString(m_date->text(), Qt::ISODate);
    // An empty or unreadable date opens the calendar on today.
    if (!initial.isValid()) {
        initial = Clock::now().date();
    }
    const std::optional<QDate> chosen = co_await pickDate(this, initial, QDate(1900, 1, 1), QDate(2100, 1, 1));
    // Nothing chosen leaves the date alone. The text is written in the ISO form that is parsed
    // above, such as 2026-03-11.
    if (self && chosen) {
        m_date->setText(chosen->toString(QStringLiteral("yyyy-MM-dd")));
    }
}

QCoro::Task<void> AgendaEditor::save()
{
    // One write at a time: a second click while one runs, or while a kept change is being decided,
    // does nothing.
    if (m_saving || m_deciding) {
        co_return;
    }
    // Taken once, before any waiting: each pass of the loop below compares and sends these same
    // values.
    const AgendaEditorDraft values = draft();
    if (!textsFit()) {
        co_return;
    }
    // An address the appointment cannot be told at is said beside its field; nothing is sent.
    if (const FieldRules::Checked email = FieldRules::email(values.email); !email.ok()) {
        FieldSentence::show(m_email, FieldRuleText::office(email));
        m_email->setFocus();
        co_return;
    }
    if (!values.isComplete()) {
        // The field that lacks it says so too, beside it.
        if (values.name.trimmed().isEmpty()) {
            FieldSentence::show(m_name, agendaText(QStringLiteral("agendaNameMissing")));
            m_name->setFocus();
        }
        showError(agendaText(QStringLiteral("agendaIncomplete")));
        co_return;
    }
    QPointer<AgendaEditor> self(this);
    QuenzorService *service = m_args.service;
    const QuenzorSession session = m_args.session;
    setSaving(true);
    if (m_earlier) {
        const bool confirmed = co_await confirmEarlier();
        if (!self) {
            co_return;
        }
        // Also false when the earlier appointment was refused for good. The clerk then reads why
        // and saves again, and that next save finds m_earlier empty and goes straight on.
        if (!confirmed) {
            setSaving(false);
            co_return;
        }
    }
    showError(std::nullopt);
    // A copy in the coroutine's own frame, so that an answer arriving after the dialog is gone can
    // still be settled.
    const WriteOutbox outbox = m_outbox;
    // Runs at most twice. Say a new appointment at 10:00 went unanswered and the clerk moved it to
    // 10:30: the first pass repeats the 10:00 request under its old id and learns the number 57,
    // the second sends 10:30 as a change of 57. With nothing held, `edited` stays false and one
    // pass is enough.
    for (;;) {
        const bool update = m_args.record.has_value() || !m_made.isEmpty();
        const QString action = update ? QStringLiteral("Agenda.Update") : QStringLiteral("Agenda.Create");
        // The number learnt in an earlier pass goes before the record's own; with neither, the
        // query is empty and the request creates an appointment.
        const QString query = !m_made.isEmpty() ? m_made
            : update                             ? m_args.record->value(QStringLiteral("Agenda")).trimmed()
                                                 : QString();
        const Row content = values.fields();
        // An unanswered try goes again exactly as it went, under its id; the edits since follow it.
        Sent sending;
        bool edited = false;
        // Compared without the stamp, so only a different action, appointment or form value makes
        // a second pass necessary.
        if (m_held) {
            sending = *m_held;
            edited = sending.action != action || sending.query != query || !(sending.content == content);
        } else {
            sending.comId = QuenzorActionId::make();
            // The first request id also names the new appointment in the outbox. It stays the same
            // when a refused attempt is followed by one with a fresh id, and must be set before
            // recordOf() uses it below.
            if (m_token.isEmpty()) {
                m_token = sending.comId;
            }
            sending.action = action;
            sending.query = query;
            sending.content = content;
            sending.fields = content;
            sending.record = recordOf(query);
        }
        // Declared outside the try block because the handler needs `notKept` and the code after it
        // needs `made`.
        QString made;
        QString notKept;
        try {
            if (!m_held && update) {
                // The stamp the record was opened with, or, after a write of this editor, read anew.
                QString stamp = m_made.isEmpty() ? m_args.record->value(QStringLiteral("Data")) : QString();
                // Empty after a first pass, when decideKept() blanked it, or when the record came
                // without one. A held request never gets here and goes with its original stamp.
                if (stamp.isEmpty()) {
                    stamp = co_await readStamp(service, session, query);
                    if (!self) {
                        co_return;
                    }
                }
                sending.fields.insert(QStringLiteral("Data"), stamp);
            }
            // Kept before it goes: a program ended while it runs still finds it.
            notKept = WriteOutbox::notKeptText(outbox.keep(
                {sending.record, sending.action, sending.comId,
                 OutboxWrite::officeRequest(sending.query, sending.fields), QStringLiteral(""), 0}));
            const Rows rows = co_await service->execute(session, sending.action, sending.query, 0, sending.fields, true,
                                                        sending.comId);
            // An answer without a row, or with a Confirmado other than "1", takes the same path as
            // a failed call, so the handler decides whether the request stays held.
            if (rows.isEmpty() || rows.first().value(QStringLiteral("Confirmado")) != QLatin1String("1")) {
                throw KeyedError<StateError>(QStringLiteral("agendaNotConfirmed"));
            }
            made = rows.first().value(QStringLiteral("Agenda")).trimmed();
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // The id is rebuilt from what was sent and then told of the failure; whether it is
            // still held afterwards says if the outcome is open. Only a request that is no longer
            // held leaves the outbox, and that happens even when the dialog is gone.
            QuenzorActionId id;
            id.restore(sending.comId, sending.record, QString());
            id.settle(failure, sending.comId);
            if (!id.held()) {
                outbox.settle(sending.comId);
            }
            if (self) {
                // Held, the next save repeats this exact request; otherwise it starts afresh with
                // a new id.
                m_held = id.held() ? std::optional<Sent>(sending) : std::nullopt;
                // Kept on disk as the form holds it now, it comes back with the form: leaving
                // loses nothing to ask about.
                if (id.held() && notKept.isEmpty() && !edited) {
                    // With newer edits in the form this is skipped, since the outbox holds only
                    // the older values and leaving would lose the rest.
                    m_opened = draft();
                }
                setSaving(false);
                QString text = agendaFailure(failure, id.held());
                // That the request could not be stored matters only while it is still open.
                if (id.held() && !notKept.isEmpty()) {
                    text += QLatin1Char(' ') + notKept;
                }
                showError(text);
            }
            co_return;
        }
        // Settled before the check on the dialog, so a confirmed write does not stay in the outbox
        // because the window was closed.
        outbox.settle(sending.comId);
        if (!self) {
            co_return;
        }
        m_held.reset();
        if (!edited || made.isEmpty()) {
            break;
        }
        // Once more as a change of the appointment, read anew: the values as the clerk has them now.
        m_made = made;
    }
    // The true handed over here is what open() returns to its caller.
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(true));
    } else {
        accept();
    }
}

// Sends the unanswered new appointment of an earlier editor again and returns true only when it is
// confirmed. False means that save() must stop, with the reason already on the error line if the
// dialog still exists.
QCoro::Task<bool> AgendaEditor::confirmEarlier()
{
    // A copy, because m_earlier is reset below and the dialog may go away during the call.
    const OutboxWrite earlier = *m_earlier;
    QPointer<AgendaEditor> self(this);
    const WriteOutbox outbox = m_outbox;
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(earlier.request);
    std::exception_ptr failure;
    // A stored request that cannot be read is not sent; it ends below like a refused one.
    if (request) {
        try {
            const Rows rows = co_await m_args.service->execute(m_args.session, earlier.action, request->query, 0,
                                                               request->fields, true, earlier.comId);
            if (rows.isEmpty() || rows.first().value(QStringLiteral("Confirmado")) != QLatin1String("1")) {
                throw KeyedError<StateError>(QStringLiteral("agendaNotConfirmed"));
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    QuenzorActionId id;
    id.restore(earlier.comId, earlier.record, QString());
    if (failure) {
        id.settle(failure, earlier.comId);
    }
    // Still open: the outbox and m_earlier both keep it, so the next save tries it again first.
    if (failure && id.held()) {
        if (self) {
            showError(agendaFailure(failure, true)); // it stays kept under its own id
        }
        co_return false;
    }
    // Answered, or refused for good (or unreadable): it no longer waits for anyone.
    outbox.settle(earlier.comId);
    if (!self) {
        co_return false;
    }
    m_earlier.reset();
    // m_earlier is already reset here, so the message can promise that the next save stores the
    // present appointment.
    if (failure || !request) {
        const QString name = request ? request->fields.value(QStringLiteral("Nome")).trimmed() : QString();
        const QString reason = failure ? QLatin1Char(' ') + OfficeFailureText::describe(failure) : QString();
        // Both texts go into one arg() call, so a "%2" inside the name is not taken for a
        // placeholder.
        showError(QStringLiteral("A marcação anterior%1 foi recusada e não ficou feita.%2 Gravar guarda agora esta.")
                      .arg(name.isEmpty() ? QString() : QStringLiteral(" de ") + name, reason));
        co_return false;
    }
    co_return true;
}

// Works without the dialog's members and takes its arguments by value, so they last through the
// wait whatever happens to the caller.
QCoro::Task<QString> AgendaEditor::readStamp(QuenzorService *service, QuenzorSession session, QString id)
{
    const Rows rows = co_await service->query(session, QStringLiteral("Agenda.Read"), id);
    // The reply is searched for the row with this number rather than trusting its first row. When
    // none matches, the exception reaches the handler in save() and is shown there.
    for (const Row &row : rows) {
        if (row.value(QStringLiteral("Agenda")).trimmed() == id) {
            co_return row.value(QStringLiteral("Data"));
        }
    }
    throw KeyedError<StateError>(QStringLiteral("agendaNotFound"));
}

// Disables the pickers and both buttons but leaves the text fields alone; setDeciding() handles
// those. m_saving is also what save() and the guard check, so each path that sets it and keeps the
// dialog open must clear it again.
void AgendaEditor::setSaving(bool saving)
{
    m_saving = saving;
    for (QWidget *w : std::initializer_list<QWidget *>{m_pickDate, m_time, m_attendant, m_position, m_state, m_close,
                                                       m_save}) {
        w->setEnabled(!saving);
    }
}

// No text hides the line.
void AgendaEditor::showError(std::optional<QString> text)
{
    m_error = std::move(text);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}
