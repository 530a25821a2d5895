/*
 * Builds the text, date, time, percentage and lookup inputs of a document editor, each bound to
 * one field of the shared state. The builders add a check to a plain input, dates and times also a
 * picker button, and new inputs pass through keep(), which fits them to the current width. Width
 * changes and the form's check later walk that same list. A picker reads its field, waits for the
 * user and writes the choice back to the state, not to the input. Inputs, state and editor are
 * held weakly, since each may go first.
 */
#include "office/documents/editor/document_form_inputs.h"

#include "core/numbers/office_date.h"
#include "core/texts/field_rule_text.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "platform/field_rules.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/time_pick_dialog.h"

#include <QRegularExpression>
#include <QToolButton>

namespace {
constexpr int kTimeInputWidth = 120;

// A picker button is off while a write runs, and for good on a read-only input.
void followBusy(DocumentFormDialogState *state, QToolButton *button, bool readOnly)
{
    // The button is the connection's context object, so Qt drops the connection when either button
    // or state is destroyed and the captured pointers are not used after that.
    const auto update = [state, button, readOnly] { button->setEnabled(!readOnly && !state->busy()); };
    QObject::connect(state, &DocumentFormDialogState::busyChanged, button, update);
    // busyChanged reports only later changes, so the button needs one run now to start right.
    update();
}
} // namespace

// The editor is also the QObject parent, so this object is deleted with it.
DocumentFormInputs::DocumentFormInputs(DocumentFormDialogState *state, QWidget *editor)
    : QObject(editor)
    , m_state(state)
    , m_editor(editor)
{
}

DocumentTextInput *DocumentFormInputs::input(DocumentInputSpec spec, QWidget *parent)
{
    // The name is copied first because spec is moved from on the next line.
    const QString field = spec.field;
    auto *input = new DocumentTextInput(m_state, std::move(spec), parent);
    // Every text has the length the back end keeps; dates, times and percentages set their own rule.
    const int limit = FieldRules::textLimit(field);
    input->setCheck([limit](const QString &value) -> std::optional<QString> {
        const FieldRules::Checked checked = FieldRules::text(value, limit);
        return checked.ok() ? std::nullopt : std::optional<QString>(FieldRuleText::office(checked));
    });
    keep(input);
    return input;
}

DocumentTextInput *DocumentFormInputs::dateInput(const DocumentDateSpec &spec, QWidget *parent)
{
    DocumentInputSpec text{spec.field, spec.label, spec.width, DocumentInputSpec::Keyboard::date, 1, spec.readOnly};
    DocumentTextInput *input = this->input(std::move(text), parent);
    const bool required = spec.required;
    input->setCheck([required](const QString &value) { return documentDateError(value, required); });
    QToolButton *button =
        input->addButton(QStringLiteral("pickDate_") + spec.field, QStringLiteral("x-office-calendar"), QStringLiteral("Escolher data"));
    followBusy(m_state, button, spec.readOnly);
    // A date that cannot be changed here offers no calendar either.
    button->setVisible(!spec.readOnly);
    const QString field = spec.field;
    // The field name is captured by value: the spec is the caller's and may be gone by the time of
    // the click.
    connect(button, &QToolButton::clicked, this, [this, field] { TaskRunner::run(this, pickDate(field)); });
    return input;
}

DocumentTextInput *DocumentFormInputs::dateNotBefore(DocumentTextInput *input, const QString &startField, bool required)
{
    QPointer<DocumentFormDialogState> state = m_state;
    input->setCheck([state, startField, required](const QString &value) -> std::optional<QString> {
        // The date's own form comes first, so 2026-02-30 gets the message about a date that does
        // not exist and is not compared with the start.
        if (std::optional<QString> error = documentDateError(value, required)) {
            return error;
        }
        // Without the state there is no start date to compare with, and only the form of the text
        // counts.
        if (!state) {
            return std::nullopt;
        }
        // The start field is read at each check, so a start changed after this input was built is
        // taken into account.
        const FieldRules::Checked checked = FieldRules::dateNotBefore(value, state->field(startField));
        return checked.ok() ? std::nullopt : std::optional<QString>(FieldRuleText::office(checked));
    });
    return input;
}

DocumentTextInput *DocumentFormInputs::percentInput(DocumentInputSpec spec, QWidget *parent)
{
    spec.keyboard = DocumentInputSpec::Keyboard::number;
    DocumentTextInput *input = this->input(std::move(spec), parent);
    input->setCheck([](const QString &value) -> std::optional<QString> {
        const FieldRules::Checked checked = FieldRules::percentage(value);
        return checked.ok() ? std::nullopt : std::optional<QString>(FieldRuleText::office(checked));
    });
    return input;
}

DocumentTextInput *DocumentFormInputs::timeInput(const QString &field, const QString &label, QWidget *parent)
{
    DocumentTextInput *input = this->input({field, label, kTimeInputWidth}, parent);
    input->setCheck([](const QString &value) { return documentTimeError(value); });
    QToolButton *button =
        input->addButton(QStringLiteral("pickTime_") + field, QStringLiteral("appointment-soon"), QStringLiteral("Escolher hora"));
    followBusy(m_state, button, false);
    connect(button, &QToolButton::clicked, this, [this, field] { TaskRunner::run(this, pickTime(field)); });
    return input;
}

DocumentLookupInput *DocumentFormInputs::lookup(DocumentLookupSpec spec, QWidget *parent)
{
    auto *input = new DocumentLookupInput(m_state, std::move(spec), parent);
    keep(input);
    return input;
}

