// The office customer/supplier editor against the sample back end in-process: the record
// tab, its value lists and save, and the sub-record tables. Replies are scripted only for
// faults and held replies.
#include "controls/jq_value_list.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "entities/entity_form_tabs.h"
#include "entities/office/entity_form_dialog.h"
#include "entities/office/entity_form_ficha.h"
#include "entities/office/entity_form_record.h"
#include "entities/office/entity_form_tab_panel.h"
#include "entities/office/entity_tab_table_model.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/unsaved_edits_guard.h"

#include "await_task.h"
#include "document_editor_fixture.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

Row entityNewRow()
{
    return Row{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")},
               {QStringLiteral("Activo"), QStringLiteral("1")},
               {QStringLiteral("Privado"), QStringLiteral("0")},
               {QStringLiteral("Pais"), QStringLiteral("PT")},
               {QStringLiteral("Actividade"), QStringLiteral("00")}};
}

QString entityRecordBlock(const FakeBackend::Request &request)
{
    const QString body = request.bodyText();
    const qsizetype start = body.indexOf(QStringLiteral("<EntidadeFicha>"));
    const qsizetype end = body.indexOf(QStringLiteral("</EntidadeFicha>"));
    return start < 0 || end < 0 ? QString() : body.mid(start + 15, end - start - 15);
}

// The editor's save through the client, whatever the reply names.
QCoro::Task<void> entityFormSaved(QuenzorService *client, QuenzorSession session, Row values, bool isNew)
{
    co_await client->saveEntity(std::move(session), std::move(values), isNew);
}
// A save as the workspace answers one whose reply was lost: kept in the outbox to be sent
// again, or not kept.
QCoro::Task<void> entitySaveUnanswered(bool kept)
{
    if (kept) {
        throw QuenzorException(QuenzorService::unansweredWriteText(), QStringLiteral("TIMEOUT"));
    }
    throw QuenzorException(QStringLiteral("Sem resposta do servidor: o registo pode já ter ficado gravado. "
                                          "Não ficou guardado para enviar de novo."),
                           QStringLiteral("SERVICE_ERROR"));
    co_return;
}
} // namespace

class TestEntityFormDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentEditorFixture> m_fx;

    WorkspaceEditorCallbacks callbacks(bool isNew)
    {
        WorkspaceEditorCallbacks out = m_fx->callbacks();
        QuenzorService *client = &m_fx->service;
        const QuenzorSession session = m_fx->session;
        out.save = [client, session, isNew](Row values) -> QCoro::Task<void> {
            return entityFormSaved(client, session, std::move(values), isNew);
        };
        return out;
    }
    // The editor of a stored customer as the workspace opens it (after its read).
    std::unique_ptr<EntityFormDialog> open(const QString &code)
    {
        const auto read = awaitTask(m_fx->service.query(m_fx->session, QStringLiteral("Entity.Read"), code));
        if (!read.ok() || read.value->isEmpty()) {
            return nullptr;
        }
        return openRow(read.value->constFirst(), false);
    }
    std::unique_ptr<EntityFormDialog> openRow(const Row &row, bool isNew)
    {
        m_fx->backend.clearRequests();
        auto dialog = std::make_unique<EntityFormDialog>(row, isNew, callbacks(isNew));
        dialog->resize(1280, 900);
        dialog->show();
        return dialog;
    }
    static void waitForLists(EntityFormDialog *dialog)
    {
        QTRY_VERIFY(!dialog->lookupsLoading());
    }
    int sent(const QString &action) const { return int(m_fx->backend.requestsFor(action).size()); }
    static void choose(EntityFormDialog *dialog, const QString &field, const QString &code)
    {
        auto *list = dialog->findChild<JqValueList *>(QStringLiteral("entityLookup-") + field);
        QVERIFY(list && list->isEnabled());
        QTest::mouseClick(list, Qt::LeftButton);
        QTRY_VERIFY(list->openDialog());
        ValueListDialog *chooser = list->openDialog();
        Q_EMIT chooser->chosen(QVariant(code));
        chooser->accept();
    }
    static QLineEdit *line(EntityFormDialog *dialog, const QString &field)
    {
        return dialog->findChild<QLineEdit *>(QStringLiteral("entityField-") + field);
    }
    static QLabel *hint(EntityFormDialog *dialog, const QString &field)
    {
        return dialog->findChild<QLabel *>(QStringLiteral("entityHint-") + field);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    void cleanup() { m_fx.reset(); }

    void firstTexts_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own value untouched") << Row{{"Nome", " Ana "}, {"Descricao", "X"}} << "Nome" << " Ana ";
        QTest::newRow("first alias") << Row{{"Descricao", "Loja"}, {"Name", "Shop"}} << "Nome" << "Loja";
        QTest::newRow("empty first alias wins") << Row{{"Descricao", ""}, {"Name", "Shop"}} << "Nome" << "";
        QTest::newRow("second alias") << Row{{"Name", "Shop"}} << "Nome" << "Shop";
        QTest::newRow("code from Codigo") << Row{{"Codigo", "C0009"}} << "Entidade" << "C0009";
        QTest::newRow("no colour at all") << Row{} << "Cor" << "Green";
        QTest::newRow("empty colour stays empty") << Row{{"Cor", ""}} << "Cor" << "";
        QTest::newRow("empty Color taken") << Row{{"Color", ""}} << "Cor" << "";
    }
    void firstTexts()
    {
        QFETCH(Row, row);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(EntityFormRecord::value(row, field), expected);
    }

    void withCurrent_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        // The list is A "Alfa", B "Beta", A "Outro": repeats are kept.
        QTest::newRow("blank current") << "  " << "Nova" << "A:Alfa|B:Beta|A:Outro";
        QTest::newRow("present, any case") << "b" << "" << "A:Alfa|B:Beta|A:Outro";
        QTest::newRow("present, relabelled once") << " a " << " Primeiro " << "A:Primeiro|B:Beta|A:Outro";
        QTest::newRow("missing goes first") << " Z " << "" << "Z:Sem descrição|A:Alfa|B:Beta|A:Outro";
        QTest::newRow("missing with description") << "Z" << "Zeta" << "Z:Zeta|A:Alfa|B:Beta|A:Outro";
    }
    void withCurrent()
    {
        QFETCH(QString, current);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        const QList<LookupValue> list{{QStringLiteral("A"), QStringLiteral("Alfa")},
                                      {QStringLiteral("B"), QStringLiteral("Beta")},
                                      {QStringLiteral("A"), QStringLiteral("Outro")}};
        QStringList got;
        for (const LookupValue &item : EntityFormRecord::withCurrent(list, current, description)) {
            got << item.code + QLatin1Char(':') + item.label;
        }
        QCOMPARE(got.join(QLatin1Char('|')), expected);
    }

    void cells_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("column");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("password never shown") << 7 << 1 << Row{{"Password", "segredo"}} << "••••••••";
        QTest::newRow("True is Sim") << 2 << 8 << Row{{"Correspondencia", "True"}} << "Sim";
        QTest::newRow("0 is Não") << 2 << 8 << Row{{"Correspondencia", "0"}} << "Não";
        QTest::newRow("blank is Não") << 7 << 3 << Row{{"Activo", " "}} << "Não";
        QTest::newRow("first key with a value") << 8 << 4 << Row{{"Valor", " "}, {"Preco", "1.20"}} << "1.20";
    }
    void cells()
    {
        QFETCH(int, tab);
        QFETCH(int, column);
        QFETCH(Row, row);
        QFETCH(QString, expected);
        QCOMPARE(EntityFormTabs::cellText(row, EntityFormTabs::columns(tab).at(column)), expected);
    }

    void newRecordCreatesWithoutBlankFields()
    {
        auto dialog = openRow(entityNewRow(), true);
        waitForLists(dialog.get());
        QVERIFY(!line(dialog.get(), QStringLiteral("Entidade")));
        for (int tab = 1; tab <= 9; ++tab) {
            QVERIFY(!dialog->tabBar()->isTabEnabled(tab));
        }
        dialog->tabBar()->setCurrentIndex(3);
        QCOMPARE(dialog->selectedTab(), 0);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("entityFormMode"))->text(), QStringLiteral("Criar entidade"));
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("entityFormSave"));
        QCOMPARE(save->text(), QStringLiteral("Criar cliente"));
        // A supplier is created as a supplier.
        dialog->findChild<EntityFormFicha *>()->choose(QStringLiteral("Tipo_Entidade"), QStringLiteral("S"));
        QCOMPARE(save->text(), QStringLiteral("Criar fornecedor"));
        dialog->findChild<EntityFormFicha *>()->choose(QStringLiteral("Tipo_Entidade"), QStringLiteral("C"));
        QCOMPARE(save->text(), QStringLiteral("Criar cliente"));

        // The sentence under "Nome" fills room kept for it: the fields below stay put.
        QLineEdit *street = line(dialog.get(), QStringLiteral("Morada1"));
        const QPoint streetAt = street->mapTo(dialog.get(), QPoint(0, 0));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(hint(dialog.get(), QStringLiteral("Nome"))->text(), QStringLiteral("Obrigatório"));
        QVERIFY(line(dialog.get(), QStringLiteral("Nome"))->property("kivoInvalid").toBool());
        QCOMPARE(sent(QStringLiteral("Entity.Create")), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QCOMPARE(street->mapTo(dialog.get(), QPoint(0, 0)), streetAt);

        QTest::keyClicks(line(dialog.get(), QStringLiteral("Nome")), QStringLiteral("Rita & Filhos"));
        QTest::keyClicks(line(dialog.get(), QStringLiteral("Morada1")), QStringLiteral("Rua Nova 5"));
        QTest::keyClicks(line(dialog.get(), QStringLiteral("Localidade")), QStringLiteral("Braga"));
        QTest::keyClicks(line(dialog.get(), QStringLiteral("Codigo_Postal")), QStringLiteral("4700-001"));
        QTest::keyClicks(line(dialog.get(), QStringLiteral("Descricao_Postal")), QStringLiteral(" Braga "));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(sent(QStringLiteral("Entity.Create")), 1);
        const FakeBackend::Request request = m_fx->backend.requestsFor(QStringLiteral("Entity.Create")).constFirst();
        QCOMPARE(request.field(QStringLiteral("Query")), QStringLiteral("0"));
        QCOMPARE(entityRecordBlock(request),
                 QStringLiteral("<Nome>Rita &amp; Filhos</Nome><Pais>PT</Pais><Actividade>00</Actividade>"
                                "<Morada1>Rua Nova 5</Morada1><Localidade>Braga</Localidade>"
                                "<Codigo_Postal>4700-001</Codigo_Postal><Descricao_Postal>Braga</Descricao_Postal>"
                                "<Tipo_Entidade>C</Tipo_Entidade><Cor>Green</Cor><Name>Rita &amp; Filhos</Name>"
                                "<Country>PT</Country><Activity>00</Activity><Address>Rua Nova 5</Address>"
                                "<District>Braga</District><ZipCode>4700-001</ZipCode><Zip>Braga</Zip><Type>C</Type>"
                                "<Activo>1</Activo><Privado>0</Privado>"));
        QTRY_VERIFY(!dialog->isSaving());
    }

    void valueListsAreReadOneAfterAnother()
    {
        m_fx->hold();
        auto dialog = openRow(entityNewRow(), true);
        const QStringList order{"Lookup.Country",     "Lookup.Activity", "Lookup.EntityType", "Lookup.PriceType",
                                "Lookup.PaymentTerm", "Lookup.Vat",      "Lookup.EntityZone", "Lookup.State"};
        for (qsizetype i = 0; i < order.size(); ++i) {
            QTRY_COMPARE(m_fx->actions().size(), i + 1);
            QCOMPARE(m_fx->actions().constLast(), order.at(i));
            QCOMPARE(m_fx->backend.heldCount(), 1);
            QCOMPARE(dialog->lookupsLoading(), i < 7);
            m_fx->release();
        }
        // Empty replies: each list holds only its current value.
        QTRY_VERIFY(!dialog->lookupsLoading());
        QCOMPARE(dialog->ficha()->list(QStringLiteral("Actividade")),
                 (QList<LookupValue>{{QStringLiteral("00"), QStringLiteral("Sem descrição")}}));
        QCOMPARE(dialog->ficha()->list(QStringLiteral("Tipo_Entidade")),
                 (QList<LookupValue>{{QStringLiteral("C"), QStringLiteral("Sem descrição")}}));
    }

    void aFailingCountryListLeavesTheOthers()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.Country"),
                         [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("indisponível")); });
        auto dialog = open(QStringLiteral("C0001"));
        QVERIFY(dialog);
        waitForLists(dialog.get());
        QCOMPARE(dialog->ficha()->offered(QStringLiteral("Pais")),
                 (QList<LookupValue>{{QStringLiteral("PT"), QStringLiteral("Sem descrição")}}));
        QVERIFY(dialog->ficha()->list(QStringLiteral("Actividade")).size() > 1);
        QVERIFY(dialog->ficha()->list(QStringLiteral("Zona")).size() >= 4);
        QTRY_COMPARE(dialog->ficha()->list(QStringLiteral("Estado")).size(), 4);
    }

    void countryChoiceEmptiesStateAndCity()
    {
        auto dialog = open(QStringLiteral("E1001")); // Madrid, Spain
        QVERIFY(dialog);
        waitForLists(dialog.get());
        QTRY_VERIFY(sent(QStringLiteral("Lookup.City")) == 1);
        QVERIFY(!hint(dialog.get(), QStringLiteral("Estado"))->isVisible());
        choose(dialog.get(), QStringLiteral("Pais"), QStringLiteral("PT"));
        QTRY_COMPARE(dialog->ficha()->text(QStringLiteral("Pais")), QStringLiteral("PT"));
        QCOMPARE(dialog->ficha()->text(QStringLiteral("Estado")), QString());
        QCOMPARE(dialog->ficha()->text(QStringLiteral("Municipio")), QString());
        QTRY_COMPARE(m_fx->backend.requestsFor(QStringLiteral("Lookup.State")).constLast().field(QStringLiteral("Query")),
                     QStringLiteral("PT"));
        // The server keeps what a save leaves out: say so under the emptied fields.
        QVERIFY(hint(dialog.get(), QStringLiteral("Estado"))->isVisible());
        QCOMPARE(hint(dialog.get(), QStringLiteral("Municipio"))->text(),
                 QStringLiteral("Campo vazio: o servidor mantém o valor anterior."));
        QVERIFY(!hint(dialog.get(), QStringLiteral("Morada1"))->isVisible());
    }

    void brazilianFieldsAndAnEmptyColour()
    {
        Row row{{QStringLiteral("Entidade"), QStringLiteral("C0005")}, {QStringLiteral("Nome"), QStringLiteral("Diogo")},
                {QStringLiteral("Pais"), QStringLiteral(" br ")},      {QStringLiteral("IE"), QStringLiteral("110042")},
                {QStringLiteral("Cor"), QString()}};
        auto dialog = openRow(row, false);
        QVERIFY(line(dialog.get(), QStringLiteral("IE"))->isVisible());
        QVERIFY(line(dialog.get(), QStringLiteral("Numero_Estadual"))->isVisible());
        auto *colour = dialog->findChild<JqValueList *>(QStringLiteral("entityChoice-Cor"));
        QCOMPARE(colour->displayedText(), QStringLiteral("Verde"));
        const Row values = EntityFormRecord::values(dialog->ficha()->draft());
        QCOMPARE(values.value(QStringLiteral("Cor")), QString());
        QCOMPARE(values.value(QStringLiteral("IE")), QStringLiteral("110042"));

        auto portuguese = openRow(Row{{QStringLiteral("Pais"), QStringLiteral("PT")}, {QStringLiteral("IE"), QStringLiteral("9")}},
                                  false);
        QVERIFY(!line(portuguese.get(), QStringLiteral("IE"))->isVisible());
        QCOMPARE(EntityFormRecord::values(portuguese->ficha()->draft()).value(QStringLiteral("IE")), QStringLiteral("9"));
    }

    void saveOnAnotherTabLeavesTheCheckToTheSave()
    {
        auto dialog = open(QStringLiteral("C0001"));
        QVERIFY(dialog);
        line(dialog.get(), QStringLiteral("Nome"))->clear();
        dialog->selectTab(3);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("entityFormSave")), Qt::LeftButton);
        QTRY_COMPARE(SnackBar::currentText(dialog.get()), QStringLiteral("Indique o nome da entidade."));
        QCOMPARE(sent(QStringLiteral("Entity.Update")), 0);
        QVERIFY(!dialog->isSaving());
    }

    void aRefusedUpdateKeepsTheInput()
    {
        Row row{{QStringLiteral("Entidade"), QStringLiteral("C9999")}, {QStringLiteral("Nome"), QStringLiteral("Ninguém")},
                {QStringLiteral("Morada1"), QStringLiteral("Rua 1")},    {QStringLiteral("Localidade"), QStringLiteral("Porto")},
                {QStringLiteral("Codigo_Postal"), QStringLiteral("4000")}, {QStringLiteral("Descricao_Postal"), QStringLiteral("Porto")}};
        auto dialog = openRow(row, false);
        QTest::keyClicks(line(dialog.get(), QStringLiteral("Telefone")), QStringLiteral("220000000"));
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("entityFormSave"));
        QCOMPARE(save->text(), QStringLiteral("Alterar cliente"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(SnackBar::currentText(dialog.get()), QStringLiteral("A entidade C9999 não existe."));
        QTRY_VERIFY(save->isEnabled());
        QCOMPARE(line(dialog.get(), QStringLiteral("Telefone"))->text(), QStringLiteral("220000000"));
    }

    // After a save whose answer was lost, VOLTAR asks "Descartar as alterações?" only when
    // leaving loses something: not when the outbox keeps the write of what is on screen.
    void backAfterALostSaveAsksOnlyWhenSomethingWouldBeLost_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("typedAfter");
        QTest::addColumn<bool>("asks");
        QTest::newRow("kept") << true << QString() << false;
        QTest::newRow("kept, then typed on") << true << QStringLiteral("9") << true;
        QTest::newRow("not kept") << false << QString() << true;
    }
    void backAfterALostSaveAsksOnlyWhenSomethingWouldBeLost()
    {
        QFETCH(bool, kept);
        QFETCH(QString, typedAfter);
        QFETCH(bool, asks);
        WorkspaceEditorCallbacks lost = callbacks(true);
        // As the workspace answers a write whose reply was lost: kept in the outbox, or not.
        auto saves = std::make_shared<int>(0);
        lost.save = [kept, saves](Row) {
            ++*saves;
            return entitySaveUnanswered(kept);
        };
        int closed = 0;
        lost.close = [&closed] { ++closed; };
        EntityFormDialog dialog(entityNewRow(), true, lost);
        dialog.resize(1280, 900);
        dialog.show();
        waitForLists(&dialog);
        for (const auto &[field, text] : {std::pair{"Nome", "Cliente Perdido"}, std::pair{"Morada1", "Rua Nova 5"},
                                          std::pair{"Localidade", "Braga"}, std::pair{"Codigo_Postal", "4700-001"},
                                          std::pair{"Descricao_Postal", "Braga"}}) {
            QTest::keyClicks(line(&dialog, QString::fromLatin1(field)), QString::fromLatin1(text));
        }
        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("entityFormSave"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(*saves, 1);
        QTRY_VERIFY(!dialog.isSaving());
        // A kept save is said on the form for as long as it stays, not only by a fading snack bar.
        auto *keptLine = dialog.findChild<QLabel *>(QStringLiteral("entityFormKeptText"));
        QVERIFY(keptLine);
        QCOMPARE(keptLine->isVisible(), kept);
        QVERIFY(!kept || keptLine->text().contains(QStringLiteral("o cliente pode já ter ficado criado")));
        if (!typedAfter.isEmpty()) {
            QTest::keyClicks(line(&dialog, QStringLiteral("Telefone")), typedAfter);
        }
        auto *guard = UnsavedEditsGuard::around(save);
        QVERIFY(guard);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("entityFormBack")), Qt::LeftButton);
        if (asks) {
            QTRY_VERIFY(guard->question());
            QCOMPARE(closed, 0);
            guard->question()->findChild<QPushButton *>(QStringLiteral("unsavedEditsKeep"))->click();
        } else {
            QVERIFY(!guard->question());
            QCOMPARE(closed, 1);
        }
    }

    // The back end's "12.5" shows as the clerk writes it, and goes back as the back end reads it.
    void numbersShowTheDecimalCommaAndGoBackWithAPoint()
    {
        Row row{{QStringLiteral("Entidade"), QStringLiteral("C9999")}, {QStringLiteral("Nome"), QStringLiteral("Ninguém")},
                {QStringLiteral("Morada1"), QStringLiteral("Rua 1")},    {QStringLiteral("Localidade"), QStringLiteral("Porto")},
                {QStringLiteral("Codigo_Postal"), QStringLiteral("4000")}, {QStringLiteral("Descricao_Postal"), QStringLiteral("Porto")},
                {QStringLiteral("Desconto1"), QStringLiteral("12.5")},   {QStringLiteral("Limite_Credito"), QStringLiteral("1500.00")}};
        auto dialog = openRow(row, false);
        QCOMPARE(line(dialog.get(), QStringLiteral("Desconto1"))->text(), QStringLiteral("12,5"));
        QCOMPARE(line(dialog.get(), QStringLiteral("Limite_Credito"))->text(), QStringLiteral("1500,00"));
        QLineEdit *second = line(dialog.get(), QStringLiteral("Desconto2"));
        second->selectAll();
        QTest::keyClicks(second, QStringLiteral("2,25"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("entityFormSave")), Qt::LeftButton);
        QTRY_COMPARE(sent(QStringLiteral("Entity.Update")), 1);
        const QString block = entityRecordBlock(m_fx->backend.requestsFor(QStringLiteral("Entity.Update")).constFirst());
        for (const char *expected : {"<Desconto1>12.5</Desconto1>", "<Desconto2>2.25</Desconto2>",
                                     "<Limite_Credito>1500</Limite_Credito>"}) {
            QVERIFY2(block.contains(QString::fromLatin1(expected)), qPrintable(block));
        }
    }

    void privateNoticeAndEmptiedFieldNote()
    {
        auto dialog = open(QStringLiteral("C0001"));
        QVERIFY(dialog);
        SnackBar::show(dialog.get(), QStringLiteral("-"));
        auto *isPrivate = dialog->findChild<QCheckBox *>(QStringLiteral("entityPrivate"));
        isPrivate->click();
        QCOMPARE(SnackBar::currentText(dialog.get()), QStringLiteral("Permissões da entidade a implementar."));
        SnackBar::show(dialog.get(), QStringLiteral("-"));
        isPrivate->click();
        QCOMPARE(SnackBar::currentText(dialog.get()), QStringLiteral("-"));

        QVERIFY(!hint(dialog.get(), QStringLiteral("Telefone"))->isVisible());
        line(dialog.get(), QStringLiteral("Telefone"))->clear();
        QVERIFY(hint(dialog.get(), QStringLiteral("Telefone"))->isVisible());
        line(dialog.get(), QStringLiteral("Alias"))->setText(QStringLiteral("x"));
        line(dialog.get(), QStringLiteral("Alias"))->clear(); // had nothing when opened
        QVERIFY(!hint(dialog.get(), QStringLiteral("Alias"))->isVisible());

        auto fresh = openRow(entityNewRow(), true);
        line(fresh.get(), QStringLiteral("Nome"))->setText(QStringLiteral("x"));
        line(fresh.get(), QStringLiteral("Nome"))->clear();
        QVERIFY(!hint(fresh.get(), QStringLiteral("Nome"))->isVisible());
    }

    void aTabIsReadOnce()
    {
        auto dialog = open(QStringLiteral("C0001"));
        QVERIFY(dialog);
        waitForLists(dialog.get());
        m_fx->hold(QStringLiteral("Entity.BrandModel.Query"));
        dialog->tabBar()->setCurrentIndex(3);
        QTRY_COMPARE(sent(QStringLiteral("Entity.BrandModel.Query")), 1);
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Entity.BrandModel.Query")).constFirst().field(QStringLiteral("Query")),
                 QStringLiteral("C0001"));
        QVERIFY(dialog->tabLoading());
        dialog->tabBar()->setCurrentIndex(0);
        m_fx->stopHolding();
        m_fx->release({Row{{QStringLiteral("Marca_Modelo"), QStringLiteral("Lusa Pro 2")}}});
        QTRY_VERIFY(dialog->tabRows(3).has_value());
        dialog->tabBar()->setCurrentIndex(3);
        QCOMPARE(sent(QStringLiteral("Entity.BrandModel.Query")), 1);
        QCOMPARE(dialog->tabPanel()->model()->rowCount(), 1);
        QCOMPARE(dialog->tabPanel()->model()->index(0, 0).data().toString(), QStringLiteral("Lusa Pro 2"));
        QAbstractItemModelTester tester(dialog->tabPanel()->model());
    }

    void aFailedReadShowsOnItsTabAndReadsAgain()
    {
        auto failures = std::make_shared<int>(1);
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Related.Query"),
                         [failures, sample](const FakeBackend::Request &request) {
                             if ((*failures)-- > 0) {
                                 return FakeBackend::fault(QStringLiteral("Falha ao ler"));
                             }
                             return sample->handle(request);
                         });
        auto dialog = open(QStringLiteral("C0001"));
        QVERIFY(dialog);
        dialog->tabBar()->setCurrentIndex(4);
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("entityTabError"));
        QTRY_VERIFY(error->isVisible());
        QVERIFY(!error->text().isEmpty());
        QVERIFY(!dialog->tabPanel()->table()->isVisible());
        dialog->tabBar()->setCurrentIndex(5);
        QTRY_VERIFY(dialog->tabRows(5).has_value());
        QVERIFY(!error->isVisible());
        QCOMPARE(dialog->tabPanel()->model()->rowCount(), 2);
        dialog->tabBar()->setCurrentIndex(4);
        QTRY_VERIFY(dialog->tabRows(4).has_value());
        QCOMPARE(sent(QStringLiteral("Entity.Related.Query")), 2);
        QVERIFY(!error->isVisible());
        QCOMPARE(dialog->tabPanel()->model()->index(0, 0).data().toString(), QStringLiteral("Hotel Mar Azul S.A."));
    }

    void accessAddressesAndAWideTable()
    {
        auto dialog = open(QStringLiteral("C0001"));
        QVERIFY(dialog);
        dialog->tabBar()->setCurrentIndex(7);
        QTRY_VERIFY(dialog->tabRows(7).has_value());
        QCOMPARE(dialog->tabPanel()->model()->index(0, 1).data().toString(), QStringLiteral("••••••••"));
        QCOMPARE(dialog->tabPanel()->model()->index(0, 3).data().toString(), QStringLiteral("Sim"));

        dialog->tabBar()->setCurrentIndex(8);
        QTRY_VERIFY(dialog->tabRows(8).has_value());
        dialog->resize(900, 700);
        QTableView *table = dialog->tabPanel()->table();
        QTRY_VERIFY(table->horizontalHeader()->length() >= 1177);
        QTRY_VERIFY(table->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(table->columnWidth(9), 52);

        auto empty = open(QStringLiteral("C0002"));
        QVERIFY(empty);
        empty->tabBar()->setCurrentIndex(2);
        QTRY_VERIFY(empty->tabRows(2).has_value());
        auto *none = empty->findChild<QLabel *>(QStringLiteral("entityTabEmpty"));
        QVERIFY(none->isVisible());
        QCOMPARE(none->text(), QStringLiteral("Sem moradas."));
    }
};

QTEST_MAIN(TestEntityFormDialog)
#include "tst_entity_form_dialog.moc"
