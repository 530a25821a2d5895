// Administration: document types, their series (with the communication to the tax
// authority) and the signed-in user's own settings, all behind the one action Admin.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "session_rows.h"
#include "soap_reply.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QString>

namespace AdminArea {
namespace {

// Stamps are stored, sent and compared as text in this form. A stored stamp in another form would
// not parse, and nextStamp() would then treat the record as having none.
const QString stampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The number of rows in each result set that grouped() builds.
constexpr int rowsPerGroup = 4;
// Counted in UTF-16 units, as QString::size() does.
constexpr int longTextLimit = 2000;

// Anything but these three words, an empty text included, counts as off.
bool isSet(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == u"1" || v == u"true" || v == u"sim";
}

// A change stamp later than `previous`, so two writes in one second still differ.
QString nextStamp(const QString &previous)
{
    // Compared as written, to the second.
    QDateTime stamp = QDateTime::fromString(QDateTime::currentDateTime().toString(stampFormat), stampFormat);
    const QDateTime before = QDateTime::fromString(previous, stampFormat);
    // With 10:00:05 stored and the clock at 10:00:05 or earlier, the new stamp is 10:00:06, so it
    // moves forward even when the clock is set back. An empty or unreadable previous stamp gives
    // the current time.
    if (before.isValid() && stamp <= before) {
        stamp = before.addSecs(1);
    }
    return stamp.toString(stampFormat);
}

// Two administrators editing one record: the second write names a stamp that is gone.
void requireSameStamp(const QString &stored, const QString &sent)
{
    // Stamps must match exactly as text; only the client's copy is trimmed. Update handlers call
    // this before they write and then store nextStamp() of the same value, which makes the stamp
    // other clients hold out of date.
    if (stored != sent.trimmed()) {
        throw HandlerError(QStringLiteral("Erro_Registo_Alterado"),
                           QStringLiteral("O registo foi alterado entretanto. Atualize e tente de novo."));
    }
}

// A user name without a row gives an invalid value, which toInt() turns into 0, so the answer is
// no.
bool canAdminister(const HandlerContext &context)
{
    return context
               .scalar(QStringLiteral("SELECT can_administer FROM users WHERE name = ?"), {context.session().user})
               .toInt()
        == 1;
}

void requireAdministrator(const HandlerContext &context)
{
    if (!canAdminister(context)) {
        throw HandlerError(QStringLiteral("Erro_Sem_Permissao"),
                           QStringLiteral("O utilizador %1 não pode administrar tipos e séries.")
                               .arg(context.session().user));
    }
}

// Reads a field as a whole number within low and high, both included. Text that is not 1 to 12
// digits becomes -1, which is refused only because callers pass a `low` of 0 or more; a negative
// `low` would let bad text through. Twelve digits always fit in a qint64.
qint64 wholeNumber(const HandlerContext &context, const QString &field, const QString &label, qint64 low, qint64 high)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    const QString text = context.field(field).trimmed();
    const qint64 value = digits.match(text).hasMatch() ? text.toLongLong() : -1;
    if (value < low || value > high) {
        throw HandlerError(QStringLiteral("Erro_Valor_Invalido"),
                           QStringLiteral("%1 tem de ser um número inteiro entre %2 e %3.").arg(label).arg(low).arg(high));
    }
    return value;
}

// Text that is too long is refused, not cut, so nothing the user typed is lost unnoticed. The text
// comes back untrimmed, and surrounding spaces count towards the limit.
QString boundedText(const HandlerContext &context, const QString &field, const QString &label, int limit)
{
    const QString text = context.field(field);
    if (text.size() > limit) {
        throw HandlerError(QStringLiteral("Erro_Valor_Invalido"),
                           QStringLiteral("%1 tem no máximo %2 caracteres.").arg(label).arg(limit));
    }
    return text;
}

// The common answer of the writes: one row that confirms success. Failures leave as a HandlerError
// instead.
SoapReply confirmed()
{
    return SoapReply::jqRows({Fields{{QStringLiteral("Confirmado"), QStringLiteral("1")}}});
}

// Longer answers come as "Empresa" rows and then groups "Empresa1", "Empresa2", ...
SoapReply grouped(const QList<Fields> &rows)
{
    QList<std::pair<QString, QList<Fields>>> sets;
    // Nine rows become "Empresa" with four, "Empresa1" with four and "Empresa2" with one. The name
    // uses the number of sets made so far, so it has to be formed before the append. No rows give
    // no sets at all.
    for (qsizetype first = 0; first < rows.size(); first += rowsPerGroup) {
        const QString name =
            sets.isEmpty() ? QStringLiteral("Empresa") : QStringLiteral("Empresa%1").arg(sets.size());
        sets.append({name, rows.mid(first, rowsPerGroup)});
    }
    return SoapReply::jqResultSets(sets);
}

// Upper case lets "fs" find the type FS.
QString documentType(const HandlerContext &context)
{
    return context.field(QStringLiteral("Tipo_Documento")).trimmed().toUpper();
}

// The stored type's stamp and fiscal flag; refuses a type the company does not have.
std::pair<QString, bool> typeRecord(const HandlerContext &context, const QString &type)
{
    // Callers that need only the check ignore the result and rely on the refusal.
    QSqlQuery found = context.exec(
        QStringLiteral("SELECT stamp, fiscal FROM document_types WHERE company = ? AND code = ?"), {context.company(), type});
    if (!found.next()) {
        throw HandlerError(QStringLiteral("Erro_Tipo_Documento"),
                           QStringLiteral("O tipo de documento %1 não existe.").arg(type));
    }
    return {found.value(0).toString(), found.value(1).toInt() == 1};
}

// Open to users who may not administer. The aliases are the field names the client sees, and Data
// carries the stamp that Type.Update expects back.
SoapReply typesQuery(HandlerContext &context)
{
    return grouped(context.rows(
        QStringLiteral("SELECT code AS Tipo_Documento, description AS Descricao, "
                       "CASE WHEN active = 1 THEN '1' ELSE '0' END AS Activo, position AS Ordem, "
                       "notes AS Observacoes, email_text AS Texto_E_Mail, stamp AS Data "
                       "FROM document_types WHERE company = ? ORDER BY position, code"),
        {context.company()}));
}

// All checks run before the single UPDATE, so a refused request changes nothing. Code, description
// and fiscal flag cannot be changed here.
SoapReply typeUpdate(HandlerContext &context)
{
    requireAdministrator(context);
    const QString type = documentType(context);
    const QString stamp = typeRecord(context, type).first;
    requireSameStamp(stamp, context.field(QStringLiteral("Data")));
    // An empty Ordem is refused, as it is not a number.
    const qint64 position = wholeNumber(context, QStringLiteral("Ordem"), QStringLiteral("A ordem"), 0, 99999);
    const QString notes = boundedText(context, QStringLiteral("Observacoes"), QStringLiteral("As observações"), longTextLimit);
    const QString emailText =
        boundedText(context, QStringLiteral("Texto_E_Mail"), QStringLiteral("O texto do email"), longTextLimit);
    // The row is written whole: empty notes clear the stored ones, and an Activo that is not set
    // switches the type off.
    context.exec(QStringLiteral("UPDATE document_types SET position = ?, notes = ?, email_text = ?, active = ?, "
                                "stamp = ? WHERE company = ? AND code = ?"),
                 {position, notes, emailText, isSet(context.field(QStringLiteral("Activo"))) ? 1 : 0,
                  nextStamp(stamp), context.company(), type});
    return confirmed();
}

// An unknown document type gives an empty list here, while the writes refuse it. The join is there
// for the fiscal flag, which belongs to the type and not to the series.
SoapReply seriesQuery(HandlerContext &context)
{
    return grouped(context.rows(
        QStringLiteral("SELECT s.series AS Serie, CASE WHEN s.active = 1 THEN '1' ELSE '0' END AS Activo, "
                       "CASE WHEN t.fiscal = 1 THEN '1' ELSE '0' END AS Fiscal, s.next_number AS Proximo_Numero, "
                       "s.validation_code AS Codigo_AT, s.at_state AS Estado_AT, s.first_number AS Inicio_Serie, "
                       "s.last_number AS Fim_Serie, s.stamp AS Data "
                       "FROM series s JOIN document_types t ON t.company = s.company AND t.code = s.document_type "
                       "WHERE s.company = ? AND s.document_type = ? ORDER BY s.series"),
        {context.company(), documentType(context)}));
}

// Unlike the document type, the code keeps its case as sent. The pattern also refuses an empty
// code.
QString seriesCode(const HandlerContext &context)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString code = context.field(QStringLiteral("Serie")).trimmed();
    if (!allowed.match(code).hasMatch()) {
        throw HandlerError(QStringLiteral("Erro_Serie_Invalida"),
                           QStringLiteral("A série tem de ter de 1 a 10 letras ou algarismos."));
    }
    return code;
}

