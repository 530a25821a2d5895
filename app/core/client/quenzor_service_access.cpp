// Sign-in, companies, entity records and the service module.
#include "core/client/quenzor_service.h"

#include "deployment.h"

#include <QRegularExpression>

namespace {
// Builds the sign-in, company, entity and KIVO requests and turns their replies into sessions,
// companies or rows. Sign-in posts to "Access" and gives one session for each usable row; the
// company calls then pass such a session to `execute`, and choosing a company yields a fresh
// session read from the reply. Entity writes and KIVO calls put the job envelope together
// themselves, closing it after `jobHeader`, and post it to "JQ". A failure of that post goes
// through `unansweredWrite`, while an error row inside a reply is raised by `checkErrors`.
bool quenzorIsGuid(const QString &value)
{
    static const QRegularExpression guid(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return guid.match(value).hasMatch();
}

// Presence decides, not content: a key that is there with an empty value wins over the later keys
// and the fallback. A row with an empty Descricao and Empresa "01" therefore gives an empty
// description, not "01".
QString quenzorFirstPresent(const Row &row, const QStringList &keys, const QString &fallback)
{
    for (const QString &key : keys) {
        if (row.contains(key)) {
            return row.value(key);
        }
    }
    return fallback;
}

// Neither argument is checked or escaped here. The caller passes text through `xmlText` first, or
// hands over finished markup, as `saveEntity` does with its record.
QString quenzorElement(const QString &name, const QString &escapedValue)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + escapedValue + QStringLiteral("</") + name + QLatin1Char('>');
}

// Service-module result sets "Empresa", "Empresa1", ... ordered by their number.
bool quenzorResultSetBefore(const QString &a, const QString &b)
{
    // The number stays text, so a long run of digits cannot overflow. Leading zeros go:
    // "Empresa007" gives "7", and plain "Empresa" gives "0".
    auto digits = [](const QString &name) {
        QString n = name.mid(int(qstrlen("Empresa")));
        while (n.size() > 1 && n.startsWith(QLatin1Char('0'))) {
            n.remove(0, 1);
        }
        return n.isEmpty() ? QStringLiteral("0") : n;
    };
    const QString da = digits(a);
    const QString db = digits(b);
    // Without leading zeros the longer number is the larger one, so "Empresa2" comes before
    // "Empresa10"; comparing the text alone would put "10" before "2".
    if (da.size() != db.size()) {
        return da.size() < db.size();
    }
    return da < db;
}
} // namespace

QuenzorSession QuenzorService::sessionFromRow(const Row &row, const QString &fallbackUser, bool atSignIn,
                                              const QString &fallbackLanguage)
{
    QuenzorSession session;
    session.sessionId = row.value(QStringLiteral("Sessao"));
    session.company = row.value(QStringLiteral("Empresa"));
    session.description = quenzorFirstPresent(row, {QStringLiteral("Descricao"), QStringLiteral("Empresa")}, QString());
    session.user = quenzorFirstPresent(row, {QStringLiteral("Utilizador")}, fallbackUser);
    // At sign-in the language falls back to Lingua and then to "PT". On a change of company only
    // Codigo_Lingua can replace the language already in use.
    session.language = atSignIn
        ? quenzorFirstPresent(row, {QStringLiteral("Codigo_Lingua"), QStringLiteral("Lingua")}, QStringLiteral("PT"))
        : quenzorFirstPresent(row, {QStringLiteral("Codigo_Lingua")}, fallbackLanguage);
    session.row = row;
    return session;
}

QCoro::Task<QList<QuenzorSession>> QuenzorService::loginSessions(QString user, QString password)
{
    const QString typedUser = user.trimmed();
    // The password goes exactly as typed: spaces may be part of it.
    const QString body = quenzorElement(QStringLiteral("Username"), xmlText(typedUser))
        + quenzorElement(QStringLiteral("Password"), xmlText(password))
        + QStringLiteral("<IP>Mobile</IP><Programa>POS</Programa>");
    const XmlDocument document = co_await post(QStringLiteral("Access"), body);

    QList<QuenzorSession> sessions;
    for (const Row &row : rows(document, QStringLiteral("Session"))) {
        // The GUID is tested as received, so one with spaces around it drops the row. The company
        // is trimmed for this test only; the session keeps it as it came.
        if (row.value(QStringLiteral("Empresa")).trimmed().isEmpty() || !quenzorIsGuid(row.value(QStringLiteral("Sessao")))) {
            continue;
        }
        sessions.append(sessionFromRow(row, typedUser, true, QString()));
    }
    // A reply with no usable row counts as a failed sign-in, so callers never receive an empty
    // list.
    if (sessions.isEmpty()) {
        throw QuenzorException(
            QStringLiteral("Acesso inválido ou sem sessão. Verifique o utilizador e a palavra-passe."),
            QStringLiteral("LOGIN_INVALID"));
    }
    co_return sessions;
}

