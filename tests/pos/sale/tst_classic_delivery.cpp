// The delivery page: the addresses of a ReadAddress reply, the map that follows the address
// field and the external map, against the sample back end; and the copyable document types
// that back end lists.
#include "controls/entity_map_address.h"
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "deployment.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/models/global_data.h"
#include "pos/sale/copy/copy_document_types.h"
#include "pos/sale/delivery/classic_delivery_map.h"
#include "pos/sale/delivery/classic_delivery_screen.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sample_sign_in.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTest>
#include <QUrlQuery>

#include <memory>


namespace {
// Wraps the rows in the data set element, so each parse case states only the rows that matter to
// it.
QString tableRows(const QStringList &rows)
{
    return QStringLiteral("<NewDataSet>") + rows.join(QString()) + QStringLiteral("</NewDataSet>");
}

// The configured host may come with or without a scheme. Without one QUrl would take the host for
// a path and authority() would be empty, so https is put in front first.
QString mapAuthority()
{
    QString host = QString::fromUtf8(Deployment::mapHost);
    if (!host.contains(QStringLiteral("://"))) {
        host.prepend(QStringLiteral("https://"));
    }
    return QUrl(host).authority();
}
} // namespace

// The text and URL functions are called directly, while the page tests open a real screen on a
// navigator and look its widgets up by object name. Renaming one of those objects breaks the
// lookups here.
class TestClassicDelivery : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    QNetworkAccessManager m_client;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Owned by the window as its child, so it is valid only between init() and the reset of
    // m_window in cleanup().
    Navigator *m_navigator = nullptr;

    GlobalData signIn() { return signInToSample(&m_client, m_backend->url()); }

    // Signs in, pushes a delivery page and returns it while its addresses may still be loading.
    // Callers that give a customer therefore wait for isLoading() to drop, or for the addresses,
    // before they check anything.
    ClassicDeliveryScreen *open(std::optional<PosEntitySearchResult> customer)
    {
        auto *page = new ClassicDeliveryScreen(signIn(), std::move(customer), ClassicBrand::tolvane);
        // The pushed route's task is wrapped to discard its result, as the runner is given a task
        // without one. It is passed as a parameter and not captured, so it lives in the coroutine
        // frame after the temporary lambda is gone.
        TaskRunner::run(m_window.get(), [](QCoro::Task<RouteResult> task) -> QCoro::Task<void> {
            co_await std::move(task);
        }(m_navigator->push(page)));
        return page;
    }

    static PosEntitySearchResult customer(const QString &code)
    {
        return PosEntitySearchResult{code, QStringLiteral("Cliente"), QString(), QString()};
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // Long enough for a test to see the pending move right after typing, and short enough to
        // wait out.
        ClassicDeliveryScreen::setDebounceForTesting(std::chrono::milliseconds(150));
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 640);
        m_navigator = new Navigator(m_window.get());
        // Gives the navigator a first page, so that the delivery page is pushed on top of
        // something as it is in a sale.
        m_navigator->resetTo(new QLabel(QStringLiteral("sale")));
        // The window has to be shown, because isVisible() on a child is false while an ancestor is
        // hidden.
        m_window->show();
    }
    void cleanup()
    {
        // The window goes first, and its pages with it, so no page is left when the back end is
        // destroyed.
        m_window.reset();
        m_backend.reset();
        ClassicDeliveryScreen::setDebounceForTesting(std::nullopt);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QList<ClassicDeliveryAddress>>("expected");
        // Both elements are present: the address comes from Descricao, with the blanks around it
        // trimmed.
        QTest::newRow("Descricao before Morada wins")
            << tableRows({"<Table><Codigo>7</Codigo><Descricao> Sede </Descricao><Morada>Rua B</Morada></Table>"})
            << QList<ClassicDeliveryAddress>{{"7", "Sede"}};
        QTest::newRow("prefixed Morada counts")
            << tableRows({"<Table xmlns:q=\"urn:q\"><q:Codigo_Morada>2</q:Codigo_Morada><q:Morada>Rua A, 1</q:Morada></Table>"})
            << QList<ClassicDeliveryAddress>{{"2", "Rua A, 1"}};
        // Two rows go in and one comes out, because an address of blanks alone is dropped even
        // though it has a code.
        QTest::newRow("names in any case; blank address dropped")
            << tableRows({"<Table><ADDRESSCODE>3</ADDRESSCODE><address>Largo 3</address></Table>",
                          "<Table><Codigo>4</Codigo><Morada>  </Morada></Table>"})
            << QList<ClassicDeliveryAddress>{{"3", "Largo 3"}};
        // The code stays empty: the entity C1 is not taken for an address code, nor the name Ana
        // for an address.
        QTest::newRow("Empresa rows with entity and name")
            << "<Dados><Empresa><Entidade>C1</Entidade><Nome>Ana</Nome><Morada1>Rua C</Morada1></Empresa></Dados>"
            << QList<ClassicDeliveryAddress>{{"", "Rua C"}};
        QStringList twenty;
        QList<ClassicDeliveryAddress> fifteen;
        for (int i = 1; i <= 20; ++i) {
            // A single arg() replaces both %1 marks, so row 3 has code 3 and address "Rua 3". Only
            // the first fifteen are expected, in the order of the reply.
            twenty.append(QStringLiteral("<Table><Codigo_Morada>%1</Codigo_Morada><Morada>Rua %1</Morada></Table>").arg(i));
            if (i <= 15) {
                fifteen.append({QString::number(i), QStringLiteral("Rua %1").arg(i)});
            }
        }
        QTest::newRow("twenty give fifteen") << tableRows(twenty) << fifteen;
        QTest::newRow("not XML gives none") << "Rua A, 1 <" << QList<ClassicDeliveryAddress>{};
    }

    void parse()
    {
        QFETCH(QString, reply);
        QFETCH(QList<ClassicDeliveryAddress>, expected);
        QCOMPARE(parseDeliveryAddresses(reply), expected);
    }

    void mapPageIsOneLine()
    {
        QCOMPARE(ClassicDeliveryMap::pageHtml(QStringLiteral("Morada de entrega"), QStringLiteral("Rua A, 1")),
                 QStringLiteral("<!DOCTYPE html><html><head><meta name=\"viewport\" "
                                "content=\"width=device-width,initial-scale=1\"></head><body style=\"margin:0\">"
                                "<iframe title=\"Morada de entrega\" src=\"https://%1/maps?q=Rua+A%2C+1&amp;output=embed\" "
                                "style=\"border:0;width:100%;height:100vh\"></iframe></body></html>")
                     .arg(mapAuthority()));
        const QString hostile = ClassicDeliveryMap::pageHtml(QStringLiteral("Morada de entrega"), QStringLiteral("\"<&'"));
        // Each character must be percent-encoded in the query. A raw quote would end the src
        // attribute, and a raw ampersand would start another parameter.
        QVERIFY(hostile.contains(QStringLiteral("q=%22%3C%26%27&amp;output=embed\"")));
        QCOMPARE(escapeMapAttribute(QStringLiteral("\"<&'>")), QStringLiteral("&quot;&lt;&amp;&#39;&gt;"));
    }

    void searchAddressKeepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("blanks and comma") << "Rua A, 1";
        QTest::newRow("plus and ampersand") << "Rua 5 + 6 & Lda";
        QTest::newRow("hash, equals, percent") << "Lote #3 = 10% off";
        QTest::newRow("accents") << "Praça da Ribeira nº 2";
    }

    // Builds the external search link and decodes its query again. What comes back must be the
    // typed address, character for character.
    void searchAddressKeepsEveryCharacter()
    {
        QFETCH(QString, address);
        const QUrl url = entityGoogleMapsSearchUri(address);
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.authority(), mapAuthority());
        QCOMPARE(url.path(), QStringLiteral("/maps/search/"));
        // Read back as a form would: "+" is a blank, so a plus of the address must be encoded.
        QString encoded = url.query(QUrl::FullyEncoded);
        QVERIFY(encoded.startsWith(QStringLiteral("api=1&query=")));
        encoded = encoded.mid(QStringLiteral("api=1&query=").size());
        // Blanks must therefore be written as %20, and the plus in "Rua 5 + 6 & Lda" as %2B.
        QVERIFY(!encoded.contains(u'+'));
        // A raw ampersand would cut the address short: "Rua 5 + 6 & Lda" would end before "Lda".
        QVERIFY(!encoded.contains(u'&'));
        QCOMPARE(QUrl::fromPercentEncoding(encoded.toUtf8()), address);
    }

    void customerText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << " Ana " << "123" << "Ana · 123";
        QTest::newRow("blank name, tax id") << "  " << "123" << "123";
        // With neither a name nor a tax id left after trimming, the code C9 is the last resort, so
        // a chosen customer is not shown as blank.
        QTest::newRow("both blank gives the code") << "" << " " << "C9";
    }

    void customerText()
    {
        QFETCH(QString, name);
        QFETCH(QString, taxId);
        QFETCH(QString, shown);
        QCOMPARE(ClassicDeliveryScreen::customerText(PosEntitySearchResult{"C9", name, taxId, {}}), shown);
        QCOMPARE(ClassicDeliveryScreen::customerText(std::nullopt), QString());
    }

    void listsTheCustomersAddresses()
    {
        auto *page = open(customer(QStringLiteral("C0001")));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->addresses().size(), 3);
        QCOMPARE(page->addresses().first(), (ClassicDeliveryAddress{"1", "Rua do Almada 101, 4050-037 Porto"}));
        QCOMPARE(page->message(), QString());
        const auto sent = m_backend->requestsFor(QStringLiteral("ReadAddress"));
        // Opening the page must ask once. A second request would point to a load started twice.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().field(QStringLiteral("Entity")), QStringLiteral("C0001"));
        QCOMPARE(sent.first().version, QStringLiteral("2.0"));
    }

    void noAddressesAndFailuresAreSaid()
    {
        auto *page = open(customer(QStringLiteral("0")));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->addresses().isEmpty());
        QCOMPARE(page->message(), QStringLiteral("Sem moradas para esta entidade."));
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("delivery-message"))->isVisible(), true);

        // Replaces the sample's answer from here on, so the page opened next meets a dropped
        // connection.
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("ReadAddress"),
                      [](const FakeBackend::Request &) {
                          FakeBackend::Reply lost;
                          lost.drop = true; // the connection drops without an answer
                          return lost;
                      });
        auto *failed = open(customer(QStringLiteral("C0001")));
        QTRY_VERIFY(!failed->isLoading());
        QVERIFY(failed->addresses().isEmpty());
        // No answer reads as no addresses, never as a crash or a stuck indicator.
        QCOMPARE(failed->message(), QStringLiteral("Sem moradas para esta entidade."));
    }

    void noCustomerSendsNothing()
    {
        auto *page = open(std::nullopt);
        // Checked without waiting: with no customer the page must not enter its loading state at
        // all.
        QVERIFY(!page->isLoading());
        QCOMPARE(page->message(), QString());
        QVERIFY(m_backend->requestsFor(QStringLiteral("ReadAddress")).isEmpty());
    }

    void mapFollowsTheTypingOnce()
    {
        auto *page = open(std::nullopt);
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("delivery-address"));
        // Three key strokes arrive within the delay, and each one postpones the move. The map thus
        // goes to "abc" once, without passing through "a" and "ab".
        QTest::keyClicks(field, QStringLiteral("abc"));
        QVERIFY(page->hasPendingLocate());
        QCOMPARE(page->mapQuery(), QString());
        QTRY_COMPARE(page->mapQuery(), QStringLiteral("abc"));
        QVERIFY(!page->hasPendingLocate());
        // One view for three strokes shows that the intermediate texts did not reach the map.
        QCOMPARE(m_fakes.webView->views.size(), 1);

        // "Localizar" moves it at once and drops the pending move.
        QTest::keyClicks(field, QStringLiteral("d "));
        QVERIFY(page->hasPendingLocate());
        page->findChild<QAbstractButton *>(QStringLiteral("delivery-locate"))->click();
        // The field holds "abcd " at this point, so the query is trimmed before it is used.
        QCOMPARE(page->mapQuery(), QStringLiteral("abcd"));
        QVERIFY(!page->hasPendingLocate());
        QCOMPARE(m_fakes.webView->views.size(), 2);
        QCOMPARE(m_fakes.webView->views.last()->html,
                 ClassicDeliveryMap::pageHtml(QStringLiteral("Morada de entrega"), QStringLiteral("abcd")));

        // Clearing empties the field and the map query together, and the hint takes the map's
        // place.
        page->findChild<QAbstractButton *>(QStringLiteral("delivery-clear"))->click();
        QCOMPARE(field->text(), QString());
        QCOMPARE(page->mapQuery(), QString());
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("delivery-map-hint")));
    }

    void pickingAnAddressLocatesIt()
    {
        auto *page = open(customer(QStringLiteral("C0001")));
        QTRY_COMPARE(page->addresses().size(), 3);
        auto *list = page->findChild<QAbstractItemView *>(QStringLiteral("delivery-addresses"));
        const QModelIndex second = list->model()->index(1, 0);
        // Emits the view's signal directly, so the test does not depend on where the row is drawn.
        Q_EMIT list->clicked(second);
        QCOMPARE(page->mapQuery(), page->addresses().at(1).address);
        // A picked address is complete, so it moves the map at once and leaves no delayed move
        // that could repeat it.
        QVERIFY(!page->hasPendingLocate());
    }

    void sampleBackendListsCopyableTypes()
    {
        const auto types = awaitTask(loadCopyDocumentTypes(signIn()));
        QVERIFY2(types.ok(), types.what().c_str());
        // Table previews are not documents one could copy; cash sales (VB) are.
        QCOMPARE(types.value->keys(), (QStringList{"FR", "FS", "FT", "NC", "VB"}));
        QCOMPARE(types.value->value(QStringLiteral("FT")), QStringLiteral("Fatura"));
    }

    void openMapsSaysWhenItCannot()
    {
        auto *page = open(std::nullopt);
        auto *openMaps = page->findChild<QAbstractButton *>(QStringLiteral("delivery-open-maps"));
        openMaps->click(); // empty address: nothing
        QVERIFY(m_fakes.urlLauncher->launched.isEmpty());
        page->findChild<QLineEdit *>(QStringLiteral("delivery-address"))->setText(QStringLiteral(" Rua A, 1 "));
        // The launcher still records the URL but reports failure, so both the link and the message
        // can be checked.
        m_fakes.urlLauncher->succeed = false;
        openMaps->click();
        QTRY_COMPARE(SnackBar::currentText(page), QStringLiteral("Não foi possível abrir o Maps."));
        // The list holds exactly one link, built from the trimmed address, so the click on the
        // empty field added none.
        QCOMPARE(m_fakes.urlLauncher->launched, QList<QUrl>{entityGoogleMapsSearchUri(QStringLiteral("Rua A, 1"))});
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc include must stay,
// since the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestClassicDelivery)
#include "tst_classic_delivery.moc"
