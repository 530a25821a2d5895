/*
 * Prepares the values the appointment form starts from, converts them to and from the fields of a
 * write, and supplies the codes, hours and choices they draw on. initial() takes each value from
 * the stored record if it has one and otherwise from the slot or the look-ups, bringing attendant
 * and position codes and the time into one form. fields() and fromFields() are mirror images and
 * must name the same keys, or a write shown again in the form would lose a value.
 */
#include "repair/agenda/agenda_editor_draft.h"

#include <QDate>
#include <QTime>

namespace {
// The fallback stands in only for a missing record or key: a value stored as empty stays empty, so
// a cleared field does not come back filled.
QString recordValue(const std::optional<Row> &record, const QString &key, const QString &fallback)
{
    return record && record->contains(key) ? record->value(key) : fallback;
}
} // namespace

namespace AgendaEditorRules {

QString code(const QString &text, const QString &fallback)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong number = trimmed.toLongLong(&ok);
    // A number beyond 64 bits fails the conversion and is kept as trimmed text, leading zeros
    // included.
    if (ok) {
        return QString::number(number);
    }
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString firstCode(const Rows &lookups, const QString &kind)
{
    std::optional<QString> first;
    for (const Row &row : lookups) {
        if (row.value(QStringLiteral("Kind")) != kind) {
            continue;
        }
        // The empty fallback keeps a blank code from passing for "0" here. A real "0" wins from
        // any position: codes 3, 0, 5 give "0", while 3, 5 give "3".
        if (code(row.value(QStringLiteral("Code")), QString()) == QLatin1String("0")) {
            return QStringLiteral("0");
        }
        if (!first) {
            first = code(row.value(QStringLiteral("Code")), QStringLiteral("0"));
        }
    }
    return first.value_or(QStringLiteral("0"));
}

QStringList hours(const QString &current)
{
    QStringList out;
    for (int half = 0; half < 48; ++half) {
        // Half 17 gives hour 8 and minute 30, so "08:30"; the last, 47, gives "23:30".
        out.append(QTime(half / 2, (half % 2) * 30).toString(QStringLiteral("HH:mm")));
    }
    // Text order is time order here because the hours are zero-padded: "08:15" lands between
    // "08:00" and "08:30".
    if (!out.contains(current)) {
        out.append(current);
        out.sort();
    }
    return out;
}

QList<LookupValue> choices(const Rows &lookups, const QString &kind, const QString &current)
{
    QList<LookupValue> out;
    QStringList codes;
    for (const Row &row : lookups) {
        if (row.value(QStringLiteral("Kind")) != kind) {
            continue;
        }
        const QString rowCode = code(row.value(QStringLiteral("Code")), QString());
        // Codes are compared after code(), so rows "1" and "01" are one choice, with the
        // description of the first.
        if (codes.contains(rowCode)) {
            continue;
        }
        codes.append(rowCode);
        out.append({rowCode, row.value(QStringLiteral("Description"))});
    }
    // `current` is compared as it stands, so a numeric one must already be in the plain form of
    // code(). One without a row still gets an item, so the form can show it.
    if (!codes.contains(current)) {
        out.prepend({current, current});
    }
    return out;
}

} // namespace AgendaEditorRules

AgendaEditorDraft AgendaEditorDraft::initial(const std::optional<Row> &record, const QDateTime &slot,
                                             const Rows &lookups)
{
    using namespace AgendaEditorRules;
    AgendaEditorDraft d;
    d.date = recordValue(record, QStringLiteral("Data_Agenda"), slot.date().toString(QStringLiteral("yyyy-MM-dd")));
    d.name = recordValue(record, QStringLiteral("Nome"), {});
    d.phone = recordValue(record, QStringLiteral("Telefone"), {});
    d.mobile = recordValue(record, QStringLiteral("Telemovel"), {});
    d.email = recordValue(record, QStringLiteral("eMail"), {});
    d.card = recordValue(record, QStringLiteral("Cartao_Cliente"), {});
    d.keyId = recordValue(record, QStringLiteral("Chave"), {});
    d.notes = recordValue(record, QStringLiteral("Observacoes"), {});
    // Hour 0 is read as a slot without an hour, so a slot holding only a day suggests 08:00, and
    // so does one at 00:30.
    const QString slotTime =
        slot.time().hour() != 0 ? slot.time().toString(QStringLiteral("HH:mm")) : QStringLiteral("08:00");
    d.time = recordValue(record, QStringLiteral("Hora_Agenda"), slotTime);
    const QString firstAttendant = firstCode(lookups, QStringLiteral("Atendente"));
    const QString firstPosition = firstCode(lookups, QStringLiteral("Posicao"));
    // Both a missing key and a blank code end at the first look-up code, so the draft holds a
    // usable code either way.
    d.attendant = record && record->contains(QStringLiteral("Atendente"))
                      ? code(record->value(QStringLiteral("Atendente")), firstAttendant)
                      : firstAttendant;
    d.position = record && record->contains(QStringLiteral("Posicao"))
                     ? code(record->value(QStringLiteral("Posicao")), firstPosition)
                     : firstPosition;
    d.state = recordValue(record, QStringLiteral("Estado"), QStringLiteral("M"));
    // Seconds are cut off: "14:30:00" becomes "14:30". A text under five characters, such as the
    // empty one an invalid slot yields, becomes 08:00.
    if (d.time.size() < 5) {
        d.time = QStringLiteral("08:00");
    } else {
        d.time = d.time.left(5);
    }
    return d;
}

Row AgendaEditorDraft::fields() const
{
    return Row{{QStringLiteral("Data_Agenda"), date},   {QStringLiteral("Hora_Agenda"), time},
               {QStringLiteral("Atendente"), attendant}, {QStringLiteral("Posicao"), position},
               {QStringLiteral("Nome"), name},          {QStringLiteral("Telefone"), phone},
               {QStringLiteral("Telemovel"), mobile},   {QStringLiteral("eMail"), email},
               {QStringLiteral("Cartao_Cliente"), card}, {QStringLiteral("Chave"), keyId},
               {QStringLiteral("Estado"), state},       {QStringLiteral("Observacoes"), notes}};
}

// Unlike initial(), this applies no fallback and changes no text, so the draft equals the one
// whose fields() were sent.
AgendaEditorDraft AgendaEditorDraft::fromFields(const Row &fields)
{
    AgendaEditorDraft d;
    d.date = fields.value(QStringLiteral("Data_Agenda"));
    d.time = fields.value(QStringLiteral("Hora_Agenda"));
    d.attendant = fields.value(QStringLiteral("Atendente"));
    d.position = fields.value(QStringLiteral("Posicao"));
    d.name = fields.value(QStringLiteral("Nome"));
    d.phone = fields.value(QStringLiteral("Telefone"));
    d.mobile = fields.value(QStringLiteral("Telemovel"));
    d.email = fields.value(QStringLiteral("eMail"));
    d.card = fields.value(QStringLiteral("Cartao_Cliente"));
    d.keyId = fields.value(QStringLiteral("Chave"));
    d.state = fields.value(QStringLiteral("Estado"));
    d.notes = fields.value(QStringLiteral("Observacoes"));
    return d;
}

// True when the name has more than spaces and the date exists in the calendar: "2023-02-30" is
// refused. The other fields are not looked at.
bool AgendaEditorDraft::isComplete() const
{
    return !name.trimmed().isEmpty() && QDate::fromString(date, Qt::ISODate).isValid();
}