SoapReply seriesCreate(HandlerContext &context)
{
    requireAdministrator(context);
    const QString type = documentType(context);
    // Called only for its refusal: a series cannot be made for a type the company does not have.
    typeRecord(context, type);
    const QString code = seriesCode(context);
    // A new record has no stamp yet.
    requireSameStamp(QString(), context.field(QStringLiteral("Data")));
    // Each bound feeds the next check. With a first number of 100, a last number of 50 is refused;
    // with 100 to 500, the next number may be 100 or 500 but not 99 or 501.
    const qint64 first = wholeNumber(context, QStringLiteral("Inicio_Serie"), QStringLiteral("O número inicial"), 1,
                                     999999999);
    const qint64 last = wholeNumber(context, QStringLiteral("Fim_Serie"), QStringLiteral("O número final"), first,
                                    999999999);
    const qint64 next = wholeNumber(context, QStringLiteral("Proximo_Numero"), QStringLiteral("O próximo número"),
                                    first, last);
    // Looked up beforehand so that a duplicate gets its own error code and a readable text rather
    // than a general database error.
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM series WHERE company = ? AND document_type = ? AND "
                                      "series = ?"),
                       {context.company(), type, code})
            .toInt()) {
        throw HandlerError(QStringLiteral("Erro_Serie_Existente"),
                           QStringLiteral("A série %1 já existe para o documento %2.").arg(code, type));
    }
    // Validation code and state start empty, which marks a series not yet communicated;
    // seriesSend() fills both. With no previous stamp, nextStamp() gives the current time.
    context.exec(QStringLiteral("INSERT INTO series (company, document_type, series, validation_code, next_number, "
                                "active, first_number, last_number, at_state, stamp) "
                                "VALUES (?, ?, ?, '', ?, ?, ?, ?, '', ?)"),
                 {context.company(), type, code, next, isSet(context.field(QStringLiteral("Activo"))) ? 1 : 0, first,
                  last, nextStamp(QString())});
    return confirmed();
}

