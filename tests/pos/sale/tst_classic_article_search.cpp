// The article search dialog against the HTTPS fake: what it sends, which reply it shows, and
// the scan that feeds it.
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/navigator.h"
#include "pos/sale/search/classic_article_result_model.h"
#include "pos/sale/search/classic_article_search_dialog.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "model_tester.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// Outcome of one dialog, shared by the coroutine and the test. An empty result means "cancelled"
// only once done is true; before that it means "still open".
struct SearchWatch
{
    bool done = false;
    std::optional<ProdutoPos> result;
};

// `out` is held by value in the coroutine frame, so the watch outlives a test that returns while
// its dialog is still open. The callers drop the returned task, and the coroutine carries on
// without it.
QCoro::Task<void> watchSearch(QCoro::Task<std::optional<ProdutoPos>> task, std::shared_ptr<SearchWatch> out)
{
    out->result = co_await std::move(task);
    // Set after the result, so a test that sees done can read the result at once.
    out->done = true;
}

// `count` articles named after the query: "<query> 1", ...
FakeBackend::Reply articles(const QString &query, int count)
{
    QByteArray rows;
    for (int i = 1; i <= count; ++i) {
        // The query is escaped because it becomes XML text. The price follows the row number: row
        // 1 costs 1.10, row 10 costs 1.00. With a count of 0 the loop adds no row and the reply is
        // an empty data set.
        rows += "<Table><Referencia>R" + QByteArray::number(i) + "</Referencia><Descricao>"
            + FakeBackend::escape(query + QStringLiteral("_%1").arg(i)) + "</Descricao><Preco_Venda>1." + QByteArray::number(i % 10)
            + "0</Preco_Venda></Table>";
    }
    return SoapReply::mobEscaped("<NewDataSet>" + rows + "</NewDataSet>");
}
} // namespace

