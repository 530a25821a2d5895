// The appointment agenda ("Agenda.*"): the look-ups of its filters and editor, the
// appointments of a date range, one appointment with its change stamp, and the writes of the
// appointment editor. Appointments are stored, so a booking is listed after a restart.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "field_rule_words.h"
#include "platform/field_rules.h"
#include "value_checks.h"
#include "office_document_rows.h"
#include "soap_reply.h"

#include <QDate>
#include <QRegularExpression>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

#include <algorithm>

// Named, so the unity build keeps these helpers apart from other areas'.
namespace AgendaArea {
namespace {

// Every starts_at and ends_at is written in this form, and agendaUpdate parses it back with the
// same one. Widest unit first and zero-padded, the texts sort in time order, and their first ten
// characters are the day that agendaQuery cuts out with substr.
const QString stampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// One row of agenda_lists before it is stored. The texts are UTF-8 literals, so they go through
// QString::fromUtf8 to keep accents such as the one in "Balcão".
struct SampleListItem
{
    const char *kind;
    const char *code;
    const char *description;
};

// More than seed data: readAppointment checks a state against this array, not against the
// agenda_lists table. A state added only to the table would be offered by agendaLookup and then
// refused on saving. Positions are checked against the table instead.
const SampleListItem sampleLists[] = {
    {"Estado", "M", "Marcada"},      {"Estado", "C", "Confirmada"},   {"Estado", "R", "Realizada"},
    {"Estado", "A", "Anulada"},      {"Posicao", "1", "Balcão"},      {"Posicao", "2", "Oficina"},
    {"Posicao", "3", "Domicílio"},
};

// One appointment to seed. The day is relative and the end is given as a length, so seedAgenda
// works out the real dates and the end time.
struct SampleAppointment
{
    int dayOffset; // days after the day the database was created
    const char *start;
    // Length of the appointment; seedAgenda adds it to the start to get ends_at.
    int minutes;
    const char *name;
    const char *phone;
    const char *email;
    const char *attendant;
    // A code of the "Posicao" entries in sampleLists, just as state below is a code of the
    // "Estado" entries.
    const char *position;
    const char *state;
    const char *colour; // empty: the agenda's default colour
    const char *notes;
};

const SampleAppointment sampleAppointments[] = {
    {0, "09:30", 45, "Ana Martins — revisão do portátil", "213456789", "ana.martins@example.pt", "2", "1", "C",
     "#1E88E5", "Traz o carregador."},
    {0, "14:00", 60, "Bruno Costa — entrega do telemóvel", "912345678", "", "1", "1", "M", "", ""},
    {1, "10:00", 30, "Carla Sousa — orçamento de impressora", "", "carla.sousa@example.pt", "3", "2", "M",
     "#FF8800", ""},
    {1, "16:30", 60, "Diogo Ferreira — instalação em casa", "934567890", "", "2", "3", "C", "#2E7D32",
     "Rua das Flores, 12, Lisboa"},
    {2, "11:00", 30, "Eduarda Lima — troca de ecrã", "961234567", "", "1", "2", "M", "", ""},
    {3, "09:00", 90, "Filipe Rocha — diagnóstico de portátil", "", "filipe.rocha@example.pt", "3", "2", "M",
     "#8E24AA", ""},
    {4, "15:00", 30, "Gabriela Nunes — levantamento", "925556677", "", "2", "1", "C", "", ""},
    {6, "10:30", 45, "Hugo Pires — configuração de e-mail", "", "", "1", "3", "M", "#1E88E5", ""},
    {7, "14:30", 30, "Inês Matos — garantia", "218889900", "", "3", "1", "M", "", "Fatura de compra em anexo."},
    {9, "09:30", 60, "João Pereira — reunião de equipa", "", "", "3", "2", "M", "#C62828", ""},
    {11, "17:00", 30, "Luísa Carvalho — entrega de encomenda", "967778899", "", "2", "1", "M", "", ""},
    {13, "11:30", 45, "Manuel Dias — manutenção anual", "", "manuel.dias@example.pt", "1", "3", "M", "#FF8800", ""},
};

// The colour a new appointment gets from its state.
QString stateColour(const QString &state)
{
    if (state == u"C") {
        return QStringLiteral("#2E7D32");
    }
    if (state == u"R") {
        return QStringLiteral("#757575");
    }
    if (state == u"A") {
        return QStringLiteral("#C62828");
    }
    // "M" ends up here, as would any state that has no colour of its own above.
    return QStringLiteral("#1E88E5");
}

// The change stamp of a row, in local time. agendaUpdate compares it as text and for equality
// only. The milliseconds let two saves within the same second leave different stamps.
QString newStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Fills the tables that the migration below creates. Both companies get the states and positions,
// but only company "x" gets appointments.
void seedAgenda(QSqlDatabase &db)
{
    // Runs on across both companies without a reset: "x" gets 1 to 7 and "LOJA2" 8 to 14. Only the
    // order within one company counts, because agendaLookup filters by company before it sorts.
    int position = 0;
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        for (const SampleListItem &item : sampleLists) {
            runSql(db,
                   QStringLiteral("INSERT INTO agenda_lists (company, kind, code, description, position) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {company, QString::fromUtf8(item.kind), QString::fromUtf8(item.code),
                    QString::fromUtf8(item.description), ++position});
        }
    }
    const QDate createdOn = OfficeDocumentRows::createdOn(db);
    // The ".000" gives seeded stamps the same shape as those of newStamp, which end in
    // milliseconds.
    const QString stamp = createdOn.startOfDay().toString(stampFormat) + QStringLiteral(".000");
    for (const SampleAppointment &a : sampleAppointments) {
        const QDate day = createdOn.addDays(a.dayOffset);
        const QTime start = QTime::fromString(QString::fromUtf8(a.start), QStringLiteral("HH:mm"));
        const QDateTime begins(day, start);
        // The end is derived from the start: "09:30" with 45 minutes is stored with starts_at at
        // 09:30:00 and ends_at at 10:15:00 of the same day. The mobile, card and key_id columns
        // have no sample value and are stored as empty texts, since they may not be null.
        runSql(db,
               QStringLiteral("INSERT INTO agenda_appointments (company, day, hour, starts_at, ends_at, attendant, "
                              "position, state, name, phone, mobile, email, card, key_id, notes, colour, stamp) "
                              "VALUES ('x', ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, '', '', ?, ?, ?)"),
               {day.toString(Qt::ISODate), QString::fromUtf8(a.start), begins.toString(stampFormat),
                begins.addSecs(qint64(a.minutes) * 60).toString(stampFormat), QString::fromUtf8(a.attendant),
                QString::fromUtf8(a.position), QString::fromUtf8(a.state), QString::fromUtf8(a.name),
                QString::fromUtf8(a.phone), QString::fromUtf8(a.email), QString::fromUtf8(a.notes),
                QString::fromUtf8(a.colour), stamp});
    }
}

// Shared by agendaQuery and agendaRead, so a listed appointment and an opened one carry the same
// field names. The twelve fields that readAppointment takes back use these same aliases; rename
// one here and the editor's save has to follow.
const QString appointmentColumns = QStringLiteral(
    "CAST(id AS TEXT) AS Agenda, day AS Data_Agenda, hour AS Hora_Agenda, starts_at AS Inicio, ends_at AS Fim, "
    "attendant AS Atendente, position AS Posicao, state AS Estado, name AS Nome, phone AS Telefone, "
    "mobile AS Telemovel, email AS eMail, card AS Cartao_Cliente, key_id AS Chave, notes AS Observacoes, "
    "colour AS Cor");

// The states and positions of the company, then its sellers as attendants.
SoapReply agendaLookup(HandlerContext &context)
{
    // All the lists travel in one reply, and Kind tells them apart: "Estado" and "Posicao" from
    // this table, "Atendente" from the sellers appended below.
    QList<Fields> rows = context.rows(QStringLiteral("SELECT kind AS Kind, code AS Code, description AS Description "
                                                     "FROM agenda_lists WHERE company = ? ORDER BY position"),
                                      {context.company()});
    // Sorting by the code as a number puts "2" before "10", which a text sort would reverse. Codes
    // that do not start with a number count as 0 in SQLite, so they come first, ordered among
    // themselves by the second key.
    rows.append(context.rows(QStringLiteral("SELECT 'Atendente' AS Kind, code AS Code, name AS Description "
                                            "FROM sellers WHERE company = ? ORDER BY CAST(code AS INTEGER), code"),
                             {context.company()}));
    return SoapReply::jqRows(rows);
}

// The appointments whose start day lies in the range, by start; "%" (or no value) leaves a
// filter out, and Pesquisa looks in the name, the phones and the e-mail.
SoapReply agendaQuery(HandlerContext &context)
{
    const QString from = context.field(QStringLiteral("Data_Inicio")).trimmed();
    const QString to = context.field(QStringLiteral("Data_Fim")).trimmed();
    // An empty text is no valid date, so both ends of the range are required. A range whose start
    // is after its end passes this check and simply finds no rows.
    if (!QDate::fromString(from, Qt::ISODate).isValid() || !QDate::fromString(to, Qt::ISODate).isValid()) {
        throw HandlerError(QStringLiteral("Erro_Agenda"), QStringLiteral("Indique um intervalo de datas válido."));
    }
    // Turns a blank filter into "%", so the SQL has a single mark for "no filter" to test. The
    // mark is compared with "=", not LIKE, so it has to be the whole value to count.
    const auto filter = [&context](const QString &name) {
        const QString value = context.field(name).trimmed();
        return value.isEmpty() ? QStringLiteral("%") : value;
    };
    const QString state = filter(QStringLiteral("Estado"));
    const QString position = filter(QStringLiteral("Posicao"));
    const QString attendant = filter(QStringLiteral("Atendente"));
    const QString search = context.field(QStringLiteral("Pesquisa")).trimmed();
    // With no search text this becomes "%%", but the query then skips the LIKE tests through its
    // own check for an empty search.
    const QString pattern = QLatin1Char('%') + search + QLatin1Char('%');
    // The values are bound by position. Each filter goes in twice, first for the test against "%"
    // and then for the comparison with its column; the search goes in once as typed and four times
    // as pattern. A condition added to the SQL needs its values at the same place in the list.
    // BETWEEN includes both the first and the last day, and id settles the order of appointments
    // with the same start.
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT ") + appointmentColumns
            + QStringLiteral(" FROM agenda_appointments WHERE company = ? AND substr(starts_at, 1, 10) BETWEEN ? AND ? "
                             "AND (? = '%' OR state = ?) AND (? = '%' OR position = ?) "
                             "AND (? = '%' OR attendant = ?) AND (? = '' OR name LIKE ? OR phone LIKE ? "
                             "OR mobile LIKE ? OR email LIKE ?) ORDER BY starts_at, id"),
        {context.company(), from, to, state, state, position, position, attendant, attendant, search, pattern,
         pattern, pattern, pattern}));
}

