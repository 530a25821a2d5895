// Sign-in: users, their companies and the sessions the Access operation opens.
#include "handler_areas.h"
#include "handler_registry.h"
#include "session_rows.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <QUuid>

namespace {
// The rounds are part of each stored hash, so after a change here the hashes already in a database
// no longer match.
constexpr int passwordRounds = 20000;
} // namespace

// Seeding and sign-in both derive the hash here, so they agree on algorithm, rounds and the length
// of 32 bytes.
QByteArray passwordHash(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, passwordRounds, 32);
}

namespace {
void seedUsers(QSqlDatabase &db)
{
    // The sample account of a local back end; the salt is fixed so the seed stays the same.
    const QByteArray salt = QByteArrayLiteral("kivo-sample-demo");
    runSql(db,
           QStringLiteral("INSERT INTO users (name, salt, hash, language, level, seller) VALUES (?, ?, ?, 'PT', '1', '1')"),
           {QStringLiteral("demo"), salt, passwordHash(QStringLiteral("demo"), salt)});
    // The position sets the order in which sign-in lists the companies: x first, then LOJA2.
    runSql(db, QStringLiteral("INSERT INTO user_companies (user_name, company, position) VALUES ('demo', 'x', 1), "
                              "('demo', 'LOJA2', 2)"));
}

// One Session row per company of the user when the password matches; none otherwise.
SoapReply signIn(HandlerContext &context)
{
    const QString user = context.field(QStringLiteral("Username")).trimmed();
    const QString password = context.field(QStringLiteral("Password"));
    QSqlQuery found = context.exec(QStringLiteral("SELECT salt, hash FROM users WHERE name = ?"), {user});
    // The hash is read only after next() has found a row. An unknown name and a wrong password get
    // the same empty answer, so the reply does not tell which of them failed.
    if (!found.next() || passwordHash(password, found.value(0).toByteArray()) != found.value(1).toByteArray()) {
        return SoapReply::accessSessions({});
    }
    QList<Fields> sessions;
    const QList<Fields> companies = context.rows(
        QStringLiteral("SELECT company FROM user_companies WHERE user_name = ? ORDER BY position"), {user});
    for (const Fields &company : companies) {
        // The query selects one column, so the first field is the company code. Each company gets
        // a session of its own, with its own id.
        sessions.append(openSession(context, user, company.first().second));
    }
    return SoapReply::accessSessions(sessions);
}
} // namespace

Fields openSession(const HandlerContext &context, const QString &user, const QString &company)
{
    const QSqlDatabase db = context.database();
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.\\[\\]:-]+$"));
    const QString host = QString::fromUtf8(context.request().header("Host")).trimmed();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlQuery who = runSql(db, QStringLiteral("SELECT language, level, seller FROM users WHERE name = ?"), {user});
    // A query stands before its first row until next() is called, so this has to come before
    // value().
    who.next();
    QSqlQuery row = runSql(
        db, QStringLiteral("SELECT description, header, country, language FROM companies WHERE code = ?"), {company});
    row.next();
    // The company's language, when it has one, before the user's own.
    const QString language = row.value(3).toString().isEmpty() ? who.value(0).toString() : row.value(3).toString();
    // The language chosen above is stored with the session, so a later change to the user's row
    // does not alter this session.
    runSql(db, QStringLiteral("INSERT INTO sessions (id, user_name, company, language) VALUES (?, ?, ?, ?)"),
           {id, user, company, language});
    return Fields{{QStringLiteral("Sessao"), id},
                  {QStringLiteral("Empresa"), company},
                  {QStringLiteral("Descricao"), row.value(0).toString()},
                  {QStringLiteral("Utilizador"), user},
                  {QStringLiteral("Codigo_Lingua"), language},
                  {QStringLiteral("Pais"), row.value(2).toString()},
                  {QStringLiteral("Nivel"), who.value(1).toString()},
                  {QStringLiteral("Caminho"), plainHost.match(host).hasMatch()
                                                      ? QStringLiteral("https://%1/").arg(host)
                                                      : QString()},
                  {QStringLiteral("Cabecalho"), companyHeaderHtml(db, company)},
                  {QStringLiteral("POS"), QStringLiteral("1")},
                  {QStringLiteral("Vendedor"), who.value(2).toString()}};
}

void registerAccessHandlers(HandlerRegistry &registry)
{
    // The seed links the demo user to x and LOJA2, codes that refer to the companies table.
    registry.addMigration(
        {QStringLiteral("access-001"),
         {QStringLiteral("CREATE TABLE users (name TEXT PRIMARY KEY, salt BLOB NOT NULL, hash BLOB NOT NULL, "
                         "language TEXT NOT NULL, level TEXT NOT NULL, seller TEXT NOT NULL)"),
          QStringLiteral("CREATE TABLE user_companies (user_name TEXT NOT NULL REFERENCES users(name), "
                         "company TEXT NOT NULL REFERENCES companies(code), position INTEGER NOT NULL, "
                         "PRIMARY KEY (user_name, company))")},
         seedUsers});
    // The action is empty, so the key is "Access||". Kind Read makes each sign-in run afresh and
    // open new sessions, although it inserts rows; as a Write, a repeated ComId would get the
    // stored reply.
    registry.addWithoutSession(QStringLiteral("Access"), QString(), HandlerRegistry::Kind::Read, signIn);
}
