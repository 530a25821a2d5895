/*
 * Checks tax ids against local rules per country and against a fake VIES back end, covering what
 * is sent, how replies are read and what happens when checks overlap or the service goes away.
 * Before a test runs, init starts a back end and points a new service at it; the test then sets a
 * reply, awaits validate and compares the outcome with the requests received. The static functions
 * of the service are called directly and need no request. Replies are built in layers, from
 * viesField through viesBody and viesAnswer to viesReply, which adds the HTTP status.
 */
#include "pos/protocol/entity_tax_id_service.h"

#include "await_task.h"
#include "fake_backend.h"

#include <QTest>

using namespace std::chrono_literals;


namespace {
using Check = EntityTaxIdService::LocalCheck;
using Status = EntityTaxIdStatus;

// Used both in the replies built here and in the request text that requestIsTheCheckVatEnvelope
// expects, so changing it alters both sides of the tests.
const QByteArray kTypes = "urn:ec.europa.eu:taxud:vies:services:checkVat:types";

// The value goes in as it is, neither escaped nor checked, which is how the "not UTF-8" row gets a
// raw byte into the name. The ns2 prefix has a meaning only inside an element that declares it, as
// viesBody does.
QByteArray viesField(const QByteArray &name, const QByteArray &value)
{
    return "<ns2:" + name + ">" + value + "</ns2:" + name + ">";
}

// Declares the ns2 prefix that viesField relies on. The fields come as one block, so a row can
// leave some out or add one written by hand, as "no valid field" and "valid, nil name" do.
QByteArray viesBody(const QByteArray &fields)
{
    return FakeBackend::envelope("<ns2:checkVatResponse xmlns:ns2=\"" + kTypes + "\">" + fields
                                 + "</ns2:checkVatResponse>");
}

// The default country and number are the ones viesReplyIsRead asks about. They have to match,
// because an answer about 501964844 is expected to be unavailable even when its valid field says
// true. valid is text and not a bool so that rows can also send 1, 0 or TRUE.
QByteArray viesAnswer(const QByteArray &valid, const QByteArray &name = "ACME, LDA",
                      const QByteArray &address = "RUA DA PRATA 1\n1100-001 LISBOA", const QByteArray &country = "PT",
                      const QByteArray &number = "501964843")
{
    return viesBody(viesField("countryCode", country) + viesField("vatNumber", number)
                    + viesField("requestDate", "2024-03-01+01:00") + viesField("valid", valid)
                    + viesField("name", name) + viesField("address", address));
}

// Status and body are independent, so a row can pair a complete, positive answer with 503 and show
// that the status decides.
FakeBackend::Reply viesReply(QByteArray body, int status = 200)
{
    FakeBackend::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}
} // namespace

class TestEntityTaxIdService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeBackend> m_backend;
    // Declared after m_backend, so it is also destroyed first when the members go, the same order
    // that cleanup follows.
    std::unique_ptr<EntityTaxIdService> m_service;

