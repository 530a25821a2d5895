// The service-order sheet against the sample back end in-process (scripted replies only for
// faults): loading an order, saving it and reading it back, kept saves and leaving the sheet.
// The tax-id search, the date picker and the print are its section
// service_order_screen_search_print.cpp.
#include "service_order_screen_test.h"

using namespace ServiceOrderScreenTest;

// Everything expected here is the sample back end's own order 1003; no reply is scripted and
// nothing is typed, so a failure points at the loading or at the sample data.
void TestServiceOrderScreen::aSampleOrderFillsTheSheet()
{
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    // Opening starts the read and returns before the answer is in, so the fields can only be
    // compared once loading has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    QVERIFY(!screen->errorText());
    QCOMPARE(bench.edit(QStringLiteral("Nome"))->text(), QStringLiteral("Ana Martins"));
    QCOMPARE(bench.edit(QStringLiteral("Modelo"))->text(), QStringLiteral("iPhone 13"));
    // Only the shape is checked, not the day: 01/02/2027 would pass, while the 2027-02-01 form
    // used in a save would not.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"))
                .match(bench.edit(QStringLiteral("DataAbertura"))->text())
                .hasMatch());
    QVERIFY(screen->sheet()->counter->isChecked());
    // The name is taken from the draft, not written out, so the test holds whatever company the
    // sample data carries. It has to be non-empty first, because a search for an empty text in the
    // header succeeds on any header.
    const QString company = screen->draft().values.value(QStringLiteral("NomeEmpresa"));
    QVERIFY(!company.isEmpty());
    QVERIFY(screen->sheet()->conditions->text().contains(QStringLiteral("2. A ") + company + QStringLiteral(" não se")));
    QVERIFY(screen->sheet()->header->plainText().contains(company));
    QCOMPARE(bench.sent(QStringLiteral("Order.Read")).size(), 1);
    QCOMPARE(bench.sent(QStringLiteral("Order.Read")).first().field(QStringLiteral("Reparacao")), QStringLiteral("1003"));
}

void TestServiceOrderScreen::rowsOfAnotherCompanyOrRepairAreNotFound_data()
{
    QTest::addColumn<QString>("repair");
    QTest::addColumn<QString>("company");
    // Each row gets one key wrong and leaves the other as the second row or the request has it, so
    // a screen that compared just the repair or just the company would let one of them through.
    QTest::newRow("other company") << "1003" << "y";
    QTest::newRow("other repair") << "1004" << "x";
}

void TestServiceOrderScreen::rowsOfAnotherCompanyOrRepairAreNotFound()
{
    QFETCH(QString, repair);
    QFETCH(QString, company);
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // Scripted only after the first load, so the sheet already holds Ana Martins when the foreign
    // row arrives. Operations other than the read still go to the sample back end.
    bench.backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [&](const FakeBackend::Request &request) {
        if (request.field(QStringLiteral("Operation")) != u"Order.Read") {
            return bench.backend.useSampleBackend().handle(request);
        }
        // The reply is a well-formed row, not a failure. Its name, "Outro", would show up in Nome
        // below if the screen filled the sheet before checking whose row it is.
        return FakeBackend::rows({{{QStringLiteral("Reparacao"), repair}, {QStringLiteral("Empresa"), company},
                                   {QStringLiteral("Nome"), QStringLiteral("Outro")}}});
    });
    // Awaiting the load itself runs it to its end, so no wait on isLoading is needed before the
    // checks. A refused row has to leave both the fields and the current repair as they were.
    awaitTask(screen->load(QStringLiteral("1003")));
    QCOMPARE(screen->errorText().value_or(QString()), (QStringLiteral("Ordem de Serviço não encontrada.")));
    QCOMPARE(bench.edit(QStringLiteral("Nome"))->text(), QStringLiteral("Ana Martins"));
    QCOMPARE(screen->repair(), QStringLiteral("1003"));
}