// One appointment with its change stamp `Data`; no row for an unknown one.
SoapReply agendaRead(HandlerContext &context)
{
    bool ok = false;
    const qint64 id = context.field(QStringLiteral("Query")).trimmed().toLongLong(&ok);
    // An id that is not a number gets the same empty reply as an unknown one, not an error.
    if (!ok) {
        return SoapReply::jqRows({});
    }
    // The company in the condition keeps an id of another company from being read. The stamp
    // returned here as Data is what agendaUpdate expects back unchanged.
    return SoapReply::jqRows(context.rows(QStringLiteral("SELECT ") + appointmentColumns
                                              + QStringLiteral(", stamp AS Data FROM agenda_appointments "
                                                               "WHERE company = ? AND id = ?"),
                                          {context.company(), id}));
}

// The editor's twelve fields, checked; the start and end are written from day and hour.
struct Appointment
{
    QString day;
    // Always "HH:mm"; seconds that were sent are dropped.
    QString hour;
    // Day and hour joined; the callers format starts_at from it and add the length to get ends_at.
    QDateTime begins;
    QString attendant;
    QString position;
    QString name;
    QString phone;
    QString mobile;
    QString email;
    QString card;
    QString keyId;
    // Never empty once readAppointment returns: a blank one has become "M".
    QString state;
    QString notes;
};

