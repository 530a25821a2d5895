// The service-order sheet, continued: the tax-id search, the date picker and the print handed to
// the print dialog as a one-page A4 PDF whose fields are labelled and secrets masked.
#include "service_order_screen_test.h"

using namespace ServiceOrderScreenTest;

// Walks the three outcomes of one search: several orders fill the list, none gives a notice, and a
// single one opens without a tap. The typed " 123.456-789 " has to find the same customer as
// 123456789, so blanks, dots and dashes must not count.
void TestServiceOrderScreen::searchByTaxId()
{
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QString());
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral(" 123.456-789 "));
    bench.click("serviceOrderSearch");
    // This wait holds the checks back only if loading has begun by the time click() returns.
    QTRY_VERIFY(!screen->isLoading());
    // Highest number first, although nothing in the test sorts the keys: the order comes from the
    // screen.
    QCOMPARE(orderFoundKeys(*screen), (QStringList{"1011", "1003"}));
    QCOMPARE(screen->sheet()->found->count(), 2);
    QVERIFY(screen->sheet()->found->item(0)->text().startsWith(QStringLiteral("#1011  ")));
    // The orders are asked for by customer code, so the tax id has been turned into C0001 before
    // the first Query goes out.
    QCOMPARE(bench.sent(QStringLiteral("Query")).first().field(QStringLiteral("Entidade")), QStringLiteral("C0001"));

    // A tap on a line opens that order and clears the list.
    QListWidget *found = screen->sheet()->found;
    // The click goes to the viewport because a scrolling list takes its mouse events there, and
    // visualItemRect() is in viewport coordinates. Item 1 is the second line, order 1003.
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->visualItemRect(found->item(1)).center());
    // The number is awaited first and the end of loading after it, so the empty results are
    // checked on the opened order and not in between.
    QTRY_COMPARE(screen->repair(), QStringLiteral("1003"));
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(screen->results().isEmpty());

    bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("12"));
    bench.click("serviceOrderSearch");
    QTRY_VERIFY(!screen->isLoading());
    // value_or() turns a missing notice into an empty text, so its absence fails as a readable
    // comparison.
    QCOMPARE(screen->noticeText().value_or(QString()), (QStringLiteral("Nenhuma reparação encontrada para este NIF.")));

    // This tax id has one order, 1006. It opens by itself, so no line is clicked here and the
    // results stay empty.
    bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("245678901"));
    bench.click("serviceOrderSearch");
    QTRY_COMPARE(screen->repair(), QStringLiteral("1006"));
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(bench.edit(QStringLiteral("Nome"))->text(), QStringLiteral("Diogo Ferreira"));
    QVERIFY(screen->results().isEmpty());
}

// Checks that the limit of twenty is applied to the orders of both customers together, not to each
// customer apart. The rows go straight into the back end's database, before the sheet opens and
// searches.
void TestServiceOrderScreen::aLongSearchListsTheTwentyHighest()
{
    OrderBench bench;
    // A second customer record with Ana Martins's tax id, and 23 more repairs over both.
    QSqlQuery insert(bench.backend.useSampleBackend().database());
    QVERIFY(insert.exec(QStringLiteral(
        "INSERT INTO entities (company, code, name, tax_id, address, postal_code, city, country, email, phone, record) "
        "VALUES ('x', 'C0900', 'Ana Martins (loja)', '123456789', '', '', '', 'PT', '', '', '{}')")));
    QStringList numbers;
    // Adds 2001 to 2023, all above the sample's 1003 and 1011, so the expected twenty come from
    // these rows alone.
    for (int number = 2001; number <= 2023; ++number) {
        QVERIFY(insert.prepare(QStringLiteral(
            "INSERT INTO kivo_repairs (company, number, entity, equipment, brand, model, serial, state, started_at, "
            "due_on, record) VALUES ('x', ?, ?, 'Portátil', 'Lenovo', 'T14', '', 'ENT', '2026-01-05', '2026-01-09', '{}')")));
        insert.addBindValue(number);
        // Odd numbers go to C0900 and even ones to C0001. Interleaved like this, a list that
        // merely put one customer's orders after the other's would come out in the wrong order.
        insert.addBindValue(number % 2 ? QStringLiteral("C0900") : QStringLiteral("C0001"));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        // Prepending leaves the numbers highest first, 2023 down to 2001, as the screen is to list
        // them.
        numbers.prepend(QString::number(number));
    }
    ServiceOrderScreen *screen = bench.open(QString());
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("123456789"));
    bench.click("serviceOrderSearch");
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
    QVERIFY(!screen->errorText());
    // The first twenty run from 2023 down to 2004. Orders 2003, 2002 and 2001 fall off the end,
    // and so do 1011 and 1003.
    QCOMPARE(orderFoundKeys(*screen), numbers.mid(0, 20));
    QCOMPARE(screen->sheet()->found->count(), 20);
    QStringList searched;
    for (const FakeBackend::Request &request : bench.sent(QStringLiteral("Query"))) {
        searched.append(request.field(QStringLiteral("Entidade")));
    }
    // Sorted because the test does not care which customer is asked about first, only that each
    // gets exactly one Query.
    searched.sort();
    QCOMPARE(searched, (QStringList{"C0001", "C0900"}));
}

