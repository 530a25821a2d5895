/*
 * Applies the rules of a card's Data tab to plain texts, without any widget. A draft starts from
 * the fields' values with amounts in the office's notation; checkSave then validates it, turns the
 * amounts into the form that is sent and builds the change list. changes does the same conversion
 * for a draft that is still being typed, so both compare amounts alike. The remaining functions
 * prepare the choices and positions that the lists, colours and sliders show.
 */
#include "repair/board/card/kanban_card_data.h"

#include "core/errors/office_failure_text.h"
#include "core/numbers/office_number.h"
#include "core/texts/field_rule_text.h"
#include "platform/field_rules.h"
#include "repair/records/kanban_service.h"

#include <QtMath>

namespace {
// The first text is the code a choice stands for, the second its label; colorOptions offers them
// in this order.
const QList<std::pair<const char *, const char *>> kanbanFieldColours = {
    {"White", "Branco"}, {"Gray", "Cinzento"}, {"Black", "Preto"},   {"Navy", "Azul-marinho"}, {"Blue", "Azul"},
    {"Teal", "Verde-azulado"}, {"Green", "Verde"}, {"Yellow", "Amarelo"}, {"Khaki", "Caqui"}, {"Orange", "Laranja"},
    {"Red", "Vermelho"}, {"Pink", "Rosa"}, {"Purple", "Roxo"}};

} // namespace

KanbanDataDraft KanbanDataDraft::fromFields(const QList<KanbanField> &fields)
{
    KanbanDataDraft draft;
    for (const KanbanField &field : fields) {
        if (!field.object()) {
            draft.texts.insert(field.id(), field.value());
        }
    }
    // Amounts in the office's own way of writing them; a save sends them with a point.
    return KanbanCardData::shown(fields, draft);
}

bool KanbanSaveCheck::empty() const
{
    // A failed check leaves changes as an empty string, which is not the same as the list without
    // fields, so passed() is asked as well.
    return passed() && changes == QLatin1String(KanbanCardData::noChanges);
}