// Follows each value through its three forms: as typed, as sent in the request, and as shown by a
// sheet opened afresh.
void TestServiceOrderScreen::saveSendsTheFieldsAndTheyReadBack()
{
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // Day first and without leading zeros: 1/2/2027 must be sent as 2027-02-01 and come back as
    // 01/02/2027. Reading it month first would give 2027-01-02.
    bench.edit(QStringLiteral("PrevisaoDiagnostico"))->setText(QStringLiteral("1/2/2027"));
    bench.edit(QStringLiteral("IMEI"))->setText(QStringLiteral("356938035643809"));
    bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("4321"));
    // Setting the text from code works even on a read-only field. Nome belongs to the customer, so
    // this text must not survive the save: the reopened sheet shows Ana Martins again.
    bench.edit(QStringLiteral("Nome"))->setText(QStringLiteral("Não guardado"));
    // The sample order already has the counter ticked. Ticking the carrier must not clear it,
    // which is why both EntradaBalcao and EntradaTransportadora are expected as "1".
    QTest::mouseClick(screen->sheet()->carrier, Qt::LeftButton);
    // The two clicks land on dots 1 and 5, and the value joins the dots in the order clicked:
    // "1-5". The points depend on the widget's layout, so a change of its size or spacing can move
    // them off the dots.
    QTest::mouseClick(screen->sheet()->pattern, Qt::LeftButton, {}, QPoint(14, 14));
    QTest::mouseClick(screen->sheet()->pattern, Qt::LeftButton, {}, QPoint(47, 47));
    bench.click("serviceOrderSave");
    QTRY_COMPARE(screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
    const QList<FakeBackend::Request> saves = bench.sent(QStringLiteral("Order.Save"));
    QCOMPARE(saves.size(), 1);
    QStringList sent;
    for (const char *name : {"Reparacao", "PrevisaoDiagnostico", "IMEI", "EntradaBalcao", "EntradaTransportadora",
                             "PinSIM", "PadraoDesbloqueio", "CondicoesVersao"}) {
        sent.append(saves.first().field(QString::fromLatin1(name)));
    }
    // Same order as the names in the loop above. CondicoesVersao is not typed anywhere in this
    // test: the sheet adds it to the save by itself.
    QCOMPARE(sent, (QStringList{"1003", "2027-02-01", "356938035643809", "1", "1", "4321", "1-5", "ZKPM-2026-01"}));

    // A fresh opening reads the order again, so the checks below see what the back end stored and
    // not what the old widgets still held.
    ServiceOrderScreen *again = bench.open(QStringLiteral("1003"));

    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    QCOMPARE(bench.edit(QStringLiteral("PrevisaoDiagnostico"))->text(), QStringLiteral("01/02/2027"));
    QCOMPARE(bench.edit(QStringLiteral("PinSIM"))->text(), QStringLiteral("4321"));
    QCOMPARE(bench.edit(QStringLiteral("Nome"))->text(), QStringLiteral("Ana Martins"));
    QVERIFY(again->sheet()->carrier->isChecked());
    QCOMPARE(again->sheet()->pattern->value(), QStringLiteral("1-5"));
}

// The reply of a save is lost and the clerk corrects a field before saving again: the retry
// goes under the first id, and the sheet read afresh holds the correction.
void TestServiceOrderScreen::anEditedSaveAfterALostReplyHoldsTheEdit()
{
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("1111"));
    // The first save's reply is lost after the back end applied it, whatever else is read.
    SampleBackend *sample = &bench.backend.useSampleBackend();
    // The count is shared, so it stays one count however often the handler holding it is copied.
    auto saves = std::make_shared<int>(0);
    bench.backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [sample, saves](const FakeBackend::Request &request) {
        FakeBackend::Reply reply = sample->handle(request);
        // The order of the conditions matters: the count goes up only for a save, so reads in
        // between do not use up the lost reply. The first save makes it 1 and is dropped; the
        // second makes it 2 and is answered.
        reply.drop = request.field(QStringLiteral("Operation")) == u"Order.Save" && ++*saves == 1;
        return reply;
    });
    bench.click("serviceOrderSave");
    QTRY_VERIFY(screen->errorText().has_value());
    QVERIFY(!screen->isLoading());

    bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("2222"));
    bench.click("serviceOrderSave");
    QTRY_COMPARE(screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
    const QList<FakeBackend::Request> sent = bench.sent(QStringLiteral("Order.Save"));
    // At least two, not exactly two: the retry must go under the first id, and a further save may
    // follow it to carry the edit. What has to hold in the end is that 2222 is stored.
    QVERIFY(sent.size() >= 2);
    QCOMPARE(sent.at(1).comId, sent.at(0).comId);
    // At least 13 digits, a hyphen, then a number that does not start with zero: 1234567890123-1
    // fits, 1234567890123-0 and 1234567890123-01 do not. Each save sent is checked, not just the
    // first two.
    const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
    for (const FakeBackend::Request &save : sent) {
        QVERIFY2(form.match(save.comId).hasMatch(), qPrintable(save.comId));
    }

    bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // The notice alone would not prove the edit arrived, since the back end had already applied
    // 1111 under the same id. Only the value read back tells the two apart.
    QCOMPARE(bench.edit(QStringLiteral("PinSIM"))->text(), QStringLiteral("2222"));
}