void TestServiceOrderScreen::theCalendarButtonPicksADate()
{
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    QLineEdit *field = bench.edit(QStringLiteral("PrevisaoDiagnostico"));
    // The picker must start from what stands in the field, so a date is typed that differs from
    // today and from its limits.
    field->setText(QStringLiteral("15/03/2027"));
    QToolButton *calendar = screen->sheet()->calendars.value(QStringLiteral("PrevisaoDiagnostico"));

    QTest::mouseClick(calendar, Qt::LeftButton);
    DatePickDialog *dialog = nullptr;
    // The search is part of the retried condition: the pointer is set anew on each try until the
    // dialog exists and is visible.
    QTRY_VERIFY((dialog = screen->findChild<DatePickDialog *>()) != nullptr && dialog->isVisible());
    QCOMPARE(dialog->calendar()->selectedDate(), QDate(2027, 3, 15));
    QCOMPARE(dialog->calendar()->minimumDate(), QDate(1900, 1, 1));
    QCOMPARE(dialog->calendar()->maximumDate(), QDate(2200, 1, 1));
    // Selecting a day only moves the calendar. The field takes the date through the OK button, day
    // first: 2 April 2027 becomes 02/04/2027.
    dialog->calendar()->setSelectedDate(QDate(2027, 4, 2));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("datePickOk")), Qt::LeftButton);
    QTRY_COMPARE(field->text(), QStringLiteral("02/04/2027"));
    // The draft is checked beside the field, since a date put in the widget alone would not have
    // reached the order's data.
    QCOMPARE(screen->draft().text(QStringLiteral("PrevisaoDiagnostico")), QStringLiteral("02/04/2027"));
    // The first dialog must be gone before the button is used again, or findChild() below could
    // return the old one.
    QTRY_VERIFY(screen->findChild<DatePickDialog *>() == nullptr);

    // Cancelled, the field keeps its date.
    QTest::mouseClick(calendar, Qt::LeftButton);
    QTRY_VERIFY((dialog = screen->findChild<DatePickDialog *>()) != nullptr && dialog->isVisible());
    dialog->calendar()->setSelectedDate(QDate(2027, 5, 9));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("datePickCancel")), Qt::LeftButton);
    QTRY_VERIFY(screen->findChild<DatePickDialog *>() == nullptr);
    QCOMPARE(field->text(), QStringLiteral("02/04/2027"));
}

// A sheet without a repair number has to print too, and its file name then carries "ficha" where
// the number would stand.
void TestServiceOrderScreen::printHandsOneA4PageToTheDialog_data()
{
    QTest::addColumn<QString>("repair");
    QTest::addColumn<QString>("name");
    QTest::newRow("repair") << "1003" << "Ordem-Servico-1003.pdf";
    QTest::newRow("blank sheet") << "" << "Ordem-Servico-ficha.pdf";
}

void TestServiceOrderScreen::printHandsOneA4PageToTheDialog()
{
    QFETCH(QString, repair);
    QFETCH(QString, name);
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(repair);
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // The sheet is waited for on screen before the print is asked for.
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    bench.click("serviceOrderPrint");
    // The PDF reaching the plug-in and the end of the printing state are two separate moments, so
    // each has its own wait.
    QTRY_COMPARE(bench.plugins.printing->printed.size(), 1);
    QTRY_VERIFY(!screen->isPrinting());
    QCOMPARE(bench.plugins.printing->jobNames, QStringList{name});
    QVERIFY(screen->sheet()->search->isVisibleTo(screen)); // back after the print

    QBuffer buffer;
    // The buffer is declared before the document that reads from it, so it is destroyed after it.
    // Keep that order.
    buffer.setData(bench.plugins.printing->printed.first());
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QCOMPARE(document.status(), QPdfDocument::Status::Ready);
    QCOMPARE(document.pageCount(), 1);
    const QSizeF points = document.pagePointSize(0);
    // A4 is 210 x 297 mm, which at 72 points to the inch gives 595.28 x 841.89. Half a point is
    // allowed for rounding.
    QVERIFY2(qAbs(points.width() - 595.28) <= 0.5 && qAbs(points.height() - 841.89) <= 0.5,
             qPrintable(QStringLiteral("%1 x %2").arg(points.width()).arg(points.height())));
}