// The stored series' stamp, active flag and validation code; refuses an unknown series.
struct SeriesRecord
{
    QString stamp;
    bool active = false;
    // Empty until the series has been communicated; seriesSend() tests this to decide whether to
    // make a code.
    QString validationCode;
};

// The series is looked up by company, type and code together, since the same code, such as "2025",
// can exist under several types.
SeriesRecord seriesRecord(const HandlerContext &context, const QString &type, const QString &code)
{
    QSqlQuery found = context.exec(QStringLiteral("SELECT stamp, active, validation_code FROM series WHERE company = ? "
                                                  "AND document_type = ? AND series = ?"),
                                   {context.company(), type, code});
    if (!found.next()) {
        throw HandlerError(QStringLiteral("Erro_Serie_Inexistente"),
                           QStringLiteral("A série %1 não existe para o documento %2.").arg(code, type));
    }
    return {found.value(0).toString(), found.value(1).toInt() == 1, found.value(2).toString()};
}

// Switches a series on or off and nothing else: number range, next number and validation code stay
// as they are.
SoapReply seriesUpdate(HandlerContext &context)
{
    requireAdministrator(context);
    const QString type = documentType(context);
    const QString code = seriesCode(context);
    const SeriesRecord series = seriesRecord(context, type, code);
    requireSameStamp(series.stamp, context.field(QStringLiteral("Data")));
    context.exec(QStringLiteral("UPDATE series SET active = ?, stamp = ? WHERE company = ? AND document_type = ? "
                                "AND series = ?"),
                 {isSet(context.field(QStringLiteral("Activo"))) ? 1 : 0, nextStamp(series.stamp), context.company(),
                  type, code});
    return confirmed();
}

// The validation code the tax authority gives a communicated series: eight letters and
// digits, the same for the same series.
QString validationCodeFor(const QString &company, const QString &type, const QString &code)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // The bars keep the three parts apart, so "AB" with "C" and "A" with "BC" are hashed as
    // different texts.
    const QByteArray digest = QCryptographicHash::hash((company + u'|' + type + u'|' + code).toUtf8(),
                                                       QCryptographicHash::Sha256);
    QString out;
    for (int i = 0; i < 8; ++i) {
        // The cast matters because char may be signed, and a negative remainder would index before
        // the array. Byte 0 gives "A"; byte 255 gives 255 % 32 = 31, the last character, "9". As
        // 256 is a multiple of 32, each character is equally likely.
        out += QLatin1Char(alphabet[quint8(digest.at(i)) % 32]);
    }
    return out;
}

