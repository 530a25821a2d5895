#include "repair/agenda/agenda_editor.h"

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
    layout->addWidget(input);
    return box;
}

void selectCode(QComboBox *box, const QString &code)
{
    const int index = box->findData(code);
    box->setCurrentIndex(index < 0 ? 0 : index);
}
} // namespace

AgendaEditor::AgendaEditor(AgendaEditorArgs args, QWidget *parent)
    : QDialog(parent)
    , m_args(std::move(args))
    , m_pending(pendingScope(m_args))
{
    setObjectName(QStringLiteral("agendaEditor"));
    const QString title = m_args.record ? QStringLiteral("Marcação") : QStringLiteral("Nova marcação");
    setWindowTitle(title);
    KivoStyle::apply(this);
    AgendaEditorDraft initial = AgendaEditorDraft::initial(m_args.record, m_args.slot, m_args.lookups);
    if (m_args.record) {
        if (const std::optional<AgendaEditorDraft> kept = takePending()) {
            initial = *kept;
        }
    } else {
        for (const OfficePendingWrites::Write &write : m_pending.all()) {
            if (write.key == pendingKey()) {
                m_earlier = write;
            }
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
    if (m_pickDate->icon().isNull()) {
        m_pickDate->setText(QStringLiteral("…"));
    }
    connect(m_pickDate, &QToolButton::clicked, this, [this] { TaskRunner::run(this, pickDay()); });
    dateLayout->addWidget(m_date, 1);
    dateLayout->addWidget(m_pickDate);
    grid->addWidget(labelled(QStringLiteral("Data"), dateRow, form), 0, 0);

    m_time = new QComboBox(form);
    m_time->setObjectName(QStringLiteral("agendaEditorTime"));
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
    for (QWidget *text : std::initializer_list<QWidget *>{m_name, m_phone, m_mobile, m_email, m_card, m_keyId, m_notes}) {
        FieldSentence::clearOnEdit(text);
    }
    grid->setRowStretch(8, 1);
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    // Two lines kept for the reason, so the buttons under it stay where they were clicked.
    m_errorLabel = new FieldSentenceLine(this, 2);
    m_errorLabel->setObjectName(QStringLiteral("agendaEditorError"));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Fechar"), this);
    m_close->setObjectName(QStringLiteral("agendaEditorClose"));
    m_close->setAutoDefault(false);
    KivoStyle::setKind(m_close, KivoStyle::Kind::textButton);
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
    m_guard = new UnsavedEditsGuard(this, [this] { return !m_saving && draft() != m_opened; });
    if (m_saveId.held()) {
        showError(agendaText(QStringLiteral("agendaSaveKept")));
    } else if (m_earlier) {
        showError(agendaText(QStringLiteral("agendaEarlierKept"),
                             {{QStringLiteral("name"), m_earlier->fields.value(QStringLiteral("Nome")).trimmed()}}));
    }
}

QString AgendaEditor::pendingScope(const AgendaEditorArgs &args)
{
    if (!args.service) {
        return QString();
    }
    return args.service->endpoint().toString() + QLatin1Char('|') + args.session.company + QLatin1Char('|')
        + args.session.user;
}

QString AgendaEditor::pendingKey() const
{
    if (!m_args.record) {
        return QStringLiteral("AGENDA/Agenda.Create");
    }
    return QStringLiteral("AGENDA/Agenda.Update/") + m_args.record->value(QStringLiteral("Agenda")).trimmed();
}

std::optional<AgendaEditorDraft> AgendaEditor::takePending()
{
    for (const OfficePendingWrites::Write &write : m_pending.all()) {
        if (write.key != pendingKey()) {
            continue;
        }
        // The values as they were sent, under the id they were sent with.
        m_saveId.restore(write.comId, write.target, write.content);
        m_sentStamp = write.fields.value(QStringLiteral("Data"));
        if (!m_args.record && write.action == u"Agenda.Update") {
            m_made = write.query;
        }
        return AgendaEditorDraft::fromFields(write.fields);
    }
    return std::nullopt;
}

void AgendaEditor::keepPending(const QString &comId, const QString &action, const QString &query, const Row &sent)
{
    if (m_saveId.held() && m_saveId.current() == comId) {
        m_pending.put({pendingKey(), -1, comId, m_saveId.target(), m_saveId.content(), action, query, sent});
        return;
    }
    m_pending.remove(pendingKey(), comId);
    m_sentStamp.clear();
}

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

bool AgendaEditor::textsFit()
{
    // The back end keeps each text to the same length, so a longer one is refused here or nowhere.
    const std::pair<QWidget *, const char *> texts[]{
        {m_name, "Nome"},           {m_phone, "Telefone"}, {m_mobile, "Telemovel"},  {m_email, "eMail"},
        {m_card, "Cartao_Cliente"}, {m_keyId, "Chave"},    {m_notes, "Observacoes"},
    };
    QWidget *first = nullptr;
    for (const auto &[input, field] : texts) {
        const auto *line = qobject_cast<QLineEdit *>(input);
        const QString value = line ? line->text() : m_notes->toPlainText();
        const FieldRules::Checked checked = FieldRules::text(value, FieldRules::appointmentTextLimit(QLatin1String(field)));
        if (!checked.ok()) {
            FieldSentence::show(input, FieldRuleText::office(checked));
            first = first ? first : input;
        }
    }
    if (first) {
        first->setFocus();
    }
    return !first;
}

QCoro::Task<bool> AgendaEditor::open(QWidget *context, AgendaEditorArgs args)
{
    QPointer<QWidget> alive(context);
    // What an earlier run left unanswered, before the dialog looks for it.
    if (const QString scope = pendingScope(args); !scope.isEmpty()) {
        co_await OfficePendingWrites(scope).load();
    }
    Navigator *navigator = alive ? Navigator::of(alive) : nullptr;
    if (!navigator) {
        co_return false;
    }
    auto *dialog = new AgendaEditor(std::move(args));
    const RouteResult result = co_await navigator->showDialog(dialog);
    co_return result && result->toBool();
}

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
    if (!initial.isValid()) {
        initial = Clock::now().date();
    }
    const std::optional<QDate> chosen = co_await pickDate(this, initial, QDate(1900, 1, 1), QDate(2100, 1, 1));
    if (self && chosen) {
        m_date->setText(chosen->toString(QStringLiteral("yyyy-MM-dd")));
    }
}

QCoro::Task<void> AgendaEditor::save()
{
    if (m_saving) {
        co_return;
    }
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
        if (!confirmed) {
            setSaving(false);
            co_return;
        }
    }
    showError(std::nullopt);
    for (;;) {
        const bool update = m_args.record.has_value() || !m_made.isEmpty();
        const QString action = update ? QStringLiteral("Agenda.Update") : QStringLiteral("Agenda.Create");
        const QString query = !m_made.isEmpty() ? m_made
            : update                             ? m_args.record->value(QStringLiteral("Agenda"))
                                                 : QString();
        Row fields = values.fields();
        const QString comId = m_saveId.forFields(action + query, fields);
        // The answer to a retry may be the first try's, made before the edits since.
        const bool edited = m_saveId.edited();
        QString made;
        try {
            if (update) {
                QString stamp = !m_sentStamp.isEmpty() ? m_sentStamp
                    : m_made.isEmpty()                 ? m_args.record->value(QStringLiteral("Data"))
                                                       : m_madeStamp;
                if (stamp.isEmpty()) {
                    stamp = co_await readStamp(service, session, query);
                    if (!self) {
                        co_return;
                    }
                    m_madeStamp = stamp;
                }
                fields.insert(QStringLiteral("Data"), stamp);
            }
            const Rows rows = co_await service->execute(session, action, query, 0, fields, true, comId);
            if (rows.isEmpty() || rows.first().value(QStringLiteral("Confirmado")) != QLatin1String("1")) {
                throw KeyedError<StateError>(QStringLiteral("agendaNotConfirmed"));
            }
            made = rows.first().value(QStringLiteral("Agenda")).trimmed();
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (self) {
                m_saveId.settle(failure, comId);
                keepPending(comId, action, query, fields);
                setSaving(false);
                showError(agendaFailure(failure, m_saveId.held()));
            }
            co_return;
        }
        if (!self) {
            co_return;
        }
        m_saveId.confirm(comId);
        m_pending.remove(pendingKey(), comId);
        m_sentStamp.clear();
        m_madeStamp.clear();
        if (!edited || made.isEmpty()) {
            break;
        }
        // Once more as a change of the appointment, read anew: the values as the clerk has them now.
        m_made = made;
    }
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(true));
    } else {
        accept();
    }
}

