/*
 * Checks the way from address parts to a shown map: parts are joined into one line, the line is
 * encoded into an embed URL, and the widget puts that URL into an HTML page in a web view, or
 * shows a prompt when no address is left. Widget tests install fake plugins before creating a map
 * and then look at the views the fake has recorded, whose entries turn null once a view is
 * destroyed. Expected URLs start from the deployment's map host, so the tests follow its setting.
 */
#include "controls/entity_google_map.h"
#include "controls/entity_map_address.h"
#include "deployment.h"

#include "fake_plugins.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A web view that does what a real one does to a shown window: the platform makes the window
// anew and it lands at the screen's left edge, at once and again once the view is shown.
class JumpingWebView : public FakeWebView
{
public:
    // Moves the window only if it is already visible, so a map built before its dialog is shown
    // causes no jump. A dialog at 300,120 lands at 0,120, as only x is changed.
    WebViewWidget *createView(QWidget *parent) override
    {
        WebViewWidget *view = FakeWebView::createView(parent);
        QWidget *top = parent->window();
        if (top->isVisible()) {
            top->move(0, top->y());
            // Runs on the next turn of the event loop, to mimic the second jump. With the window
            // as context object, the call is dropped if the window is destroyed first.
            QTimer::singleShot(0, top, [top] { top->move(0, top->y()); });
        }
        return view;
    }
};

// Builds the expected start of the URL from the configured host, given with or without a scheme.
// Whatever scheme is configured, the result uses https.
QString mapPrefix()
{
    QString host = QString::fromUtf8(Deployment::mapHost);
    // Without a scheme QUrl would take the host for a path, and authority() would be empty.
    if (!host.contains(QStringLiteral("://"))) {
        host.prepend(QStringLiteral("https://"));
    }
    return QStringLiteral("https://") + QUrl(host).authority() + QStringLiteral("/maps?q=");
}
} // namespace