// Marks a series as communicated. The code is worked out locally by validationCodeFor(), and the
// result is kept in the series row.
SoapReply seriesSend(HandlerContext &context)
{
    requireAdministrator(context);
    const QString type = documentType(context);
    const QString code = seriesCode(context);
    // Read before the series, so an unknown type is reported as such and not as a missing series.
    const bool fiscal = typeRecord(context, type).second;
    const SeriesRecord series = seriesRecord(context, type, code);
    requireSameStamp(series.stamp, context.field(QStringLiteral("Data")));
    // Both conditions must hold: an inactive series of a fiscal type is refused just as an active
    // series of a type that is not fiscal.
    if (!fiscal || !series.active) {
        throw HandlerError(QStringLiteral("Erro_Serie_Nao_Comunicavel"),
                           QStringLiteral("Só uma série ativa de um documento fiscal pode ser comunicada à AT."));
    }
    // A code already stored is kept, so sending a series again changes only its state and stamp.
    // This also preserves seeded codes, which do not come from validationCodeFor().
    const QString validation =
        series.validationCode.isEmpty() ? validationCodeFor(context.company(), type, code) : series.validationCode;
    context.exec(QStringLiteral("UPDATE series SET validation_code = ?, at_state = 'Comunicada', stamp = ? "
                                "WHERE company = ? AND document_type = ? AND series = ?"),
                 {validation, nextStamp(series.stamp), context.company(), type, code});
    return confirmed();
}

// The name comes from the session and not from a field, so users see only their own settings. Here
// the stamp is called Stamp, while types and series call it Data.
SoapReply configQuery(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT name AS Utilizador, level AS Nivel, language AS Codigo_Lingua, color AS Color, "
                       "alt_email AS E_Mail, CASE WHEN can_administer = 1 THEN '1' ELSE '0' END AS PodeAdministrar, "
                       "stamp AS Stamp FROM users WHERE name = ?"),
        {context.session().user}));
}

// Changes the signed-in user's own row. Colour and email are open to each user, level and language
// only to administrators.
SoapReply configUpdate(HandlerContext &context)
{
    QSqlQuery found = context.exec(QStringLiteral("SELECT level, language, stamp FROM users WHERE name = ?"),
                                   {context.session().user});
    if (!found.next()) {
        throw HandlerError(QStringLiteral("Erro_Utilizador"), QStringLiteral("O utilizador não existe."));
    }
    const QString storedLevel = found.value(0).toString();
    const QString storedLanguage = found.value(1).toString();
    const QString stamp = found.value(2).toString();
    // The stamp is checked first, so level and language below are compared with the values the
    // client last saw.
    requireSameStamp(stamp, context.field(QStringLiteral("Stamp")));
    const QString level = context.field(QStringLiteral("Nivel")).trimmed();
    const QString language = context.field(QStringLiteral("Codigo_Lingua")).trimmed();
    // A user who may not administer has to send both values back as stored. An empty level or
    // language counts as a change and is refused here.
    if ((level != storedLevel || language != storedLanguage) && !canAdminister(context)) {
        throw HandlerError(QStringLiteral("Erro_Sem_Permissao"),
                           QStringLiteral("Só um administrador pode mudar o nível ou a língua."));
    }
    // Level 0 belongs to the support account alone, and stays with it.
    static const QRegularExpression levels(QStringLiteral("^[1-5]$"));
    // With level 0 stored, only "0" is accepted; with "3" stored, "1" to "5" pass and "0" does
    // not. So even an administrator can neither gain level 0 nor give it up here.
    const bool levelOk = storedLevel == u"0" ? level == u"0" : levels.match(level).hasMatch();
    if (!levelOk) {
        throw HandlerError(QStringLiteral("Erro_Valor_Invalido"), QStringLiteral("Nível de permissão inválido."));
    }
    // Checked even when the language is unchanged, so the stored code has to exist in the
    // languages table for any settings to be saved.
    if (!context.scalar(QStringLiteral("SELECT COUNT(*) FROM languages WHERE code = ?"), {language}).toInt()) {
        throw HandlerError(QStringLiteral("Erro_Valor_Invalido"), QStringLiteral("Língua desconhecida."));
    }
    // Seven characters hold a colour written like "#217185"; only the length is checked.
    const QString color = boundedText(context, QStringLiteral("Color"), QStringLiteral("A cor"), 7);
    const QString email = boundedText(context, QStringLiteral("E_Mail"), QStringLiteral("O email"), 100);
    // Only the users row changes. Sessions already open keep the language that openSession()
    // stored with them.
    context.exec(QStringLiteral("UPDATE users SET level = ?, language = ?, color = ?, alt_email = ?, stamp = ? "
                                "WHERE name = ?"),
                 {level, language, color.trimmed(), email.trimmed(), nextStamp(stamp), context.session().user});
    return confirmed();
}