class TestClassicArticleSearch : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, so it is gone once cleanup() resets the window; init() sets
    // it again.
    Navigator *m_navigator = nullptr;
    // Query -> (article count, reply delay); a count of -1 answers with an empty body.
    QHash<QString, std::pair<int, int>> m_answers;

    // Reads the address from m_backend at the time of the call. A test that replaces the back end
    // must do so before asking for a session.
    GlobalData session() const
    {
        GlobalData data;
        data.empresa = QStringLiteral("EMP1");
        data.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
        data.apiUrl = m_backend->url().toString();
        return data;
    }

    // Starts the dialog over the current page and returns without waiting for its end. The task
    // runs up to its first suspension inside the call, so the dialog is already visible when
    // dialog() is used on the next line.
    std::shared_ptr<SearchWatch> open(const QString &entity = QString())
    {
        auto out = std::make_shared<SearchWatch>();
        watchSearch(ClassicArticleSearchDialog::pick(m_navigator->currentPage(), session(), entity), out);
        attachModelTester(dialog()->results());
        return out;
    }

    // The dialog is a top-level window, so it is looked for among those and not below m_window. A
    // hidden one is skipped: during a scan this returns null, and callers that use the result
    // directly need the dialog on screen.
    ClassicArticleSearchDialog *dialog() const
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<ClassicArticleSearchDialog *>(top); found && found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }

    // Replaces the field's text and presses Return, the keyboard way to start a search. It does
    // not wait for the request or the reply.
    void search(const QString &text) const
    {
        auto *field = dialog()->findChild<QLineEdit *>(QStringLiteral("article-search-field"));
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Queries as the server received them, in order of arrival, so trimming done by the dialog is
    // visible here.
    QStringList searched() const
    {
        QStringList out;
        for (const FakeBackend::Request &request : m_backend->requestsFor(QStringLiteral("POS.ReadProduct"))) {
            out.append(PosBackendFixture::requestFields(request).value(QStringLiteral("Query")));
        }
        return out;
    }

    // A hidden label counts as no message, whatever text it still holds.
    QString shownMessage() const
    {
        auto *label = dialog()->findChild<QLabel *>(QStringLiteral("article-search-message"));
        return label->isVisible() ? label->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
        m_answers.clear();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("POS.ReadProduct"), [this](const FakeBackend::Request &request) {
            const QString query = PosBackendFixture::requestFields(request).value(QStringLiteral("Query"));
            // Looked up when the request arrives, so tests may fill m_answers after init(). A
            // query without an entry gets one article without delay; a negative count gives status
            // 200 with an empty body.
            const auto [count, delay] = m_answers.value(query, {1, 0});
            FakeBackend::Reply reply = count < 0 ? FakeBackend::Reply{200, QByteArray(), "text/xml"} : articles(query, count);
            reply.delayMs = delay;
            return reply;
        });
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_navigator = new Navigator(m_window.get());
        m_navigator->resetTo(new QLabel(QStringLiteral("sale")));
        m_window->show();
    }

    void cleanup()
    {
        // The window goes first, taking the navigator and its pages with it, while the server they
        // may still be talking to exists.
        m_window.reset();
        m_backend.reset();
    }

    // Both ways to start a search are tried with the same three blanks: Return in the field, then
    // the search button.
    void blanksSendNothing()
    {
        open();
        QVERIFY(dialog());
        search(QStringLiteral("   "));
        QCOMPARE(shownMessage(), QStringLiteral("Indique o código, a descrição ou leia o código de barras."));
        QVERIFY(!dialog()->loading());
        QTest::mouseClick(dialog()->findChild<QToolButton *>(QStringLiteral("article-search-run")), Qt::LeftButton);
        QVERIFY(m_backend->requestsFor(QStringLiteral("POS.ReadProduct")).isEmpty());
    }

    void sendsTheQueryAndEntity_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("sentEntity");
        QTest::newRow("no customer sends 0") << QString() << QStringLiteral("0");
        QTest::newRow("the sale's customer") << QStringLiteral("C0003") << QStringLiteral("C0003");
    }

    void sendsTheQueryAndEntity()
    {
        QFETCH(QString, entity);
        QFETCH(QString, sentEntity);
        open(entity);
        search(QStringLiteral("  caneta "));
        QTRY_COMPARE(dialog()->results()->rowCount(), 1);
        // The request is certain to be in the list, since its reply has already filled the model.
        const Row fields = PosBackendFixture::requestFields(m_backend->requestsFor(QStringLiteral("POS.ReadProduct")).constFirst());
        QCOMPARE(fields.value(QStringLiteral("Version")), QStringLiteral("2.0"));
        QCOMPARE(fields.value(QStringLiteral("Query")), QStringLiteral("caneta"));
        QCOMPARE(fields.value(QStringLiteral("Entity")), sentEntity);
        // "_" shows as a blank, "." as ","
        const QModelIndex first = dialog()->results()->index(0);
        QCOMPARE(first.data().toString(), QStringLiteral("caneta 1"));
        QCOMPARE(first.data(ClassicArticleResultModel::PriceRole).toString(), QStringLiteral("1,10"));
        QCOMPARE(shownMessage(), QString());
    }

    // The first query is answered 600 ms late and the second at once, so the replies come back in
    // the opposite order. The row counts, 3 and 2, tell which reply is on display.
    void onlyTheNewerSearchIsShown()
    {
        m_answers.insert(QStringLiteral("first"), {3, 600});
        m_answers.insert(QStringLiteral("second"), {2, 0});
        open();
        // Attached before the first search so that both replies are counted. The argument is true
        // for a reply that was shown and false for one that was dropped.
        QSignalSpy handled(dialog(), &ClassicArticleSearchDialog::replyHandled);
        search(QStringLiteral("first"));
        // The first request must have reached the server before the second is typed; otherwise the
        // order of the two would not be settled.
        QTRY_COMPARE(m_backend->requestsFor(QStringLiteral("POS.ReadProduct")).size(), 1);
        search(QStringLiteral("second"));
        QTRY_COMPARE(dialog()->results()->rowCount(), 2);
        QVERIFY(!dialog()->loading());
        // The delayed first reply arrives afterwards and changes nothing.
        QTRY_COMPARE(handled.size(), 2);
        // Entry 0 belongs to the second search, whose reply came first; entry 1 is the late reply
        // to the first.
        QCOMPARE(handled.at(0).at(0).toBool(), true);
        QCOMPARE(handled.at(1).at(0).toBool(), false);
        QCOMPARE(dialog()->results()->rowCount(), 2);
        QCOMPARE(dialog()->results()->articleAt(0).descricao, QStringLiteral("second 1"));
        QVERIFY(!dialog()->loading());
        QCOMPARE(searched(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    // The opposite timing: the outdated reply comes first. It must neither fill the list nor end
    // the loading state, which belongs to the search that is still waiting.
    void loadingLastsUntilTheNewerReply()
    {
        m_answers.insert(QStringLiteral("first"), {3, 0});
        m_answers.insert(QStringLiteral("second"), {2, 500});
        open();
        search(QStringLiteral("first"));
        search(QStringLiteral("second"));
        // Holds at once on a new dialog. The list has to stay empty until the second reply brings
        // its two rows.
        QTRY_COMPARE(dialog()->results()->rowCount(), 0);
        QTRY_COMPARE(m_backend->requestsFor(QStringLiteral("POS.ReadProduct")).size(), 2);
        QVERIFY(dialog()->loading()); // the first answered already, the second has not
        QTRY_VERIFY(!dialog()->loading());
        QCOMPARE(dialog()->results()->rowCount(), 2);
    }

    void repliesShown_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("message");

        QTest::newRow("150 articles show the first 100") << 150 << 100 << QString();
        QTest::newRow("none found") << 0 << 0 << QStringLiteral("Nenhum artigo encontrado.");
        QTest::newRow("empty reply") << -1 << 0 << QStringLiteral("Erro ao procurar artigo: Sem resposta do servidor.");
    }

    void repliesShown()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(QString, message);
        m_answers.insert(QStringLiteral("x"), {count, 0});
        open();
        search(QStringLiteral("x"));
        // Waiting for the request first keeps a search that has not begun from passing as one that
        // has finished loading.
        QTRY_VERIFY(!m_backend->requestsFor(QStringLiteral("POS.ReadProduct")).isEmpty());
        QTRY_VERIFY(!dialog()->loading());
        QCOMPARE(dialog()->results()->rowCount(), shown);
        QCOMPARE(shownMessage(), message);
        if (shown > 0) {
            // Row n carries the reference "R" + n, so R100 at the end of 150 answers shows that
            // the first hundred were kept, in the server's order.
            QCOMPARE(dialog()->results()->articles().constLast().referencia, QStringLiteral("R%1").arg(shown));
        }
    }

    void theSampleCatalogueIgnoresAccentsAndCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no accent finds an accent") << "cafe" << "Café expresso";
        QTest::newRow("upper case with accent") << "CAFÉ" << "Café descafeinado";
        QTest::newRow("accent inside a word") << "moido" << "Café moído 250 g";
    }

    void theSampleCatalogueIgnoresAccentsAndCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // The scripted back end is replaced by one with a sample catalogue, which does the
        // matching itself. m_answers plays no part from here on.
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
        const QString company = QStringLiteral("x");
        const QString sessionId = m_backend->sampleSession(company);
        // Taken after the replacement so that apiUrl points to the new server. Company and session
        // id are then overwritten with the pair the sample back end issued, which is why pick is
        // called directly instead of through open().
        GlobalData data = session();
        data.empresa = company;
        data.sessao = sessionId;
        auto out = std::make_shared<SearchWatch>();
        watchSearch(ClassicArticleSearchDialog::pick(m_navigator->currentPage(), data, QString()), out);
        QTRY_VERIFY(dialog());
        search(typed);
        QTRY_VERIFY(!m_backend->requestsFor(QStringLiteral("POS.ReadProduct")).isEmpty());
        QTRY_VERIFY(!dialog()->loading());
        QStringList shown;
        for (const ProdutoPos &article : dialog()->results()->articles()) {
            shown.append(article.descricao);
        }
        // Other articles may match as well, so the expected one need only be among them; the
        // joined list is printed when it is not.
        QVERIFY2(shown.contains(expected), qPrintable(shown.join(QLatin1String(" | "))));
        QCOMPARE(shownMessage(), QString());
    }

    // The first search fills four rows, so the failing one has something to clear; a stale list
    // next to an error would look like its result.
    void aFailureEmptiesTheList()
    {
        m_answers.insert(QStringLiteral("x"), {4, 0});
        m_answers.insert(QStringLiteral("y"), {-1, 0});
        open();
        search(QStringLiteral("x"));
        QTRY_COMPARE(dialog()->results()->rowCount(), 4);
        search(QStringLiteral("y"));
        QTRY_COMPARE(dialog()->results()->rowCount(), 0);
        QTRY_COMPARE(shownMessage(), QStringLiteral("Erro ao procurar artigo: Sem resposta do servidor."));
    }

    void aTapPopsTheArticle()
    {
        const auto out = open();
        search(QStringLiteral("bica"));
        QTRY_COMPARE(dialog()->results()->rowCount(), 1);
        auto *list = dialog()->findChild<QListView *>(QStringLiteral("article-search-results"));
        // visualRect is in viewport coordinates and the viewport receives the mouse, so the click
        // goes there and not to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTRY_VERIFY(out->done);
        QVERIFY(out->result);
        QCOMPARE(out->result->referencia, QStringLiteral("R1"));
        QCOMPARE(out->result->descricao, QStringLiteral("bica 1"));
    }

    void cancelGivesNothing()
    {
        const auto out = open();
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("article-search-cancel")), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        // Read after done, so the empty result stands for the cancel and not for a dialog still
        // waiting.
        QCOMPARE(out->result, std::nullopt);
    }

    void scanSearchesWithTheCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("searched");
        QTest::addColumn<QString>("field");

        // The scanned code comes with a blank on both sides; field and request must both carry it
        // trimmed.
        QTest::newRow("a code searches with it") << QStringLiteral(" 4006381333931 ")
                                                 << QStringList{QStringLiteral("4006381333931")}
                                                 << QStringLiteral("4006381333931");
        QTest::newRow("back starts nothing") << QString() << QStringList{} << QStringLiteral("kept");
    }

    void scanSearchesWithTheCode()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, searched);
        QFETCH(QString, field);
        open();
        // The dialog is hidden while the scanner is open and dialog() would not find it, so the
        // pointer is taken beforehand.
        QPointer<ClassicArticleSearchDialog> shown = dialog();
        // A known text in the field shows whether the scan replaced it: a code does, going back
        // leaves "kept".
        shown->findChild<QLineEdit *>(QStringLiteral("article-search-field"))->setText(QStringLiteral("kept"));
        QTest::mouseClick(shown->findChild<QToolButton *>(QStringLiteral("article-search-scan")), Qt::LeftButton);
        QTRY_VERIFY(m_fakes.barcodeScanner->last);
        QVERIFY(!shown->isVisible());
        if (typed.isEmpty()) {
            // Leaving the scanner page without a code stands for "back"; the other branch hands
            // the scanner a list holding one code.
            m_navigator->popRoute(m_navigator->currentPage());
        } else {
            m_fakes.barcodeScanner->last->show({typed});
        }
        QTRY_VERIFY(shown->isVisible());
        QTRY_VERIFY(!shown->loading());
        QCOMPARE(shown->findChild<QLineEdit *>(QStringLiteral("article-search-field"))->text(), field);
        // `this->` is needed because the local column value `searched` hides the method of the
        // same name.
        QCOMPARE(this->searched(), searched);
    }
};

QTEST_MAIN(TestClassicArticleSearch)
#include "tst_classic_article_search.moc"