void TestServiceOrderScreen::theCaptureLeavesOutTheControls()
{
    OrderBench bench;
    auto watching = std::make_shared<OrderWatchingPrinting>();
    // The bench installed its own plug-ins when it was built, so a replaced one needs install()
    // again, and before the sheet opens.
    bench.plugins.printing = watching;
    bench.plugins.install();
    ServiceOrderScreen *screen = bench.open(QString());
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // Until the screen is set the watcher notes nothing, so this has to come before the print.
    watching->screen = screen;
    bench.edit(QStringLiteral("NIF"))->setText(QStringLiteral("123456789"));
    bench.click("serviceOrderSearch");
    // The search is made so that the result list is really showing. Were it hidden from the start,
    // its absence during the print would prove nothing.
    QTRY_COMPARE(screen->results().size(), 2);
    QVERIFY(screen->sheet()->found->isVisibleTo(screen));
    bench.click("serviceOrderPrint");
    QTRY_COMPARE(watching->printed.size(), 1);
    // What the print saw, the sheet just drawn into the image.
    QCOMPARE(watching->shownWhilePrinting, QStringList());
    QTRY_VERIFY(!screen->isPrinting());
    // Hiding is only for the capture: the list and its results are back once the print ends.
    QVERIFY(screen->sheet()->found->isVisibleTo(screen));
}

void TestServiceOrderScreen::aFailedPrintGivesTheGenericError()
{
    OrderBench bench;
    bench.plugins.printing = std::make_shared<OrderFailingPrinting>();
    bench.plugins.install();
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    // print() is awaited directly and not clicked, so the checks run once the whole task has
    // ended. The plug-in's own message must not show, only the sheet's general one, and the
    // printing state must be left after a failure too.
    awaitTask(screen->print());
    QCOMPARE(screen->errorText().value_or(QString()), (QStringLiteral("Não foi possível concluir a operação da Ordem de Serviço.")));
    QVERIFY(!screen->isPrinting());
}

void TestServiceOrderScreen::thePrintedSheetLabelsEveryFieldAndMasksSecrets()
{
    OrderBench bench;
    ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
    bench.edit(QStringLiteral("Senha"))->setText(QStringLiteral("abc123"));
    bench.edit(QStringLiteral("PinSIM"))->setText(QStringLiteral("4321"));
    // The pattern is given by emitting the signal the drawing widget would send, which spares the
    // test the mouse strokes.
    Q_EMIT screen->sheet()->pattern->changed(QStringLiteral("1,5,9,6"));
    awaitTask(screen->print());
    QCOMPARE(bench.plugins.printing->printed.size(), 1);

    // Words as they stand on the page, one blank between them, whatever the columns.
    const QString text = pdfToText(bench.plugins.printing->printed.first()).simplified();
    for (const QString &label : {QStringLiteral("Nº Ordem"), QStringLiteral("Data de Abertura"), QStringLiteral("NIF"),
                                 QStringLiteral("Nome"), QStringLiteral("Morada"), QStringLiteral("Contacto"),
                                 QStringLiteral("Marca"), QStringLiteral("Modelo"), QStringLiteral("Nº Série"),
                                 QStringLiteral("IMEI"), QStringLiteral("Senha"), QStringLiteral("Pin SIM"),
                                 QStringLiteral("Padrão de Desbloqueio"), QStringLiteral("Acessórios"),
                                 QStringLiteral("Estado Geral"), QStringLiteral("Entrada"),
                                 QStringLiteral("DESCRIÇÃO DO CLIENTE"), QStringLiteral("CONDIÇÕES GERAIS"),
                                 QStringLiteral("ASSINATURA CLIENTE")}) {
        QVERIFY2(text.contains(label), qPrintable(label + QStringLiteral(" in: ") + text));
    }
    // Values print as text, each on its label's line.
    for (const QString &labelled : {QStringLiteral("Nome Ana Martins"), QStringLiteral("Modelo iPhone 13"),
                                    QStringLiteral("Entrada Balcão"), QStringLiteral("Senha ••••"),
                                    QStringLiteral("Pin SIM ••••"), QStringLiteral("Padrão de Desbloqueio ••••")}) {
        QVERIFY2(text.contains(labelled), qPrintable(labelled + QStringLiteral(" in: ") + text));
    }
    // The customer takes the sheet home: no secret on it.
    QVERIFY(!text.contains(QStringLiteral("abc123")));
    QVERIFY(!text.contains(QStringLiteral("4321")));
    QVERIFY(!text.contains(QStringLiteral("1,5,9,6")));
    // One mask each for the password, the PIN and the pattern. All are four dots long, though the
    // password typed has six characters, so the mask does not give the length away.
    QCOMPARE(text.count(QStringLiteral("••••")), 3);
}