// A save of the sheet left unanswered (applied with its reply lost, or never reached), maybe
// followed by another program's save of the sheet; the clerk leaves, or the program starts
// anew, and opens the sheet again. It is decided against the sheet as read: the sheet shows
// what is stored (the kept save only while nobody saved over it), the clerk is told, and
// "Guardar" says saved only of what the sheet then holds.
void TestServiceOrderScreen::aKeptSaveIsDecidedOnTheSheetReadAgain_data()
{
    QTest::addColumn<bool>("reached");
    QTest::addColumn<bool>("otherSave");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("imei");        // shown on reopening
    QTest::addColumn<QString>("accessories"); // shown on reopening
    QTest::addColumn<QString>("notice");      // how the sentence begins
    QTest::addColumn<bool>("good");           // said as good news, else as a refusal
    // These texts are typed again in the test body, for the lost save and for the other program's
    // save. Change them in both places or the rows compare against something never sent.
    const QString imei = QStringLiteral("356938035643809");
    const QString mine = QStringLiteral("Carregador e cabo");
    const QString theirs = QStringLiteral("Carregador e capa (outro balcao)");
    const QString done = QStringLiteral("A gravação desta folha que tinha ficado sem resposta ficou feita");
    const QString refused = QStringLiteral("Uma gravação desta folha ficou sem resposta e foi recusada");
    QTest::newRow("applied, reply lost") << true << false << false << imei << mine << done << true;
    QTest::newRow("applied, reply lost, restart") << true << false << true << imei << mine << done << true;
    // Its id is answered from the back end's store: applied once, and the later save stays.
    QTest::newRow("applied, then saved over") << true << true << false << imei << theirs << done << true;
    QTest::newRow("never reached") << false << false << false << imei << mine << done << true;
    // Nothing of the kept save may be stored here, so the IMEI stays empty. In the row "applied,
    // then saved over" the IMEI is the clerk's and the accessories are the other program's,
    // because that later save carries only the accessories.
    QTest::newRow("never reached, saved over since") << false << true << true << QString() << theirs << refused
                                                     << false;
}

