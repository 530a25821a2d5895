/*
 * Checks the requests that PosJqEntityService sends, and the rules that decide on customers, tax
 * ids and table previews. A request test starts its own FakeBackend, points a GlobalData at it
 * through jqTestData, runs the service's task to its end with awaitTask and then compares the
 * request the backend recorded. The remaining tests call plain functions with rows from their
 * _data partner and need no backend. The shared fakes are reset before each test, so no test may
 * rely on what another one left behind.
 */
#include "platform/errors/format_error.h"
#include "pos/protocol/customer_document_policy.h"
#include "pos/protocol/pos_jq_entity_service.h"
#include "pos/protocol/close/pos_table_preview_contract.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include "deployment.h"

#include <QTest>

using namespace std::chrono_literals;


namespace {
// The spaces around the address are deliberate: a request reaches the backend only if the service
// copes with them. The session value appears again in the envelope that envelopeOnTheWire expects,
// so both must change together.
GlobalData jqTestData(const FakeBackend &backend)
{
    GlobalData data;
    data.empresa = QStringLiteral("EMP1");
    data.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
    data.apiUrl = QStringLiteral(" ") + backend.url().toString() + QStringLiteral(" ");
    return data;
}

// Selects the service call a row makes. The test table carries it as an int and the test casts it
// back. The lookup with a state has its own value because it passes a fourth argument.
enum class JqCall { ReadDetail, SaveNew, SaveExisting, Execute, ReadLookup, ReadLookupWithState };

// The text between `<xml xmlns="" ComId="...">` and `</xml>`.
QString jqTestXmlContent(const FakeBackend::Request &request)
{
    const QString body = request.bodyText();
    // The search stops before the ComId value, and the next line moves past the end of the tag, so
    // the result does not depend on the id.
    const qsizetype start = body.indexOf(QStringLiteral("<xml xmlns=\"\" ComId=\""));
    const qsizetype open = body.indexOf(QLatin1Char('>'), start) + 1;
    return body.mid(open, body.indexOf(QStringLiteral("</xml>")) - open);
}
} // namespace