// The list is the same for each company, so the query takes no values.
SoapReply languageQuery(HandlerContext &context)
{
    return grouped(context.rows(QStringLiteral("SELECT code AS Codigo_Lingua, name AS Lingua, locale AS Codigo "
                                               "FROM languages ORDER BY position")));
}

SoapReply admin(HandlerContext &context)
{
    using Operation = SoapReply (*)(HandlerContext &);
    // A new operation needs one line here. Names are compared whole and with case, so
    // "types.query" is unknown.
    static const std::pair<const char *, Operation> operations[] = {
        {"Types.Query", typesQuery},       {"Type.Update", typeUpdate},       {"Series.Query", seriesQuery},
        {"Series.Create", seriesCreate},   {"Series.Update", seriesUpdate},   {"Series.Send", seriesSend},
        {"Config.Query", configQuery},     {"Config.Update", configUpdate},   {"Language.Query", languageQuery},
    };
    const QString operation = context.field(QStringLiteral("Operation")).trimmed();
    for (const auto &[name, run] : operations) {
        if (operation == QLatin1String(name)) {
            return run(context);
        }
    }
    // The name is cut to 40 characters, so a long field does not swell the error text.
    throw HandlerError(QStringLiteral("ACTION_UNKNOWN"), QStringLiteral("Operação desconhecida: %1").arg(operation.left(40)));
}

