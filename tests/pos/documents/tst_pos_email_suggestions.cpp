// Recipient suggestions: the address and tax-id rules, addresses read from replies, the
// five sources against the sample back end, and the addresses remembered per tax id.
#include "pos/documents/email/pos_email_addresses.h"
#include "pos/documents/email/pos_email_suggestion_service.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace PosEmailAddresses;

namespace {

// Wraps XML the way replies nest it: each pass escapes the whole text so far and puts it in a
// Result element. After one pass the inner markup is plain text of Result; after two, a reader
// must unwrap that text and parse again twice to reach the original. Zero passes return the input
// unchanged.
QByteArray escapedTimes(QByteArray xml, int times)
{
    for (int i = 0; i < times; ++i) {
        xml = "<Result>" + FakeBackend::escape(QString::fromUtf8(xml)) + "</Result>";
    }
    return xml;
}

// Flattens the candidates to "email|source" in their given order, so one list comparison covers
// address, spelling, source and order.
QStringList described(const PosEmailSuggestionResult &result)
{
    QStringList out;
    for (const PosEmailCandidate &candidate : result.candidates) {
        out.append(candidate.email + u'|' + candidate.source);
    }
    return out;
}

// Builds the exact text kept in the preferences. The compact form matters because remember()
// compares the stored string and not the parsed list.
QString storedList(const QStringList &addresses)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(addresses)).toJson(QJsonDocument::Compact));
}

} // namespace