// Reads and checks the editor's fields for both agendaCreate and agendaUpdate. The first rule that
// fails throws a HandlerError, and both callers run this before their write, so a refused
// appointment leaves the table as it was.
Appointment readAppointment(const HandlerContext &context)
{
    Appointment a;
    a.day = context.field(QStringLiteral("Data_Agenda")).trimmed();
    // Kept whole next to the shortened a.hour. "09:30 abc" cut to five characters would look like
    // a good hour, so the form is matched on this text, which is also the one quoted in the error.
    const QString sentHour = context.field(QStringLiteral("Hora_Agenda")).trimmed();
    a.hour = sentHour.left(5);
    a.name = context.field(QStringLiteral("Nome")).trimmed();
    // The day as a day and nothing after it, the hour "HH:mm" with its seconds at most: a text
    // after either is refused, never stored or cut away.
    static const QRegularExpression dayForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression hourForm(QStringLiteral("^\\d{2}:\\d{2}(:\\d{2})?$"));
    // The pattern checks the shape and QDate the calendar: "2025-02-30" matches the pattern but
    // gives an invalid date, and is refused below.
    const QDate day = dayForm.match(a.day).hasMatch() ? QDate::fromString(a.day, Qt::ISODate) : QDate();
    const QTime hour =
        hourForm.match(sentHour).hasMatch() ? QTime::fromString(a.hour, QStringLiteral("HH:mm")) : QTime();
    // A blank day passes here, as a blank hour does in the next check, so that the message about
    // missing fields further down answers for it.
    if (!a.day.isEmpty() && !day.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Agenda"),
                           QStringLiteral("Data: \"%1\" não é uma data que exista (AAAA-MM-DD).").arg(a.day));
    }
    if (!sentHour.isEmpty() && !hour.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Agenda"),
                           QStringLiteral("Hora: \"%1\" não é uma hora (HH:MM).").arg(sentHour));
    }
    // A day or hour that was sent but wrong has already been refused, so an invalid one here can
    // only be one left blank.
    if (a.name.isEmpty() || !day.isValid() || !hour.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Agenda"), QStringLiteral("Indique o nome, a data e a hora da marcação."));
    }
    a.begins = QDateTime(day, hour);
    a.attendant = context.field(QStringLiteral("Atendente")).trimmed();
    a.position = context.field(QStringLiteral("Posicao")).trimmed();
    a.phone = context.field(QStringLiteral("Telefone")).trimmed();
    a.mobile = context.field(QStringLiteral("Telemovel")).trimmed();
    a.email = context.field(QStringLiteral("eMail")).trimmed();
    a.card = context.field(QStringLiteral("Cartao_Cliente")).trimmed();
    a.keyId = context.field(QStringLiteral("Chave")).trimmed();
    a.state = context.field(QStringLiteral("Estado"), QStringLiteral("M")).trimmed();
    // The default given above is for a field that is absent; this covers one that was sent blank.
    if (a.state.isEmpty()) {
        a.state = QStringLiteral("M");
    }
    // The only field kept untrimmed, so the notes stay as they were typed.
    a.notes = context.field(QStringLiteral("Observacoes"));
    // The limits the appointment editor checks each text by.
    ValueChecks::appointmentTextLengths({{QStringLiteral("Nome"), a.name},
                                         {QStringLiteral("Telefone"), a.phone},
                                         {QStringLiteral("Telemovel"), a.mobile},
                                         {QStringLiteral("eMail"), a.email},
                                         {QStringLiteral("Cartao_Cliente"), a.card},
                                         {QStringLiteral("Chave"), a.keyId},
                                         {QStringLiteral("Atendente"), a.attendant},
                                         {QStringLiteral("Observacoes"), a.notes}});
    // One of the company's sellers, as the editor's list offers them, or none.
    if (!a.attendant.isEmpty()
        && !context.scalar(QStringLiteral("SELECT 1 FROM sellers WHERE company = ? AND code = ?"),
                           {context.company(), a.attendant})
                .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Agenda"),
                           QStringLiteral("\"%1\" não é um atendente desta empresa: escolha um da lista.")
                               .arg(quotedValue(a.attendant)));
    }
    // A position of the company's list, or none.
    if (!a.position.isEmpty()
        && !context.scalar(QStringLiteral("SELECT 1 FROM agenda_lists WHERE company = ? AND kind = 'Posicao' AND code = ?"),
                           {context.company(), a.position})
                .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Agenda"),
                           QStringLiteral("A posição \"%1\" não existe: escolha uma da lista.").arg(a.position));
    }
    if (const FieldRules::Checked email = FieldRules::email(a.email); !email.ok()) {
        throw HandlerError(QStringLiteral("Erro_Agenda"),
                           QStringLiteral("O e-mail \"%1\" não é um endereço de e-mail. %2").arg(a.email, fieldRuleWords(email)));
    }
    // The kind is compared too, otherwise the position code "1" would pass as a state. The match
    // is exact, so "m" is refused.
    const bool knownState = std::any_of(std::begin(sampleLists), std::end(sampleLists), [&a](const SampleListItem &item) {
        return qstrcmp(item.kind, "Estado") == 0 && a.state == QLatin1String(item.code);
    });
    if (!knownState) {
        throw HandlerError(QStringLiteral("Erro_Agenda"),
                           QStringLiteral("O estado \"%1\" não existe: use Marcada, Confirmada, Realizada ou Anulada.")
                               .arg(a.state));
    }
    return a;
}

