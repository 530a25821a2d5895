/*
 * Checks a customer's tax id in two stages: offline by the country's shape or check digits, then
 * by a lookup at the configured endpoint for countries in the EU set. Both stages work on the same
 * normal form, without separators or country prefix. Calls for the same country and number that
 * overlap share one lookup through the in-flight table, and a finished lookup leaves the table, so
 * nothing is cached. The shared state is held by the running coroutines as well as by the service.
 */
#include "pos/protocol/entity_tax_id_service.h"

#include "deployment.h"
#include "platform/async/shared_outcome.h"

#include <QHash>
#include <QRegularExpression>

namespace {

bool taxIdMatches(const QString &text, const char *pattern)
{
    // Anchored: the whole normal form must have the country's shape.
    const QRegularExpression expression(QStringLiteral("^(?:%1)$").arg(QLatin1String(pattern)));
    return expression.match(text).hasMatch();
}

int taxIdDigit(const QString &text, qsizetype index)
{
    return text.at(index).digitValue();
}

bool taxIdPortugalValid(const QString &n)
{
    // The shape test comes first because the code below indexes nine characters and takes each as
    // a digit.
    if (!taxIdMatches(n, "[0-9]{9}")) {
        return false;
    }
    // The generic numbers are accepted before the check digit is computed: 999999999 would fail
    // it, as its weighted sum 396 leaves 0 modulo 11 and calls for a final 0.
    if (n == u"999999990" || n == u"999999999") {
        return true;
    }
    if (!QStringLiteral("12356789").contains(n.at(0))) {
        return false;
    }
    // Weights run from 9 down to 2 over the first eight digits. For 123456789 the sum is 156, 156
    // % 11 is 2, and 11 - 2 gives the final 9. Remainders 0 and 1 both give 0, since 11 - r would
    // not fit one digit.
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        sum += taxIdDigit(n, i) * (9 - i);
    }
    const int r = sum % 11;
    const int check = r < 2 ? 0 : 11 - r;
    return taxIdDigit(n, 8) == check;
}

bool taxIdItalyValid(const QString &n)
{
    if (!taxIdMatches(n, "[0-9]{11}")) {
        return false;
    }
    // Luhn sum: every second digit is doubled, less 9 when above 9. For 12345678903 the sum is 47,
    // so the last digit must be 3. The outer modulo turns 10 into 0 when the sum is a multiple of
    // 10.
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        int d = taxIdDigit(n, i);
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9) {
                d -= 9;
            }
        }
        sum += d;
    }
    return taxIdDigit(n, 10) == (10 - sum % 10) % 10;
}

bool taxIdBelgiumValid(const QString &n)
{
    if (!taxIdMatches(n, "[0-9]{10}")) {
        return false;
    }
    // The last two digits complete the remainder to 97: for 0123456749, 1234567 % 97 is 48 and 48
    // + 49 is 97. A remainder of 0 therefore needs 97, not 00.
    return n.left(8).toLongLong() % 97 + n.mid(8).toInt() == 97;
}

bool taxIdLuxembourgValid(const QString &n)
{
    if (!taxIdMatches(n, "[0-9]{8}")) {
        return false;
    }
    // The last two digits are the remainder itself: 123456 % 89 is 13, so 12345613 passes.
    return n.left(6).toLongLong() % 89 == n.mid(6).toInt();
}

bool taxIdSpainValid(const QString &n)
{
    if (taxIdMatches(n, "[0-9]{8}[A-Z]")) {
        // The remainder modulo 23 picks one of the 23 letters, so the index stays in range:
        // 12345678 % 23 is 14, which is Z.
        static const QString letters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
        return n.at(8) == letters.at(n.left(8).toLongLong() % 23);
    }
    // The other Spanish forms are tested by shape only; their control character is not computed.
    return taxIdMatches(n, "[XYZ][0-9]{7}[A-Z]") || taxIdMatches(n, "[ABCDEFGHJNPQRSUVW][0-9]{7}[0-9A-J]");
}

} // namespace

// Lives behind a shared pointer so that a lookup still running can finish and update the table
// after the service is destroyed.
struct EntityTaxIdService::State
{
    using Pending = Async::SharedOutcome<EntityTaxIdResult>;

    QUrl endpoint = QUrl(QString::fromUtf8(Deployment::viesEndpoint));
    std::chrono::milliseconds timeout = defaultTimeout;
    // Lookups under way, keyed by country and number, such as PT:123456789.
    QHash<QString, std::shared_ptr<Pending>> inFlight;
};

EntityTaxIdService::EntityTaxIdService()
    : m_state(std::make_shared<State>())
{
}

EntityTaxIdService::~EntityTaxIdService() = default;

QUrl EntityTaxIdService::endpoint() const
{
    return m_state->endpoint;
}

void EntityTaxIdService::setEndpoint(QUrl endpoint)
{
    m_state->endpoint = std::move(endpoint);
}

void EntityTaxIdService::setTimeout(std::chrono::milliseconds timeout)
{
    m_state->timeout = timeout;
}

QString EntityTaxIdService::countryCode(const QString &country)
{
    const QString code = country.trimmed().toUpper();
    // Greece's numbers carry the prefix EL, not its country code GR, so both inputs lead to EL.
    return code == u"GR" ? QStringLiteral("EL") : code;
}

