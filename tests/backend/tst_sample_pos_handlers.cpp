// The sample back end's point-of-sale actions, run in-process behind the tests' fake and
// read with the application's own services and readers.
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "platform/errors/state_error.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_line_charge.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_command_service.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_temporary_service.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_refusal_reason.h"
#include "pos/protocol/readers/pos_soap_rows.h"
#include "pos/sale/classic_ticket_reader.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sample_sign_in.h"

#include <QImage>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {
QString refQty(const Row &row)
{
    return row.value(QStringLiteral("Referencia")) + QLatin1Char(':') + row.value(QStringLiteral("Quantidade"));
}
} // namespace

class TestSamplePosHandlers : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    QNetworkAccessManager m_client;
    std::unique_ptr<FakeBackend> m_backend;

    GlobalData signIn(const QString &company = QStringLiteral("x"))
    {
        return signInToSample(&m_client, m_backend->url(), company);
    }

    Rows read(QCoro::Task<std::optional<QString>> task)
    {
        const auto reply = awaitTask(std::move(task));
        return reply.ok() && *reply.value ? ClassicPosRepository::rows(**reply.value) : Rows();
    }

    QString openTicket(const GlobalData &data, const QString &table)
    {
        const std::optional<Row> row = ClassicPosRepository::openTicket(
            read(PosService::getMesaTalao(data, table, false)), table, QStringLiteral("FS"));
        return row ? row->value(QStringLiteral("Talao")) : QString();
    }

    QStringList tableLines(const GlobalData &data, const QString &table)
    {
        QStringList out;
        for (const Row &row : read(PosService::getMesaLinhas(data, table))) {
            out.append(refQty(row));
        }
        return out;
    }

    void insert(const GlobalData &data, const QString &table, const QString &command, const QString &reference, int quantity)
    {
        const auto reply = awaitTask(PosService::insertPOS(command, data, table, QStringLiteral("00"), quantity, reference,
                                                           QStringLiteral("1.0")));
        ClassicPosRepository::requireNoFault(reply.value.value_or(std::nullopt));
    }

    // Records the payments ("type:amount") on the ticket and closes it as FS; the close's reply.
    QString closeWithPayments(const GlobalData &data, const QString &ticket, const QStringList &payments,
                              const QString &amount)
    {
        awaitTask(PosService::clearTalaoPaymentsPOS(data, ticket));
        for (const QString &payment : payments) {
            PosInvoicePaymentPart part;
            part.paymentType = payment.section(u':', 0, 0);
            part.method = part.paymentType == u"N" ? QStringLiteral("Dinheiro") : QStringLiteral("Visa");
            part.amount = payment.section(u':', 1);
            awaitTask(PosService::addTalaoPaymentPOS(data, part, ticket));
        }
        const auto closed = awaitTask(PosService::closePOS(amount, QString(), data, QStringLiteral("FS"), QString(), QString(),
                                                           QString(), QString(), payments.isEmpty() ? QStringLiteral("N")
                                                                                                    : payments.first().section(u':', 0, 0),
                                                           QString(), QString(), QStringLiteral("A"), ticket));
        return closed.ok() ? closed.value->value_or(QString()) : QString::fromStdString(closed.what());
    }

    // The FS totals of the payment report by payment description.
    QMap<QString, QString> fsByPayment(const GlobalData &data)
    {
        QMap<QString, QString> out;
        for (const Row &row : read(PosService::getPosReport(data, QStringLiteral("2")))) {
            if (row.value(QStringLiteral("Tipo_Documento")) == u"FS") {
                out.insert(row.value(QStringLiteral("Descricao_Tipo_Pagamento")), row.value(QStringLiteral("Total")));
            }
        }
        return out;
    }

    // The reason of the refusal `action` raises; "" when it raised none.
    static QString refusal(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const PosRefusedException &e) {
            return e.reason();
        }
        return QString();
    }

    QString ticketTotal(const GlobalData &data, const QString &table)
    {
        const std::optional<Row> row = ClassicPosRepository::openTicket(
            read(PosService::getMesaTalao(data, table, false)), table, QStringLiteral("FS"));
        return row ? row->value(QStringLiteral("Valor_Total")) : QString();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
    }
    void cleanup() { m_backend.reset(); }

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
        QCOMPARE(find(QStringLiteral("PET004")).imageUri, std::nullopt);
        QCOMPARE(find(QStringLiteral("PET005")).imageUri,
                 std::optional<QUrl>(QUrl(QStringLiteral("https://imagens.invalid/amendoins.png"))));
        const ClassicArticle first = repository.articles(QStringLiteral("BEB")).value(0);
        QCOMPARE(first.description, QStringLiteral("Água 0,5 L"));
        QCOMPARE(first.imageUri, std::optional<QUrl>(m_backend->url(QStringLiteral("/images/x/BEB001.png"))));

        std::unique_ptr<QNetworkReply> image(m_client.get(QNetworkRequest(*first.imageUri)));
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
        const ClassicArticle sparkling = repository.articles(QStringLiteral("BEB")).value(1);
        QCOMPARE(sparkling.code, QStringLiteral("BEB002"));
        QVERIFY(sparkling.imageUri.has_value());
        QCOMPARE(sparkling.imageUri->path(), QStringLiteral("/images/x/Água com gás 0,25 L.png"));

        const auto fetch = [this](const QUrl &url) {
            std::unique_ptr<QNetworkReply> reply(m_client.get(QNetworkRequest(url)));
            if (!reply->isFinished()) {
                QSignalSpy finished(reply.get(), &QNetworkReply::finished);
                finished.wait(5000);
            }
            return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        };
        const auto [status, body] = fetch(*sparkling.imageUri);
        QCOMPARE(status, 200);
        QCOMPARE(QImage::fromData(body).size(), QSize(96, 96));
        const QString encodedTwice = sparkling.imageUri->toString(QUrl::FullyEncoded).replace(QStringLiteral("%20"), QStringLiteral("%2520"));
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
        QCOMPARE(fetch(QStringLiteral("CAF001")), coffee);
        const QImage cup = QImage::fromData(coffee);
        const QImage glass = QImage::fromData(fetch(QStringLiteral("BEB001")));
        QCOMPARE(cup.size(), QSize(96, 96));
        const QColor coffeeColour(0x6d, 0x4c, 0x41);
        QCOMPARE(cup.pixelColor(74, 34), coffeeColour);   // the handle
        QCOMPARE(cup.pixelColor(48, 30), coffeeColour);   // the body
        QVERIFY(glass.pixelColor(74, 34) != QColor(0x1e, 0x88, 0xe5));
        QCOMPARE(glass.pixelColor(48, 45), QColor(0x1e, 0x88, 0xe5));
        // The initials underneath: some dark dots in the bottom band, none of it in a plain stripe.
        int inked = 0;
        for (int x = 0; x < 96; ++x) {
            for (int y = 66; y < 92; ++y) {
                inked += cup.pixelColor(x, y).lightness() < 80 ? 1 : 0;
            }
        }
        QVERIFY(inked > 40);
        QVERIFY(inked < 96 * 26 / 2);
    }

    void articleSearchFindsByDescriptionAndReference_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("part of a description, any case")
            << "REFRIGERANTE" << QStringList{"BEB004:Refrigerante de cola:2.00", "BEB005:Refrigerante de laranja:2.00"};
        QTest::newRow("a reference") << "sob01" << QStringList{"SOB010:Queijo da serra, fatia:5.50",
                                                               "SOB011:Fruta da época:2.50", "SOB012:Baba de camelo:3.80"};
        QTest::newRow("no accents finds accents") << "moido" << QStringList{"MER012:Café moído 250 g:3.99"};
        QTest::newRow("upper case without the accent")
            << "AGUA COM" << QStringList{"BEB002:Água com gás 0,25 L:1.50"};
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
            products.append(product.referencia + QLatin1Char(':') + product.descricao + QLatin1Char(':') + product.precoVenda);
        }
        QCOMPARE(products, found);
    }

    void insertsAndRemovalsChangeTheTableTicket_data()
    {
        QTest::addColumn<QStringList>("commands"); // command:reference:quantity
        QTest::addColumn<QStringList>("lines");    // reference:quantity
        QTest::newRow("two inserts are two lines") << QStringList{"I:BEB001:2", "I:CAF001:1"}
                                                   << QStringList{"BEB001:2", "CAF001:1"};
        QTest::newRow("removal takes from the newest line first")
            << QStringList{"I:BEB001:2", "I:BEB001:3", "E:BEB001:4"} << QStringList{"BEB001:1"};
        QTest::newRow("removing more than there is removes the article")
            << QStringList{"I:BEB001:1", "I:CAF001:1", "E:BEB001:5"} << QStringList{"CAF001:1"};
        QTest::newRow("R empties the ticket") << QStringList{"I:BEB001:1", "I:CAF001:1", "R::0"} << QStringList();
    }

    void insertsAndRemovalsChangeTheTableTicket()
    {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, lines);
        const GlobalData data = signIn();
        for (const QString &command : commands) {
            const QStringList parts = command.split(QLatin1Char(':'));
            insert(data, QStringLiteral("7"), parts[0], parts[1], parts[2].toInt());
        }
        QCOMPARE(tableLines(data, QStringLiteral("7")), lines);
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
        insert(data, QStringLiteral("8"), QStringLiteral("E"), code, 1);
        QVERIFY(tableLines(data, QStringLiteral("8")).isEmpty());
    }

    void waiterEntryLinesReachTheTableOnCommit()
    {
        const GlobalData data = signIn();
        const auto entered = awaitTask(PosTemporaryService::insertTemporary(QStringLiteral("I"), data, QStringLiteral("5"),
                                                                            QStringLiteral("00"), 2, QStringLiteral("CAF004")));
        QVERIFY2(entered.ok(), entered.what().c_str());
        QCOMPARE(entered.value->records.size(), 1);
        QVERIFY(tableLines(data, QStringLiteral("5")).isEmpty());

        const auto reread = awaitTask(PosTemporaryService::readTemporary(data, QStringLiteral("5"), QStringLiteral("00")));
        QCOMPARE(reread.value->lines().value(0).valorLinhaTotal, QStringLiteral("3.00"));
        QVERIFY(awaitTask(PosTemporaryService::commitTemporary(data, QStringLiteral("5"), QStringLiteral("00"))).ok());
        QCOMPARE(tableLines(data, QStringLiteral("5")), QStringList{QStringLiteral("CAF004:2")});
        const auto after = awaitTask(PosTemporaryService::readTemporary(data, QStringLiteral("5"), QStringLiteral("00")));
        QVERIFY(after.value->records.isEmpty());
    }

    void orderCardRegistrationOpensItsTicket()
    {
        const GlobalData data = signIn(QStringLiteral("LOJA2"));
        const auto known = awaitTask(PosCommandService::read(data, QStringLiteral("101")));
        QVERIFY2(known.ok(), known.what().c_str());
        QCOMPARE(known.value->name, QStringLiteral("Ana Martins"));

        const auto registered = awaitTask(PosCommandService::registerCard(data, QStringLiteral("0042"), QStringLiteral("Rui"),
                                                                          QStringLiteral("931112223")));
        QVERIFY2(registered.ok(), registered.what().c_str());
        const auto read = awaitTask(PosCommandService::read(data, QStringLiteral("42")));
        QCOMPARE(read.value->phone, QStringLiteral("931112223"));
        QVERIFY(!openTicket(data, QStringLiteral("42")).isEmpty());
    }

    void invoiceNeedsTheCustomerThatPosVatAttaches()
    {
        const GlobalData data = signIn();
        insert(data, QStringLiteral("9"), QStringLiteral("I"), QStringLiteral("PRA003"), 1);
        const QString ticket = openTicket(data, QStringLiteral("9"));
        PosElements close;
        close.append({QStringLiteral("Action"), QStringLiteral("POS.Close")});
        close.append({QStringLiteral("Version"), QStringLiteral("1.0")});
        close.append({QStringLiteral("Query"), ticket});
        close.append({QStringLiteral("Doc_Type"), QStringLiteral("FT")});
        close.append({QStringLiteral("Serie"), QStringLiteral("A")});
        const auto refused =
            awaitTask(PosService::post(data, PosService::fullEnvelope(data.sessao, PosService::newComId(data), close)));
        QVERIFY(refused.value->value_or(QString()).contains(QStringLiteral("Erro_Talao_Contribuinte_Obrigatorio")));
        QCOMPARE(openTicket(data, QStringLiteral("9")), ticket);

        const auto attached = awaitTask(PosService::posVat(data, QString(), QStringLiteral("9"), QString(), ticket,
                                                           QStringLiteral("123456789")));
        ClassicPosRepository::requireNoFault(*attached.value);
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
        QCOMPARE(fiscal.documentNumber.value_or(QString()), QStringLiteral("FT A/1"));
        QCOMPARE(fiscal.customerVat, QStringLiteral("123456789"));
        QCOMPARE(fiscal.customerName, QStringLiteral("Ana Martins"));

        // The office lists the sale among the customer's documents, closed.
        QuenzorService office(&m_client, m_backend->url());
        QuenzorSession session;
        session.sessionId = data.sessao;
        session.company = QStringLiteral("x");
        const auto listed = awaitTask(office.execute(session, QStringLiteral("Document.Query"), QStringLiteral("FT A/1"), 0,
                                                     Row{{QStringLiteral("Entidade"), QStringLiteral("C0001")}}));
        QVERIFY2(listed.ok(), listed.what().c_str());
        QCOMPARE(listed.value->size(), 1);
        QCOMPARE(listed.value->first().value(QStringLiteral("Numero_Visivel")), QStringLiteral("FT A/1"));
        QCOMPARE(listed.value->first().value(QStringLiteral("Nome")), QStringLiteral("Ana Martins"));
        QCOMPARE(listed.value->first().value(QStringLiteral("Fechado")), QStringLiteral("1"));
        QCOMPARE(listed.value->first().value(QStringLiteral("Valor_Total")), QStringLiteral("16.90"));
    }

    void partialCloseIssuesTheChosenLinesAndKeepsTheRest()
    {
        const GlobalData data = signIn();
        insert(data, QStringLiteral("6"), QStringLiteral("I"), QStringLiteral("CAF001"), 3);
        insert(data, QStringLiteral("6"), QStringLiteral("I"), QStringLiteral("PRA001"), 1);
        const QString ticket = openTicket(data, QStringLiteral("6"));
        const Rows lines = read(PosService::getTalaoCompleto(data, ticket));
        PosPartialCloseLine coffee;
        coffee.lineNumber = lines[0].value(QStringLiteral("Numero_Linha"));
        coffee.documentLineNumber = lines[0].value(QStringLiteral("Numero_Linha_Documento"));
        coffee.reference = QStringLiteral("CAF001");
        coffee.quantity = 2;

        const auto ack = awaitTask(PosService::partialClosePOS(
            QStringLiteral("1.60"), QStringLiteral("snapshot"), QString(), data, QStringLiteral("FS"), QString(), {coffee},
            QStringLiteral("6"), QString(), QString(), QString(), QStringLiteral("N"), {}, QString(), QString(),
            QStringLiteral("A"), ticket));
        QVERIFY2(ack.ok(), ack.what().c_str());
        const QString issued = ack.value->value().issuedTicket;
        QVERIFY(issued != ticket);
        QCOMPARE(tableLines(data, QStringLiteral("6")), (QStringList{QStringLiteral("CAF001:1"), QStringLiteral("PRA001:1")}));
        QCOMPARE(openTicket(data, QStringLiteral("6")), ticket);
        const PosFiscalData fiscal = PosFiscalParser::parse(
            awaitTask(PosService::getTalaoCompleto(data, issued, QStringLiteral("2.0"))).value->value_or(QString()));
        QVERIFY(fiscal.hasFiscalIdentity());
        QCOMPARE(fiscal.total.value_or(QString()), QStringLiteral("1.60"));
    }

    // Bica 0,80 x 5 = 4,00 on table 8: a percentage, an amount standing for a percentage,
    // and zero taking the discount away; a discount above the total changes nothing.
    void discountAppliesToTheWholeTicket_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("total");
        QTest::newRow("10 %") << 10.0 << 0.0 << true << "3.60";
        QTest::newRow("1,00 EUR off") << 0.0 << 1.0 << true << "3.00";
        QTest::newRow("none") << 0.0 << 0.0 << true << "4.00";
        QTest::newRow("above the total") << 0.0 << 5.0 << false << "4.00";
        QTest::newRow("over 100 %") << 150.0 << 0.0 << false << "4.00";
    }

    void discountAppliesToTheWholeTicket()
    {
        QFETCH(double, percent);
        QFETCH(double, amount);
        QFETCH(bool, accepted);
        QFETCH(QString, total);
        const GlobalData data = signIn();
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 5);
        const QString ticket = openTicket(data, QStringLiteral("8"));
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), QStringLiteral("4.00"));
        const auto edited = awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                             QStringLiteral("8"), ticket, QStringLiteral("FS"), QString(),
                                                             QString(), percent, amount));
        QCOMPARE(edited.ok(), accepted);
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), total);
    }

    // Bica 0,80 x 5 at 10 % of its own (3,60), then general discounts from the payment page:
    // each applies on top of the line's own and replaces the general one before it; the line
    // keeps its 10 % and the issued document states what the discounts took off before tax.
    void generalDiscountKeepsLineDiscounts_data()
    {
        QTest::addColumn<QList<double>>("percents"); // one general discount after another
        QTest::addColumn<double>("amount");         // or an amount, last
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("laterGeneral"); // what a line added afterwards is charged
        QTest::newRow("5 %") << QList<double>{5} << 0.0 << "3.42" << "5" << "5";
        QTest::newRow("5 %, then 10 % instead") << QList<double>{5, 10} << 0.0 << "3.24" << "10" << "10";
        QTest::newRow("1,00 off what the lines charge") << QList<double>{} << 1.0 << "2.60" << "27.77777777777778" << "0";
    }
    void generalDiscountKeepsLineDiscounts()
    {
        QFETCH(QList<double>, percents);
        QFETCH(double, amount);
        QFETCH(QString, total);
        QFETCH(QString, general);
        QFETCH(QString, laterGeneral);
        const GlobalData data = signIn();
        const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("8"),
                                                              QStringLiteral("00"), 5, QStringLiteral("CAF001"),
                                                              QStringLiteral("1.0"), QStringLiteral("0"),
                                                              QStringLiteral("10")));
        ClassicPosRepository::requireNoFault(inserted.value.value_or(std::nullopt));
        const QString ticket = openTicket(data, QStringLiteral("8"));
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), QStringLiteral("3.60"));
        const auto discount = [&](double percent, double value) {
            return awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                    QStringLiteral("8"), ticket, QStringLiteral("FS"), QString(),
                                                    QString(), percent, value))
                .ok();
        };
        for (const double percent : percents) {
            QVERIFY(discount(percent, 0));
        }
        if (amount > 0) {
            QVERIFY(discount(0, amount));
        }
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), total);
        const Rows lines = read(PosService::getMesaLinhas(data, QStringLiteral("8")));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(QStringLiteral("Desconto")), QStringLiteral("10"));
        QCOMPARE(lines.first().value(QStringLiteral("Desconto_Geral")).toDouble(), general.toDouble());
        QCOMPARE(lines.first().value(QStringLiteral("Valor_Linha_Total")), total);

        // A line added later is charged a general percentage too, its own staying its own; an
        // amount was taken whole from the lines there were.
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 1);
        const Rows after = read(PosService::getMesaLinhas(data, QStringLiteral("8")));
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.last().value(QStringLiteral("Desconto")), QStringLiteral("0"));
        QCOMPARE(after.last().value(QStringLiteral("Desconto_Geral")).toDouble(), laterGeneral.toDouble());
    }

    // A general discount typed as an amount is that amount: the lines ("quantity×price@own"
    // on table 8) together lose exactly it, each line's stated discounts charge what the line
    // says (the part a partial close asks for is worked out from them), and every line says
    // the general discount was an amount, so no paper turns it into a percentage.
    void anAmountOffTheTicketIsTakenToTheCent_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QStringList wineAndCola{QStringLiteral("2×3.00@10"), QStringLiteral("1×2.00@10")};
        QTest::newRow("0,50 off 7,20") << wineAndCola << "0.50" << "7.20" << "6.70";
        QTest::newRow("0,72 off 7,20, a whole 10 %") << wineAndCola << "0.72" << "7.20" << "6.48";
        QTest::newRow("10,00 off 83,82")
            << QStringList{QStringLiteral("3×1.13@0"), QStringLiteral("3×2.37@0"), QStringLiteral("3×0.99@0"),
                           QStringLiteral("3×7.45@0"), QStringLiteral("3×3.33@0"), QStringLiteral("3×12.10@0"),
                           QStringLiteral("3×0.57@0")}
            << "10.00" << "83.82" << "73.82";
        QTest::newRow("one cent over three lines")
            << QStringList{QStringLiteral("1×0.20@5"), QStringLiteral("1×0.33@0"), QStringLiteral("1×0.33@0")} << "0.01"
            << "0.85" << "0.84";
        QTest::newRow("all of it") << wineAndCola << "7.20" << "7.20" << "0.00";
    }
    void anAmountOffTheTicketIsTakenToTheCent()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, amount);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const GlobalData data = signIn();
        for (const QString &line : lines) {
            const QString quantity = line.section(u'×', 0, 0);
            const QString price = line.section(u'×', 1).section(u'@', 0, 0);
            const QString own = line.section(u'@', 1);
            const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("8"), QStringLiteral("00"),
                                                                  quantity.toInt(), QStringLiteral("CAF001"), QStringLiteral("1.0"),
                                                                  price, own));
            ClassicPosRepository::requireNoFault(inserted.value.value_or(std::nullopt));
        }
        const QString ticket = openTicket(data, QStringLiteral("8"));
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), before);
        const auto edited = awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                             QStringLiteral("8"), ticket, QStringLiteral("FS"), QString(),
                                                             QString(), 0, amount.toDouble()));
        QVERIFY2(edited.ok(), edited.what().c_str());
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), after);
        const Rows rows = read(PosService::getMesaLinhas(data, QStringLiteral("8")));
        QCOMPARE(rows.size(), lines.size());
        qint64 sum = 0;
        for (int i = 0; i < rows.size(); ++i) {
            const Row &row = rows.at(i);
            const qint64 total = PosNumbers::moneyCents(row.value(QStringLiteral("Valor_Linha_Total")));
            sum += total;
            QCOMPARE(row.value(QStringLiteral("Desconto")), lines.at(i).section(u'@', 1));
            QCOMPARE(row.value(QStringLiteral("Desconto_Geral_Valor")), amount);
            // What the line states charges what it says: a part of it is worked out from them.
            const LinhaPos line = ClassicTicketReader::lineOf(row);
            QCOMPARE(PosLineCharge::cents(PosNumbers::parseMoney(line.quantidade), PosNumbers::moneyCents(line.valor),
                                          PosNumbers::parseMoney(line.descontoCobrado)),
                     total);
        }
        QCOMPARE(sum, PosNumbers::moneyCents(after));

        // A percentage typed afterwards replaces the amount and says so no more.
        QVERIFY(awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                 QStringLiteral("8"), ticket, QStringLiteral("FS"), QString(), QString(), 10, 0))
                    .ok());
        for (const Row &row : read(PosService::getMesaLinhas(data, QStringLiteral("8")))) {
            QVERIFY(!row.contains(QStringLiteral("Desconto_Geral_Valor")));
            QCOMPARE(row.value(QStringLiteral("Desconto_Geral")), QStringLiteral("10"));
        }
    }

    // Bica 0,80 x 5 = 4,00 on table 8, paid in the parts given ("type:amount"), closed as FS.
    // A sale paid at the counter is refused, with the reason in words, when they fall short.
    void saleCloseNeedsPaymentsCoveringTheTotal_data()
    {
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("amount"); // the close's own amount
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cash with change") << QStringList{"N:5.00"} << "0" << "";
        QTest::newRow("split to the cent") << QStringList{"N:2.50", "V:1.50"} << "0" << "";
        QTest::newRow("no payments, the close's amount covers") << QStringList{} << "4.00" << "";
        QTest::newRow("a cent short") << QStringList{"N:2.50", "V:1.49"} << "0"
                                      << "Os pagamentos (3,99) não cobrem o total do talão (4,00).";
        QTest::newRow("nothing paid") << QStringList{} << "0" << "Os pagamentos (0,00) não cobrem o total do talão (4,00).";
    }
    void saleCloseNeedsPaymentsCoveringTheTotal()
    {
        QFETCH(QStringList, payments);
        QFETCH(QString, amount);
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
        const QMap<QString, QString> before = fsByPayment(data);
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 5);
        const QString reply =
            closeWithPayments(data, openTicket(data, QStringLiteral("8")), {QStringLiteral("N:20.00"), QStringLiteral("V:1.50")},
                              QStringLiteral("0"));
        QCOMPARE(PosRefusalReason::fromReply(reply), QString());
        const QMap<QString, QString> after = fsByPayment(data);
        const auto grew = [&](const QString &method) {
            return PosNumbers::moneyCents(after.value(method)) - PosNumbers::moneyCents(before.value(method));
        };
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
        QCOMPARE(PosRefusalReason::fromReply(text), QString());
        QVERIFY2(text.contains(QStringLiteral("Numero")), qPrintable(text.left(300)));
    }

    void joiningTablesMovesTheirLinesAndEndsTheirTickets()
    {
        const GlobalData data = signIn();
        insert(data, QStringLiteral("9"), QStringLiteral("I"), QStringLiteral("CAF001"), 2);
        insert(data, QStringLiteral("10"), QStringLiteral("I"), QStringLiteral("PRA001"), 1);
        insert(data, QStringLiteral("12"), QStringLiteral("I"), QStringLiteral("SOB001"), 1);
        const QString destination = openTicket(data, QStringLiteral("9"));
        const QStringList sources = {openTicket(data, QStringLiteral("10")), openTicket(data, QStringLiteral("12"))};

        const auto same = awaitTask(PosService::joinTables(PosService::newComId(data), data, destination,
                                                           {sources.at(0), sources.at(0)}));
        QVERIFY(!same.ok());
        QCOMPARE(tableLines(data, QStringLiteral("10")), QStringList{QStringLiteral("PRA001:1")});

        const auto joined = awaitTask(PosService::joinTables(PosService::newComId(data), data, destination, sources));
        QVERIFY2(joined.ok(), joined.what().c_str());
        QCOMPARE(tableLines(data, QStringLiteral("9")),
                 (QStringList{QStringLiteral("CAF001:2"), QStringLiteral("PRA001:1"), QStringLiteral("SOB001:1")}));
        QVERIFY(openTicket(data, QStringLiteral("10")).isEmpty());
        QVERIFY(openTicket(data, QStringLiteral("12")).isEmpty());
    }

    // Table 21: 2 × 1,13 under a general 10 % (2,03), joined into table 22 (one coffee, with or
    // without a general discount of its own). The moved line states the discount it is charged
    // under as its own, and one unit of it closed apart costs what the page works out.
    void aJoinedLineKeepsItsDiscountStated_data()
    {
        QTest::addColumn<double>("destinationGeneral");
        QTest::addColumn<QString>("destinationTotal");
        QTest::newRow("into a table without a general discount") << 0.0 << "2.83";
        QTest::newRow("into a table with a general 5 %") << 5.0 << "2.79";
    }
    void aJoinedLineKeepsItsDiscountStated()
    {
        QFETCH(double, destinationGeneral);
        QFETCH(QString, destinationTotal);
        const GlobalData data = signIn();
        const auto put = [&](const QString &table, int quantity, const QString &price) {
            const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, table, QStringLiteral("00"), quantity,
                                                                  QStringLiteral("CAF001"), QStringLiteral("1.0"), price));
            ClassicPosRepository::requireNoFault(inserted.value.value_or(std::nullopt));
        };
        put(QStringLiteral("21"), 2, QStringLiteral("1.13"));
        const QString source = openTicket(data, QStringLiteral("21"));
        QVERIFY(awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                 QStringLiteral("21"), source, QStringLiteral("FS"), QString(), QString(), 10, 0))
                    .ok());
        put(QStringLiteral("22"), 1, QStringLiteral("0.80"));
        const QString destination = openTicket(data, QStringLiteral("22"));
        if (destinationGeneral > 0) {
            QVERIFY(awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                     QStringLiteral("22"), destination, QStringLiteral("FS"), QString(),
                                                     QString(), destinationGeneral, 0))
                        .ok());
        }
        const auto joined = awaitTask(PosService::joinTables(PosService::newComId(data), data, destination, {source}));
        QVERIFY2(joined.ok(), joined.what().c_str());
        QCOMPARE(ticketTotal(data, QStringLiteral("22")), destinationTotal);
        Row moved;
        for (const Row &row : read(PosService::getMesaLinhas(data, QStringLiteral("22")))) {
            if (row.value(QStringLiteral("Quantidade")) == u"2") {
                moved = row;
            }
        }
        QCOMPARE(moved.value(QStringLiteral("Valor_Linha_Total")), QStringLiteral("2.03"));
        QCOMPARE(moved.value(QStringLiteral("Desconto")), QStringLiteral("10"));
        QCOMPARE(moved.value(QStringLiteral("Desconto_Geral")), QStringLiteral("0"));

        const PosPartialCloseLine one = PosPartialCloseLine::fromLinha(ClassicTicketReader::lineOf(moved), 1);
        QCOMPARE(one.chosenCents(), 102);
        const auto closed = awaitTask(PosService::partialClosePOS(
            QStringLiteral("1.02"), QStringLiteral("snapshot"), QString(), data, QStringLiteral("FS"), QString(), {one},
            QStringLiteral("22"), QString(), QString(), QString(), QStringLiteral("N"), {}, QString(), QString(),
            QStringLiteral("A"), destination));
        QVERIFY2(closed.ok(), closed.what().c_str());
    }
};

QTEST_MAIN(TestSamplePosHandlers)
#include "tst_sample_pos_handlers.moc"