void TestServiceOrderScreen::aKeptSaveIsDecidedOnTheSheetReadAgain()
{
    QFETCH(bool, reached);
    QFETCH(bool, otherSave);
    QFETCH(bool, restart);
    QFETCH(QString, imei);
    QFETCH(QString, accessories);
    QFETCH(QString, notice);
    QFETCH(bool, good);
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // A save that carries the password or the PIN is not kept on disk. With either field filled
    // there would be nothing to send again on reopening, and the test would no longer reach the
    // case it is about.
    bench.edit(QStringLiteral("Senha"))->clear();
    bench.edit(QStringLiteral("PinSIM"))->clear();
    bench.edit(QStringLiteral("IMEI"))->setText(QStringLiteral("356938035643809"));
    bench.edit(QStringLiteral("Acessorios"))->setText(QStringLiteral("Carregador e cabo"));
    SampleBackend *sample = &bench.backend.useSampleBackend();
    auto saves = std::make_shared<int>(0);
    bench.backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [sample, saves, reached](const FakeBackend::Request &request) {
        const bool first = request.field(QStringLiteral("Operation")) == u"Order.Save" && ++*saves == 1;
        // When the save is not to reach the back end, the sample never sees it and nothing is
        // stored. The reply is dropped either way, so the screen cannot tell the two cases apart.
        // Saves after the first are handled normally, the other program's included.
        FakeBackend::Reply reply = first && !reached ? FakeBackend::Reply{} : sample->handle(request);
        reply.drop = first;
        return reply;
    });
    bench.click("serviceOrderSave");
    QTRY_VERIFY(screen->errorText().has_value());
    // The clerk leaves the sheet. This is done only once the error is shown, so the lost save has
    // run its course; the old screen pointer must not be used again until the sheet is reopened
    // below.
    bench.screen.reset();
    if (otherSave) {
        // Sent straight through the service, without a screen, and with just the accessories
        // besides the repair. An IMEI stored earlier is therefore left alone.
        const Row theirs{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                         {QStringLiteral("Acessorios"), QStringLiteral("Carregador e capa (outro balcao)")}};
        QVERIFY(awaitTask(bench.service->kivo(bench.session, QStringLiteral("Order.Save"), theirs)).ok());
    }
    if (restart) {
        // Stands for the program starting anew: what the reopened sheet knows of the unanswered
        // save has to come from the outbox on disk.
        WriteOutbox::closeForTesting();
    }
    // The count differs by row, as it takes in the other program's save where there is one. With
    // only the lost save it is 1, then 2 after the reopening and 3 after "Guardar".
    const qsizetype before = bench.sent(QStringLiteral("Order.Save")).size();

    screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // Sent again exactly as it went, under its own id, and settled by that answer.
    QCOMPARE(bench.sent(QStringLiteral("Order.Save")).size(), before + 1);
    QCOMPARE(bench.sent(QStringLiteral("Order.Save")).last().comId, bench.sent(QStringLiteral("Order.Save")).first().comId);
    // Success is told as a notice and refusal as an error. Looking in the expected place only
    // makes the test fail when the right sentence is said in the wrong tone, since an absent text
    // cannot begin with the sentence.
    const std::optional<QString> said = good ? screen->noticeText() : screen->errorText();
    QVERIFY2(said.value_or(QString()).startsWith(notice), qPrintable(said.value_or(QString())));
    QCOMPARE(bench.edit(QStringLiteral("IMEI"))->text(), imei);
    QCOMPARE(bench.edit(QStringLiteral("Acessorios"))->text(), accessories);

    bench.click("serviceOrderSave");
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->errorText(), std::optional<QString>());
    QCOMPARE(screen->noticeText(), std::optional<QString>(QStringLiteral("Ordem de Serviço guardada.")));
    const QList<FakeBackend::Request> sent = bench.sent(QStringLiteral("Order.Save"));
    QCOMPARE(sent.size(), before + 2);
    // The kept save is settled, so this is a new save and needs its own id. Under the old one the
    // back end would answer from its store and not apply what the sheet now holds.
    QVERIFY(sent.last().comId != sent.first().comId);
    // "guardada" is true of what the sheet shows: the stored sheet reads the same.
    screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // No notice on the third opening: the outcome of the kept save is told once, and nothing is
    // left waiting to be sent.
    QCOMPARE(screen->noticeText(), std::optional<QString>());
    QCOMPARE(bench.edit(QStringLiteral("IMEI"))->text(), imei);
    QCOMPARE(bench.edit(QStringLiteral("Acessorios"))->text(), accessories);
}

// A save carrying the device's password or PIN whose reply was lost is not kept on disk: the
// outbox file holds neither, and the clerk reads that it was not kept.
void TestServiceOrderScreen::aLostSaveWithThePinIsNotKeptInClear()
{
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    bench.edit(QStringLiteral("Senha"))->setText(QStringLiteral("Segredo-7391"));
    bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("4826"));
    // The fault covers one save only, so the second click on "Guardar" further down gets its
    // answer.
    bench.backend.faultNext(QStringLiteral("KIVO.Order.Save"), FakeBackend::Fault::replyLost);
    bench.click("serviceOrderSave");
    QTRY_VERIFY(screen->errorText().has_value());
    QVERIFY2(screen->errorText()->contains(QStringLiteral("não ficam guardados no computador")),
             qPrintable(*screen->errorText()));
    // Closed before its files are read, so that they are looked at as the program would leave them
    // behind.
    WriteOutbox::closeForTesting();
    QByteArray stored;
    // SQLite can hold recent writes in the "-wal" file beside the database before moving them into
    // it, so looking at the main file alone could miss a secret. After a clean close that file may
    // be gone, hence the check that it opens.
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        QFile file(WriteOutbox::filePath() + suffix);
        if (file.open(QIODevice::ReadOnly)) {
            stored += file.readAll();
        }
    }
    QVERIFY(!stored.contains("Segredo-7391"));
    QVERIFY(!stored.contains("4826"));

    // Still open, the sheet sends it again as it went, under its id.
    bench.click("serviceOrderSave");
    QTRY_COMPARE(screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
    const QList<FakeBackend::Request> sent = bench.sent(QStringLiteral("Order.Save"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).comId, sent.at(0).comId);
}

