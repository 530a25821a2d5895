// The sample back end's point-of-sale actions, run in-process behind the tests' fake and
// read with the application's own services and readers: the catalogue and its pictures,
// article search, lines put on and taken off a table, waiter entries, order cards, invoices,
// partial closes and closing a sale with its payments.
#include "sample_pos_fixture.h"
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "platform/errors/state_error.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/protocol/pos_command_service.h"
#include "pos/protocol/pos_temporary_service.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_refusal_reason.h"
#include "pos/protocol/readers/pos_soap_rows.h"

#include <QImage>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

// Drives the application's own services against a back end running in the test process and checks
// what their readers make of the replies. A typical test signs in, puts articles on a table with
// insert(), picks up the ticket with openTicket(), then closes or changes it and reads the result
// back through a second call, so a wrong reply and a wrong stored state both show. The helpers and
// the network client come from the privately inherited fixture. QObject has to stay the first
// base, because moc requires it. Qt Test runs each private slot as a test and feeds it the rows of
// its _data twin.
class TestSamplePosHandlers : public QObject, private SamplePosFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, and cleanup()
    // after it. Tickets, document numbers and sales therefore never carry over, which is why many
    // tests can use table 8 and why an invoice can be expected to get number 1.
    void init() { startBackend(); }
    void cleanup() { m_backend.reset(); }

    // Follows the catalogue from the terminal's configuration through the repository to an actual
    // picture. The counts are tied to the sample catalogue, so adding or removing an article there
    // means changing them here.
    void terminalLayoutAndImagesComeFromTheCatalogue()
    {
        const GlobalData data = signIn();
        const Rows config = read(PosService::getPosConfig(data));
        QCOMPARE(config.size(), 1);
        QCOMPARE(config[0].value(QStringLiteral("Tipo_Documento")), QStringLiteral("FS"));
        QCOMPARE(config[0].value(QStringLiteral("Numero_Mesas")), QStringLiteral("20"));

        ClassicPosRepository repository(data);
        const auto loaded = awaitTask(repository.loadLayout());
        QVERIFY2(loaded.ok(), loaded.what().c_str());
        // More categories than one page of tiles, and one with more articles than a page.
        QCOMPARE(repository.categories().size(), 11);
        int articles = 0;
        // Articles are only reachable by category, so the total is summed over the categories. An
        // article filed under a category that is not listed would be missing from the sum.
        for (const ClassicCategory &category : repository.categories()) {
            articles += int(repository.articles(category.code).size());
        }
        QCOMPARE(articles, 122); // with the delivery service DIV013
        QCOMPARE(repository.articles(QStringLiteral("VIN")).size(), 28);
        // One article without a picture, one whose picture nobody serves.
        const QList<ClassicArticle> snacks = repository.articles(QStringLiteral("PET"));
        const auto find = [&snacks](const QString &code) {
            return *std::find_if(snacks.begin(), snacks.end(), [&code](const ClassicArticle &a) { return a.code == code; });
        };
        // No picture is an absent value, not an empty address. PET005 next to it does have an
        // address, even though nothing answers there: the layout reports it without trying it.
        QCOMPARE(find(QStringLiteral("PET004")).imageUri, std::nullopt);
        QCOMPARE(find(QStringLiteral("PET005")).imageUri,
                 std::optional<QUrl>(QUrl(QStringLiteral("https://imagens.invalid/amendoins.png"))));
        const ClassicArticle first = repository.articles(QStringLiteral("BEB")).value(0);
        QCOMPARE(first.description, QStringLiteral("Água 0,5 L"));
        // A picture of the back end's own comes out as a full address on the running instance,
        // while the one for PET005 keeps its foreign host.
        QCOMPARE(first.imageUri, std::optional<QUrl>(m_backend->url(QStringLiteral("/images/x/BEB001.png"))));

        // The picture is asked for with a bare request: no session is put into the address or the
        // headers here.
        std::unique_ptr<QNetworkReply> image(m_client.get(QNetworkRequest(*first.imageUri)));
        // Runs the event loop until the reply is complete. The content type and the body below are
        // only whole after that.
        QTRY_VERIFY(image->isFinished());
        QCOMPARE(image->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
        QCOMPARE(QImage::fromData(image->readAll()).size(), QSize(96, 96));
    }

    // Catalogues name pictures with spaces and accents: the layout carries the name as written,
    // the client asks for it percent-encoded, and only that one encoding names the file.
    void pictureNamedWithSpacesAndAccentsIsServed()
    {
        const GlobalData data = signIn();
        ClassicPosRepository repository(data);
        const auto loaded = awaitTask(repository.loadLayout());
        QVERIFY2(loaded.ok(), loaded.what().c_str());
        // Taken by position, the second article of BEB, so the code is compared first. If the
        // order of the catalogue changes, the test stops there and not at a puzzling picture name.
        const ClassicArticle sparkling = repository.articles(QStringLiteral("BEB")).value(1);
        QCOMPARE(sparkling.code, QStringLiteral("BEB002"));
        QVERIFY(sparkling.imageUri.has_value());
        // path() gives the decoded form, so this compares the name as a person would write it. The
        // percent-encoding only appears when the request goes out.
        QCOMPARE(sparkling.imageUri->path(), QStringLiteral("/images/x/Água com gás 0,25 L.png"));

        // Fetches an address and returns its HTTP status and body. The check macros of Qt Test
        // return without a value when they fail, so they cannot be used in a lambda that returns
        // something; a signal spy does the waiting.
        const auto fetch = [this](const QUrl &url) {
            std::unique_ptr<QNetworkReply> reply(m_client.get(QNetworkRequest(url)));
            // A spy only sees signals emitted after it is created. Waiting on a reply that had
            // already finished would sit out the full five seconds.
            if (!reply->isFinished()) {
                QSignalSpy finished(reply.get(), &QNetworkReply::finished);
                finished.wait(5000);
            }
            // The attribute is empty when no HTTP answer arrived, and toInt() then yields 0, which
            // matches neither of the statuses expected below.
            return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        };
        const auto [status, body] = fetch(*sparkling.imageUri);
        QCOMPARE(status, 200);
        QCOMPARE(QImage::fromData(body).size(), QSize(96, 96));
        // Encodes the percent sign of each blank once more: "%20" becomes "%2520", which decodes
        // to the literal text "%20" and not to a blank. The escapes of the accented letters stay
        // as they were.
        const QString encodedTwice = sparkling.imageUri->toString(QUrl::FullyEncoded).replace(QStringLiteral("%20"), QStringLiteral("%2520"));
        // StrictMode takes the string without correcting it, so the doubled encoding is what the
        // server gets. A server that decoded twice would find the file and answer 200.
        QCOMPARE(fetch(QUrl(encodedTwice, QUrl::StrictMode)).first, 404);
    }

    // Pictures that show what the article is: a cup for the coffee (its handle right of the
    // body), a glass for a drink (nothing there), each in its category's colour, the same
    // bytes on every request.
    void articlePicturesAreDrawnPerCategory()
    {
        const auto fetch = [this](const QString &reference) {
            std::unique_ptr<QNetworkReply> reply(
                m_client.get(QNetworkRequest(m_backend->url(QStringLiteral("/images/x/%1.png").arg(reference)))));
            if (!reply->isFinished()) {
                QSignalSpy finished(reply.get(), &QNetworkReply::finished);
                finished.wait(5000);
            }
            return reply->readAll();
        };
        const QByteArray coffee = fetch(QStringLiteral("CAF001"));
        // Compares the encoded bytes, not the decoded pixels, so a difference in the PNG data
        // alone would already fail.
        QCOMPARE(fetch(QStringLiteral("CAF001")), coffee);
        const QImage cup = QImage::fromData(coffee);
        const QImage glass = QImage::fromData(fetch(QStringLiteral("BEB001")));
        QCOMPARE(cup.size(), QSize(96, 96));
        const QColor coffeeColour(0x6d, 0x4c, 0x41);
        QCOMPARE(cup.pixelColor(74, 34), coffeeColour);   // the handle
        QCOMPARE(cup.pixelColor(48, 30), coffeeColour);   // the body
        // The same point that lies on the cup's handle must not have the glass's colour. That
        // tells the two shapes apart, where a check of the bodies alone would only tell the
        // colours apart.
        QVERIFY(glass.pixelColor(74, 34) != QColor(0x1e, 0x88, 0xe5));
        QCOMPARE(glass.pixelColor(48, 45), QColor(0x1e, 0x88, 0xe5));
        // The initials underneath: some dark dots in the bottom band, none of it in a plain stripe.
        int inked = 0;
        // Scans the full width of rows 66 to 91, which is 96 * 26 = 2496 pixels.
        for (int x = 0; x < 96; ++x) {
            for (int y = 66; y < 92; ++y) {
                // lightness() runs from 0 to 255 and is the mean of the largest and smallest
                // colour component. The cup's own colour gives (109 + 65) / 2 = 87, so it stays
                // above the limit of 80 and only darker dots count.
                inked += cup.pixelColor(x, y).lightness() < 80 ? 1 : 0;
            }
        }
        QVERIFY(inked > 40);
        // The upper limit is half the band, 1248 pixels. A band filled with solid dark colour
        // would pass the lower limit but fail here.
        QVERIFY(inked < 96 * 26 / 2);
    }

    // Each expected entry is reference, description and price joined by colons. The lists are
    // compared in order, so the rows also fix the order in which articles come back.
    void articleSearchFindsByDescriptionAndReference_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("part of a description, any case")
            << "REFRIGERANTE" << QStringList{"BEB004:Refrigerante de cola:2.00", "BEB005:Refrigerante de laranja:2.00"};
        // Part of a reference is enough, and lower case finds upper case: "sob01" is the start of
        // all three references.
        QTest::newRow("a reference") << "sob01" << QStringList{"SOB010:Queijo da serra, fatia:5.50",
                                                               "SOB011:Fruta da época:2.50", "SOB012:Baba de camelo:3.80"};
        QTest::newRow("no accents finds accents") << "moido" << QStringList{"MER012:Café moído 250 g:3.99"};
        QTest::newRow("upper case without the accent")
            << "AGUA COM" << QStringList{"BEB002:Água com gás 0,25 L:1.50"};
        // In an SQL LIKE pattern a bare percent sign would match every article. An empty result
        // shows that it is searched for as a character.
        QTest::newRow("wildcards are plain text") << "%" << QStringList();
        QTest::newRow("nothing matches") << "lagosta" << QStringList();
    }

    void articleSearchFindsByDescriptionAndReference()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        const auto reply = awaitTask(PosService::searchProdutos(signIn(), QString(), search));
        QStringList products;
        for (const ProdutoPos &product : parseProdutosFromXml(reply.value->value_or(QString()))) {
            // Puts the parsed fields into the same colon-separated form as the data rows, so that
            // a failure prints a readable difference.
            products.append(product.referencia + QLatin1Char(':') + product.descricao + QLatin1Char(':') + product.precoVenda);
        }
        QCOMPARE(products, found);
    }

    // Commands are played in order on one table, and the second column holds the lines left at the
    // end. A repeated article keeps separate lines, as the removal row relies on.
    void insertsAndRemovalsChangeTheTableTicket_data()
    {
        QTest::addColumn<QStringList>("commands"); // command:reference:quantity
        QTest::addColumn<QStringList>("lines");    // reference:quantity
        QTest::newRow("two inserts are two lines") << QStringList{"I:BEB001:2", "I:CAF001:1"}
                                                   << QStringList{"BEB001:2", "CAF001:1"};
        // Removing 4 uses up the newest line of 3 completely and takes the last 1 from the older
        // line of 2, which leaves 1.
        QTest::newRow("removal takes from the newest line first")
            << QStringList{"I:BEB001:2", "I:BEB001:3", "E:BEB001:4"} << QStringList{"BEB001:1"};
        // Only one is there to take, so the surplus of four is dropped: no negative line remains
        // and the other article is untouched.
        QTest::newRow("removing more than there is removes the article")
            << QStringList{"I:BEB001:1", "I:CAF001:1", "E:BEB001:5"} << QStringList{"CAF001:1"};
        // R names no article, so its reference is empty and its quantity is 0.
        QTest::newRow("R empties the ticket") << QStringList{"I:BEB001:1", "I:CAF001:1", "R::0"} << QStringList();
    }

    void insertsAndRemovalsChangeTheTableTicket()
    {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, lines);
        const GlobalData data = signIn();
        for (const QString &command : commands) {
            // split() keeps empty parts by default. "R::0" thus still gives three parts, and the
            // quantity stays at index 2.
            const QStringList parts = command.split(QLatin1Char(':'));
            insert(data, QStringLiteral("7"), parts[0], parts[1], parts[2].toInt());
        }
        QCOMPARE(tableLines(data, QStringLiteral("7")), lines);
        // Holds for every row, the one with R included: a table without lines still has its
        // ticket.
        QVERIFY(!openTicket(data, QStringLiteral("7")).isEmpty());
    }

    // A refused insert changes nothing and says why, in the back end's words.
    void refusedInsertChangesNothing()
    {
        const GlobalData data = signIn();
        QCOMPARE(refusal([&] { insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("NOPE"), 1); }),
                 QStringLiteral("O artigo NOPE não existe."));
        // The ticket that the insert opened was rolled back with it.
        QVERIFY(openTicket(data, QStringLiteral("8")).isEmpty());
        // A removal does not open a ticket the way an insert does, so the refusal names the
        // missing ticket and not the article.
        QCOMPARE(refusal([&] { insert(data, QStringLiteral("8"), QStringLiteral("E"), QStringLiteral("BEB001"), 1); }),
                 QStringLiteral("A mesa 8 não tem talão aberto."));
    }

    // A scanner types the barcode where the reference goes: the article is found by either.
    void insertFindsTheArticleByBarcode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("reference") << "DIV008" << QStringList{"DIV008:1"};
        QTest::newRow("EAN-13") << "4006381333931" << QStringList{"DIV008:1"};
        QTest::newRow("EAN-13 with blanks") << " 4006381333931 " << QStringList{"DIV008:1"};
    }
    void insertFindsTheArticleByBarcode()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, lines);
        const GlobalData data = signIn();
        insert(data, QStringLiteral("8"), QStringLiteral("I"), code, 1);
        QCOMPARE(tableLines(data, QStringLiteral("8")), lines);
        // The removal has to understand the same code as the insert. If it compared the typed
        // barcode with the stored reference, the line would stay.
        insert(data, QStringLiteral("8"), QStringLiteral("E"), code, 1);
        QVERIFY(tableLines(data, QStringLiteral("8")).isEmpty());
    }

    // Entry lines are held apart from the table until they are committed. The test looks at both
    // sides, before and after the commit.
    void waiterEntryLinesReachTheTableOnCommit()
    {
        const GlobalData data = signIn();
        const auto entered = awaitTask(PosTemporaryService::insertTemporary(QStringLiteral("I"), data, QStringLiteral("5"),
                                                                            QStringLiteral("00"), 2, QStringLiteral("CAF004")));
        QVERIFY2(entered.ok(), entered.what().c_str());
        QCOMPARE(entered.value->records.size(), 1);
        // The entry was accepted, yet the table must still show nothing at this point.
        QVERIFY(tableLines(data, QStringLiteral("5")).isEmpty());

        const auto reread = awaitTask(PosTemporaryService::readTemporary(data, QStringLiteral("5"), QStringLiteral("00")));
        // The total belongs to the whole line: 3.00 for the quantity of 2.
        QCOMPARE(reread.value->lines().value(0).valorLinhaTotal, QStringLiteral("3.00"));
        QVERIFY(awaitTask(PosTemporaryService::commitTemporary(data, QStringLiteral("5"), QStringLiteral("00"))).ok());
        QCOMPARE(tableLines(data, QStringLiteral("5")), QStringList{QStringLiteral("CAF004:2")});
        // Read once more after the commit to show that the lines were moved and not copied. Lines
        // left behind here would still be waiting for another commit.
        const auto after = awaitTask(PosTemporaryService::readTemporary(data, QStringLiteral("5"), QStringLiteral("00")));
        QVERIFY(after.value->records.isEmpty());
    }

    // Signs in to LOJA2 for the order cards. Card 101 is already in the sample data, so reading is
    // checked before anything is registered.
    void orderCardRegistrationOpensItsTicket()
    {
        const GlobalData data = signIn(QStringLiteral("LOJA2"));
        const auto known = awaitTask(PosCommandService::read(data, QStringLiteral("101")));
        QVERIFY2(known.ok(), known.what().c_str());
        QCOMPARE(known.value->name, QStringLiteral("Ana Martins"));

        const auto registered = awaitTask(PosCommandService::registerCard(data, QStringLiteral("0042"), QStringLiteral("Rui"),
                                                                          QStringLiteral("931112223")));
        QVERIFY2(registered.ok(), registered.what().c_str());
        // Registered as "0042" and read as "42": leading zeros do not make a different card, and
        // the ticket below is also found under the short number.
        const auto read = awaitTask(PosCommandService::read(data, QStringLiteral("42")));
        QCOMPARE(read.value->phone, QStringLiteral("931112223"));
        QVERIFY(!openTicket(data, QStringLiteral("42")).isEmpty());
    }

    // Walks one invoice through all its stages: refused without a customer, customer attached by
    // tax number, closed, read as a fiscal document, and finally found from the office side.
    void invoiceNeedsTheCustomerThatPosVatAttaches()
    {
        const GlobalData data = signIn();
        insert(data, QStringLiteral("9"), QStringLiteral("I"), QStringLiteral("PRA003"), 1);
        const QString ticket = openTicket(data, QStringLiteral("9"));
        // The request is put together element by element so that it carries no customer at all.
        // The later close goes through closePOS(), which is given the tax number.
        PosElements close;
        close.append({QStringLiteral("Action"), QStringLiteral("POS.Close")});
        close.append({QStringLiteral("Version"), QStringLiteral("1.0")});
        close.append({QStringLiteral("Query"), ticket});
        close.append({QStringLiteral("Doc_Type"), QStringLiteral("FT")});
        close.append({QStringLiteral("Serie"), QStringLiteral("A")});
        const auto refused =
            awaitTask(PosService::post(data, PosService::fullEnvelope(data.sessao, PosService::newComId(data), close)));
        // The refusal is recognised by its code in the raw reply. The ticket is then compared with
        // the one from before, so the failed close neither closed nor replaced it.
        QVERIFY(refused.value->value_or(QString()).contains(QStringLiteral("Erro_Talao_Contribuinte_Obrigatorio")));
        QCOMPARE(openTicket(data, QStringLiteral("9")), ticket);

        const auto attached = awaitTask(PosService::posVat(data, QString(), QStringLiteral("9"), QString(), ticket,
                                                           QStringLiteral("123456789")));
        ClassicPosRepository::requireNoFault(*attached.value);
        // Only the tax number was sent. The name and the customer code read here were looked up by
        // the back end and stored on the ticket.
        const Rows header = read(PosService::getMesaTalao(data, QStringLiteral("9"), false));
        QCOMPARE(header.value(0).value(QStringLiteral("Nome")), QStringLiteral("Ana Martins"));
        QCOMPARE(header.value(0).value(QStringLiteral("Entidade")), QStringLiteral("C0001"));

        const auto closed = awaitTask(PosService::closePOS(QStringLiteral("16.90"), QStringLiteral("123456789"), data,
                                                           QStringLiteral("FT"), QString(), QString(), QString(), QString(),
                                                           QStringLiteral("MB"), QString(), QString(), QStringLiteral("A"),
                                                           ticket));
        ClassicPosRepository::requireNoFault(*closed.value);
        const PosFiscalData fiscal = PosFiscalParser::parse(
            awaitTask(PosService::getTalaoCompleto(data, ticket, QStringLiteral("2.0"))).value->value_or(QString()));
        // The first invoice of series A on this back end, so the refused attempt did not use up a
        // number.
        QCOMPARE(fiscal.documentNumber.value_or(QString()), QStringLiteral("FT A/1"));
        QCOMPARE(fiscal.customerVat, QStringLiteral("123456789"));
        QCOMPARE(fiscal.customerName, QStringLiteral("Ana Martins"));

        // The office lists the sale among the customer's documents, closed.
        QuenzorService office(&m_client, m_backend->url());
        QuenzorSession session;
        session.sessionId = data.sessao;
        session.company = QStringLiteral("x");
        // Searches by the visible document number and narrows by customer, so the single result
        // also proves that the sale was filed under C0001.
        const auto listed = awaitTask(office.execute(session, QStringLiteral("Document.Query"), QStringLiteral("FT A/1"), 0,
                                                     Row{{QStringLiteral("Entidade"), QStringLiteral("C0001")}}));
        QVERIFY2(listed.ok(), listed.what().c_str());
        QCOMPARE(listed.value->size(), 1);
        QCOMPARE(listed.value->first().value(QStringLiteral("Numero_Visivel")), QStringLiteral("FT A/1"));
        QCOMPARE(listed.value->first().value(QStringLiteral("Nome")), QStringLiteral("Ana Martins"));
        QCOMPARE(listed.value->first().value(QStringLiteral("Fechado")), QStringLiteral("1"));
        QCOMPARE(listed.value->first().value(QStringLiteral("Valor_Total")), QStringLiteral("16.90"));
    }

    // Closes 2 of 3 coffees. The chosen part gets a ticket of its own, while the table keeps the
    // original ticket with what is left.
    void partialCloseIssuesTheChosenLinesAndKeepsTheRest()
    {
        const GlobalData data = signIn();
        insert(data, QStringLiteral("6"), QStringLiteral("I"), QStringLiteral("CAF001"), 3);
        insert(data, QStringLiteral("6"), QStringLiteral("I"), QStringLiteral("PRA001"), 1);
        const QString ticket = openTicket(data, QStringLiteral("6"));
        const Rows lines = read(PosService::getTalaoCompleto(data, ticket));
        PosPartialCloseLine coffee;
        // Both line numbers are copied from the ticket as read back. The coffee was inserted
        // first, so it is expected at index 0; swapping the two inserts would pair its reference
        // with the wrong line.
        coffee.lineNumber = lines[0].value(QStringLiteral("Numero_Linha"));
        coffee.documentLineNumber = lines[0].value(QStringLiteral("Numero_Linha_Documento"));
        coffee.reference = QStringLiteral("CAF001");
        coffee.quantity = 2;

        // The amount covers only the chosen part: a coffee costs 0.80, so two make 1.60.
        const auto ack = awaitTask(PosService::partialClosePOS(
            QStringLiteral("1.60"), QStringLiteral("snapshot"), QString(), data, QStringLiteral("FS"), QString(), {coffee},
            QStringLiteral("6"), QString(), QString(), QString(), QStringLiteral("N"), {}, QString(), QString(),
            QStringLiteral("A"), ticket));
        QVERIFY2(ack.ok(), ack.what().c_str());
        const QString issued = ack.value->value().issuedTicket;
        QVERIFY(issued != ticket);
        // 3 - 2 leaves one coffee on the table, and the article that was not chosen is unchanged.
        QCOMPARE(tableLines(data, QStringLiteral("6")), (QStringList{QStringLiteral("CAF001:1"), QStringLiteral("PRA001:1")}));
        QCOMPARE(openTicket(data, QStringLiteral("6")), ticket);
        const PosFiscalData fiscal = PosFiscalParser::parse(
            awaitTask(PosService::getTalaoCompleto(data, issued, QStringLiteral("2.0"))).value->value_or(QString()));
        QVERIFY(fiscal.hasFiscalIdentity());
        QCOMPARE(fiscal.total.value_or(QString()), QStringLiteral("1.60"));
    }

    // Each payment is a method and an amount joined by a colon. The sale is five coffees at 0.80,
    // so 4.00 has to be covered in every row; an empty refusal means that the close goes through.
    void saleCloseNeedsPaymentsCoveringTheTotal_data()
    {
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("amount"); // the close's own amount
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cash with change") << QStringList{"N:5.00"} << "0" << "";
        QTest::newRow("split to the cent") << QStringList{"N:2.50", "V:1.50"} << "0" << "";
        // With no payment lines the close's own amount is what counts. The last row has neither
        // and is refused with 0,00 paid.
        QTest::newRow("no payments, the close's amount covers") << QStringList{} << "4.00" << "";
        // 2.50 + 1.49 = 3.99. One cent is enough for a refusal, so there is no rounding in the
        // customer's favour.
        QTest::newRow("a cent short") << QStringList{"N:2.50", "V:1.49"} << "0"
                                      << "Os pagamentos (3,99) não cobrem o total do talão (4,00).";
        QTest::newRow("nothing paid") << QStringList{} << "0" << "Os pagamentos (0,00) não cobrem o total do talão (4,00).";
    }
    void saleCloseNeedsPaymentsCoveringTheTotal()
    {
        QFETCH(QStringList, payments);
        QFETCH(QString, amount);
        // Inside this test the name hides the fixture's refusal() helper, which other tests call.
        QFETCH(QString, refusal);
        const GlobalData data = signIn();
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 5);
        const QString ticket = openTicket(data, QStringLiteral("8"));
        const QString reply = closeWithPayments(data, ticket, payments, amount);
        QCOMPARE(PosRefusalReason::fromReply(reply), refusal);
        // A refused close leaves the ticket open on its table.
        QCOMPARE(openTicket(data, QStringLiteral("8")).isEmpty(), refusal.isEmpty());
    }

    // The payment report counts each part of a split payment under its own method.
    void paymentReportSplitsAPaymentByMethod()
    {
        const GlobalData data = signIn();
        // The report is read before and after the sale and only the growth is compared, so sales
        // already in the sample data do not matter.
        const QMap<QString, QString> before = fsByPayment(data);
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 5);
        const QString reply =
            closeWithPayments(data, openTicket(data, QStringLiteral("8")), {QStringLiteral("N:20.00"), QStringLiteral("V:1.50")},
                              QStringLiteral("0"));
        QCOMPARE(PosRefusalReason::fromReply(reply), QString());
        const QMap<QString, QString> after = fsByPayment(data);
        // Works in whole cents, which avoids comparing fractions.
        const auto grew = [&](const QString &method) {
            return PosNumbers::moneyCents(after.value(method)) - PosNumbers::moneyCents(before.value(method));
        };
        // 20.00 + 1.50 = 21.50 is paid for 4.00, so 17.50 goes back. The change comes off the cash
        // alone: 20.00 - 17.50 = 2.50, while the card part keeps its full 1.50.
        QCOMPARE(grew(QStringLiteral("Numerário")), 250); // 20,00 given, 17,50 back
        QCOMPARE(grew(QStringLiteral("Visa")), 150);
    }

    // A closed document read again carries the payments it was issued with, for its second copy.
    void closedDocumentCarriesItsPayments()
    {
        const GlobalData data = signIn();
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 5);
        const QString ticket = openTicket(data, QStringLiteral("8"));
        closeWithPayments(data, ticket, {QStringLiteral("N:2.50"), QStringLiteral("V:1.50")}, QStringLiteral("0"));
        const auto reply = awaitTask(PosService::getTalaoCompleto(data, ticket, QStringLiteral("2.0")));
        const Rows rows = readPosSoapRows(reply.value->value_or(QString()));
        QStringList payments;
        for (const Row &row : rows) {
            // The reply mixes other rows with the payments. Only rows with a payment line number
            // are collected, in the order in which they come.
            if (!row.value(QStringLiteral("Linha_Pagamento")).isEmpty()) {
                payments << row.value(QStringLiteral("Tipo_Pagamento")) + u':' + row.value(QStringLiteral("Valor_Pago"));
            }
        }
        QCOMPARE(payments, (QStringList{QStringLiteral("N:2.50"), QStringLiteral("V:1.50")}));
    }

    // The preview names the document by its ticket, as the point of sale knows it.
    void emailPayloadIsFoundByTicket()
    {
        const GlobalData data = signIn();
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 5);
        const QString ticket = openTicket(data, QStringLiteral("8"));
        closeWithPayments(data, ticket, {QStringLiteral("N:4.00")}, QStringLiteral("0"));
        const auto payload = awaitTask(PosService::getDocumentEmailPayload(data, ticket, QStringLiteral("pt")));
        QVERIFY2(payload.ok(), payload.what().c_str());
        const QString text = payload.value->value_or(QString());
        // A refusal also arrives as reply text, so a successful call alone is not enough; the text
        // is checked for one before its content.
        QCOMPARE(PosRefusalReason::fromReply(text), QString());
        QVERIFY2(text.contains(QStringLiteral("Numero")), qPrintable(text.left(300)));
    }
};

// Generates main() with the application object that the network replies need for their event loop.
// The moc include after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSamplePosHandlers)
#include "tst_sample_pos_handlers.moc"
