/*
 * Drives the entity search page against a fake backend and checks which requests go out, which
 * rows stay listed and what a save's reply makes of the form. Typing starts a timer, while the
 * button or runSearchNow asks at once; a listed row is either chosen, which pops the page with a
 * result, or opened in the editor. To force a reply, tests replace the handler of one operation
 * before the step that sends it, then poll the page. Unanswered creates stay in an outbox that
 * outlives the page, so cleanup empties it.
 */
#include "pos_entity_page_fixture.h"

#include "core/client/write_outbox.h"
#include "core/texts/pos_text.h"
#include "entities/pos/pos_entity_form_dialog.h"
#include "entities/pos/pos_entity_record_panel.h"
#include "entities/pos/pos_entity_search_screen.h"
#include "platform/ui/snack_bar.h"
#include "model_tester.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>


namespace {
const QString saveFailed = QStringLiteral("Não foi possível gravar a entidade.");
// Shown when no usable answer came, so the write may or may not have been applied; saveFailed is
// for a clear refusal. The two must not be swapped, as this one invites a second press.
const QString saveUnanswered = QStringLiteral("Sem resposta do servidor: o cliente pode já ter ficado gravado. Carregue "
                                              "de novo em gravar: o pedido vai tal como foi feito e não o grava duas vezes.");

FakeBackend::Reply rowsReply(const QList<QList<std::pair<QString, QString>>> &rows)
{
    return FakeBackend::rows(rows);
}
} // namespace