void TestServiceOrderScreen::whatTheSheetShowsIsKeptOrReadOnly()
{
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // These describe the order and its customer and are only shown here; the name of the field is
    // the failure message, so a broken one can be told from the others.
    for (const char *name : {"NumeroOrdem", "DataAbertura", "Nome", "Morada", "Contacto", "Email"}) {
        QVERIFY2(bench.edit(QString::fromLatin1(name))->isReadOnly(), name);
    }
    const QList<std::pair<QString, QString>> typed{
        {QStringLiteral("Tipo"), QStringLiteral("Smartphone")},   {QStringLiteral("Marca"), QStringLiteral("Apple Inc.")},
        {QStringLiteral("Modelo"), QStringLiteral("iPhone 13 mini")}, {QStringLiteral("NumeroSerie"), QStringLiteral("SN-77")},
        {QStringLiteral("Senha"), QStringLiteral("0000")},          {QStringLiteral("Acessorios"), QStringLiteral("Capa")},
        {QStringLiteral("EstadoGeral"), QStringLiteral("Riscos no ecrã")}};
    for (const auto &[field, text] : typed) {
        // Checked before the text is set, because setting it from code would succeed on a
        // read-only field too and hide that the clerk cannot type there.
        QVERIFY2(!bench.edit(field)->isReadOnly(), qPrintable(field));
        bench.edit(field)->setText(text);
    }
    screen->sheet()->description->setPlainText(QStringLiteral("Não carrega."));
    QVERIFY(screen->hasUnsavedEdits());
    bench.click("serviceOrderSave");
    QTRY_COMPARE(screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
    // A finished save becomes the new baseline: the same texts that counted as edits a moment ago
    // no longer do.
    QVERIFY(!screen->hasUnsavedEdits());
    // Said beside the button that saved, not above the sheet out of view.
    auto *besideButtons = screen->findChild<QLabel *>(QStringLiteral("serviceOrderButtonsMessage"));
    QVERIFY(besideButtons->isVisibleTo(screen));
    QCOMPARE(besideButtons->text(), QStringLiteral("Ordem de Serviço guardada."));
    // A new edit makes "guardada" untrue: it goes.
    bench.edit(QStringLiteral("Marca"))->setText(QStringLiteral("Apple"));
    QVERIFY(!screen->noticeText().has_value());
    QVERIFY(!besideButtons->isVisibleTo(screen));

    bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    for (const auto &[field, text] : typed) {
        // Marca was changed to "Apple" after the save and never saved, so it is compared on its
        // own below with the "Apple Inc." that was.
        if (field != u"Marca") {
            QCOMPARE(bench.edit(field)->text(), text);
        }
    }
    QCOMPARE(bench.edit(QStringLiteral("Marca"))->text(), QStringLiteral("Apple Inc."));
    QCOMPARE(bench.screen->sheet()->description->toPlainText(), QStringLiteral("Não carrega."));
}

void TestServiceOrderScreen::leavingWithUnsavedEditsAsksFirst()
{
    OrderBench bench;
    bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    bench.click("serviceOrderBack");
    QTRY_COMPARE(bench.backs, 1); // nothing edited: no question
    bench.edit(QStringLiteral("Marca"))->setText(QStringLiteral("Outra"));
    bench.click("serviceOrderBack");
    // Gives a wrong departure the chance to happen before the count is read; without it the check
    // could pass simply because nothing had run yet. The count stays at the 1 from the first,
    // unedited leave.
    QCoreApplication::processEvents();
    QCOMPARE(bench.backs, 1); // asked, not left
}

void TestServiceOrderScreen::everyWayOutAsksTheEditorsQuestion_data()
{
    // For the first two rows this is the object name of the button to click. "escape" and "found"
    // are no object names: the test body picks them out and acts on them in its own way.
    QTest::addColumn<QString>("way");
    QTest::newRow("Voltar ao KIVO") << QStringLiteral("serviceOrderBack");
    QTest::newRow("the back arrow") << QStringLiteral("posPageBack");
    QTest::newRow("Esc") << QStringLiteral("escape");
    QTest::newRow("another repair found") << QStringLiteral("found");
}

// Each way out is tried twice on the same edit, first answered with keep and then with discard, so
// a guard that asks only once is caught.
void TestServiceOrderScreen::everyWayOutAsksTheEditorsQuestion()
{
    QFETCH(QString, way);
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    int closes = 0;
    screen->setOnClose([&closes] { ++closes; });
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
    QListWidget *found = screen->sheet()->found;
    // The list is filled before the edit is made, so that the click on a result is the only thing
    // left to do when it is time to leave.
    if (way == u"found") {
        bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("123456789"));
        bench.click("serviceOrderSearch");
        QTRY_COMPARE(found->count(), 2);
    }
    // Puts the ways of leaving into one number: going back, closing, or showing another repair. It
    // is 0 while the sheet is still there and must become exactly 1, so a departure reported twice
    // fails as well.
    const auto left = [&] { return bench.backs + closes + (screen->repair() != u"1003" ? 1 : 0); };
    const auto leave = [&] {
        if (way == u"escape") {
            QTest::keyClick(bench.edit(QStringLiteral("Marca")), Qt::Key_Escape);
        } else if (way == u"found") {
            // The rows of a list widget are drawn on its viewport and take their clicks there, and
            // visualItemRect gives its place in those same coordinates. The first result must be a
            // repair other than 1003, or picking it would not count as leaving.
            QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->visualItemRect(found->item(0)).center());
        } else {
            QTest::mouseClick(screen->findChild<QAbstractButton *>(way), Qt::LeftButton);
        }
    };
    // The question may appear a little after the attempt to leave, so it is waited for. Its text
    // is compared each time, so all four ways must ask in the same words.
    const auto answer = [screen](const char *button) {
        QTRY_VERIFY(screen->guard()->question());
        QCOMPARE(screen->guard()->question()->text(), UnsavedEditsGuard::questionText);
        screen->guard()->question()->findChild<QPushButton *>(QLatin1String(button))->click();
    };
    bench.edit(QStringLiteral("Marca"))->setText(QStringLiteral("Outra"));
    QVERIFY(screen->hasUnsavedEdits());

    leave();
    answer("unsavedEditsKeep");
    QCoreApplication::processEvents();
    QCOMPARE(left(), 0);
    QCOMPARE(bench.edit(QStringLiteral("Marca"))->text(), QStringLiteral("Outra"));
    QVERIFY(screen->hasUnsavedEdits());

    // Keeping the edits must leave the guard armed: the same attempt asks again, and only the
    // discard lets it through.
    leave();
    answer("unsavedEditsDiscard");
    QTRY_COMPARE(left(), 1);
    // Picking another repair starts a load of its own; the edits can be judged only after it has
    // ended.
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(!screen->hasUnsavedEdits()); // given up: nothing left to ask about
    QVERIFY(bench.sent(QStringLiteral("Order.Save")).isEmpty());
}