DocumentLookupInput *DocumentFormInputs::addressLookup(DocumentLookupSpec spec, QWidget *parent)
{
    // The default reads the state each time the list is asked for, so addresses that arrive after
    // the input was built are seen. A list given by the caller is left alone.
    if (!spec.values) {
        QPointer<DocumentFormDialogState> state = m_state;
        spec.values = [state] { return state ? state->lookups().entityAddresses() : QList<LookupValue>{}; };
    }
    return lookup(std::move(spec), parent);
}

// Fitting here matters because setScreenWidth() returns early on an unchanged width: an input
// built after the last change would otherwise not be fitted.
void DocumentFormInputs::keep(QWidget *input)
{
    // Inputs deleted by their parent leave null pointers behind; clearing them at each addition
    // keeps the list from growing as views are rebuilt.
    m_inputs.removeIf([](const QPointer<QWidget> &kept) { return kept.isNull(); });
    m_inputs.append(input);
    fit(input);
}

void DocumentFormInputs::fit(QWidget *input) const
{
    if (auto *text = qobject_cast<DocumentTextInput *>(input)) {
        text->fitTo(m_screenWidth);
    } else if (auto *list = qobject_cast<DocumentLookupInput *>(input)) {
        list->fitTo(m_screenWidth);
    }
}

void DocumentFormInputs::setScreenWidth(int width)
{
    if (width == m_screenWidth) {
        return;
    }
    m_screenWidth = width;
    for (const QPointer<QWidget> &input : std::as_const(m_inputs)) {
        if (input) {
            fit(input);
        }
    }
}

bool DocumentFormInputs::validateOnScreen()
{
    bool valid = true;
    for (const QPointer<QWidget> &input : std::as_const(m_inputs)) {
        // A deleted input, or one that is not a DocumentTextInput, casts to null and is passed
        // over.
        auto *text = qobject_cast<DocumentTextInput *>(input.data());
        // Only the view on screen takes part: the other one is not built, or hidden.
        if (text && m_editor && text->isVisibleTo(m_editor)) {
            // validate() stands before valid so that it runs for every text input on screen. The
            // other way round, the first failure would stop the rest from being checked.
            valid = text->validate() && valid;
        }
    }
    return valid;
}

QCoro::Task<void> DocumentFormInputs::pickDate(QString field)
{
    // The editor can close while the picker is open, so this object must be tested through the
    // guard before its members are touched.
    QPointer<DocumentFormInputs> self(this);
    const QDate start = pickerStartDate(m_state ? m_state->field(field) : QString(), DocumentFormDialogState::today());
    const std::optional<QDate> picked = co_await ::pickDate(m_editor, start, firstPickableDate(), lastPickableDate());
    if (!self || !m_state || !picked) {
        co_return;
    }
    // The date is written year first whatever form the field had: 05/03/2026 opens the calendar on
    // 5 March, and picking the next day writes 2026-03-06.
    m_state->editField(field, picked->toString(QStringLiteral("yyyy-MM-dd")));
}

QCoro::Task<void> DocumentFormInputs::pickTime(QString field)
{
    QPointer<DocumentFormInputs> self(this);
    const QTime start = pickerStartTime(m_state ? m_state->field(field) : QString(), QTime::currentTime());
    const std::optional<QTime> picked = co_await ::pickTime(m_editor, start);
    if (!self || !m_state || !picked) {
        co_return;
    }
    // Seconds are not kept: 14:30:45 opens the clock at 14:30, and confirming that time writes
    // 14:30.
    m_state->editField(field, picked->toString(QStringLiteral("HH:mm")));
}

std::optional<QString> DocumentFormInputs::documentDateError(const QString &text, bool required)
{
    const QString value = text.trimmed();
    if (value.isEmpty()) {
        return required ? std::optional<QString>(QStringLiteral("Obrigatório")) : std::nullopt;
    }
    if (!OfficeDate::readStrict(value)) {
        // In the right form but no day of the calendar (2026-02-30): it is not run on.
        static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}$"));
        return shape.match(value).hasMatch() ? QStringLiteral("Esta data não existe.")
                                             : QStringLiteral("Use uma data válida (aaaa-mm-dd)");
    }
    return std::nullopt;
}

std::optional<QString> DocumentFormInputs::documentTimeError(const QString &text)
{
    // Hours need two digits and seconds are optional: 09:05 and 09:05:30 pass, 9:05 and 24:00 do
    // not.
    static const QRegularExpression pattern(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d(?::[0-5]\\d)?$"));
    const QString value = text.trimmed();
    // A blank time passes, so a time input is never required.
    if (value.isEmpty() || pattern.match(value).hasMatch()) {
        return std::nullopt;
    }
    return QStringLiteral("Use uma hora válida (hh:mm)");
}

QDate DocumentFormInputs::pickerStartDate(const QString &text, const QDate &today)
{
    const QString value = text.trimmed();
    // The first form that gives a real day wins: 31/12/2025 fails the first and is read by the
    // second. Text that fits none, or names no real day, starts the calendar at today.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd / MM / yyyy")}) {
        const QDate date = QDate::fromString(value, format);
        if (date.isValid()) {
            return date;
        }
    }
    return today;
}

QTime DocumentFormInputs::pickerStartTime(const QString &text, const QTime &now)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    int hour = now.hour();
    int minute = now.minute();
    // Hour and minute fall back to the present one by one: at 10:42 the text 8:xx starts at 08:42.
    // Text without a colon, such as 14, is ignored and the clock starts at 10:42.
    if (parts.size() >= 2) {
        bool ok = false;
        const int h = parts.at(0).trimmed().toInt(&ok);
        if (ok) {
            hour = h;
        }
        const int m = parts.at(1).trimmed().toInt(&ok);
        if (ok) {
            minute = m;
        }
    }
    // The clock offers only real times: an hour of 25 typed in the field starts at 23.
    return QTime(qBound(0, hour, 23), qBound(0, minute, 59));
}
