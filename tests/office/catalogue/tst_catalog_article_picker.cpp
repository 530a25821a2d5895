// The article picker against a search of the test's own: the pause before a search, answers
// overtaken by typing, the rows it offers and what a failed search leaves.
#include "core/errors/quenzor_exception.h"
#include "office/catalogue/panels/catalog_article_picker.h"

#include "await_task.h"

#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Answers searches as the test says: at once, or held until released.
class PickerSearchDouble : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    bool hold = false;
    Rows rows;
    std::optional<QuenzorException> quenzorFailure;
    bool otherFailure = false;
    int heldAnswered = 0;

    void release(int call, Rows answer)
    {
        m_answers.insert(call, std::move(answer));
    }
    bool isReleased(int call) const { return m_answers.contains(call); }
    Rows answerOf(int call) const { return m_answers.value(call); }

private:
    QHash<int, Rows> m_answers;
};

QCoro::Task<Rows> pickerSearch(QPointer<PickerSearchDouble> search, QString text)
{
    search->calls.append(text);
    const int call = int(search->calls.size());
    if (search->hold) {
        // Polled: two releases in a row would resume a signal wait twice.
        while (search && !search->isReleased(call)) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        if (!search) {
            co_return Rows();
        }
        ++search->heldAnswered;
        co_return search->answerOf(call);
    }
    if (search->quenzorFailure) {
        throw *search->quenzorFailure;
    }
    if (search->otherFailure) {
        throw std::runtime_error("socket closed");
    }
    co_return search->rows;
}

CatalogArticlePicker::ArticleSearch pickerSearchOf(PickerSearchDouble *search)
{
    QPointer<PickerSearchDouble> guard(search);
    return [guard](QString text) { return pickerSearch(guard, std::move(text)); };
}

Row pickerArticle(const QString &reference, const QString &description)
{
    return Row{{"Referencia", reference}, {"Descricao", description}};
}

QStringList pickerShown(const CatalogArticlePicker &picker)
{
    QStringList out;
    for (int i = 0; i < picker.list()->count(); ++i) {
        out.append(picker.list()->item(i)->text());
    }
    return out;
}
} // namespace

class TestCatalogArticlePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { CatalogArticlePicker::setPauseForTesting(20); }
    void cleanupTestCase() { CatalogArticlePicker::setPauseForTesting(300); }

    void searchesOnlyAfterThreeCharactersAndAPause()
    {
        PickerSearchDouble search;
        search.rows = {pickerArticle("CAF001", "Café expresso")};
        CatalogArticlePicker picker(pickerSearchOf(&search), std::nullopt);
        picker.show();
        QTest::keyClicks(picker.searchField(), QStringLiteral("ca"));
        QVERIFY(!picker.busyBar()->isVisible());
        QTest::keyClick(picker.searchField(), Qt::Key_F);
        QVERIFY(search.calls.isEmpty()); // waits for the pause first
        QSignalSpy applied(&picker, &CatalogArticlePicker::searchApplied);
        QVERIFY(applied.wait(2000));
        QCOMPARE(search.calls, QStringList{"caf"});
        QCOMPARE(pickerShown(picker), QStringList{"Café expresso"});
        QVERIFY(!picker.busyBar()->isVisible());

        // Back under three characters: cleared at once, nothing sent.
        QTest::keyClick(picker.searchField(), Qt::Key_Backspace);
        QVERIFY(picker.rows().isEmpty());
        QCOMPARE(picker.list()->count(), 0);
        QCOMPARE(search.calls.size(), 1);
    }

    void anAnswerOvertakenByTypingIsDropped()
    {
        PickerSearchDouble search;
        search.hold = true;
        CatalogArticlePicker picker(pickerSearchOf(&search), std::nullopt);
        picker.show();
        QTest::keyClicks(picker.searchField(), QStringLiteral("caf"));
        QTRY_COMPARE(search.calls.size(), 1);
        QVERIFY(picker.busyBar()->isVisible());
        QTest::keyClick(picker.searchField(), Qt::Key_E);
        QTRY_COMPARE(search.calls.size(), 2);
        QCOMPARE(search.calls, (QStringList{"caf", "cafe"}));

        // The older answer arrives first and resumes first: only the newer one is applied.
        QSignalSpy applied(&picker, &CatalogArticlePicker::searchApplied);
        search.release(1, {pickerArticle("OLD", "Resposta antiga")});
        search.release(2, {pickerArticle("NEW", "Resposta nova")});
        QTRY_COMPARE(search.heldAnswered, 2);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(pickerShown(picker), QStringList{"Resposta nova"});
        QVERIFY(!picker.isLoading());
    }

    void offersActiveArticlesWithAReference_data()
    {
        QTest::addColumn<QString>("active"); // "-" for no Activo field
        QTest::addColumn<bool>("offered");
        QTest::newRow("absent") << "-" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("yes with blanks") << " Yes " << true;
        QTest::newRow("SIM") << "SIM" << true;
        QTest::newRow("true") << "True" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("nao") << "não" << false;
    }
    void offersActiveArticlesWithAReference()
    {
        QFETCH(QString, active);
        QFETCH(bool, offered);
        Row row = pickerArticle("A1", "Artigo");
        if (active != u"-") {
            row.insert(QStringLiteral("Activo"), active);
        }
        QCOMPARE(CatalogArticlePicker::offered({row}, std::nullopt).size(), offered ? 1 : 0);
    }

    void excludesTheEditedArticleAndRowsWithoutReference()
    {
        const Rows answer{pickerArticle("CAF001", "Café"),
                          pickerArticle("CAF0011", "Café duplo"),
                          Row{{"Codigo", "C9"}, {"Nome", "Só com código"}},
                          Row{{"Referencia", ""}, {"Codigo", "C8"}, {"Descricao", "Referência vazia"}},
                          Row{{"Referencia", " CAF001"}, {"Descricao", ""}}};
        const Rows offered = CatalogArticlePicker::offered(answer, QStringLiteral("CAF001"));
        QStringList texts;
        for (const Row &row : offered) {
            texts.append(CatalogArticlePicker::rowText(row));
        }
        // Compared exactly: " CAF001" is another reference.
        QCOMPARE(texts, (QStringList{"Café duplo", "Só com código", "Artigo sem descrição"}));
        QCOMPARE(CatalogArticlePicker::offered(answer, std::nullopt).size(), 4);
    }

    void showsAtMostFiftyRows()
    {
        Rows answer;
        for (int i = 0; i < 60; ++i) {
            answer.append(pickerArticle(QStringLiteral("R%1").arg(i), QStringLiteral("Artigo %1").arg(i)));
        }
        const Rows offered = CatalogArticlePicker::offered(answer, std::nullopt);
        QCOMPARE(offered.size(), 50);
        QCOMPARE(offered.constLast().value("Referencia"), QStringLiteral("R49"));
    }

    void aFailedSearchKeepsTheRowsUnderItsError_data()
    {
        QTest::addColumn<bool>("fromBackEnd");
        QTest::addColumn<QString>("message");
        QTest::newRow("back end") << true << "Artigo bloqueado.";
        QTest::newRow("other") << false << "Não foi possível pesquisar artigos.";
    }
    void aFailedSearchKeepsTheRowsUnderItsError()
    {
        QFETCH(bool, fromBackEnd);
        QFETCH(QString, message);
        PickerSearchDouble search;
        search.rows = {pickerArticle("CAF001", "Café expresso")};
        CatalogArticlePicker picker(pickerSearchOf(&search), std::nullopt);
        picker.show();
        QSignalSpy applied(&picker, &CatalogArticlePicker::searchApplied);
        QTest::keyClicks(picker.searchField(), QStringLiteral("caf"));
        QVERIFY(applied.wait(2000));
        if (fromBackEnd) {
            search.quenzorFailure = QuenzorException(QStringLiteral("Artigo bloqueado."), QStringLiteral("Erro_Artigo"), true);
        } else {
            search.otherFailure = true;
        }
        QTest::keyClick(picker.searchField(), Qt::Key_E);
        QVERIFY(applied.wait(2000));
        QCOMPARE(picker.errorText(), message);
        QVERIFY(picker.errorLabel()->isVisible());
        QCOMPARE(pickerShown(picker), QStringList{"Café expresso"});
        QVERIFY(!picker.busyBar()->isVisible());

        QTest::keyClick(picker.searchField(), Qt::Key_Backspace);
        QTest::keyClick(picker.searchField(), Qt::Key_Backspace);
        QVERIFY(picker.errorText().isEmpty());
        QVERIFY(picker.rows().isEmpty());
    }

    void aTappedRowIsTheResult()
    {
        PickerSearchDouble search;
        search.rows = {pickerArticle("CAF001", "Café expresso"), pickerArticle("CAF002", "Café descafeinado")};
        QWidget host;
        host.show();
        auto outcome = std::make_shared<std::optional<std::optional<Row>>>();
        auto pick = [](QWidget *parent, CatalogArticlePicker::ArticleSearch articleSearch,
                       std::shared_ptr<std::optional<std::optional<Row>>> into) -> QCoro::Task<void> {
            QCoro::Task<std::optional<Row>> picking = showCatalogArticlePicker(parent, std::move(articleSearch));
            *into = co_await std::move(picking);
        };
        pick(&host, pickerSearchOf(&search), outcome);
        CatalogArticlePicker *picker = nullptr;
        QTRY_VERIFY((picker = host.findChild<CatalogArticlePicker *>()) != nullptr);
        QSignalSpy applied(picker, &CatalogArticlePicker::searchApplied);
        picker->searchField()->setText(QStringLiteral("café"));
        QVERIFY(applied.wait(2000));
        picker->choose(1);
        QTRY_VERIFY(outcome->has_value());
        QVERIFY(outcome->value().has_value());
        QCOMPARE(outcome->value()->value("Referencia"), QStringLiteral("CAF002"));
    }
};

QTEST_MAIN(TestCatalogArticlePicker)
#include "tst_catalog_article_picker.moc"