// The common answer of both writes; Agenda holds the id as text, under the name agendaRead gives
// it.
SoapReply confirmed(qint64 id)
{
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Agenda"), QString::number(id)},
                               {QStringLiteral("Confirmado"), QStringLiteral("1")}}});
}

// A new appointment of half an hour, coloured by its state.
SoapReply agendaCreate(HandlerContext &context)
{
    const Appointment a = readAppointment(context);
    // The end is always 30 minutes after the start and may fall on the next day: 23:45 gives
    // 00:15. This insert is the only place where stateColour is used.
    context.exec(QStringLiteral("INSERT INTO agenda_appointments (company, day, hour, starts_at, ends_at, attendant, "
                                "position, state, name, phone, mobile, email, card, key_id, notes, colour, stamp) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {context.company(), a.day, a.hour, a.begins.toString(stampFormat),
                  a.begins.addSecs(30 * 60).toString(stampFormat), a.attendant, a.position, a.state, a.name, a.phone,
                  a.mobile, a.email, a.card, a.keyId, a.notes, stateColour(a.state), newStamp()});
    // SQLite keeps this id per connection, so it has to be read before anything else is inserted.
    // It equals the id column because that is the table's INTEGER PRIMARY KEY.
    return confirmed(context.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong());
}

// Changes an appointment read with the stamp sent as `Data`; one changed since is refused.
// The appointment keeps its length and colour.
SoapReply agendaUpdate(HandlerContext &context)
{
    bool ok = false;
    const qint64 id = context.field(QStringLiteral("Query")).trimmed().toLongLong(&ok);
    // An id that does not read gives an empty list, so it meets the same refusal as an appointment
    // that is not there.
    const QList<Fields> found =
        ok ? context.rows(QStringLiteral("SELECT stamp, starts_at, ends_at FROM agenda_appointments "
                                         "WHERE company = ? AND id = ?"),
                          {context.company(), id})
           : QList<Fields>();
    if (found.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Agenda"), QStringLiteral("A marcação não existe."));
    }
    // The values are taken by their place in the SELECT above: 0 is stamp, 1 is starts_at, 2 is
    // ends_at. Reordering the columns there would break the checks below.
    const Fields &stored = found.first();
    // Compared before the fields are checked, so someone holding an outdated copy hears about the
    // conflict first and not about a field. An empty Data never matches, since every row is
    // written with a stamp.
    if (context.field(QStringLiteral("Data")) != stored.at(0).second) {
        throw HandlerError(QStringLiteral("Erro_Agenda"),
                           QStringLiteral("A marcação foi alterada por outro utilizador depois de ser lida."));
    }
    const Appointment a = readAppointment(context);
    const QDateTime oldStart = QDateTime::fromString(stored.at(1).second, stampFormat);
    const QDateTime oldEnd = QDateTime::fromString(stored.at(2).second, stampFormat);
    // The length in seconds, carried over to the new start: 09:00 to 10:30 is 5400, so a move to
    // 14:00 ends at 15:30. Half an hour stands in when a stored time does not parse or the end is
    // not after the start.
    const qint64 length = oldStart.isValid() && oldEnd.isValid() && oldEnd > oldStart ? oldStart.secsTo(oldEnd) : 30 * 60;
    // The colour is left out of the SET list, so it stays even when the state changes. The new
    // stamp makes every copy read earlier out of date.
    context.exec(QStringLiteral("UPDATE agenda_appointments SET day = ?, hour = ?, starts_at = ?, ends_at = ?, "
                                "attendant = ?, position = ?, state = ?, name = ?, phone = ?, mobile = ?, email = ?, "
                                "card = ?, key_id = ?, notes = ?, stamp = ? WHERE company = ? AND id = ?"),
                 {a.day, a.hour, a.begins.toString(stampFormat), a.begins.addSecs(length).toString(stampFormat),
                  a.attendant, a.position, a.state, a.name, a.phone, a.mobile, a.email, a.card, a.keyId, a.notes,
                  newStamp(), context.company(), id});
    return confirmed(id);
}

} // namespace
} // namespace AgendaArea