// Checks the recipient suggestions from the small text rules up to the service that combines them.
// The address, tax id and reply tests call plain functions, while the resolve and remember tests
// run the service against a fake back end and fake preferences. init() renews both for every data
// row, so handlers, recorded requests and stored addresses belong to one row. The resolve rows
// check the requests made as well as the result, since which sources are skipped is part of the
// rule.
class TestPosEmailSuggestions : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<FakeBackend> m_backend;

    // Needs the back end made by init(), which supplies the session and the URL. The user name is
    // itself an address, in mixed case, so it can be offered as the first candidate and compared
    // with entity 0's spelling.
    GlobalData sampleData()
    {
        GlobalData data;
        data.empresa = QStringLiteral("x");
        data.sessao = m_backend->sampleSession();
        data.utilizador = QStringLiteral("Caixa@Loja.example");
        data.lingua = QStringLiteral("PT");
        data.apiUrl = m_backend->url().toString();
        return data;
    }

    // Lists the recorded requests as "action version", in order. The version is needed to tell the
    // two ReadEntity calls apart: 1.0 reads one entity by its number and 2.0 searches by tax id.
    QStringList askedActions() const
    {
        QStringList out;
        for (const FakeBackend::Request &request : m_backend->requests()) {
            out.append(request.action + u' ' + request.version);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        m_backend = std::make_unique<FakeBackend>();
        // The sample back end serves the rest; the handlers registered below take over two
        // actions.
        m_backend->useSampleBackend();
        // Entity 0 of this shop holds the user's address in another case and one of its own.
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("ReadEntity"), [this](const FakeBackend::Request &request) {
            if (request.version == u"1.0" && request.field(QStringLiteral("Query")).trimmed() == u"0") {
                return PosBackendFixture::mobReply(escapedTimes(
                    "<NewDataSet><Table><Entidade>0</Entidade><Email>caixa@loja.example</Email>"
                    "<E_Mail_Faturas>geral@loja.example</E_Mail_Faturas></Table></NewDataSet>",
                    1));
            }
            if (request.version == u"2.0" && request.field(QStringLiteral("Query")).trimmed() == u"555666777") {
                // Written with its country prefix: does not match a bare tax id.
                return PosBackendFixture::mobReply(
                    "<NewDataSet><Table><Entidade>C0042</Entidade><Contribuinte>PT555666777</Contribuinte>"
                    "<Email>prefixo@cliente.example</Email></Table></NewDataSet>");
            }
            return m_backend->useSampleBackend().handle(request);
        });
        // Answers every tax id alike, nested two levels deep. The second address also occurs in a
        // remembered list below, which exercises a repeat across two sources.
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("POS.Email.Candidates"), [](const FakeBackend::Request &) {
            return PosBackendFixture::mobReply(escapedTimes(
                "<NewDataSet><Table><Email>talao@cliente.example</Email></Table>"
                "<Table><Email>guardado@cliente.example</Email></Table></NewDataSet>",
                2));
        });
    }

    void addressCheck_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ana@example.pt" << true;
        QTest::newRow("plus in local part") << "ana+faturas@example.pt" << true;
        // The check itself ignores outer blanks, so a valid answer does not mean the text is
        // already trimmed.
        QTest::newRow("surrounding blanks trimmed") << "  ana@example.pt " << true;
        QTest::newRow("every special of the local part") << "a.!#$%&'*+/=?^_{|}~-`z@x.example" << true;
        QTest::newRow("no dot in the domain") << "ana@localhost" << false;
        QTest::newRow("space inside") << "ana maria@example.pt" << false;
        QTest::newRow("label starting with a dash") << "ana@-example.pt" << false;
        QTest::newRow("label ending with a dash") << "ana@example-.pt" << false;
        QTest::newRow("empty label") << "ana@example..pt" << false;
        QTest::newRow("two at signs") << "ana@b@example.pt" << false;
        QTest::newRow("empty local part") << "@example.pt" << false;
        // A domain label may have at most 63 characters; this row and the next sit on either side
        // of that limit.
        QTest::newRow("label of 64 characters") << "a@" + QString(64, u'b') + ".pt" << false;
        QTest::newRow("label of 63 characters") << "a@" + QString(63, u'b') + ".pt" << true;
        // 64 + 1 + 63 + 1 + 63 + 1 + 58 + 3 = 254, the longest address accepted. Each part keeps
        // within its own limit, so only the total is being tested.
        QTest::newRow("254 characters") << QString(64, u'a') + "@" + QString(63, u'b') + "." + QString(63, u'c') + "."
                                               + QString(58, u'd') + ".pt"
                                        << true;
        // One more character in the last long label makes 255, while that label, at 59, is still
        // allowed.
        QTest::newRow("255 characters") << QString(64, u'a') + "@" + QString(63, u'b') + "." + QString(63, u'c') + "."
                                               + QString(59, u'd') + ".pt"
                                        << false;
        // A line break must fail the whole text, or what follows it could become a header of its
        // own in the message.
        QTest::newRow("line break inside") << "ana@example.pt\nBcc: x@y.example" << false;
        QTest::newRow("non-ASCII letter") << "joão@example.pt" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addressCheck()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(isValidEmailAddress(address), valid);
    }

    void taxIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("real");
        // Separators go but the country prefix stays, so "PT123456789" and "123456789" remain
        // different ids.
        QTest::newRow("dots, spaces and prefix") << "PT 123.456.789" << "PT123456789" << true;
        // Normalizes like any other number, yet is not real because it stands for an unnamed
        // buyer, whose addresses must not be shared between customers.
        QTest::newRow("final consumer") << "999999990" << "999999990" << false;
        QTest::newRow("final consumer written with spaces") << "999 999 990" << "999999990" << false;
        // Without a single digit the text does not count as a tax id.
        QTest::newRow("letters only") << "ABC-XYZ" << "ABCXYZ" << false;
        QTest::newRow("blank") << "   " << "" << false;
        QTest::newRow("foreign id keeps its case") << "es-b1234567z" << "esb1234567z" << true;
    }

    void taxIds()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QFETCH(bool, real);
        QCOMPARE(normalizeVat(text), normalized);
        // Takes the expected normalized text, not the result of normalizeVat(), so each function
        // is judged on its own.
        QCOMPARE(hasRealVat(normalized), real);
    }

    void addressesFromReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("expected");
        const QByteArray row = "<NewDataSet><Table><Email>fundo@cliente.example</Email></Table></NewDataSet>";
        // The address in Nome is ignored because the element name counts, while Mail2 qualifies.
        // Its text is split into two addresses, and the second repeats the first one apart from
        // case, so the earlier spelling is kept.
        QTest::newRow("plain elements, repeats ignoring case dropped")
            << "<r><Email>a@x.example</Email><Mail2>b@x.example; A@X.example</Mail2><Nome>c@x.example</Nome></r>"
            << QStringList{"a@x.example", "b@x.example"};
        // The namespace prefix and the case of the element name make no difference.
        QTest::newRow("prefixed element names") << "<r xmlns:d=\"urn:d\"><d:EMAIL>p@x.example</d:EMAIL></r>"
                                                << QStringList{"p@x.example"};
        QTest::newRow("two levels embedded") << QString::fromUtf8(escapedTimes(row, 2))
                                             << QStringList{"fundo@cliente.example"};
        QTest::newRow("three levels embedded") << QString::fromUtf8(escapedTimes(row, 3))
                                               << QStringList{"fundo@cliente.example"};
        // Three levels are still opened; at a fourth the search ends with an empty list and no
        // error.
        QTest::newRow("four levels embedded is too deep") << QString::fromUtf8(escapedTimes(row, 4)) << QStringList{};
        // With no elements to go by, the text is scanned. The address without a dot in its domain
        // is left out, and the full stop ending the sentence is not taken as part of the last
        // address.
        QTest::newRow("not XML: every address in the text")
            << "Contactos: ana@example.pt, errado@semponto e rui.costa+pos@loja.example."
            << QStringList{"ana@example.pt", "rui.costa+pos@loja.example"};
        // Both texts look like markup but do not parse. The first still yields its address because
        // it sits in an Email element; the second adds nothing and does not spoil the rest.
        QTest::newRow("embedded text that is not XML skipped")
            << "<r><Email>&lt;oops&gt; x@y.example</Email><Res>&lt;a&gt;&lt;b&gt;</Res></r>"
            << QStringList{"x@y.example"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void addressesFromReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, expected);
        QCOMPARE(emailsFromXmlResponse(reply), expected);
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("customerVat");
        QTest::addColumn<QStringList>("remembered");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QStringList>("asked");
        const QString user = QStringLiteral("Caixa@Loja.example|emailSourceUser");
        const QString entityZero = QStringLiteral("geral@loja.example|emailSourceEntityZero");
        // The calls are entity 0, the search by tax id, then the record found. A match ends the
        // search there: POS.Email.Candidates is not called and the remembered address is not
        // offered.
        QTest::newRow("customer entity: its record only")
            << "123456789" << QStringList{"guardado@cliente.example"}
            << QStringList{user, entityZero, "ana.martins@example.pt|emailSourceCustomer"} << true << "123456789"
            << QStringList{"ReadEntity 1.0", "ReadEntity 2.0", "ReadEntity 1.0"};
        // The search finds no entity, so the documents are asked and the remembered list comes
        // last. GUARDADO@ repeats an address the documents already gave and is dropped, which
        // leaves novo@ as the only saved one.
        QTest::newRow("unknown tax id: documents, then remembered")
            << "PT 987.654.321" << QStringList{"GUARDADO@cliente.example", "novo@cliente.example"}
            << QStringList{user, entityZero, "talao@cliente.example|emailSourceTickets",
                           "guardado@cliente.example|emailSourceTickets", "novo@cliente.example|emailSourceSaved"}
            << false << "PT987654321" << QStringList{"ReadEntity 1.0", "ReadEntity 2.0", "POS.Email.Candidates 1.0"};
        // The search does return a row, but PT555666777 is not equal to 555666777. Its address is
        // left out and the flow goes on as for an unknown customer.
        QTest::newRow("prefixed tax id in the search row does not match")
            << "555666777" << QStringList{}
            << QStringList{user, entityZero, "talao@cliente.example|emailSourceTickets",
                           "guardado@cliente.example|emailSourceTickets"}
            << false << "555666777" << QStringList{"ReadEntity 1.0", "ReadEntity 2.0", "POS.Email.Candidates 1.0"};
        // An address is stored under this id on purpose: it must be ignored, and neither the
        // search nor the documents may be asked.
        QTest::newRow("final consumer: user and entity 0 only")
            << "999999990" << QStringList{"x@cliente.example"} << QStringList{user, entityZero} << false << "999999990"
            << QStringList{"ReadEntity 1.0"};
        QTest::newRow("letters only: user and entity 0 only")
            << "ABC" << QStringList{} << QStringList{user, entityZero} << false << "ABC" << QStringList{"ReadEntity 1.0"};
    }

    void resolve()
    {
        QFETCH(QString, customerVat);
        QFETCH(QStringList, remembered);
        QFETCH(QStringList, expected);
        QFETCH(bool, found);
        QFETCH(QString, vat);
        QFETCH(QStringList, asked);
        if (!remembered.isEmpty()) {
            // The key uses the normalized id, not the text typed on the invoice, so "PT
            // 987.654.321" is looked up as PT987654321.
            m_fakes.preferences->values.insert(PosEmailSuggestionService::rememberedKey(vat), storedList(remembered));
        }
        const GlobalData data = sampleData();
        // Drops whatever was recorded during setup, so askedActions() shows only what resolve()
        // requested.
        m_backend->clearRequests();
        PosInvoice invoice;
        invoice.customer.vat = customerVat;
        const auto outcome = awaitTask(PosEmailSuggestionService::resolve(data, invoice));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(described(*outcome.value), expected);
        QCOMPARE(outcome.value->entityFound, found);
        QCOMPARE(outcome.value->vat, vat);
        QCOMPARE(askedActions(), asked);
    }

    // Covers two kinds of failure: a fault from ReadEntity and a candidates reply that is not XML.
    // The tax id is one the sample data would find, yet the result reports no entity. Only the
    // user's address is left, as it comes from the session data and needs no reply.
    void resolveSwallowsBackEndFailures()
    {
        GlobalData data = sampleData();
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("ReadEntity"),
                      [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("falhou")); });
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("POS.Email.Candidates"),
                      [](const FakeBackend::Request &) { return FakeBackend::soap("não é XML <"); });
        PosInvoice invoice;
        invoice.customer.vat = QStringLiteral("123456789");
        const auto outcome = awaitTask(PosEmailSuggestionService::resolve(data, invoice));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(described(*outcome.value), QStringList{QStringLiteral("Caixa@Loja.example|emailSourceUser")});
        QCOMPARE(outcome.value->entityFound, false);
    }

    // Unlike a failing back end, a failing preferences read makes the whole task fail. The tax id
    // has no entity in the sample data, so resolve() does reach the remembered addresses.
    void resolveFailsWhenThePreferencesStoreFails()
    {
        m_fakes.preferences->failReads = true;
        PosInvoice invoice;
        invoice.customer.vat = QStringLiteral("987654321");
        QVERIFY(!awaitTask(PosEmailSuggestionService::resolve(sampleData(), invoice)).ok());
    }

    void remember_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("entityFound");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QStringList>("expected");
        // Eight is the most that is kept per tax id, so this list is already full.
        const QStringList eight{"a1@c.example", "a2@c.example", "a3@c.example", "a4@c.example",
                                "a5@c.example", "a6@c.example", "a7@c.example", "a8@c.example"};
        // The blanks around the address are removed before it is stored.
        QTest::newRow("first address") << QStringList{} << " novo@c.example " << false << "PT123456789"
                                       << QStringList{"novo@c.example"};
        // The newest goes first, so a9 takes the front and a8, at the end, falls off.
        QTest::newRow("a ninth drops the oldest")
            << eight << "a9@c.example" << false << "PT123456789"
            << QStringList{"a9@c.example", "a1@c.example", "a2@c.example", "a3@c.example",
                           "a4@c.example", "a5@c.example", "a6@c.example", "a7@c.example"};
        // The match ignores case: the old a5 leaves the fifth place and the new spelling goes to
        // the front. The list stays at eight and a8 survives.
        QTest::newRow("a re-cased one moves to the front in its new form")
            << eight << "A5@C.example" << false << "PT123456789"
            << QStringList{"A5@C.example", "a1@c.example", "a2@c.example", "a3@c.example",
                           "a4@c.example", "a6@c.example", "a7@c.example", "a8@c.example"};
        // A customer with a record of its own is served from that record, so nothing is saved
        // under its tax id.
        QTest::newRow("customer entity: nothing remembered") << QStringList{} << "novo@c.example" << true << "123456789"
                                                             << QStringList{};
        QTest::newRow("final consumer: nothing remembered") << QStringList{} << "novo@c.example" << false << "999999990"
                                                            << QStringList{};
        // A rejected address is not an error: the task still succeeds and the stored list stays as
        // it was.
        QTest::newRow("invalid address: nothing remembered") << QStringList{"a1@c.example"} << "novo@semponto" << false
                                                             << "123456789" << QStringList{"a1@c.example"};
    }

    void remember()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, address);
        QFETCH(bool, entityFound);
        QFETCH(QString, vat);
        QFETCH(QStringList, expected);
        const QString key = PosEmailSuggestionService::rememberedKey(vat);
        // Pins the key format, since a changed prefix would leave addresses already saved under
        // the old one unread.
        QCOMPARE(key, QStringLiteral("pos_document_email_by_vat_") + vat);
        if (!stored.isEmpty()) {
            m_fakes.preferences->values.insert(key, storedList(stored));
        }
        // Filled in by hand rather than through resolve(), so each row sets exactly the entity
        // flag and tax id it needs.
        PosEmailSuggestionResult result;
        result.entityFound = entityFound;
        result.vat = vat;
        QVERIFY(awaitTask(PosEmailSuggestionService::rememberManualEmail(address, result)).ok());
        if (expected.isEmpty()) {
            // The key itself must be absent; a stored empty list would fail here.
            QVERIFY(!m_fakes.preferences->values.contains(key));
        } else {
            // Compares the stored text as a whole, so order and spelling of the addresses count.
            QCOMPARE(m_fakes.preferences->values.value(key), storedList(expected));
        }
    }
};

QTEST_MAIN(TestPosEmailSuggestions)
#include "tst_pos_email_suggestions.moc"