// Runs after the statements of admin-001, as it fills the columns and the table they add. The
// order inside matters too: the closed series go in before the common stamp is set, so they
// receive it as well.
void seedAdministration(QSqlDatabase &db)
{
    // Types in the order a counter uses them; the stamps start on the day the database was made.
    const char *const order[] = {"FS", "FR", "FT", "NC", "VB", "VM"};
    int position = 0;
    for (const char *code : order) {
        // The counter goes up before the multiplication: FS gets 10, FR 20 and VM 60, which leaves
        // room between them. The update covers all companies. A type not listed keeps the default
        // 0 and sorts first.
        runSql(db, QStringLiteral("UPDATE document_types SET position = ? WHERE code = ?"), {++position * 10, QString::fromUtf8(code)});
    }
    runSql(db, QStringLiteral("UPDATE document_types SET email_text = 'Segue em anexo o documento ' || code || '.' "
                              "WHERE fiscal = 1"));
    // A series that already has a validation code counts as communicated, so the two columns agree
    // from the start.
    runSql(db, QStringLiteral("UPDATE series SET at_state = 'Comunicada' WHERE validation_code <> ''"));
    // Last year's closed series of the restaurant, in which its December documents were issued.
    const char *const closed[][2] = {{"FS", "13"}, {"FR", "5"}, {"FT", "4"}, {"NC", "2"}};
    for (const auto &entry : closed) {
        // OR IGNORE leaves a series that already exists untouched. The FS entry becomes series
        // 2025 with code "XFSK25P" and next number 13; its first and last numbers come from the
        // column defaults, 1 and 999999.
        runSql(db,
               QStringLiteral("INSERT OR IGNORE INTO series (company, document_type, series, validation_code, "
                              "next_number, active, at_state) VALUES ('x', ?, '2025', ?, ?, 0, 'Comunicada')"),
               {QString::fromUtf8(entry[0]), QStringLiteral("X%1K25P").arg(QString::fromUtf8(entry[0])),
                QString::fromUtf8(entry[1]).toInt()});
    }
    // The clock is read once, so the seeded rows share one stamp. Without it they would keep the
    // empty default.
    const QString stamp = QDateTime::currentDateTime().toString(stampFormat);
    runSql(db, QStringLiteral("UPDATE document_types SET stamp = ?"), {stamp});
    runSql(db, QStringLiteral("UPDATE series SET stamp = ?"), {stamp});

    // The column default is 0, so existing users may not administer until it is set, as here for
    // demo.
    runSql(db, QStringLiteral("UPDATE users SET can_administer = 1, color = '#217185', stamp = ? WHERE name = 'demo'"),
           {stamp});
    // A clerk who may not administer, and the support account, whose level is always 0.
    const struct
    {
        const char *name;
        const char *level;
        int administers;
    } users[] = {{"marta", "3", 0}, {"suporte", "0", 1}};
    for (const auto &user : users) {
        const QString name = QString::fromUtf8(user.name);
        // The user's name is appended, so each account has its own salt, and the fixed text keeps
        // the seed the same each time.
        const QByteArray salt = QByteArrayLiteral("kivo-sample-") + user.name;
        runSql(db,
               QStringLiteral("INSERT INTO users (name, salt, hash, language, level, seller, can_administer, stamp) "
                              "VALUES (?, ?, ?, 'PT', ?, '', ?, ?)"),
               {name, salt, passwordHash(name, salt), QString::fromUtf8(user.level), user.administers, stamp});
        // The name is passed twice because the statement inserts two rows, each with its own
        // question mark.
        runSql(db, QStringLiteral("INSERT INTO user_companies (user_name, company, position) VALUES (?, 'x', 1), "
                                  "(?, 'LOJA2', 2)"),
               {name, name});
    }
    const char *const languages[][3] = {{"PT", "Português", "pt-PT"}, {"BR", "Português do Brasil", "pt-BR"},
                                        {"GB", "English", "en-GB"},    {"ES", "Español", "es-ES"},
                                        {"FR", "Français", "fr-FR"},   {"DE", "Deutsch", "de-DE"},
                                        {"IT", "Italiano", "it-IT"}};
    // The counter still holds 6 from the document types; without the reset the languages would
    // start at 7.
    position = 0;
    for (const auto &language : languages) {
        runSql(db, QStringLiteral("INSERT INTO languages (code, name, locale, position) VALUES (?, ?, ?, ?)"),
               {QString::fromUtf8(language[0]), QString::fromUtf8(language[1]), QString::fromUtf8(language[2]),
                ++position});
    }
}

} // namespace
} // namespace AdminArea

void registerAdminHandlers(HandlerRegistry &registry)
{
    // Extends document_types, series and users, so the migrations that create those tables have to
    // be registered before this one. SQLite needs a default that is not NULL to add a NOT NULL
    // column, which is why each column has one; the seed then puts real stamps in place of the
    // empty ones.
    registry.addMigration(
        {QStringLiteral("admin-001"),
         {QStringLiteral("ALTER TABLE document_types ADD COLUMN position INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("ALTER TABLE document_types ADD COLUMN notes TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE document_types ADD COLUMN email_text TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE document_types ADD COLUMN active INTEGER NOT NULL DEFAULT 1"),
          QStringLiteral("ALTER TABLE document_types ADD COLUMN stamp TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE series ADD COLUMN active INTEGER NOT NULL DEFAULT 1"),
          QStringLiteral("ALTER TABLE series ADD COLUMN first_number INTEGER NOT NULL DEFAULT 1"),
          QStringLiteral("ALTER TABLE series ADD COLUMN last_number INTEGER NOT NULL DEFAULT 999999"),
          QStringLiteral("ALTER TABLE series ADD COLUMN at_state TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE series ADD COLUMN stamp TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE users ADD COLUMN color TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE users ADD COLUMN alt_email TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE users ADD COLUMN can_administer INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("ALTER TABLE users ADD COLUMN stamp TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("CREATE TABLE languages (code TEXT PRIMARY KEY, name TEXT NOT NULL, locale TEXT NOT NULL, "
                         "position INTEGER NOT NULL)")},
         AdminArea::seedAdministration});
    // One action covers queries and updates, and the kind applies to the whole entry. It has to be
    // Write so that a repeated update is not applied twice; queries sent with a repeated ComId
    // therefore get the stored reply as well.
    registry.add(QStringLiteral("JQ"), QStringLiteral("Admin"), {}, HandlerRegistry::Kind::Write, AdminArea::admin);
}
