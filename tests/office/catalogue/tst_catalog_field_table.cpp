// The catalogue article editor's texts, each one character past what the back end keeps:
// typed into the real editor it is refused beside its field and nothing is saved; posted
// straight to the sample back end it is refused with the reason in words and nothing is
// stored. (Its numbers have their table in the editor's own test.)
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "office/catalogue/catalog_form_dialog.h"
#include "office/catalogue/catalog_form_tab.h"
#include "office/catalogue/catalog_item_draft.h"
#include "platform/ui/field_sentence.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "sample_backend.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
// Puts each over-long text through two routes, the editor's own widget and a direct service call,
// and expects the same sentence from both. The editor's save callback is swapped for the coroutine
// below, which only counts, so the first half of the test concerns the editor's refusal alone and
// the second half the back end's. A fingerprint of the articles table, taken before the editor
// opens, is compared again after each route, so that a write by either would show.
QCoro::Task<void> catalogTableSaved(std::shared_ptr<int> saves)
{
    ++*saves;
    co_return;
}
} // namespace

class TestCatalogFieldTable : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can build a new fixture before each data row and cleanup()
    // can destroy it afterwards.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    QString stored() const
    {
        // Gives count/description lengths/prices/record lengths as one string, so an added article
        // or a longer text changes it. TOTAL yields 0.0 over no rows, where SUM would yield NULL
        // and turn the whole concatenation into NULL.
        QSqlQuery query(m_fx->sample->database());
        const bool read = query.exec(QStringLiteral(
            "SELECT COUNT(*) || '/' || TOTAL(LENGTH(description)) || '/' || TOTAL(price_cents) || '/' || "
            "TOTAL(LENGTH(COALESCE(record, ''))) FROM articles WHERE company = 'x'"));
        return read && query.next() ? query.value(0).toString() : QStringLiteral("unread");
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    void cleanup() { m_fx.reset(); }

    void aTextPastItsLimitIsRefusedAtItsFieldAndByTheBackEnd_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sentence");
        // The sentence holds both the limit and the actual length, so 251 here and in the text
        // must change together.
        QTest::newRow("description") << CatalogItemTabs::ficha << "Descricao" << QString(251, u'd')
                                     << "Escreva no máximo 250 caracteres (tem 251).";
        QTest::newRow("notes") << CatalogItemTabs::ficha << "Observacoes" << QString(2001, u'o')
                               << "Escreva no máximo 2000 caracteres (tem 2001).";
    }

    void aTextPastItsLimitIsRefusedAtItsFieldAndByTheBackEnd()
    {
        QFETCH(int, tab);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, sentence);
        const QString before = stored();
        const auto saves = std::make_shared<int>(0);
        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        // The counter is shared by value with the callback and the coroutine, so it stays alive
        // however late a save runs.
        callbacks.save = [saves](Row) { return catalogTableSaved(saves); };
        callbacks.close = [] {};
        CatalogFormDialog dialog(Row{{QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                                     {QStringLiteral("Descricao"), QStringLiteral("Café expresso")}},
                                 false, callbacks);
        dialog.resize(1300, 900);
        dialog.show();
        dialog.selectTab(tab);
        QWidget *field = dialog.fieldTab(tab)->findChild<QWidget *>(QStringLiteral("field_") + key);
        QVERIFY2(field, qPrintable(key));
        QTRY_VERIFY(field->isVisible());
        if (auto *text = qobject_cast<QPlainTextEdit *>(field)) {
            text->setPlainText(value);
        } else {
            qobject_cast<QLineEdit *>(field)->setText(value);
        }
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("catalogSaveButton")), Qt::LeftButton);
        // Lets the event loop turn, so a save started late would be counted before the check for
        // zero.
        QTest::qWait(20);
        QCOMPARE(*saves, 0);
        QCOMPARE(FieldSentence::of(field), sentence);
        QVERIFY(FieldSentence::label(field)->isVisible());
        QCOMPARE(stored(), before);

        Row fields{{QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                   {QStringLiteral("Descricao"), QStringLiteral("Café expresso")}};
        // For the description row this replaces "Café expresso"; for the notes row it adds a field
        // beside a valid description.
        fields.insert(key, value);
        const auto posted = awaitTask(
            m_fx->service.execute(m_fx->session, QStringLiteral("Catalog.Save"), QStringLiteral("CAF001"), 0, fields));
        QVERIFY2(!posted.ok(), qPrintable(key));
        const std::optional<QuenzorException> refusal = posted.errorAs<QuenzorException>();
        QVERIFY2(refusal, posted.what().c_str());
        // The back end may put other words around the sentence, so it is searched for and not
        // compared whole.
        QVERIFY2(refusal->message().contains(sentence), qPrintable(refusal->message()));
        QCOMPARE(stored(), before);
    }
};

QTEST_MAIN(TestCatalogFieldTable)
#include "tst_catalog_field_table.moc"