void registerAgendaHandlers(HandlerRegistry &registry)
{
    using namespace AgendaArea;
    // The text columns are NOT NULL, so "no value" is an empty text throughout. AUTOINCREMENT
    // keeps the id of a deleted row from being given out again. seedAgenda inserts into both
    // tables, so it depends on these statements having run.
    registry.addMigration(
        {QStringLiteral("agenda-001-appointments"),
         {QStringLiteral("CREATE TABLE agenda_lists (company TEXT NOT NULL REFERENCES companies(code), "
                         "kind TEXT NOT NULL, code TEXT NOT NULL, description TEXT NOT NULL, position INTEGER NOT NULL, "
                         "PRIMARY KEY (company, kind, code))"),
          QStringLiteral("CREATE TABLE agenda_appointments (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "company TEXT NOT NULL REFERENCES companies(code), day TEXT NOT NULL, hour TEXT NOT NULL, "
                         "starts_at TEXT NOT NULL, ends_at TEXT NOT NULL, attendant TEXT NOT NULL, "
                         "position TEXT NOT NULL, state TEXT NOT NULL, name TEXT NOT NULL, phone TEXT NOT NULL, "
                         "mobile TEXT NOT NULL, email TEXT NOT NULL, card TEXT NOT NULL, key_id TEXT NOT NULL, "
                         "notes TEXT NOT NULL, colour TEXT NOT NULL, stamp TEXT NOT NULL)"),
          QStringLiteral("CREATE INDEX agenda_appointments_by_start ON agenda_appointments (company, starts_at)")},
         seedAgenda});
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Agenda.Lookup"), {}, Kind::Read, agendaLookup);
    registry.add(jq, QStringLiteral("Agenda.Query"), {}, Kind::Read, agendaQuery);
    registry.add(jq, QStringLiteral("Agenda.Read"), {}, Kind::Read, agendaRead);
    // Create and Update are the two actions that change rows, hence Kind::Write; the three above
    // only select.
    registry.add(jq, QStringLiteral("Agenda.Create"), {}, Kind::Write, agendaCreate);
    registry.add(jq, QStringLiteral("Agenda.Update"), {}, Kind::Write, agendaUpdate);
}