class TestPosJqEntityService : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is shared by all tests, which is why init() resets the
    // environment with it each time.
    FakePlugins m_fakes;

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the trust is in place before a request
    // goes out.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Qt Test calls this before each test function and, for data-driven tests, before each row.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
    }

    void legacyActionMap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        // Pairs of an old name and the action it must become. Each pair makes two rows below, one
        // with the "Soap_Jq." prefix and one without. Ver_Moradas and Ver_Maps share one action,
        // so the mapping cannot be turned round.
        const QList<std::pair<const char *, const char *>> table{
            {"Ver_Entidades", "Entity.Query"},
            {"Ver_Entidade_Completa_a_0", "Entity.Read"},
            {"Criar_Entidade", "Entity.Create"},
            {"Alterar_Entidade", "Entity.Update"},
            {"Ver_Ivas_Empresa", "Lookup.Vat"},
            {"Ver_Prazos_Pagamento", "Lookup.PaymentTerm"},
            {"Ver_Paises", "Lookup.Country"},
            {"Ver_Actividades", "Lookup.Activity"},
            {"Ver_Estados", "Lookup.State"},
            {"Ver_Municipios", "Lookup.City"},
            {"Ver_Tipos_Contacto", "Lookup.ContactType"},
            {"Ver_Tipos_Entidade", "Lookup.EntityType"},
            {"Ver_Tipos_Preco", "Lookup.PriceType"},
            {"Ver_Marcas", "Lookup.Brand"},
            {"Ver_Modelos", "Lookup.Model"},
            {"Ver_Variaveis_Disponiveis", "Lookup.Variable"},
            {"Ver_Vendedores", "Lookup.Seller"},
            {"Ver_Armazens", "Lookup.Warehouse"},
            {"Ver_Contactos", "Entity.Contact.Query"},
            {"Ver_Moradas", "Entity.Address.Query"},
            {"Ver_Ficheiros", "Entity.File.Query"},
            {"Ver_Maps", "Entity.Address.Query"},
        };
        for (const auto &[legacy, current] : table) {
            QTest::newRow(legacy) << QStringLiteral("Soap_Jq.") + QLatin1String(legacy) << QString::fromLatin1(current);
            QTest::newRow(qPrintable(QStringLiteral("bare ") + QLatin1String(legacy)))
                << QString::fromLatin1(legacy) << QString::fromLatin1(current);
        }
        QTest::newRow("spaces around") << " Soap_Jq.Ver_Paises " << "Lookup.Country";
        QTest::newRow("current name passes") << "Lookup.DocumentType" << "Lookup.DocumentType";
        // Only the prefix is removed when the rest has no mapping, so the rest goes on unchanged
        // as the action.
        QTest::newRow("unknown legacy name keeps its rest") << "Soap_Jq.Ver_Outra" << "Ver_Outra";
        // With a lower-case prefix nothing is stripped, so the name as a whole matches no entry
        // and comes back as it was, although Ver_Paises alone would have been mapped.
        QTest::newRow("prefix is case-sensitive") << "soap_jq.Ver_Paises" << "soap_jq.Ver_Paises";
    }

    void legacyActionMap()
    {
        QFETCH(QString, name);
        QFETCH(QString, action);
        QCOMPARE(PosJqEntityService::jqAction(name), action);
    }

    // Compares a complete request body, so a change in element order, spacing, declarations or
    // escaping shows up here. The search text is trimmed and then escaped: "  Café & <Lda>  " is
    // sent as "Café &amp; &lt;Lda&gt;".
    void envelopeOnTheWire()
    {
        FakeBackend backend;
        PosBackendFixture::installJq(backend);
        GlobalData data = jqTestData(backend);
        const auto outcome = awaitTask(PosJqEntityService::searchEntities(data, QStringLiteral("  Café & <Lda>  ")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        // There are two layers: ok() says that the task finished without an error, and the inner
        // optional says whether there was an answer.
        QVERIFY(outcome.value->has_value());
        QVERIFY(outcome.value->value().contains(QStringLiteral("<Action>Entity.Query</Action>")));
        QCOMPARE(backend.requests().size(), 1);
        const FakeBackend::Request &seen = backend.requests().constFirst();
        // The header is the namespace directly followed by JQ, with no quotes and no separator
        // added.
        QCOMPARE(QString::fromUtf8(seen.header("SOAPAction")),
                 QString::fromUtf8(Deployment::serviceNamespace) + QStringLiteral("JQ"));
        // The id is read back from the request and put into the expected text, so apart from its
        // place in the envelope only its length of 35 is checked.
        const QString id = PosBackendFixture::comId(seen);
        QCOMPARE(id.size(), 35);
        const QString expected =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><JQ xmlns=\"")
            + QString::fromUtf8(Deployment::serviceNamespace)
            + QStringLiteral("\"><Session>0f8fa1c2-9d3e-4b7a-8c6d-112233445566</Session><job><xml xmlns=\"\" ComId=\"")
            + id
            + QStringLiteral("\"><Action>Entity.Query</Action><Version>1.0</Version>"
                             "<Query>Café &amp; &lt;Lda&gt;</Query><Page>0</Page></xml></job></JQ></soap:Body>"
                             "</soap:Envelope>");
        QCOMPARE(seen.bodyText(), expected);
    }

    // What each entity operation puts after Version: the Query and what follows Page.
    void requestsCarryQueryAndFields_data()
    {
        // The first five columns are the input of the call, the last three what must be sent.
        // Inputs that a call does not use are left empty in its rows.
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("state");
        QTest::addColumn<Row>("fields");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("sentQuery");
        QTest::addColumn<QString>("extra");

        // Of these six fields three are sent. "1Nome" starts with a digit and "Mo rada" contains a
        // space, so neither can be an element name, and Email is blank. The others are trimmed and
        // escaped and keep their order, which gives recordBlock.
        const Row record{{QStringLiteral("Codigo"), QStringLiteral(" C7 ")},
                         {QStringLiteral("Nome"), QStringLiteral(" Ana & Filhos ")},
                         {QStringLiteral("1Nome"), QStringLiteral("x")},
                         {QStringLiteral("Mo rada"), QStringLiteral("x")},
                         {QStringLiteral("Email"), QStringLiteral("   ")},
                         {QStringLiteral("_Nota"), QStringLiteral("a<b")}};
        const QString recordBlock =
            QStringLiteral("<EntidadeFicha><Codigo>C7</Codigo><Nome>Ana &amp; Filhos</Nome><_Nota>a&lt;b</_Nota>"
                           "</EntidadeFicha>");
        // Nothing here can be sent: one value is blank and the other has a name that is not valid
        // in XML.
        const Row blanks{{QStringLiteral("Nome"), QStringLiteral("  ")}, {QStringLiteral("1Nome"), QStringLiteral("x")}};

        QTest::newRow("read detail") << int(JqCall::ReadDetail) << "" << " C7 " << "" << Row() << "Entity.Read" << "C7"
                                     << "";
        // A new record goes out with an empty Query even though the fields hold a Codigo; the code
        // is then found only inside the block.
        QTest::newRow("save new") << int(JqCall::SaveNew) << "" << "" << "" << record << "Entity.Create" << ""
                                  << recordBlock;
        QTest::newRow("save existing by Codigo") << int(JqCall::SaveExisting) << "" << "" << "" << record
                                                 << "Entity.Update" << "C7" << recordBlock;
        // Entidade takes precedence over Codigo as the Query, so E9 is sent there and not C7. It
        // was inserted last and therefore also closes the block.
        Row withEntity = record;
        withEntity.insert(QStringLiteral("Entidade"), QStringLiteral(" E9 "));
        QTest::newRow("save existing by Entidade")
            << int(JqCall::SaveExisting) << "" << "" << "" << withEntity << "Entity.Update" << "E9"
            << QStringLiteral("<EntidadeFicha><Codigo>C7</Codigo><Nome>Ana &amp; Filhos</Nome><_Nota>a&lt;b</_Nota>"
                              "<Entidade>E9</Entidade></EntidadeFicha>");
        // A blank Entidade neither becomes the Query nor appears in the block, so the result
        // equals that of the record without it.
        Row blankEntity = record;
        blankEntity.insert(QStringLiteral("Entidade"), QStringLiteral("   "));
        QTest::newRow("save existing with a blank Entidade falls back to Codigo")
            << int(JqCall::SaveExisting) << "" << "" << "" << blankEntity << "Entity.Update" << "C7" << recordBlock;
        // Saving sends the block even when no field is left, whereas execute in the next row
        // leaves it out altogether. An empty block and a missing one are thus different requests.
        QTest::newRow("save with only blanks sends an empty block")
            << int(JqCall::SaveExisting) << "" << "" << "" << blanks << "Entity.Update" << ""
            << "<EntidadeFicha></EntidadeFicha>";
        QTest::newRow("execute with only blanks sends no block")
            << int(JqCall::Execute) << "Soap_Jq.Ver_Moradas" << " C7 " << "" << blanks << "Entity.Address.Query"
            << "C7" << "";
        QTest::newRow("execute maps") << int(JqCall::Execute) << "Soap_Jq.Ver_Maps" << "" << "" << record
                                      << "Entity.Address.Query" << "" << recordBlock;
        QTest::newRow("execute passes a current name") << int(JqCall::Execute) << "Lookup.DocumentType" << "FT" << ""
                                                       << Row() << "Lookup.DocumentType" << "FT" << "";
        // readLookup also takes short names such as ReadCountry, besides the old Soap_Jq names
        // used further down.
        QTest::newRow("lookup country") << int(JqCall::ReadLookup) << "ReadCountry" << "" << "" << Row()
                                        << "Lookup.Country" << "" << "";
        QTest::newRow("lookup activity") << int(JqCall::ReadLookup) << "ReadActivity" << "" << "" << Row()
                                         << "Lookup.Activity" << "" << "";
        QTest::newRow("lookup state") << int(JqCall::ReadLookup) << "ReadState" << " PT " << "" << Row()
                                      << "Lookup.State" << "PT" << "";
        // City lookups put both codes into the Query, each trimmed and joined by a bar: " 01 " and
        // " 13 " become "01|13". Without a state there is no bar.
        QTest::newRow("city with state") << int(JqCall::ReadLookupWithState) << "ReadCity" << " 01 " << " 13 "
                                         << Row() << "Lookup.City" << "01|13" << "";
        QTest::newRow("city without state") << int(JqCall::ReadLookup) << "ReadCity" << "01" << "" << Row()
                                            << "Lookup.City" << "01" << "";
        QTest::newRow("legacy city name with state") << int(JqCall::ReadLookupWithState) << "Soap_Jq.Ver_Municipios"
                                                     << "01" << "13" << Row() << "Lookup.City" << "01|13" << "";
        // The state is dropped for this list, so a caller who passes one still gets the plain
        // Query "A".
        QTest::newRow("other list with state ignores it") << int(JqCall::ReadLookupWithState) << "Soap_Jq.Ver_Vendedores"
                                                          << "A" << "13" << Row() << "Lookup.Seller" << "A" << "";
    }

    void requestsCarryQueryAndFields()
    {
        QFETCH(int, call);
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(QString, state);
        QFETCH(Row, fields);
        QFETCH(QString, action);
        QFETCH(QString, sentQuery);
        QFETCH(QString, extra);
        FakeBackend backend;
        PosBackendFixture::installJq(backend);
        const GlobalData data = jqTestData(backend);

        // The lambda is not a coroutine itself; it only picks a call and hands back that call's
        // task. What it captures by reference are locals of the test, which outlive the task
        // because awaitTask finishes before they go out of scope.
        QCoro::Task<std::optional<QString>> task = [&]() {
            switch (JqCall(call)) {
            case JqCall::ReadDetail:
                return PosJqEntityService::readEntityDetail(data, query);
            case JqCall::SaveNew:
                return PosJqEntityService::saveEntityValues(true, data, fields);
            case JqCall::SaveExisting:
                return PosJqEntityService::saveEntityValues(false, data, fields);
            case JqCall::Execute:
                return PosJqEntityService::execute(name, data, query, fields);
            case JqCall::ReadLookup:
                return PosJqEntityService::readLookup(name, data, query);
            case JqCall::ReadLookupWithState:
                // Leaves the switch for the call with a state below, so that the lambda returns a
                // task on each path.
                break;
            }
            return PosJqEntityService::readLookup(name, data, query, state);
        }();
        const auto outcome = awaitTask(std::move(task));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        // Exactly one request is expected for each call, so a repeated or an additional request
        // fails the row.
        QCOMPARE(backend.requests().size(), 1);
        // Version 1.0 and Page 0 are the same for all these calls; the field block, if there is
        // one, follows Page.
        const QString expected = QStringLiteral("<Action>") + action + QStringLiteral("</Action><Version>1.0</Version><Query>")
            + sentQuery + QStringLiteral("</Query><Page>0</Page>") + extra;
        QCOMPARE(jqTestXmlContent(backend.requests().constFirst()), expected);
    }

    // A status of 500 with an empty body is not an error for the caller: the task finishes
    // normally and its result is an empty optional. The temporary GlobalData lives until the end
    // of the full expression and so until awaitTask has returned.
    void noAnswerIsNothing()
    {
        FakeBackend backend;
        backend.setFallback([](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.status = 500;
            reply.body.clear();
            return reply;
        });
        const auto outcome = awaitTask(PosJqEntityService::searchEntities(jqTestData(backend), QStringLiteral("x")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(!outcome.value->has_value());
    }

    // Only a positive number other than the generic 99999990 counts as a customer. Blanks around
    // it are accepted, letters and a minus sign are not.
    void hasCustomer_data()
    {
        QTest::addColumn<QString>("code"); // "<none>": missing
        QTest::addColumn<bool>("expected");
        QTest::newRow("generic customer") << "99999990" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("missing") << "<none>" << false;
        QTest::newRow("letters") << "C12" << false;
        QTest::newRow("negative") << "-4" << false;
        QTest::newRow("one between spaces") << " 1 " << true;
        // The leading zero does not hide the generic customer, so comparing the code as plain text
        // would not be enough.
        QTest::newRow("generic with leading zero still generic") << "099999990" << false;
        QTest::newRow("real") << "12345" << true;
    }

    void hasCustomer()
    {
        QFETCH(QString, code);
        QFETCH(bool, expected);
        const std::optional<QString> given = code == u"<none>" ? std::nullopt : std::optional<QString>(code);
        QCOMPARE(CustomerDocumentPolicy::hasCustomer(given), expected);
    }

    void documentTypeSets_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<bool>("taxId");
        // The expected results come from the two sets below, but rows are made from this list
        // alone. A type added to one of the sets is checked only if it is added here as well. VB,
        // VR, CF, TL, VM and the empty type belong to neither set.
        const QStringList all{"RC", "TC", "DB", "NC", "FAC", "FT", "FR", "FACREC", "ND", "VB", "VR", "CF", "TL", "VM", ""};
        const QStringList customerSet{"RC", "TC", "DB", "NC"};
        // Includes the four types that need a customer, so each of those needs a tax id too, while
        // FT or ND needs the tax id alone.
        const QStringList taxSet{"FAC", "FT", "FR", "RC", "TC", "FACREC", "NC", "DB", "ND"};
        for (const QString &type : all) {
            QTest::newRow(qPrintable(type.isEmpty() ? QStringLiteral("empty") : type))
                << type << customerSet.contains(type) << taxSet.contains(type);
        }
        // Types are compared without regard to case and outer spaces, so " nc " counts as NC.
        QTest::newRow("lower case with spaces") << " nc " << true << true;
        QTest::newRow("facrec lower") << "facrec" << false << true;
    }

    void documentTypeSets()
    {
        QFETCH(QString, type);
        QFETCH(bool, customer);
        QFETCH(bool, taxId);
        QCOMPARE(CustomerDocumentPolicy::requiresCustomer(type), customer);
        QCOMPARE(CustomerDocumentPolicy::requiresTaxId(type), taxId);
    }

    // Spaces, points, dashes and slashes are ignored before the comparison: "111/111/111-11" is
    // judged as 11111111111, a placeholder, and " .-/ " as nothing at all. The placeholders count
    // as no tax id, also with a PT prefix in either case.
    void taxIds_data()
    {
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<bool>("expected");
        QTest::newRow("generic with spaces and points") << " pt 999.999.990 " << false;
        QTest::newRow("999999999") << "999999999" << false;
        QTest::newRow("99999990") << "99999990" << false;
        QTest::newRow("PT999999999") << "PT 999999999" << false;
        QTest::newRow("11111111111") << "111/111/111-11" << false;
        QTest::newRow("empty") << "  " << false;
        QTest::newRow("only separators") << " .-/ " << false;
        QTest::newRow("real with dashes") << "501-234-567" << true;
        QTest::newRow("real foreign") << "ESB12345678" << true;
    }

    void taxIds()
    {
        QFETCH(QString, taxId);
        QFETCH(bool, expected);
        QCOMPARE(CustomerDocumentPolicy::hasTaxId(taxId), expected);
    }

    // Joins the two rules above: FT needs a tax id, so a generic or empty one blocks it, while VB
    // needs none and can be issued with either.
    void canIssue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<bool>("expected");
        QTest::newRow("FT with generic") << "FT" << "999999990" << false;
        QTest::newRow("FT with real") << "FT" << "501234567" << true;
        QTest::newRow("VB with generic") << "VB" << "999999990" << true;
        QTest::newRow("VB with none") << "VB" << "" << true;
        QTest::newRow("ft lower with none") << " ft " << "" << false;
    }

    void canIssue()
    {
        QFETCH(QString, type);
        QFETCH(QString, taxId);
        QFETCH(bool, expected);
        QCOMPARE(CustomerDocumentPolicy::canIssue(type, taxId), expected);
    }

    // The result uses a fixed spelling whatever the case of the input, and "cfe" becomes "CFe",
    // not "CFE". For other types the message names the type trimmed and in upper case, so " ft "
    // is reported as FT. An empty type leaves a gap before the full stop.
    void tablePreviewSourceType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected"); // "!" + message when it fails
        QTest::newRow("VB") << " vb " << "VB";
        QTest::newRow("VR") << "VR" << "VR";
        QTest::newRow("CF") << "cf" << "CF";
        QTest::newRow("cfe") << "cfe" << "CFe";
        QTest::newRow("FT") << "FT" << "!Visualização de mesa não suportada para o tipo de documento FT.";
        QTest::newRow("lower ft") << " ft " << "!Visualização de mesa não suportada para o tipo de documento FT.";
        QTest::newRow("empty") << "" << "!Visualização de mesa não suportada para o tipo de documento .";
    }

    void tablePreviewSourceType()
    {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        if (!expected.startsWith(QLatin1Char('!'))) {
            QCOMPARE(PosTablePreviewContract::sourceDocumentType(type), expected);
            return;
        }
        try {
            PosTablePreviewContract::sourceDocumentType(type);
            // Reached only if the call above did not throw. QFAIL records the failure and returns
            // from the test.
            QFAIL("no error");
        } catch (const FormatError &error) {
            // The message contains accented letters, so its bytes are read as UTF-8; mid(1)
            // removes the "!" that marks an expected failure.
            QCOMPARE(QString::fromUtf8(error.what()), expected.mid(1));
        }
    }
};

// The QCoreApplication created here provides the event loop that the asynchronous requests depend
// on, without needing a display.
QTEST_GUILESS_MAIN(TestPosJqEntityService)
#include "tst_pos_jq_entity_service.moc"