QCoro::Task<QuenzorSession> QuenzorService::login()
{
    const QString company = QString::fromUtf8(Deployment::demoCompany);
    const QList<QuenzorSession> sessions =
        co_await loginSessions(QString::fromUtf8(Deployment::demoUser), QString::fromUtf8(Deployment::demoPassword));
    for (const QuenzorSession &session : sessions) {
        // Case is ignored but spaces are not, and the first matching session wins.
        if (session.company.toLower() == company.toLower()) {
            co_return session;
        }
    }
    throw QuenzorException(QStringLiteral("Sem sessão para a empresa de teste ") + company + QLatin1Char('.'),
                           QStringLiteral("LOGIN_INVALID"));
}

QCoro::Task<QList<QuenzorCompany>> QuenzorService::companies(QuenzorSession session)
{
    const Rows found = co_await execute(std::move(session), QStringLiteral("Company.List"));
    QList<QuenzorCompany> out;
    QStringList taken;
    for (const Row &row : found) {
        const QString code = row.value(QStringLiteral("Empresa")).trimmed();
        // Codes are compared without case and the first spelling stays: "Abc" followed by "ABC"
        // gives one company, "Abc".
        if (code.isEmpty() || taken.contains(code.toLower())) {
            continue;
        }
        taken.append(code.toLower());
        out.append({code, quenzorFirstPresent(row, {QStringLiteral("Descricao"), QStringLiteral("Empresa")}, QString())
                              .trimmed()});
    }
    co_return out;
}

QCoro::Task<QuenzorSession> QuenzorService::selectCompany(QuenzorSession session, QString companyCode)
{
    Rows found;
    try {
        // The session is copied into the call, not moved, because its user and language are still
        // needed as fallbacks for the new session.
        found = co_await execute(session, QStringLiteral("Company.Select"), companyCode);
    } catch (const QuenzorException &e) {
        // With no reply, the server may or may not have switched company, so this ends with the
        // same code as a reply that does not confirm the change. Other errors go on unchanged.
        if (e.code == QLatin1String("TIMEOUT") || e.code == QLatin1String("CONNECTION")) {
            throw QuenzorException(QStringLiteral("Não foi possível confirmar a empresa. Volte a entrar."),
                                   QStringLiteral("COMPANY_UNCONFIRMED"));
        }
        throw;
    }
    const QString wanted = companyCode.toLower();
    for (const Row &row : std::as_const(found)) {
        if (row.value(QStringLiteral("Empresa")).toLower() != wanted) {
            continue;
        }
        // Only the first row of the company counts.
        if (quenzorIsGuid(row.value(QStringLiteral("Sessao")))) {
            co_return sessionFromRow(row, session.user, false, session.language);
        }
        break;
    }
    throw QuenzorException(QStringLiteral("O servidor não confirmou a mudança de empresa. Volte a entrar."),
                           QStringLiteral("COMPANY_UNCONFIRMED"));
}