class TestPosEntitySearch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PosEntityPageFixture> m_fx;

    // The lookups go through m_fx on each call and keep no pointer, so they still work after a
    // test has replaced the fixture.
    QLineEdit *searchField() const { return m_fx->page->findChild<QLineEdit *>(QStringLiteral("pos-entity-search")); }
    QPushButton *button(const char *name) const
    {
        return m_fx->page->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QTableView *results() const { return m_fx->page->findChild<QTableView *>(QStringLiteral("pos-entity-results")); }
    QLabel *label(const char *name) const { return m_fx->page->findChild<QLabel *>(QString::fromLatin1(name)); }
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // view. The column chooses the action: the tests use 2 to open the editor and 3 to pick the
    // customer.
    void clickCell(int row, int column)
    {
        QTableView *view = results();
        const QRect rect = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    int rowOf(const QString &code) const
    {
        const Rows &rows = m_fx->page->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).value(QStringLiteral("Entidade")) == code) {
                return i;
            }
        }
        return -1;
    }
    void search(const QString &text)
    {
        searchField()->setText(text);
        QTest::mouseClick(button("pos-entity-search-button"), Qt::LeftButton);
        // Passes at once if the page is not loading, so the click above has to raise the flag
        // before it returns; callers read the rows straight after this.
        QTRY_VERIFY(!m_fx->page->isLoading());
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<PosEntityPageFixture>();
        m_fx->open();
        QVERIFY(m_fx->page);
        attachModelTester(results()->model());
    }
    void cleanup()
    {
        m_fx.reset();
        // A create kept from a lost reply would otherwise still be there for the next test, whose
        // outbox must start empty.
        WriteOutbox::clearForTesting();
    }

    void oneCharacterSendsNothing()
    {
        QTest::keyClicks(searchField(), QStringLiteral("a"));
        QVERIFY(m_fx->page->searchTimer()->isActive());
        // Waiting for the timer to run out matters: a count of zero taken earlier would also hold
        // for a search that was merely pending.
        QTRY_VERIFY(!m_fx->page->searchTimer()->isActive());
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), 0);
        QVERIFY(m_fx->page->rows().isEmpty());
        QVERIFY(label("pos-entity-no-results")->isHidden());
    }

    void twoCharactersSendOneSearchAfterThePause()
    {
        QElapsedTimer sinceLastKey;
        QTest::keyClicks(searchField(), QStringLiteral("ab"));
        // Started after both keys, so the 380 ms below are counted from the end of typing and not
        // from the first letter.
        sinceLastKey.start();
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->sent(QStringLiteral("Entity.Query")), 1, 3000);
        QVERIFY2(sinceLastKey.elapsed() >= 380, qPrintable(QString::number(sinceLastKey.elapsed())));
        QTRY_VERIFY(!m_fx->page->isLoading());
        QVERIFY(!m_fx->page->searchTimer()->isActive());
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), 1);
    }

    void theButtonCancelsThePendingSearch()
    {
        QTest::keyClicks(searchField(), QStringLiteral("Marta"));
        QTest::mouseClick(button("pos-entity-search-button"), Qt::LeftButton);
        // Nothing stays pending: the button's search is the only one.
        QVERIFY(!m_fx->page->searchTimer()->isActive());
        QTRY_VERIFY(!m_fx->page->rows().isEmpty());
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), 1);
        QCOMPARE(m_fx->page->rows().constFirst().value(QStringLiteral("Entidade")), QStringLiteral("E1004"));
    }

    // The name Exception Lda in a row is enough to make the search distrust the reply and ask the
    // Mob service. The row listed must then be E1001 from that second answer and not Z1. A save
    // reply with the same name is read differently, see saveReplies.
    void anExceptionInTheReplyAsksTheMobSearch()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Query"), [](const FakeBackend::Request &) {
            return rowsReply({{{QStringLiteral("Entidade"), QStringLiteral("Z1")},
                               {QStringLiteral("Nome"), QStringLiteral("Exception Lda")}}});
        });
        search(QStringLiteral("Transportes"));
        QCOMPARE(m_fx->sentMob(QStringLiteral("2.0")), 1);
        // The Mob reply carries its rows as escaped XML inside the result.
        QCOMPARE(m_fx->page->rows().size(), 1);
        QCOMPARE(m_fx->page->rows().constFirst().value(QStringLiteral("Entidade")), QStringLiteral("E1001"));
        QCOMPARE(results()->model()->rowCount(), 1);
    }

    // A row whose Entidade is blank is left out, so the reply counts as an empty list: the
    // no-results label shows and no error is set.
    void rowsWithoutCodeListNothing()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Query"), [](const FakeBackend::Request &) {
            return rowsReply({{{QStringLiteral("Entidade"), QString()}, {QStringLiteral("Nome"), QStringLiteral("Sem")}}});
        });
        search(QStringLiteral("sem"));
        QVERIFY(m_fx->page->rows().isEmpty());
        QVERIFY(label("pos-entity-no-results")->isVisible());
        QVERIFY(m_fx->page->errorText().isEmpty());
    }

    void aFailedSearchKeepsTheRowsAndSaysSo()
    {
        search(QStringLiteral("Marta"));
        QCOMPARE(m_fx->page->rows().size(), 1);
        // Both services have to fail, because the page turns to Mob when JQ gives no good answer
        // and a Mob reply would hide the fault.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Query"),
                         [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("down")); });
        m_fx->backend.on(QStringLiteral("Mob"), QStringLiteral("ReadEntity"),
                         [](const FakeBackend::Request &) { return FakeBackend::Reply{500, QByteArray()}; });
        searchField()->clear();
        search(QStringLiteral("Marta C"));
        QCOMPARE(m_fx->page->errorText(), QStringLiteral("O servidor não respondeu à pesquisa."));
        QVERIFY(label("pos-entity-list-error")->isVisible());
        // The customer found before stays listed next to the error, so a failure does not look
        // like an empty result.
        QCOMPARE(m_fx->page->rows().size(), 1);
    }

    void aLateReplyForAnOlderTextIsDropped()
    {
        // Holds the answer for Bebidas only and replies to any other text at once, so the second
        // search can overtake the first.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Query"), [](const FakeBackend::Request &request) {
            if (request.field(QStringLiteral("Query")) == u"Bebidas") {
                FakeBackend::Reply held;
                held.hold = true;
                return held;
            }
            return rowsReply({{{QStringLiteral("Entidade"), QStringLiteral("E1004")},
                               {QStringLiteral("Nome"), QStringLiteral("Marta Correia")}}});
        });
        QTest::keyClicks(searchField(), QStringLiteral("Bebidas"));
        m_fx->page->runSearchNow();
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        searchField()->setText(QStringLiteral("Marta"));
        m_fx->page->runSearchNow();
        QTRY_COMPARE(m_fx->page->rows().size(), 1);
        m_fx->backend.releaseHeld(rowsReply({{{QStringLiteral("Entidade"), QStringLiteral("F0001")},
                                              {QStringLiteral("Nome"), QStringLiteral("Bebidas do Norte, Lda.")}}}));
        QTRY_VERIFY(!m_fx->page->isLoading());
        QCOMPARE(m_fx->page->rows().size(), 1);
        // The late answer holds F0001; if the page took it, the code would change from E1004 to
        // that. The row count alone would not tell, since both replies have one row.
        QCOMPARE(m_fx->page->rows().constFirst().value(QStringLiteral("Entidade")), QStringLiteral("E1004"));
    }

    void chosenCustomer_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("sessionCountry");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("email");
        // The record's country is trimmed and read without regard to case, and it wins over the
        // session: pt with spaces gives 999999990 although the session says ES.
        QTest::newRow("Portuguese without tax id gets the final consumer")
            << Row{{QStringLiteral("Entidade"), QStringLiteral("E1")}, {QStringLiteral("Pais"), QStringLiteral(" pt ")}}
            << QStringLiteral("ES") << QStringLiteral("999999990") << QString();
        QTest::newRow("Spanish without tax id stays without")
            << Row{{QStringLiteral("Entidade"), QStringLiteral("E2")}, {QStringLiteral("Pais"), QStringLiteral("ES")}}
            << QStringLiteral("PT") << QString() << QString();
        // With no Pais in the row the session's PT decides, and the final consumer's number is
        // filled in.
        QTest::newRow("no country: the session's decides")
            << Row{{QStringLiteral("Codigo"), QStringLiteral("E3")}} << QStringLiteral("PT") << QStringLiteral("999999990")
            << QString();
        QTest::newRow("only Correio_Eletronico")
            << Row{{QStringLiteral("Entidade"), QStringLiteral("E4")},
                   {QStringLiteral("Correio_Eletronico"), QStringLiteral(" marta@example.pt ")}}
            << QStringLiteral("ES") << QString() << QStringLiteral("marta@example.pt");
        // An Email of two spaces counts as missing, so Mail is taken. A tax id that is present is
        // only trimmed and not replaced by 999999990.
        QTest::newRow("blank Email gives way to Mail")
            << Row{{QStringLiteral("Entidade"), QStringLiteral("E5")}, {QStringLiteral("Email"), QStringLiteral("  ")},
                   {QStringLiteral("Mail"), QStringLiteral("geral@example.pt")}, {QStringLiteral("Contribuinte"),
                   QStringLiteral(" 503004006 ")}}
            << QStringLiteral("PT") << QStringLiteral("503004006") << QStringLiteral("geral@example.pt");
    }

    void chosenCustomer()
    {
        QFETCH(Row, row);
        QFETCH(QString, sessionCountry);
        QFETCH(QString, taxId);
        QFETCH(QString, email);
        const PosEntitySearchResult result = PosEntitySearchScreen::resultFor(row, sessionCountry);
        QCOMPARE(result.taxId, taxId);
        QCOMPARE(result.email, email);
    }

    void selectingARowPopsWithTheCustomer()
    {
        search(QStringLiteral("Marta"));
        clickCell(0, 3);
        QTRY_VERIFY(m_fx->outcome->popped);
        // popped and result are separate: going back also pops, but leaves the result empty, so
        // both are checked.
        QVERIFY(m_fx->outcome->result);
        QCOMPARE(*m_fx->outcome->result,
                 (PosEntitySearchResult{QStringLiteral("E1004"), QStringLiteral("Marta Correia"),
                                        QStringLiteral("287654320"), QStringLiteral("marta.correia@example.pt")}));
    }

    void backPopsWithNothing()
    {
        QTest::mouseClick(m_fx->page->findChild<QWidget *>(QStringLiteral("pos-entity-back")), Qt::LeftButton);
        QTRY_VERIFY(m_fx->outcome->popped);
        QVERIFY(!m_fx->outcome->result);
    }

    void aFailedDetailReadOpensNoEditor()
    {
        search(QStringLiteral("Marta"));
        // Set only after the search, which needs working replies. JQ then answers with no rows and
        // Mob with an empty body, so neither yields a record to edit.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Read"),
                         [](const FakeBackend::Request &) { return rowsReply({}); });
        m_fx->backend.on(QStringLiteral("Mob"), QStringLiteral("ReadEntity"),
                         [](const FakeBackend::Request &) { return FakeBackend::Reply{200, QByteArray()}; });
        clickCell(0, 2);
        QTRY_VERIFY(!m_fx->page->isLoading());
        QVERIFY(!m_fx->page->editor());
        QCOMPARE(m_fx->page->errorText(), QStringLiteral("O servidor não respondeu à pesquisa."));
        QVERIFY(results()->isVisible());
    }

    void saveReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("shown");
        // No answer: the save may have been applied.
        QTest::newRow("empty body") << QByteArray() << false << saveUnanswered;
        // A page in HTML with status 200 is no answer from the service, so it must not count as
        // saved nor as refused.
        QTest::newRow("a page that is not the service's") << QByteArray("<html><body>OK</body></html>") << false
                                                           << saveUnanswered;
        QTest::newRow("a fault") << FakeBackend::fault(QStringLiteral("Recusado")).body << false << saveFailed;
        QTest::newRow("error row")
            << FakeBackend::rows({{{QStringLiteral("Erro"), QStringLiteral("1")},
                                   {QStringLiteral("Erro_Texto"), QStringLiteral("NIF duplicado.")}}})
                   .body
            << false << QStringLiteral("NIF duplicado.");
        // Erro 0 means saved even with this name in the row; looking for the word Exception, as
        // the list reply gets, would turn the customer into a failure.
        QTest::newRow("a customer named Exception Lda")
            << FakeBackend::rows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                                   {QStringLiteral("Nome"), QStringLiteral("Exception Lda")}}})
                   .body
            << true << QString();
        // An answer with an empty result carries no error and is taken as a success, unlike an
        // empty body, which is no answer at all.
        QTest::newRow("no confirmation row") << FakeBackend::envelope("<JQResponse><JQResult/></JQResponse>") << true
                                             << QString();
    }

    void saveReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, saved);
        QFETCH(QString, shown);
        // Status 200 goes with every row, faults included, so the body alone decides the outcome.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Update"),
                         [reply](const FakeBackend::Request &) { return FakeBackend::Reply{200, reply}; });
        search(QStringLiteral("Marta"));
        clickCell(0, 2);
        QTRY_VERIFY(m_fx->page->editor());
        // Guarded, because the editor may be deleted after an accepted save while this variable is
        // still in scope.
        QPointer<PosEntityFormDialog> editor = m_fx->page->editor();
        QTRY_VERIFY(!editor->lookupsLoading());
        // Searches so far: an accepted save must list the customers again, one search more, and a
        // refused one must leave the count alone.
        const int searches = m_fx->sent(QStringLiteral("Entity.Query"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pos-entity-form-save")), Qt::LeftButton);
        // The save must be under way before isSaving is polled, as the flag is also false before
        // it starts.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Entity.Update")), 1);
        if (saved) {
            QTRY_VERIFY(!m_fx->page->editor());
            QTRY_COMPARE(m_fx->sent(QStringLiteral("Entity.Query")), searches + 1);
        } else {
            QTRY_VERIFY(!editor->isSaving());
            QCOMPARE(SnackBar::currentText(editor), shown);
            QVERIFY(m_fx->page->editor() == editor);
            QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), searches);
        }
    }

    // A new customer whose reply was lost: the form says it may already be saved, and the next
    // press sends the kept create again under its one id, so it is stored once; a correction
    // typed meanwhile goes after the answer as a change of the customer it names.
    void aNewCustomerWhoseReplyWasLostIsStoredOnce_data()
    {
        // arrived says whether the first create was stored before its reply was lost; corrected
        // says whether a phone is typed between the two presses. The page cannot see the first, so
        // its behaviour must be the same either way.
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("corrected");
        QTest::newRow("stored, pressed again") << true << false;
        QTest::newRow("never stored, pressed again") << false << false;
        QTest::newRow("stored, a phone typed since") << true << true;
        QTest::newRow("never stored, a phone typed since") << false << true;
    }
    void aNewCustomerWhoseReplyWasLostIsStoredOnce()
    {
        QFETCH(bool, arrived);
        QFETCH(bool, corrected);
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        auto creates = std::make_shared<int>(0);
        // The first create loses its reply, after being stored if arrived is set; later ones go to
        // the sample backend as usual. With arrived set the backend therefore gets the same create
        // twice and must know it by its id.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Create"),
                         [sample, creates, arrived](const FakeBackend::Request &request) {
                             if (++*creates > 1) {
                                 return sample->handle(request);
                             }
                             if (arrived) {
                                 sample->handle(request);
                             }
                             FakeBackend::Reply lost;
                             lost.drop = true;
                             return lost;
                         });
        QTest::mouseClick(button("pos-entity-new"), Qt::LeftButton);
        QPointer<PosEntityFormDialog> editor = m_fx->page->editor();
        QVERIFY(editor);
        QTRY_VERIFY(!editor->lookupsLoading());
        PosEntityRecordPanel *form = editor->recordPanel();
        form->setText(QStringLiteral("Nome"), QStringLiteral("Cliente Balcao Perdido"));
        form->setText(QStringLiteral("Morada1"), QStringLiteral("Rua A"));
        form->setText(QStringLiteral("Localidade"), QStringLiteral("Lisboa"));
        form->setText(QStringLiteral("Codigo_Postal"), QStringLiteral("1000-001"));
        form->setText(QStringLiteral("Descricao_Postal"), QStringLiteral("Lisboa"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pos-entity-form-save")), Qt::LeftButton);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Entity.Create")), 1);
        QTRY_VERIFY(!editor->isSaving());
        QCOMPARE(SnackBar::currentText(editor), saveUnanswered);
        // Opened by the test with the identifiers of the page's own outbox, so it sees the entry
        // the page stored.
        const WriteOutbox outbox({QStringLiteral("pos-entity"), m_fx->backend.url().toString(), QStringLiteral("x"), QString(QLatin1String(""))});
        QCOMPARE(outbox.all().size(), 1);
        if (corrected) {
            form->setText(QStringLiteral("Telemovel"), QStringLiteral("912 000 222"));
        }
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pos-entity-form-save")), Qt::LeftButton);
        QTRY_VERIFY(!m_fx->page->editor());
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(QStringLiteral("Entity.Create"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        // The body must match byte for byte: a phone typed since the first press may not slip into
        // the repeated create, as the first may already be stored under that id.
        QCOMPARE(sent.at(1).body, sent.at(0).body);
        QSqlQuery stored(sample->database());
        // An aggregate query yields one row even when nothing matches, so the count is what proves
        // the customer is there once. Phone and record are joined so the typed number is found in
        // either.
        QVERIFY(stored.exec(QStringLiteral("SELECT COUNT(*), MAX(code), MAX(phone) || MAX(record) FROM entities "
                                           "WHERE name = 'Cliente Balcao Perdido'")));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toInt(), 1);
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Update")), corrected ? 1 : 0);
        if (corrected) {
            // The correction names the stored code, which the form did not have when it was filled
            // in, so it comes from the repeated create's answer.
            QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Entity.Update")).constLast().field(QStringLiteral("Query")),
                     stored.value(1).toString());
            QVERIFY2(stored.value(2).toString().contains(QStringLiteral("912 000 222")), qPrintable(stored.value(2).toString()));
        }
        // The entry goes once it has been answered, so a later press cannot send it again.
        QVERIFY(outbox.all().isEmpty());
    }

    void newCustomerGoldenBytes()
    {
        QTest::mouseClick(button("pos-entity-new"), Qt::LeftButton);
        PosEntityFormDialog *editor = m_fx->page->editor();
        QVERIFY(editor);
        QTRY_VERIFY(!editor->lookupsLoading());
        PosEntityRecordPanel *form = editor->recordPanel();
        form->setText(QStringLiteral("Nome"), QStringLiteral("Loja <Nova> & Filhos"));
        form->setText(QStringLiteral("Morada1"), QStringLiteral("Rua A"));
        form->setText(QStringLiteral("Localidade"), QStringLiteral("Lisboa"));
        form->setText(QStringLiteral("Codigo_Postal"), QStringLiteral("1000-001"));
        form->setText(QStringLiteral("Descricao_Postal"), QStringLiteral("Lisboa"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pos-entity-form-save")), Qt::LeftButton);
        QTRY_VERIFY(!m_fx->page->editor());
        // The whole text is compared, so order, escaping and defaults are fixed together. PT, 00,
        // C and Green were not typed but filled in by the form; blank fields such as the tax id
        // are left out. Many values come under a Portuguese and again under an English name,
        // Localidade as District for one.
        QCOMPARE(m_fx->lastRecordBlock(QStringLiteral("Entity.Create")),
                 QStringLiteral("<Nome>Loja &lt;Nova&gt; &amp; Filhos</Nome><Pais>PT</Pais><Actividade>00</Actividade>"
                                "<Morada1>Rua A</Morada1><Localidade>Lisboa</Localidade>"
                                "<Codigo_Postal>1000-001</Codigo_Postal><Descricao_Postal>Lisboa</Descricao_Postal>"
                                "<Tipo_Entidade>C</Tipo_Entidade><Cor>Green</Cor><Name>Loja &lt;Nova&gt; &amp; Filhos</Name>"
                                "<Country>PT</Country><Activity>00</Activity><Address>Rua A</Address>"
                                "<District>Lisboa</District><ZipCode>1000-001</ZipCode><Zip>Lisboa</Zip><Type>C</Type>"
                                "<Activo>1</Activo><Privado>0</Privado>"));
        // Saved and listed again: the new customer is found by its name.
        searchField()->setText(QStringLiteral("Filhos"));
        m_fx->page->runSearchNow();
        QTRY_COMPARE(m_fx->page->rows().size(), 1);
    }

    void editedCustomerGoldenBytes()
    {
        search(QStringLiteral("Pastelaria"));
        clickCell(0, 2);
        QTRY_VERIFY(m_fx->page->editor());
        PosEntityFormDialog *editor = m_fx->page->editor();
        QTRY_VERIFY(!editor->lookupsLoading());
        PosEntityRecordPanel *form = editor->recordPanel();
        // A Portuguese customer without tax id is shown, and saved, as the final consumer.
        QCOMPARE(form->text(QStringLiteral("Contribuinte")), QStringLiteral("999999990"));
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("pos-entity-hint-Contribuinte"))->text(),
                 QStringLiteral("Pastelaria Sem Contribuinte"));
        form->setText(QStringLiteral("Telemovel"), QStringLiteral("912 000 111"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("pos-entity-form-save")), Qt::LeftButton);
        QTRY_VERIFY(!m_fx->page->editor());
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Entity.Update")).constLast().field(QStringLiteral("Query")),
                 QStringLiteral("E1002"));
        // Only the phone was changed, yet the whole record is sent, with the code under Entidade,
        // Codigo and Entity. The filled-in 999999990 is written too, so it goes out for a customer
        // that had none.
        QCOMPARE(m_fx->lastRecordBlock(QStringLiteral("Entity.Update")),
                 QStringLiteral("<Entidade>E1002</Entidade><Nome>Pastelaria Sem Contribuinte</Nome>"
                                "<Contribuinte>999999990</Contribuinte><Pais>PT</Pais><Morada1>Rua das Flores 12</Morada1>"
                                "<Localidade>Lisboa</Localidade><Estado>11</Estado><Municipio>Lisboa</Municipio>"
                                "<Codigo_Postal>1200-195</Codigo_Postal><Descricao_Postal>Lisboa</Descricao_Postal>"
                                "<Telefone>213000444</Telefone><Telemovel>912 000 111</Telemovel>"
                                "<Tipo_Entidade>C</Tipo_Entidade><Cor>Green</Cor><Codigo>E1002</Codigo>"
                                "<Entity>E1002</Entity><Name>Pastelaria Sem Contribuinte</Name><Country>PT</Country>"
                                "<VatNumber>999999990</VatNumber><Address>Rua das Flores 12</Address>"
                                "<District>Lisboa</District><State>11</State><City>Lisboa</City>"
                                "<ZipCode>1200-195</ZipCode><Zip>Lisboa</Zip><Phone>213000444</Phone>"
                                "<Mobile>912 000 111</Mobile><Type>C</Type><Activo>1</Activo><Privado>0</Privado>"));
    }

    void theNoteShowsOnlyOnAnEmptiedFieldOfAnExistingRecord()
    {
        search(QStringLiteral("Pastelaria"));
        clickCell(0, 2);
        QTRY_VERIFY(m_fx->page->editor());
        PosEntityFormDialog *editor = m_fx->page->editor();
        auto hint = [editor](const char *field) {
            return editor->findChild<QLabel *>(QStringLiteral("pos-entity-hint-") + QLatin1String(field));
        };
        const QString kept = QStringLiteral("Campo vazio: o servidor mantém o valor anterior.");
        QVERIFY(hint("Telefone")->isHidden());
        // The note needs a field that held a value when the record was read and is blank now.
        // Telefone held 213000444, so clearing it brings the note up; typing a number hides it
        // again.
        editor->recordPanel()->setText(QStringLiteral("Telefone"), QString());
        QCOMPARE(hint("Telefone")->text(), kept);
        QVERIFY(!hint("Telefone")->isHidden());
        // A field that was empty in the record says nothing when it stays empty.
        editor->recordPanel()->setText(QStringLiteral("Fax"), QStringLiteral("1"));
        editor->recordPanel()->setText(QStringLiteral("Fax"), QString());
        QVERIFY(hint("Fax")->isHidden());
        editor->recordPanel()->setText(QStringLiteral("Telefone"), QStringLiteral("210000000"));
        QVERIFY(hint("Telefone")->isHidden());
    }

    void aNewCustomerOnASessionWithoutCountryIsPortuguese()
    {
        // A fixture whose session has an empty country replaces the one from init. The country
        // then has to come from a default, and it must be in the form right after the click.
        m_fx = std::make_unique<PosEntityPageFixture>(QString());
        m_fx->open();
        QTest::mouseClick(button("pos-entity-new"), Qt::LeftButton);
        QVERIFY(m_fx->page->editor());
        QCOMPARE(m_fx->page->editor()->recordPanel()->text(QStringLiteral("Pais")), QStringLiteral("PT"));
    }
};

QTEST_MAIN(TestPosEntitySearch)
#include "tst_pos_entity_search.moc"
