// The service-order sheet's fields as a clerk meets them, against the sample back end
// in-process: a text past what a save keeps is refused beside its field and nothing is sent;
// the refusal never moves "Guardar", nor the page under it; a mended date loses its sentence;
// the secrets show masked until asked; each filled field keeps its label; the customer's fields
// look read-only.
#include "core/client/write_outbox.h"
#include "core/client/quenzor_service.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/field_sentence_line.h"
#include "repair/order/service_order_draft.h"
#include "repair/order/service_order_screen.h"
#include "repair/order/service_order_sheet.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "sample_backend.h"
#include "sample_sign_in.h"
#include "service_order_bench.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
struct SheetFieldsBench : ServiceOrderBench
{
    SheetFieldsBench()
    {
        screen = std::make_unique<ServiceOrderScreen>(service.get(), session, QStringLiteral("1003"), false,
                                                      [] {});
        screen->resize(1000, 1600); // the whole sheet and its buttons in view
        screen->show();
    }

    int saves() const
    {
        int count = 0;
        for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
            count += request.field(QStringLiteral("Operation")) == u"Order.Save" ? 1 : 0;
        }
        return count;
    }

    QLineEdit *edit(const QString &field) const { return screen->sheet()->edits.value(field); }
    QPushButton *save() const { return screen->findChild<QPushButton *>(QStringLiteral("serviceOrderSave")); }

};

// The colour in the middle of `field`'s ground, a little in from its left edge.
QRgb sheetFieldGround(QWidget *field)
{
    return field->grab().toImage().pixel(3, field->height() / 2);
}
} // namespace

class TstServiceOrderSheetFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void cleanup() { WriteOutbox::clearForTesting(); }

    void aTextPastWhatASaveKeepsIsRefusedAtItsField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sentence"); // empty: saved
        QTest::newRow("a 300-character model") << QStringLiteral("Modelo") << QString(300, u'm')
                                               << QStringLiteral("Escreva no máximo 250 caracteres (tem 300).");
        QTest::newRow("a 5,000-character type") << QStringLiteral("Tipo") << QString(5000, u't')
                                                << QStringLiteral("Escreva no máximo 250 caracteres (tem 5000).");
        QTest::newRow("a 51-digit IMEI") << QStringLiteral("IMEI") << QString(51, u'3')
                                         << QStringLiteral("Escreva no máximo 50 caracteres (tem 51).");
        QTest::newRow("a 26-character PIN") << QStringLiteral("PinSIM") << QString(26, u'9')
                                            << QStringLiteral("Escreva no máximo 25 caracteres (tem 26).");
        QTest::newRow("a 2,001-character description")
            << QStringLiteral("DescricaoCliente") << QString(2001, u'd')
            << QStringLiteral("Escreva no máximo 2000 caracteres (tem 2001).");
        QTest::newRow("a 250-character model") << QStringLiteral("Modelo") << QString(250, u'm') << QString();
    }

    void aTextPastWhatASaveKeepsIsRefusedAtItsField()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, sentence);
        SheetFieldsBench bench;
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        ServiceOrderSheet *sheet = bench.screen->sheet();
        QWidget *input = field == u"DescricaoCliente" ? static_cast<QWidget *>(sheet->description) : bench.edit(field);
        if (auto *plain = qobject_cast<QPlainTextEdit *>(input)) {
            plain->setPlainText(text);
        } else {
            bench.edit(field)->setText(text);
        }
        // Said as it is typed, beside the field.
        QCOMPARE(FieldSentence::of(input), sentence);
        const QPoint at = bench.save()->mapTo(bench.screen.get(), bench.save()->rect().center());
        QTest::mouseClick(bench.save(), Qt::LeftButton);
        if (sentence.isEmpty()) {
            QTRY_COMPARE(bench.screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
            QCOMPARE(bench.saves(), 1);
            return;
        }
        QCOMPARE(FieldSentence::of(input), sentence);
        // Said whole beside the field, not cut at its edge.
        auto *line = qobject_cast<FieldSentenceLine *>(FieldSentence::label(input));
        QVERIFY(line && line->isVisible());
        QVERIFY2(!line->isCut(), qPrintable(QString::number(line->width())));
        QVERIFY(input->hasFocus());
        QCOMPARE(bench.screen->errorText().value_or(QString()),
                 ServiceOrderDraft::label(field) + QStringLiteral(": ") + sentence + QStringLiteral(" Nada foi guardado."));
        QCOMPARE(bench.saves(), 0);
        // The sentence by the buttons took its own room: a second click lands on Guardar.
        QCOMPARE(bench.save()->mapTo(bench.screen.get(), bench.save()->rect().center()), at);
        QCOMPARE(bench.screen->childAt(at), static_cast<QWidget *>(bench.save()));
        // Mended, the field's sentence and the one by the buttons both go.
        if (auto *plain = qobject_cast<QPlainTextEdit *>(input)) {
            plain->setPlainText(text.left(10));
        } else {
            bench.edit(field)->setText(text.left(10));
        }
        QCOMPARE(FieldSentence::of(input), QString());
        QCOMPARE(bench.screen->errorText(), std::optional<QString>());
    }

    void aRefusalLeavesThePageWhereGuardarWasClicked_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("a 300-character model") << QStringLiteral("Modelo") << QString(300, u'm');
        QTest::newRow("a date that is none") << QStringLiteral("PrevisaoDiagnostico") << QStringLiteral("31/02/2026");
    }

    // The sheet taller than the window, scrolled to its foot: the refused field lies out of view.
    void aRefusalLeavesThePageWhereGuardarWasClicked()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        SheetFieldsBench bench;
        bench.screen->resize(1000, 500);
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QCoreApplication::processEvents(); // the page laid out as the clerk sees it, the busy bar gone
        auto *scroll = bench.screen->findChild<QScrollArea *>();
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QLineEdit *input = bench.edit(field);
        const QRect inView = scroll->viewport()->rect();
        QVERIFY(!inView.intersects(QRect(input->mapTo(scroll->viewport(), QPoint(0, 0)), input->size())));
        input->setText(text);
        const QPoint at = bench.save()->mapToGlobal(bench.save()->rect().center());
        const int scrolled = bar->value();

        QTest::mouseClick(bench.save(), Qt::LeftButton);
        QCOMPARE(bench.saves(), 0);
        QVERIFY(bench.screen->errorText().value_or(QString()).endsWith(QStringLiteral("Nada foi guardado.")));
        QCOMPARE(bench.screen->focusWidget(), static_cast<QWidget *>(input));
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(bench.save()->mapToGlobal(bench.save()->rect().center()), at);
        // A second click at the same spot lands on Guardar again.
        QCOMPARE(bench.screen->childAt(bench.screen->mapFromGlobal(at)), static_cast<QWidget *>(bench.save()));
    }

    void aMendedDiagnosisDateLosesItsSentence()
    {
        SheetFieldsBench bench;
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QLineEdit *date = bench.edit(QStringLiteral("PrevisaoDiagnostico"));
        const QPoint at = bench.save()->mapTo(bench.screen.get(), bench.save()->rect().center());
        date->setText(QStringLiteral("31/02/2026"));
        QTest::mouseClick(bench.save(), Qt::LeftButton);
        QLabel *sentence = bench.screen->sheet()->diagnosisError;
        QVERIFY(sentence->isVisibleTo(bench.screen.get()));
        QCOMPARE(bench.saves(), 0);
        QCOMPARE(bench.save()->mapTo(bench.screen.get(), bench.save()->rect().center()), at);

        QVERIFY(bench.screen->errorText().value_or(QString()).contains(QStringLiteral("data inválida")));

        date->setText(QStringLiteral("28/02/2026"));
        QVERIFY(!sentence->isVisibleTo(bench.screen.get()));
        // The line by the buttons said the same of the date: mended, it goes too, and its room stays.
        QCOMPARE(bench.screen->errorText(), std::optional<QString>());
        auto *buttonsLine = bench.screen->findChild<QLabel *>(QStringLiteral("serviceOrderButtonsMessage"));
        QVERIFY(!buttonsLine->isVisibleTo(bench.screen.get()) || buttonsLine->text().isEmpty());
        QCOMPARE(bench.save()->mapTo(bench.screen.get(), bench.save()->rect().center()), at);
        QTest::mouseClick(bench.save(), Qt::LeftButton);
        QTRY_COMPARE(bench.screen->noticeText().value_or(QString()), QStringLiteral("Ordem de Serviço guardada."));
        QCOMPARE(bench.saves(), 1);
    }

    void theSecretsShowMaskedUntilAskedFor_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("Senha") << QStringLiteral("Senha");
        QTest::newRow("Pin SIM") << QStringLiteral("PinSIM");
    }

    void theSecretsShowMaskedUntilAskedFor()
    {
        QFETCH(QString, field);
        SheetFieldsBench bench;
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        QLineEdit *secret = bench.edit(field);
        secret->setText(QStringLiteral("1234"));
        QCOMPARE(secret->echoMode(), QLineEdit::Password);
        QToolButton *reveal = bench.screen->sheet()->reveals.value(field);
        QVERIFY(reveal);
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(secret->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(secret->echoMode(), QLineEdit::Password);
        QCOMPARE(secret->text(), QStringLiteral("1234")); // what is saved is what was typed
    }

    // A save whose reply was lost is kept and goes again at the next opening: leaving the sheet
    // loses nothing, so nothing is asked; an edit after it is asked about again. A save that
    // carries the device's PIN is not kept on disk, so leaving it is still asked about.
    void aSaveKeptAfterALostReplyLeavesNothingToAskAbout_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("asked");
        QTest::newRow("kept") << QStringLiteral("Modelo") << QStringLiteral("Galaxy S9") << false;
        QTest::newRow("with the PIN, not kept") << QStringLiteral("PinSIM") << QStringLiteral("4444") << true;
    }
    void aSaveKeptAfterALostReplyLeavesNothingToAskAbout()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, asked);
        SheetFieldsBench bench;
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        bench.edit(field)->setText(value);
        SampleBackend *sample = &bench.backend.useSampleBackend();
        bench.backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [sample](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            reply.drop = request.field(QStringLiteral("Operation")) == u"Order.Save";
            return reply;
        });
        QTest::mouseClick(bench.save(), Qt::LeftButton);
        QTRY_VERIFY(bench.screen->errorText().has_value());
        QCOMPARE(bench.screen->hasUnsavedEdits(), asked);
        bench.edit(QStringLiteral("Marca"))->setText(QStringLiteral("Outra"));
        QVERIFY(bench.screen->hasUnsavedEdits());
    }

    void aFilledFieldKeepsItsLabelAndTheCustomersLookReadOnly()
    {
        SheetFieldsBench bench;
        QTRY_VERIFY_WITH_TIMEOUT(!bench.screen->isLoading(), 10000);
        for (const QString &field : {QStringLiteral("Nome"), QStringLiteral("Marca"), QStringLiteral("IMEI")}) {
            bench.edit(field)->setText(bench.edit(field)->text() + QStringLiteral("x"));
            auto *label = bench.screen->findChild<QLabel *>(QStringLiteral("serviceOrderLabel") + field);
            QVERIFY2(label && label->isVisibleTo(bench.screen.get()), qPrintable(field));
            QCOMPARE(label->text(), ServiceOrderDraft::label(field));
        }
        QLineEdit *name = bench.edit(QStringLiteral("Nome"));
        QLineEdit *brand = bench.edit(QStringLiteral("Marca"));
        QVERIFY(name->isReadOnly());
        QCOMPARE(name->focusPolicy(), Qt::NoFocus);
        QVERIFY(sheetFieldGround(name) != sheetFieldGround(brand));
    }
};

QTEST_MAIN(TstServiceOrderSheetFields)
#include "tst_service_order_sheet_fields.moc"