namespace KanbanCardData {

bool isNumeric(const QString &type)
{
    return type == QLatin1String("numeric") || type == QLatin1String("number") || type == QLatin1String("money")
        || type == QLatin1String("percent");
}

bool editable(const KanbanField &field)
{
    return !field.object() && !field.readOnly();
}

bool anyEditable(const QList<KanbanField> &fields)
{
    return std::any_of(fields.cbegin(), fields.cend(), editable);
}

bool anyShown(const QList<KanbanField> &fields)
{
    // A read-only field counts here, though it does not for anyEditable.
    return std::any_of(fields.cbegin(), fields.cend(), [](const KanbanField &f) { return !f.object(); });
}

bool hasProgress(const QList<KanbanField> &fields)
{
    return std::any_of(fields.cbegin(), fields.cend(),
                       [](const KanbanField &f) { return f.type() == QLatin1String("progress"); });
}

bool locked(const KanbanField &field, bool waiting, bool canceled)
{
    // A read-only field stays locked for good; waiting and canceled lock whatever field is asked
    // about.
    return field.readOnly() || waiting || canceled;
}

std::optional<QString> inputError(const KanbanField &field, const QString &text)
{
    const QString type = field.type();
    // Chosen, never typed: nothing of theirs to refuse.
    if (type == QLatin1String("lov") || type == QLatin1String("color") || type == QLatin1String("progress")) {
        return std::nullopt;
    }
    // A required date left empty goes on to the field rule instead; if that lets it through, the
    // second pass of checkSave stops it when the field is editable.
    if (type != QLatin1String("date") && field.required() && text.trimmed().isEmpty()) {
        return QStringLiteral("Obrigatório"); // the word every other form of the desk shows
    }
    // The rule the back end applies to the same type, so a value is refused here or nowhere.
    const FieldRules::Checked checked = FieldRules::typedValue(type, text);
    return checked.ok() ? std::nullopt : std::optional<QString>(FieldRuleText::office(checked));
}

KanbanSaveCheck checkSave(const QList<KanbanField> &fields, const KanbanDataDraft &draft)
{
    KanbanSaveCheck check;
    check.draft = draft;
    // The first pass covers every field that is not an object, read-only ones included, and
    // gathers all the messages, so each input can show its own. A field without a text in the
    // draft is checked as empty.
    for (const KanbanField &field : fields) {
        if (field.object()) {
            continue;
        }
        if (const std::optional<QString> error = inputError(field, draft.texts.value(field.id()))) {
            check.inputErrors.insert(field.id(), *error);
        }
    }
    if (!check.inputErrors.isEmpty()) {
        return check;
    }
    // The second pass covers editable fields only and stops at the first one missing, because
    // there is a single message line.
    for (const KanbanField &field : fields) {
        if (!editable(field)) {
            continue;
        }
        const QString trimmed = check.draft.texts.value(field.id()).trimmed();
        // A lone "." counts as nothing entered in a required field.
        if (field.required() && (trimmed.isEmpty() || trimmed == QLatin1String("."))) {
            check.message = OfficeFailureText::localize(QStringLiteral("Preencha o campo %1.").arg(field.label()),
                                                        QStringLiteral("INVALID_REQUEST"));
            return check;
        }
        if (isNumeric(field.type())) {
            // Written back into check.draft, not the caller's draft. changes converts these texts
            // once more, so wireNumber must leave a converted amount as it is.
            check.draft.texts.insert(field.id(), FieldRules::wireNumber(trimmed));
        }
    }
    check.changes = changes(fields, check.draft);
    for (const KanbanField &field : fields) {
        const QString typed = check.draft.texts.value(field.id());
        // Counts only when the password text differs from the value read and is more than blanks.
        if (editable(field) && field.type() == QLatin1String("password") && typed != field.value()
            && !typed.trimmed().isEmpty()) {
            check.secret = true;
        }
    }
    return check;
}

QString changes(const QList<KanbanField> &fields, const KanbanDataDraft &draft)
{
    // Works on a copy, so the caller's draft keeps the amounts as typed.
    QHash<QString, QString> texts = draft.texts;
    for (const KanbanField &field : fields) {
        // The contains test keeps a field that has no text from gaining an empty entry.
        if (isNumeric(field.type()) && texts.contains(field.id())) {
            texts.insert(field.id(), FieldRules::wireNumber(texts.value(field.id()).trimmed()));
        }
    }
    return KanbanService::changedFields(fields, texts);
}

KanbanDataDraft shown(const QList<KanbanField> &fields, KanbanDataDraft draft)
{
    // The way back from wireNumber: other types pass through untouched, and amounts missing from
    // the draft stay missing.
    for (const KanbanField &field : fields) {
        if (isNumeric(field.type()) && draft.texts.contains(field.id())) {
            draft.texts.insert(field.id(), OfficeNumber::editableText(draft.texts.value(field.id())));
        }
    }
    return draft;
}

Rows lovOptions(const KanbanField &field, const QString &text)
{
    Rows out;
    for (const Row &option : field.options()) {
        const QString code = option.value(QStringLiteral("Code"));
        // A repeated code keeps its first place and takes the last label: A/x, B/y, A/z becomes
        // A/z, B/y.
        const auto same = std::find_if(out.begin(), out.end(),
                                       [&code](const Row &row) { return row.value(QStringLiteral("Code")) == code; });
        if (same != out.end()) {
            same->insert(QStringLiteral("Label"), option.value(QStringLiteral("Label")));
        } else {
            out.append(option);
        }
    }
    const bool known = std::any_of(out.cbegin(), out.cend(),
                                   [&text](const Row &row) { return row.value(QStringLiteral("Code")) == text; });
    // A value that is no longer an option still gets a row, so the list can show it; an empty text
    // adds none.
    if (!text.isEmpty() && !known) {
        out.append(Row{{QStringLiteral("Code"), text}, {QStringLiteral("Label"), QStringLiteral("Sem descrição")}});
    }
    return out;
}

Rows colorOptions(const QString &text)
{
    Rows out;
    bool known = false;
    for (const auto &[code, label] : kanbanFieldColours) {
        const QString name = QString::fromLatin1(code);
        known = known || name.compare(text, Qt::CaseInsensitive) == 0;
        out.append(Row{{QStringLiteral("Code"), name}, {QStringLiteral("Label"), QString::fromUtf8(label)}});
    }
    // Unlike lovOptions, an empty text matches no colour either and so gets a "Cor atual" row with
    // an empty code.
    if (!known) {
        out.append(Row{{QStringLiteral("Code"), text}, {QStringLiteral("Label"), QStringLiteral("Cor atual")}});
    }
    return out;
}

QString colorChoice(const QString &text)
{
    // "red" gives "Red". As colorOptions adds an unknown text as a row of its own, such a text
    // finds itself and comes back unchanged.
    for (const Row &option : colorOptions(text)) {
        if (option.value(QStringLiteral("Code")).compare(text, Qt::CaseInsensitive) == 0) {
            return option.value(QStringLiteral("Code"));
        }
    }
    return text;
}

int progressValue(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && qIsFinite(value) ? qBound(0, qRound(value), 100) : 0;
}

} // namespace KanbanCardData