QString EntityTaxIdService::normalize(const QString &country, const QString &taxId)
{
    QString text = taxId.trimmed().toUpper();
    text.removeIf([](QChar c) { return c.isSpace() || c == u'.' || c == u'-' || c == u'/'; });
    const QString code = countryCode(country);
    if (!code.isEmpty() && text.startsWith(code)) {
        text.remove(0, code.size());
    }
    // The country has already become EL here, so a number typed with GR needs its own removal.
    if (code == u"EL" && text.startsWith(u"GR")) {
        text.remove(0, 2);
    }
    return text;
}

EntityTaxIdService::LocalCheck EntityTaxIdService::locallyValid(const QString &country, const QString &taxId)
{
    // An empty tax id passes as valid here; validate reports it separately as empty.
    if (taxId.trimmed().isEmpty()) {
        return LocalCheck::valid;
    }
    const QString n = normalize(country, taxId);
    if (n.isEmpty() || !taxIdMatches(n, "[A-Z0-9]+")) {
        return LocalCheck::invalid;
    }
    const QString code = countryCode(country);
    auto verdict = [](bool ok) { return ok ? LocalCheck::valid : LocalCheck::invalid; };
    if (code == u"PT") {
        return verdict(taxIdPortugalValid(n));
    }
    if (code == u"IT") {
        return verdict(taxIdItalyValid(n));
    }
    if (code == u"BE") {
        return verdict(taxIdBelgiumValid(n));
    }
    if (code == u"LU") {
        return verdict(taxIdLuxembourgValid(n));
    }
    if (code == u"FR") {
        return verdict(taxIdMatches(n, "[A-Z0-9]{2}[0-9]{9}"));
    }
    if (code == u"ES") {
        return verdict(taxIdSpainValid(n));
    }
    if (code == u"NL") {
        return verdict(taxIdMatches(n, "[0-9]{9}B[0-9]{2}"));
    }
    if (code == u"IE") {
        return verdict(taxIdMatches(n, "[0-9]{7}[A-Z]{1,2}|[0-9][A-Z][0-9]{5}[A-Z]{2}"));
    }
    if (code == u"AT") {
        // The U is optional because validate adds it before the lookup.
        return verdict(taxIdMatches(n, "U?[0-9]{8}"));
    }
    // Not a refusal: validate stops only on invalid, so a DE number still goes on to the lookup.
    return LocalCheck::noRule;
}

bool EntityTaxIdService::inEuSet(const QString &countryCode)
{
    static const QStringList eu = {
        QStringLiteral("AT"), QStringLiteral("BE"), QStringLiteral("BG"), QStringLiteral("HR"),
        QStringLiteral("CY"), QStringLiteral("CZ"), QStringLiteral("DK"), QStringLiteral("EE"),
        QStringLiteral("FI"), QStringLiteral("FR"), QStringLiteral("DE"), QStringLiteral("GR"),
        QStringLiteral("EL"), QStringLiteral("HU"), QStringLiteral("IE"), QStringLiteral("IT"),
        QStringLiteral("LV"), QStringLiteral("LT"), QStringLiteral("LU"), QStringLiteral("MT"),
        QStringLiteral("NL"), QStringLiteral("PL"), QStringLiteral("PT"), QStringLiteral("RO"),
        QStringLiteral("SK"), QStringLiteral("SI"), QStringLiteral("ES"), QStringLiteral("SE"),
        QStringLiteral("XI"),
    };
    return eu.contains(countryCode);
}

QCoro::Task<EntityTaxIdResult> EntityTaxIdService::validate(QString country, QString taxId)
{
    if (taxId.trimmed().isEmpty()) {
        co_return EntityTaxIdResult{EntityTaxIdStatus::empty, {}, {}};
    }
    if (locallyValid(country, taxId) == LocalCheck::invalid) {
        co_return EntityTaxIdResult{EntityTaxIdStatus::invalid, {}, {}};
    }
    const QString code = countryCode(country);
    if (!inEuSet(code)) {
        co_return EntityTaxIdResult{EntityTaxIdStatus::unchecked, {}, {}};
    }
    QString number = normalize(country, taxId);
    // The generic Portuguese numbers are answered as checked without any request.
    if (code == u"PT" && (number == u"999999990" || number == u"999999999")) {
        co_return EntityTaxIdResult{EntityTaxIdStatus::checked, {}, {}};
    }
    // Added before the key is built, so 12345678 and U12345678 share one lookup.
    if (code == u"AT" && !number.startsWith(u'U')) {
        number.prepend(u'U');
    }
    const QString key = code + QLatin1Char(':') + number;
    std::shared_ptr<State> state = m_state;
    std::shared_ptr<State::Pending> pending = state->inFlight.value(key);
    if (!pending) {
        pending = std::make_shared<State::Pending>();
        // Inserted before the lookup starts, because a QCoro task runs at once up to its first
        // suspension; a lookup that ended right there must find its entry to remove it.
        state->inFlight.insert(key, pending);
        runCheck(state, key, code, number, pending);
    }
    auto outcome = pending->wait();
    co_return co_await outcome;
}

// Takes its arguments by value because validate does not await it: the coroutine can outlive the
// call that started it.
QCoro::Task<void> EntityTaxIdService::runCheck(std::shared_ptr<State> state, QString key, QString countryCode,
                                               QString number,
                                               std::shared_ptr<Async::SharedOutcome<EntityTaxIdResult>> pending)
{
    const EntityTaxIdResult result = co_await request(state->endpoint, state->timeout, countryCode, number);
    // The entry goes before the waiters are released, so a call made from then on starts a new
    // lookup. The comparison makes sure that only this lookup's own entry is removed.
    if (state->inFlight.value(key) == pending) {
        state->inFlight.remove(key);
    }
    pending->succeed(result);
}