// Keeps no state between tests. Each widget test declares its FakePlugins before the map, so the
// fakes are destroyed after the widget that uses them.
class TestEntityGoogleMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mapAddressDropsBlanksAndRepeats_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("expected");
        // Parts are trimmed before they are compared, and the first spelling wins: "Porto" stays,
        // "porto" and "PORTO" go.
        QTest::newRow("repeats ignoring case") << QStringList{"  Porto ", "porto", "", "PORTO"} << "Porto";
        // Only whole parts count as repeats: "4700-001 Braga" stays although it contains "Braga",
        // while the last "braga " is dropped.
        QTest::newRow("order kept, blanks dropped")
            << QStringList{" Rua Nova 3", "   ", "Braga", "4700-001 Braga", "braga "}
            << "Rua Nova 3, Braga, 4700-001 Braga";
        // Ignoring case has to work for accented letters too, not just for ASCII.
        QTest::newRow("accented repeat") << QStringList{"Évora", "ÉVORA", "évora"} << "Évora";
        QTest::newRow("nothing") << QStringList{"", " "} << "";
    }

    void mapAddressDropsBlanksAndRepeats()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, expected);
        QCOMPARE(buildEntityMapAddress(parts), expected);
    }

    void postalAddressJoinsStreetAndPostalParts()
    {
        // Street and door number join with a blank, as do postal code and postal description, and
        // the groups are separated by commas. The seventh argument, another "Lisboa", repeats the
        // fourth and is dropped, while "1100-048 Lisboa" stays as a different part.
        QCOMPARE(buildEntityPostalMapAddress(QStringLiteral("Rua Augusta"), QStringLiteral("12"), QString(),
                                             QStringLiteral("Lisboa"), QStringLiteral("1100-048"),
                                             QStringLiteral("Lisboa"), QStringLiteral("Lisboa"), QString(),
                                             QStringLiteral("Portugal")),
                 QStringLiteral("Rua Augusta 12, Lisboa, 1100-048 Lisboa, Portugal"));
        // A door number without a street, and a postal description without a code.
        QCOMPARE(buildEntityPostalMapAddress(QString(), QStringLiteral(" 7 "), QStringLiteral("Bloco B"), QString(),
                                             QString(), QStringLiteral("Faro"), QString(), QStringLiteral("Algarve"),
                                             QString()),
                 QStringLiteral("7, Bloco B, Faro, Algarve"));
        // With every part blank no stray commas or blanks may remain, since an empty result is
        // what makes the map show its prompt.
        QCOMPARE(buildEntityPostalMapAddress(QStringLiteral(" "), QString(), QString(), QString(), QString(),
                                             QString(), QString(), QString(), QString()),
                 QString());
    }

    void mapUriIsFormEncoded_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("query");
        // Outer blanks are trimmed, inner ones become plus signs, and the ampersand becomes %26 so
        // that it cannot start a new query parameter.
        QTest::newRow("ampersand and blanks") << " A & B " << "A+%26+B";
        QTest::newRow("comma") << "Rua Augusta 12, Lisboa" << "Rua+Augusta+12%2C+Lisboa";
        // Each character is encoded byte by byte from its UTF-8 form: ç is C3 A7, ã is C3 A3 and º
        // is C2 BA.
        QTest::newRow("UTF-8") << "Ação nº1" << "A%C3%A7%C3%A3o+n%C2%BA1";
        // A literal plus has to become %2B, because a bare plus stands for a blank in this
        // encoding.
        QTest::newRow("reserved characters") << "a+b=c/d?#%" << "a%2Bb%3Dc%2Fd%3F%23%25";
        QTest::newRow("unreserved kept") << "a-b_c.d~e" << "a-b_c.d~e";
    }

    void mapUriIsFormEncoded()
    {
        QFETCH(QString, address);
        QFETCH(QString, query);
        const QUrl uri = entityGoogleMapsUri(address);
        // Compared fully encoded, since the default text form of a QUrl may show some escapes
        // decoded and hide a difference.
        QCOMPARE(uri.toString(QUrl::FullyEncoded), mapPrefix() + query + QStringLiteral("&output=embed"));
        QCOMPARE(uri.scheme(), QStringLiteral("https"));
        QCOMPARE(uri.path(), QStringLiteral("/maps"));
    }

    void blankAddressShowsThePrompt_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("every postal field blank")
            << buildEntityPostalMapAddress(" ", "", " ", "", "  ", "", "", " ", "");
    }

    // Prompt and web view exclude each other. The fake's empty list shows that no view was created
    // at all, not even one that was thrown away again.
    void blankAddressShowsThePrompt()
    {
        QFETCH(QString, address);
        FakePlugins fakes;
        fakes.install();
        EntityGoogleMap map(address);
        QVERIFY(map.prompt());
        QCOMPARE(map.prompt()->text(), QStringLiteral("Indique a morada para localizar no mapa."));
        QVERIFY(!map.webView());
        QVERIFY(fakes.webView->views.isEmpty());
    }

    void addressIsShownInAnEmbedPage()
    {
        FakePlugins fakes;
        fakes.install();
        EntityGoogleMap map(QStringLiteral("  A & B  "));
        QVERIFY(!map.prompt());
        QCOMPARE(fakes.webView->views.size(), 1);
        // arg() replaces only the lowest-numbered place marker, here %1, so the %26 of the encoded
        // address survives. The ampersand before "output" appears as &amp; because the URL sits
        // inside an HTML attribute.
        const QString expected = QStringLiteral(
            "<!DOCTYPE html><html><head><meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
            "</head><body style=\"margin:0\"><iframe title=\"Morada\" src=\"%1A+%26+B&amp;output=embed\" "
            "style=\"border:0;width:100%;height:100vh\"></iframe></body></html>")
                                     .arg(mapPrefix());
        QCOMPARE(fakes.webView->views.first()->html, expected);
        QVERIFY(!expected.contains(QStringLiteral("<script")));
    }

    void sourceCannotLeaveItsAttribute()
    {
        // Whatever the address holds, the page keeps exactly one element with its one source.
        const QString html = EntityGoogleMap::pageHtml(QStringLiteral("Morada"), QStringLiteral("\"><script>alert(1)</script>'"));
        QVERIFY(!html.contains(QStringLiteral("<script")));
        QCOMPARE(html.count(QStringLiteral("src=\"")), 1);
        // The page has six quoted attributes, name, content, style, title, src and the second
        // style, which makes 12 quotes. A quote from the address that got through unescaped would
        // raise the count.
        QCOMPARE(html.count(QLatin1Char('"')), 12);
    }

    void aNewMapLeavesItsDialogWhereItWas()
    {
        FakePlugins fakes;
        // Replaced before install(), so that the map gets its views from the jumping fake.
        fakes.webView = std::make_shared<JumpingWebView>();
        fakes.install();
        QDialog dialog;
        auto *map = new EntityGoogleMap(QStringLiteral("Porto"), &dialog);
        (new QVBoxLayout(&dialog))->addWidget(map);
        // Placed away from the left edge, so that a jump to x = 0 can be noticed.
        dialog.setGeometry(300, 120, 500, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint placed = dialog.pos();
        QVERIFY(placed.x() > 0);
        // The dialog is visible now, so the new view triggers both jumps.
        map->setAddress(QStringLiteral("Braga"));
        // Lets the delayed jump run, and whatever puts the dialog back, before the position is
        // compared.
        QTest::qWait(1);
        QCoreApplication::processEvents();
        QCOMPARE(dialog.pos(), placed);
        // A window not yet shown is left for the platform to place.
        QDialog hidden;
        auto *unshown = new EntityGoogleMap(QStringLiteral("Porto"), &hidden);
        hidden.move(300, 120);
        unshown->setAddress(QStringLiteral("Faro"));
        QCOMPARE(hidden.pos(), QPoint(300, 120));
    }

    void anotherAddressMakesANewWebView()
    {
        FakePlugins fakes;
        fakes.install();
        EntityGoogleMap map(QStringLiteral("Porto"));
        QCOMPARE(fakes.webView->views.size(), 1);
        // The trimmed address is the one already shown, so the existing view is kept and no page
        // is loaded again.
        map.setAddress(QStringLiteral("  Porto "));
        QCOMPARE(fakes.webView->views.size(), 1);
        map.setAddress(QStringLiteral("Braga"));
        QCOMPARE(fakes.webView->views.size(), 2);
        // The old view is destroyed when the new one replaces it; its entry stays in the list as a
        // null pointer.
        QVERIFY(!fakes.webView->views.first());
        QCOMPARE(map.webView(), fakes.webView->views.last().data());
        QVERIFY(fakes.webView->views.last()->html.contains(QStringLiteral("q=Braga&amp;output=embed")));
        // Clearing the address destroys the view too and brings the prompt back.
        map.setAddress(QString());
        QVERIFY(!fakes.webView->views.last());
        QVERIFY(map.prompt());
    }
};

QTEST_MAIN(TestEntityGoogleMap)
#include "tst_entity_google_map.moc"