private Q_SLOTS:
    // Runs once, before init starts the first back end.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // A new pair for each test and each data row, so request counts start at zero and no reply
    // handler or time-out carries over from the row before.
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_service = std::make_unique<EntityTaxIdService>();
        // The endpoint can be set only once the back end exists and can give its URL. Without this
        // step the service would keep its default endpoint.
        m_service->setEndpoint(m_backend->url(QStringLiteral("/vies")));
    }

    // The service goes first, while the back end it talks to still exists. In
    // serviceGoneWhileCheckingIsHarmless the service is already gone here, and resetting an empty
    // pointer does nothing.
    void cleanup()
    {
        m_service.reset();
        m_backend.reset();
    }

    void endpointDefaultsToTheDeploymentSetting()
    {
        // A separate service is needed, because init has already replaced the endpoint of
        // m_service. Only the scheme and the presence of a host are compared, so the configured
        // host can change without failing the test.
        EntityTaxIdService service;
        QCOMPARE(service.endpoint().scheme(), QStringLiteral("https"));
        QVERIFY(!service.endpoint().host().isEmpty());
    }

    // Covers the three steps of normalizing: separators are dropped, letters become upper case,
    // and a leading prefix is removed when it belongs to the given country.
    void normalize_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("PT prefix and spaces") << "pt" << " PT 123 456 789 " << "123456789";
        // Hyphen, dot and slash all count as separators. For Greece both prefixes are removed, GR
        // here and EL in the next row, whichever way the country itself is written.
        QTest::newRow("GR written with GR") << "GR" << "GR-123.456/789" << "123456789";
        QTest::newRow("GR written with EL") << "gr" << "el 123456789" << "123456789";
        // Only the country prefix goes: the b belongs to the number, so "es b.1234567-8" keeps it
        // as B12345678.
        QTest::newRow("ES lower case") << "ES" << "es b.1234567-8" << "B12345678";
        QTest::newRow("tabs and new lines") << "DE" << "de\t123\n456" << "123456";
        // With no country there is no prefix to remove, so the letters of " ab 1 " stay and only
        // the spaces go.
        QTest::newRow("no country") << "" << " ab 1 " << "AB1";
        // A foreign prefix has to survive, because removing it would turn a Spanish number into
        // what looks like a Portuguese one.
        QTest::newRow("other country's prefix kept") << "PT" << "ES123" << "ES123";
    }

    void normalize()
    {
        QFETCH(QString, country);
        QFETCH(QString, taxId);
        QFETCH(QString, expected);
        QCOMPARE(EntityTaxIdService::normalize(country, taxId), expected);
    }

    void countryCode()
    {
        QCOMPARE(EntityTaxIdService::countryCode(QStringLiteral(" pt ")), QStringLiteral("PT"));
        // GR becomes EL, the code VIES uses for Greece, and EL stays as it is, so applying the
        // function twice is harmless.
        QCOMPARE(EntityTaxIdService::countryCode(QStringLiteral("gr")), QStringLiteral("EL"));
        QCOMPARE(EntityTaxIdService::countryCode(QStringLiteral("el")), QStringLiteral("EL"));
        QCOMPARE(EntityTaxIdService::countryCode(QString()), QString());
    }

    // The verdicts are valid, invalid and noRule, the last for countries whose numbers cannot be
    // judged here. Several rows differ from a valid one in a single character, so that one rule at
    // a time decides the result.
    void locallyValid_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<Check>("expected");
        // Blank text passes, as there is no number to find fault with; validate gives it a status
        // of its own.
        QTest::newRow("blank") << "PT" << "   " << Check::valid;
        // Not the same as blank: something was typed, but nothing is left once the prefix is
        // removed.
        QTest::newRow("only the prefix") << "PT" << "PT" << Check::invalid;
        // The US has no rule of its own, yet a symbol that is not a separator is still refused.
        // The "US no rule" row has a hyphen instead, which normalizing removes.
        QTest::newRow("stray symbol") << "US" << "12#4" << Check::invalid;

        QTest::newRow("PT valid") << "pt" << "PT 123 456 789" << Check::valid;
        // The first eight digits, weighted 9 down to 2, add up to 156. That leaves 2 when divided
        // by 11, so the check digit is 11 - 2 = 9, and the 0 given here is wrong.
        QTest::newRow("PT wrong check digit") << "PT" << "123456780" << Check::invalid;
        QTest::newRow("PT company") << "PT" << "501964843" << Check::valid;
        // 5 x 9 = 45 leaves remainder 1, and 11 - 1 = 10 does not fit in one digit, so the check
        // digit is 0.
        QTest::newRow("PT remainder 1 gives 0") << "PT" << "500000000" << Check::valid;
        // 3 x 9 + 3 x 2 = 33 leaves remainder 0, and 11 - 0 = 11 is likewise written as 0.
        QTest::newRow("PT remainder 0 gives 0") << "PT" << "300000030" << Check::valid;
        // The check digit is right: the sum is 148, the remainder 5 and 11 - 5 = 6. It is the
        // first digit alone that makes the number invalid.
        QTest::newRow("PT first digit 4") << "PT" << "412345676" << Check::invalid;
        QTest::newRow("PT 8 digits") << "PT" << "12345678" << Check::invalid;
        QTest::newRow("PT letter") << "PT" << "12345678A" << Check::invalid;
        QTest::newRow("PT final consumer") << "PT" << "999999990" << Check::valid;
        // This one does not pass by arithmetic: the weighted sum is 396, a multiple of 11, which
        // asks for a check digit of 0 as in the row above. It has to be accepted as an exception.
        QTest::newRow("PT generic") << "PT" << "999999999" << Check::valid;

        // Every second digit is doubled, less 9 when the result is over 9. The plain digits give
        // 16 and the doubled ones 17, so 33 needs a check digit of 7 to reach a multiple of ten.
        QTest::newRow("IT valid") << "IT" << "07643520567" << Check::valid;
        // The doubled 8 gives 16, counted as 7. Without that step the sum would be 39 and not 30,
        // and the final 0 would be refused.
        QTest::newRow("IT valid doubled over 9") << "IT" << "00488410010" << Check::valid;
        QTest::newRow("IT wrong check digit") << "IT" << "07643520568" << Check::invalid;
        QTest::newRow("IT 10 digits") << "IT" << "0764352056" << Check::invalid;

        // The last two digits are 97 less the remainder of the first eight divided by 97: 4174971
        // leaves 91, and 97 - 91 = 06.
        QTest::newRow("BE valid") << "BE" << "BE 0417.497.106" << Check::valid;
        QTest::newRow("BE wrong check") << "BE" << "0417497107" << Check::invalid;
        // The same number without its leading zero. It is refused and not padded to ten digits.
        QTest::newRow("BE 9 digits") << "BE" << "417497106" << Check::invalid;

        // The last two digits are the remainder of the first six divided by 89: 150274 leaves 42.
        QTest::newRow("LU valid") << "LU" << "15027442" << Check::valid;
        QTest::newRow("LU wrong check") << "LU" << "15027443" << Check::invalid;

        // The two characters of the key may be letters; the nine after them must be digits. In "FR
        // letter in number" the key is AB and the C falls among the nine, which makes it invalid.
        QTest::newRow("FR letters key") << "FR" << "FRAB123456789" << Check::valid;
        QTest::newRow("FR digits key") << "FR" << "40303265045" << Check::valid;
        QTest::newRow("FR letter in number") << "FR" << "ABC12345678" << Check::invalid;

        // The letter follows from the number divided by 23: 12345678 leaves 14, which stands for
        // Z.
        QTest::newRow("ES matching letter") << "ES" << "12345678Z" << Check::valid;
        QTest::newRow("ES wrong letter") << "ES" << "12345678A" << Check::invalid;
        // A leading X counts as 0, so 1234567 is divided by 23 and leaves 19, which stands for L.
        QTest::newRow("ES foreigner") << "ES" << "X1234567L" << Check::valid;
        QTest::newRow("ES company digit") << "ES" << "B12345678" << Check::valid;
        QTest::newRow("ES company letter") << "ES" << "P1234567J" << Check::valid;
        QTest::newRow("ES company letter K") << "ES" << "P1234567K" << Check::invalid;
        QTest::newRow("ES unknown first letter") << "ES" << "I1234567A" << Check::invalid;

        QTest::newRow("NL valid") << "NL" << "NL123456789B01" << Check::valid;
        QTest::newRow("NL without B") << "NL" << "123456789A01" << Check::invalid;

        QTest::newRow("IE one letter") << "IE" << "1234567T" << Check::valid;
        QTest::newRow("IE two letters") << "IE" << "1234567TW" << Check::valid;
        // The older Irish form has a letter in second place, so a rule that wants seven digits in
        // front would refuse it.
        QTest::newRow("IE old form") << "IE" << "1A12345BC" << Check::valid;
        QTest::newRow("IE digits only") << "IE" << "1234567" << Check::invalid;

        QTest::newRow("AT with U") << "AT" << "ATU12345678" << Check::valid;
        // Austrian numbers are accepted without their U; requestIsTheCheckVatEnvelope checks that
        // it is added before sending.
        QTest::newRow("AT without U") << "AT" << "12345678" << Check::valid;
        QTest::newRow("AT 7 digits") << "AT" << "U1234567" << Check::invalid;

        // noRule is not a refusal: a German number still goes to VIES, while one from the US ends
        // as unchecked.
        QTest::newRow("DE no rule") << "DE" << "123" << Check::noRule;
        QTest::newRow("US no rule") << "US" << "12-3456789" << Check::noRule;
        QTest::newRow("no country") << "" << "ABC" << Check::noRule;
    }

    void locallyValid()
    {
        QFETCH(QString, country);
        QFETCH(QString, taxId);
        QFETCH(Check, expected);
        QCOMPARE(EntityTaxIdService::locallyValid(country, taxId), expected);
    }

    void answeredWithoutAskingVies_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<Status>("expected");
        // locallyValid calls blank text valid, so validate has to tell it apart to report empty
        // and not checked.
        QTest::newRow("blank") << "PT" << " " << Status::empty;
        QTest::newRow("fails the local rule") << "PT" << "123456780" << Status::invalid;
        QTest::newRow("outside the EU") << "US" << "12-3456789" << Status::unchecked;
        QTest::newRow("no country") << "" << "123" << Status::unchecked;
        // The two consumer numbers count as checked without a request, and so come back with no
        // name or address.
        QTest::newRow("final consumer") << "PT" << "999999990" << Status::checked;
        QTest::newRow("generic consumer with prefix") << "pt" << "PT 999 999 999" << Status::checked;
    }

    void answeredWithoutAskingVies()
    {
        QFETCH(QString, country);
        QFETCH(QString, taxId);
        QFETCH(Status, expected);
        // The back end would answer any request with a valid number, a name and an address. A
        // service that asked by mistake would therefore fail the checks on name and address as
        // well as the one on requests.
        m_backend->setFallback([](const FakeBackend::Request &) { return viesReply(viesAnswer("true")); });
        const auto outcome = awaitTask(m_service->validate(country, taxId));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->status, expected);
        QVERIFY(outcome.value->name.isEmpty());
        QVERIFY(outcome.value->address.isEmpty());
        QVERIFY(m_backend->requests().isEmpty());
    }

    // The sent columns hold what must reach VIES after normalizing: the country in its VIES form
    // and the number without prefix or separators.
    void requestIsTheCheckVatEnvelope_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QByteArray>("sentCountry");
        QTest::addColumn<QByteArray>("sentNumber");
        QTest::newRow("Greek number with GR") << "GR" << "GR 094 014 201" << QByteArray("EL") << QByteArray("094014201");
        QTest::newRow("Greek number with EL") << "gr" << "EL094014201" << QByteArray("EL") << QByteArray("094014201");
        // The only row in which the number sent is longer than the one typed: 12345678 goes out as
        // U12345678.
        QTest::newRow("Austrian digits get U") << "AT" << "12345678" << QByteArray("AT") << QByteArray("U12345678");
        QTest::newRow("German, no local rule") << "de" << "DE 811.907.980" << QByteArray("DE") << QByteArray("811907980");
    }

    void requestIsTheCheckVatEnvelope()
    {
        QFETCH(QString, country);
        QFETCH(QString, taxId);
        QFETCH(QByteArray, sentCountry);
        QFETCH(QByteArray, sentNumber);
        // An empty 503 is enough, since only the request matters here. It also shows that a
        // refused request is not repeated, as the count below must be exactly one.
        m_backend->onPath(QStringLiteral("/vies"), [](const FakeBackend::Request &) { return viesReply("", 503); });
        const auto outcome = awaitTask(m_service->validate(country, taxId));
        QCOMPARE(outcome.value->status, Status::unavailable);
        QCOMPARE(m_backend->requests().size(), 1);
        const FakeBackend::Request &request = m_backend->requests().constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        // Compared byte by byte, so a change in the order of elements, in a prefix or in white
        // space fails here even if the XML would mean the same.
        QCOMPARE(request.body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                               "<soap:Body><checkVat xmlns=\"" + kTypes + "\">"
                               "<countryCode>" + sentCountry + "</countryCode><vatNumber>" + sentNumber
                                   + "</vatNumber></checkVat></soap:Body></soap:Envelope>");
        QCOMPARE(request.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(request.header("Accept"), QByteArray("text/xml"));
        QCOMPARE(request.header("SOAPAction"), QByteArray("\"\""));
        // Lower-cased before comparing, because the letter case of this value carries no meaning
        // in HTTP.
        QCOMPARE(request.header("Connection").toLower(), QByteArray("close"));
    }

    // Calls requestBody directly, because a symbol in a number already fails the local check, as
    // the "stray symbol" row shows, and would not get as far as a request.
    void requestTextIsEscaped()
    {
        const QByteArray body = EntityTaxIdService::requestBody(QStringLiteral("PT"), QStringLiteral("<a&b>"));
        // The ampersand has to be escaped before, or in the same pass as, the angle brackets;
        // otherwise the ampersands of their own escapes would be escaped again.
        QVERIFY(body.contains("<vatNumber>&lt;a&amp;b&gt;</vatNumber>"));
    }

    // Besides checked and notRegistered, everything ends as unavailable: a reply that is not a
    // clear answer about the number asked must not be taken for a yes or a no.
    void viesReplyIsRead_data()
    {
        QTest::addColumn<FakeBackend::Reply>("reply");
        QTest::addColumn<Status>("expected");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        const QString name = QStringLiteral("ACME, LDA");
        const QString address = QStringLiteral("RUA DA PRATA 1\n1100-001 LISBOA");
        QTest::newRow("valid") << viesReply(viesAnswer("true")) << Status::checked << name << address;
        QTest::newRow("valid as 1") << viesReply(viesAnswer("1")) << Status::checked << name << address;
        QTest::newRow("valid, text trimmed") << viesReply(viesAnswer("true", "  ACME, LDA \n")) << Status::checked
                                             << name << address;
        // Text made only of dashes, dots and white space stands for a withheld value and is read
        // as empty. The number itself still counts as checked.
        QTest::newRow("valid, name and address hidden")
            << viesReply(viesAnswer("true", "---", " - . -\n")) << Status::checked << QString() << QString();
        // The nil mark wins over the text inside the element, so ACME must not appear. The address
        // element is absent altogether, which also reads as empty.
        QTest::newRow("valid, nil name")
            << viesReply(viesBody(viesField("countryCode", "PT") + viesField("vatNumber", "501964843")
                                  + viesField("valid", "true")
                                  + "<ns2:name xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                    "xsi:nil=\"true\">ACME</ns2:name>"))
            << Status::checked << QString() << QString();
        // The reply still carries the default name and address of viesAnswer; they must be dropped
        // when the number is not registered.
        QTest::newRow("not registered") << viesReply(viesAnswer("false")) << Status::notRegistered << QString()
                                        << QString();
        QTest::newRow("not registered as 0") << viesReply(viesAnswer("0")) << Status::notRegistered << QString()
                                             << QString();
        // XML Schema allows only true, false, 1 and 0 for a boolean, in lower case, so TRUE is no
        // answer at all.
        QTest::newRow("valid neither true nor false") << viesReply(viesAnswer("TRUE")) << Status::unavailable
                                                      << QString() << QString();
        QTest::newRow("no valid field")
            << viesReply(viesBody(viesField("countryCode", "PT") + viesField("vatNumber", "501964843")))
            << Status::unavailable << QString() << QString();
        // The reply is positive but its last digit differs from the number asked, so it says
        // nothing about that number.
        QTest::newRow("another number") << viesReply(viesAnswer("true", "X", "Y", "PT", "501964844"))
                                        << Status::unavailable << QString() << QString();
        QTest::newRow("another country") << viesReply(viesAnswer("true", "X", "Y", "ES", "501964843"))
                                         << Status::unavailable << QString() << QString();
        QTest::newRow("fault") << FakeBackend::fault(QStringLiteral("MS_UNAVAILABLE")) << Status::unavailable
                               << QString() << QString();
        // A fault has to be recognised by its content, as the HTTP status alone would let it
        // through.
        QTest::newRow("fault with status 200") << FakeBackend::fault(QStringLiteral("INVALID_INPUT"), 200)
                                               << Status::unavailable << QString() << QString();
        QTest::newRow("status 503") << viesReply(viesAnswer("true"), 503) << Status::unavailable << QString()
                                    << QString();
        QTest::newRow("status 404") << viesReply(viesAnswer("true"), 404) << Status::unavailable << QString()
                                    << QString();
        // The element names are right and the values would be accepted; only the namespace
        // differs.
        QTest::newRow("answer in another namespace")
            << viesReply(FakeBackend::envelope("<checkVatResponse xmlns=\"urn:other\"><countryCode>PT</countryCode>"
                                               "<vatNumber>501964843</vatNumber><valid>true</valid>"
                                               "</checkVatResponse>"))
            << Status::unavailable << QString() << QString();
        // Here the answer itself is correct and in the right namespace. It is the envelope's own
        // namespace, that of SOAP 1.2, that makes it unacceptable.
        QTest::newRow("SOAP 1.2 envelope")
            << viesReply("<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
                         "<ns2:checkVatResponse xmlns:ns2=\"" + kTypes + "\">"
                         + viesField("countryCode", "PT") + viesField("vatNumber", "501964843")
                         + viesField("valid", "true") + "</ns2:checkVatResponse></env:Body></env:Envelope>")
            << Status::unavailable << QString() << QString();
        // Only the last ten bytes are missing, so the valid field arrives whole. The reply must be
        // read to its end before that field may count.
        QTest::newRow("malformed XML") << viesReply(viesAnswer("true").chopped(10)) << Status::unavailable
                                       << QString() << QString();
        // The byte 0xff cannot occur in UTF-8. The reply must be refused and not read with a
        // replacement character in the name.
        QTest::newRow("not UTF-8") << viesReply(viesAnswer("true", "ACME \xff LDA")) << Status::unavailable
                                   << QString() << QString();
        QTest::newRow("empty body") << viesReply("") << Status::unavailable << QString() << QString();
        FakeBackend::Reply dropped;
        dropped.drop = true;
        QTest::newRow("connection dropped") << dropped << Status::unavailable << QString() << QString();
        FakeBackend::Reply late = viesReply(viesAnswer("true"));
        // Well beyond the 300 ms time-out that viesReplyIsRead sets, so the check ends before this
        // positive answer is sent.
        late.delayMs = 2000;
        QTest::newRow("time-out") << late << Status::unavailable << QString() << QString();
    }

    void viesReplyIsRead()
    {
        QFETCH(FakeBackend::Reply, reply);
        QFETCH(Status, expected);
        QFETCH(QString, name);
        QFETCH(QString, address);
        m_service->setTimeout(300ms);
        // The handler holds its own copy of the reply and gives it to each request, so a request
        // that is sent again gets the same treatment as the first.
        m_backend->onPath(QStringLiteral("/vies"), [reply](const FakeBackend::Request &) { return reply; });
        // The prefix is typed but is not part of the number in the replies, so the comparison of
        // numbers has to use the normalized form.
        const auto outcome = awaitTask(m_service->validate(QStringLiteral("PT"), QStringLiteral("PT501964843")));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->status, expected);
        QCOMPARE(outcome.value->name, name);
        QCOMPARE(outcome.value->address, address);
        // Qt's HTTP client resends a request whose connection closed before any answer.
        QVERIFY(!m_backend->requests().isEmpty());
    }

    void concurrentChecksOfOneNumberShareOneRequest()
    {
        // Holding the reply keeps the first check open for as long as the test needs, without
        // relying on timing.
        m_backend->onPath(QStringLiteral("/vies"), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.hold = true;
            return reply;
        });
        std::optional<TaskOutcome<EntityTaxIdResult>> first;
        std::optional<TaskOutcome<EntityTaxIdResult>> second;
        // Starts a check without waiting for it and stores the outcome, or the exception, once it
        // ends. The lambda captures nothing and gets its state as parameters, because these are
        // copied into the coroutine while captures would stay in the lambda object.
        auto drive = [](QCoro::Task<EntityTaxIdResult> task,
                        std::optional<TaskOutcome<EntityTaxIdResult>> *out) -> QCoro::Task<void> {
            *out = co_await Detail::catching(std::move(task));
        };
        drive(m_service->validate(QStringLiteral("PT"), QStringLiteral("501964843")), &first);
        // Written differently from the first on purpose: both come down to country PT and number
        // 501964843, which is what makes them the same check.
        drive(m_service->validate(QStringLiteral("pt"), QStringLiteral("PT 501 964 843")), &second);
        // Waits until the request has arrived. Releasing earlier would find nothing to answer.
        QVERIFY(KivoTest::waitFor([&] { return m_backend->heldCount() == 1; }, 5000));
        m_backend->releaseHeld(viesReply(viesAnswer("true")));
        QVERIFY(KivoTest::waitFor([&] { return first.has_value() && second.has_value(); }, 5000));
        // Counted after both checks have finished, so a second request sent late would show as
        // well.
        QCOMPARE(m_backend->requests().size(), 1);
        QCOMPARE(first->value->status, Status::checked);
        QCOMPARE(second->value->status, Status::checked);
        QCOMPARE(second->value->name, QStringLiteral("ACME, LDA"));

        // A finished check is not kept: the next one asks again.
        m_backend->onPath(QStringLiteral("/vies"),
                          [](const FakeBackend::Request &) { return viesReply(viesAnswer("false")); });
        // The back end now says false. A kept result would still read checked, so notRegistered
        // proves that a new request was made.
        const auto later = awaitTask(m_service->validate(QStringLiteral("PT"), QStringLiteral("501964843")));
        QCOMPARE(later.value->status, Status::notRegistered);
        QCOMPARE(m_backend->requests().size(), 2);
    }

    // The check must be able to finish on its own: once started, it may not depend on the service
    // object still being there.
    void serviceGoneWhileCheckingIsHarmless()
    {
        m_backend->onPath(QStringLiteral("/vies"), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.hold = true;
            return reply;
        });
        std::optional<TaskOutcome<EntityTaxIdResult>> result;
        auto drive = [](QCoro::Task<EntityTaxIdResult> task,
                        std::optional<TaskOutcome<EntityTaxIdResult>> *out) -> QCoro::Task<void> {
            *out = co_await Detail::catching(std::move(task));
        };
        drive(m_service->validate(QStringLiteral("PT"), QStringLiteral("501964843")), &result);
        QVERIFY(KivoTest::waitFor([&] { return m_backend->heldCount() == 1; }, 5000));
        // Destroyed while the request is held, so the reply arrives when there is no service any
        // more. The waiting caller must still get its full result and not hang or fail.
        m_service.reset();
        m_backend->releaseHeld(viesReply(viesAnswer("true")));
        QVERIFY(KivoTest::waitFor([&] { return result.has_value(); }, 5000));
        QCOMPARE(result->value->status, Status::checked);
    }
};

// Supplies main with an application object, whose event loop the requests and coroutines need. The
// moc file is included at the end because the Q_OBJECT class is declared in this source and not in
// a header.
QTEST_MAIN(TestEntityTaxIdService)
#include "test_wait.h"
#include "tst_entity_tax_id_service.moc"