QCoro::Task<bool> AgendaEditor::confirmEarlier()
{
    const OfficePendingWrites::Write earlier = *m_earlier;
    QPointer<AgendaEditor> self(this);
    OfficePendingWrites pending = m_pending;
    try {
        const Rows rows = co_await m_args.service->execute(m_args.session, earlier.action, earlier.query, 0,
                                                           earlier.fields, true, earlier.comId);
        if (rows.isEmpty() || rows.first().value(QStringLiteral("Confirmado")) != QLatin1String("1")) {
            throw KeyedError<StateError>(QStringLiteral("agendaNotConfirmed"));
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self) {
            showError(agendaFailure(failure, true)); // it stays pending under its own id
        }
        co_return false;
    }
    pending.remove(earlier.key, earlier.comId);
    if (self) {
        m_earlier.reset();
    }
    co_return true;
}

QCoro::Task<QString> AgendaEditor::readStamp(QuenzorService *service, QuenzorSession session, QString id)
{
    const Rows rows = co_await service->query(session, QStringLiteral("Agenda.Read"), id);
    for (const Row &row : rows) {
        if (row.value(QStringLiteral("Agenda")).trimmed() == id) {
            co_return row.value(QStringLiteral("Data"));
        }
    }
    throw KeyedError<StateError>(QStringLiteral("agendaNotFound"));
}

void AgendaEditor::setSaving(bool saving)
{
    m_saving = saving;
    for (QWidget *w : std::initializer_list<QWidget *>{m_pickDate, m_time, m_attendant, m_position, m_state, m_close,
                                                       m_save}) {
        w->setEnabled(!saving);
    }
}

void AgendaEditor::showError(std::optional<QString> text)
{
    m_error = std::move(text);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}