void TestServiceOrderScreen::saveRefusesABadDateAndAMissingRepair()
{
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // The form a save sends is not one the field accepts: it wants the day first. The refusal
    // happens within the click, before any request, so nothing is waited for.
    bench.edit(QStringLiteral("PrevisaoDiagnostico"))->setText(QStringLiteral("2026-12-31"));
    bench.click("serviceOrderSave");
    QVERIFY(screen->sheet()->diagnosisError->isVisibleTo(screen));
    QCOMPARE(bench.sent(QStringLiteral("Order.Save")).size(), 0);

    // With no repair there is no order to save to. The click must end in a sentence for the clerk
    // and not in a request with an empty key.
    ServiceOrderScreen *empty = bench.open(QString());

    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    bench.click("serviceOrderSave");
    QCOMPARE(empty->errorText().value_or(QString()), (QStringLiteral("Abra uma reparação antes de guardar a Ordem de Serviço.")));
    QCOMPARE(bench.sent(QStringLiteral("Order.Save")).size(), 0);
    // The one read belongs to the first opening of 1003; opening the sheet without a repair asks
    // the back end for nothing.
    QCOMPARE(bench.sent(QStringLiteral("Order.Read")).size(), 1);
}

QTEST_MAIN(TestServiceOrderScreen)