QCoro::Task<Rows> QuenzorService::saveEntity(QuenzorSession session, Row fields, bool isNew, QString comId)
{
    // The key matters only for an update, which cannot go out without one; a new entity sends "0"
    // as its query whatever the fields hold.
    const QString key = fields.firstNonBlank({QStringLiteral("Entidade"), QStringLiteral("Codigo")}).trimmed();
    if (!isNew && key.isEmpty()) {
        throw QuenzorException(QStringLiteral("Escolha a entidade antes de alterar."), QStringLiteral("INVALID_REQUEST"));
    }
    if (fields.firstNonBlank({QStringLiteral("Nome"), QStringLiteral("Descricao")}).trimmed().isEmpty()) {
        throw QuenzorException(QStringLiteral("Indique o nome da entidade."), QStringLiteral("INVALID_REQUEST"));
    }
    if (session.company.trimmed().isEmpty()) {
        throw QuenzorException(QStringLiteral("Pedido Quenzor inválido."), QStringLiteral("INVALID_REQUEST"));
    }
    QString record;
    for (const auto &[name, value] : fields) {
        const QString trimmed = value.trimmed();
        // A blank field is left out of the record, so emptying a field in an update sends nothing
        // about it. It is skipped before its name is looked at, so a bad name with a blank value
        // does not stop the save.
        if (trimmed.isEmpty()) {
            continue;
        }
        // The name becomes a tag and cannot be escaped like a value, so one bad name refuses the
        // whole save before anything is posted.
        if (!isElementName(name)) {
            throw QuenzorException(QStringLiteral("Pedido Quenzor inválido."), QStringLiteral("INVALID_REQUEST"));
        }
        record += quenzorElement(name, xmlText(trimmed));
    }
    const QString body = jobHeader(session.sessionId, nextComId(comId))
        + quenzorElement(QStringLiteral("Action"), isNew ? QStringLiteral("Entity.Create") : QStringLiteral("Entity.Update"))
        + QStringLiteral("<Version>1.0</Version>")
        + quenzorElement(QStringLiteral("Query"), isNew ? QStringLiteral("0") : xmlText(key))
        + QStringLiteral("<Page>0</Page>") + quenzorElement(QStringLiteral("EntidadeFicha"), record)
        + QStringLiteral("</xml></job>");
    std::optional<XmlDocument> document;
    // Only the post is inside the try: an error row in a reply that did arrive is an answer, and
    // must not be treated as an unanswered write.
    try {
        document = co_await post(QStringLiteral("JQ"), body);
    } catch (const QuenzorException &failure) {
        throw unansweredWrite(failure, comId);
    }
    Rows answered = rows(*document, QStringLiteral("Empresa"));
    checkErrors(answered);
    co_return answered;
}

QCoro::Task<QList<Rows>> QuenzorService::kivo(QuenzorSession session, QString operation, Row fields, QString comId)
{
    // Narrower than `isElementName`: ASCII letters, digits and underscores, starting with a
    // letter, so "Linha_1" passes while "_Linha" and "Linha-1" do not.
    static const QRegularExpression fieldKey(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    bool valid = validAction(operation);
    for (const auto &[name, value] : fields) {
        valid = valid && fieldKey.match(name).hasMatch();
    }
    if (!valid) {
        throw QuenzorException(QStringLiteral("Pedido KIVO inválido."), QStringLiteral("INVALID_REQUEST"));
    }
    QString body = jobHeader(session.sessionId, nextComId(comId))
        + QStringLiteral("<Action>KIVO</Action><Version>1.0</Version>")
        + quenzorElement(QStringLiteral("Operation"), xmlText(operation));
    for (const auto &[name, value] : fields) {
        // Unlike in `saveEntity`, values go untrimmed and blank ones are sent as empty elements.
        body += quenzorElement(name, xmlText(value));
    }
    body += QStringLiteral("</xml></job>");
    std::optional<XmlDocument> posted;
    try {
        posted = co_await post(QStringLiteral("JQ"), body);
    } catch (const QuenzorException &failure) {
        throw unansweredWrite(failure, comId);
    }
    const XmlDocument &document = *posted;

    static const QRegularExpression resultSet(QStringLiteral("^Empresa[0-9]*$"));
    QStringList names;
    for (const auto &element : document.elements()) {
        // Each name is taken once, however many rows share it, since `rows` later collects all the
        // elements of that name.
        if (!names.contains(element.localName) && resultSet.match(element.localName).hasMatch()) {
            names.append(element.localName);
        }
    }
    // "Empresa" and "Empresa0" both count as number 0; the stable sort keeps them in the order of
    // the reply.
    std::stable_sort(names.begin(), names.end(), quenzorResultSetBefore);
    QList<Rows> sets;
    for (const QString &name : std::as_const(names)) {
        // A set whose elements have no children still takes its place as an empty list. Positions
        // follow the order, not the number: a reply with only "Empresa" and "Empresa2" puts the
        // second at index 1.
        sets.append(rows(document, name));
    }
    // One error row in any set throws, and the caller gets none of the sets.
    for (const Rows &set : std::as_const(sets)) {
        checkErrors(set);
    }
    co_return sets;
}
