// The e-mail flow of a document page, driven alone against a page double: the recipient
// dialog as an operator uses it, the sending to a real SMTP sink, and what the page shows.
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "pos/documents/email/pos_email_candidate_delegate.h"
#include "pos/documents/email/pos_email_flow.h"
#include "pos/documents/email/pos_email_page.h"
#include "pos/documents/email/pos_email_recipient_dialog.h"
#include "pos/documents/email/pos_email_suggestion_service.h"
#include "pos/documents/email/smtp_mailer.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"
#include "smtp_test_sink.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Stands in for a document page: a real widget that the navigator can show and delete, and at the
// same time the interface the flow talks to. It records what the flow asks of it, and its public
// fields let a test choose the language or make the PDF fail.
class FakeEmailPage : public QLabel, public PosEmailPage
{
public:
    FakeEmailPage() : QLabel(QStringLiteral("documento")) {}

    QWidget *emailPageWidget() override { return this; }
    QCoro::Task<QByteArray> buildEmailPdf() override
    {
        // Counted before the failure, so the number is of attempts and not of finished PDFs.
        ++pdfBuilds;
        if (failPdf) {
            // The co_return below makes this function a coroutine, so the exception is kept in the
            // task and reaches the flow where it awaits the PDF, not where it calls this method.
            throw std::runtime_error("PDF sem tipo de letra");
        }
        co_return QByteArrayLiteral("%PDF-1.4\n%%EOF\n");
    }
    QString emailPdfFileName() const override { return QStringLiteral("pos_FS_A_7.pdf"); }
    PosDocumentLanguage emailSecondLanguage() const override { return language; }
    void setEmailSending(bool sending) override { sendingChanges.append(sending); }

    PosDocumentLanguage language;
    bool failPdf = false;
    int pdfBuilds = 0;
    // Holds each change in order. A sending that has ended, well or badly, leaves {true, false}; a
    // flow that stopped before sending leaves it empty.
    QList<bool> sendingChanges;
};

// Shared between the test and watchFlow(), so the flag still exists if a test returns early while
// the flow is running.
struct FlowWatch
{
    bool done = false;
};

// Sets the flag only when the flow returns normally. If an exception escaped from the flow, `done`
// would stay false and the waiting test would time out. Both parameters are taken by value so that
// they live in the coroutine frame.
QCoro::Task<void> watchFlow(QCoro::Task<void> task, std::shared_ptr<FlowWatch> watch)
{
    co_await std::move(task);
    watch->done = true;
}

// The flow opens the dialog itself and hands out no pointer, so it is looked up among all widgets.
// The visibility check skips a dialog that is already closed but not yet deleted.
PosEmailRecipientDialog *openRecipientDialog()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *dialog = qobject_cast<PosEmailRecipientDialog *>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Reads the selection as the list shows it, one flag per candidate from top to bottom: {true,
// false} means that the first of two is marked. The dialog must not be null.
QList<bool> marks(PosEmailRecipientDialog *dialog)
{
    QList<bool> out;
    const auto *list = dialog->findChild<QListView *>(QStringLiteral("email-recipient-candidates"));
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        out.append(list->model()->index(row, 0).data(PosEmailCandidateDelegate::SelectedRole).toBool());
    }
    return out;
}

} // namespace

// Each test starts the flow with start() and then acts as the operator while the event loop runs.
// Because the flow is asynchronous, tests wait with QTRY_VERIFY for the dialog and for `done`
// before they look at the page, the back end or the sink.
class TestPosEmailFlow : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    // The page belongs to the widgets that show it. QPointer turns null when it is deleted, which
    // the last test relies on to know that the page is gone.
    QPointer<FakeEmailPage> m_page;
    std::unique_ptr<SmtpSink> m_sink;

    GlobalData data() const
    {
        GlobalData d;
        d.empresa = QStringLiteral("x");
        d.sessao = m_backend->sampleSession();
        // This address matters: the dialog offers the user as the first candidate and fills the
        // field with it.
        d.utilizador = QStringLiteral("caixa@loja.example");
        d.lingua = QStringLiteral("PT");
        d.apiUrl = m_backend->url().toString();
        return d;
    }

    // The default id is one the flow accepts. The VAT number is also the key under which addresses
    // used for this customer are remembered.
    static PosInvoice invoice(const QString &internalId = QStringLiteral("88"))
    {
        PosInvoice i;
        i.internalId = internalId;
        i.customer.vat = QStringLiteral("987654321"); // no entity in the sample data
        return i;
    }

    std::shared_ptr<FlowWatch> start(GlobalData d, PosInvoice i)
    {
        auto watch = std::make_shared<FlowWatch>();
        // The returned task is dropped on purpose. A QCoro task starts at once and goes on without
        // its handle, so the flow runs while the test works the dialog, and `watch` reports its
        // end.
        watchFlow(PosEmailFlow::sendPdfByEmail(m_page, std::move(d), std::move(i)), watch);
        return watch;
    }

    QString snack() const { return SnackBar::currentText(m_page); }

    static void clickChild(QWidget *parent, const char *name)
    {
        auto *button = parent->findChild<QPushButton *>(QString::fromLatin1(name));
        // A failed check here returns from this helper only. The test is marked as failed, but its
        // caller carries on.
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the dialog, types `address` and presses Send.
    void chooseAndSend(const QString &address)
    {
        // The dialog appears only after the suggestions have been loaded, so it cannot be expected
        // right after start().
        QTRY_VERIFY(openRecipientDialog());
        PosEmailRecipientDialog *dialog = openRecipientDialog();
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("email-recipient-field"));
        // The field is already filled with the user's address, and typing would add to it.
        field->clear();
        QTest::keyClicks(field, address);
        clickChild(dialog, "email-recipient-send");
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        SmtpMailer::setDeadlineForTesting(10s);
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
        // Started before the payload row is put together, because the row carries the port the
        // sink was given.
        m_sink = SmtpTestSink::start(SmtpSink::Mode::StartTls);
        // The row has no SmtpSecure and no SmtpSecurity. The sink speaks STARTTLS, so the sending
        // tests also show that this is the mode used when both are absent.
        const QByteArray row =
            "<NewDataSet><Table><SmtpHost>127.0.0.1</SmtpHost><SmtpPort>" + QByteArray::number(m_sink->port())
            + "</SmtpPort><SmtpUser>" + SmtpTestSink::user.toUtf8() + "</SmtpUser><SmtpPassword>"
            + SmtpTestSink::password.toUtf8()
            + "</SmtpPassword><FromEmail>loja@loja.example</FromEmail><DocumentXml>&lt;Doc/&gt;</DocumentXml>"
              "<DocumentLabel>FS A/7</DocumentLabel><CompanyName>Loja</CompanyName></Table></NewDataSet>";
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("ReadDocumentEmailPayload"),
                      [row](const FakeBackend::Request &) { return PosBackendFixture::mobReply(row); });
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_navigator = new Navigator(m_window.get());
        m_page = new FakeEmailPage;
        m_navigator->resetTo(m_page);
        m_window->show();
    }

    void cleanup()
    {
        // Destroying the window takes the navigator and the page with it. From here until the next
        // init() `m_navigator` points to nothing valid, while `m_page` is null.
        m_window.reset();
        m_sink.reset();
        SmtpMailer::setDeadlineForTesting(std::nullopt);
    }

    // An id that is a document number and not a numeric key ends the flow at once: the page shows
    // the reason, nothing is requested and the sending state is never touched.
    void noInternalIdShowsTheSnackAndNoDialog()
    {
        const auto watch = start(data(), invoice(QStringLiteral("FS A/7")));
        QTRY_VERIFY(watch->done);
        QCOMPARE(snack(), QStringLiteral("Não foi possível enviar: falta a identificação do talão."));
        QCOMPARE(PosEmailFlow::noInternalIdSnack, 4000ms);
        QVERIFY(!openRecipientDialog());
        QVERIFY(m_backend->requests().isEmpty());
        QVERIFY(m_page->sendingChanges.isEmpty());
    }

    void cancelSendsNothing()
    {
        const auto watch = start(data(), invoice());
        QTRY_VERIFY(openRecipientDialog());
        clickChild(openRecipientDialog(), "email-recipient-cancel");
        QTRY_VERIFY(watch->done);
        QVERIFY(m_backend->requestsFor(QStringLiteral("ReadDocumentEmailPayload")).isEmpty());
        QVERIFY(m_page->sendingChanges.isEmpty());
        // The PDF is built only after a recipient has been confirmed, so cancelling costs no work.
        QCOMPARE(m_page->pdfBuilds, 0);
        QVERIFY(m_sink->messages().isEmpty());
    }

    void dialogOffersTheCandidatesAndChecksTheField()
    {
        // Stored before the flow starts, since the candidates are gathered before the dialog
        // opens. The value is a JSON array under a key derived from the customer's VAT number.
        m_fakes.preferences->values.insert(PosEmailSuggestionService::rememberedKey(QStringLiteral("987654321")),
                                           QStringLiteral("[\"antigo@cliente.example\"]"));
        const auto watch = start(data(), invoice());
        QTRY_VERIFY(openRecipientDialog());
        PosEmailRecipientDialog *dialog = openRecipientDialog();
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("email-recipient-field"));
        QCOMPARE(field->text(), QStringLiteral("caixa@loja.example"));
        // Two candidates, the user first and the remembered address second. The first is marked
        // because the field holds it.
        QCOMPARE(marks(dialog), (QList<bool>{true, false}));
        auto *list = dialog->findChild<QListView *>(QStringLiteral("email-recipient-candidates"));
        QVERIFY(list->height() <= 190);
        // The click goes to the viewport, which is where an item view receives the mouse, at the
        // centre of the second row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(field->text(), QStringLiteral("antigo@cliente.example"));
        QCOMPARE(marks(dialog), (QList<bool>{false, true}));
        field->clear();
        // The mark follows the typed text as well as clicks, and the match ignores case and the
        // blank at the end.
        QTest::keyClicks(field, QStringLiteral("CAIXA@loja.example "));
        QCOMPARE(marks(dialog), (QList<bool>{true, false}));

        auto *error = dialog->findChild<QLabel *>(QStringLiteral("email-recipient-error"));
        field->clear();
        clickChild(dialog, "email-recipient-send");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Indique o email."));
        QTest::keyClicks(field, QStringLiteral("sem-arroba.example"));
        // Return does the same as the Send button. An empty field and a malformed address get
        // different messages, and neither closes the dialog.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(error->text(), QStringLiteral("Indique um email válido."));
        QCOMPARE(openRecipientDialog(), dialog);
        // Ends the flow, which would otherwise still be waiting for the dialog when cleanup()
        // deletes the window.
        clickChild(dialog, "email-recipient-cancel");
        QTRY_VERIFY(watch->done);
    }

    void sendsWithTheLanguageCode_data()
    {
        QTest::addColumn<PosDocumentLanguage::Value>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("esEs sends ES") << PosDocumentLanguage::esEs << "ES";
        // A page without a second language falls back to that of the session, which data() sets to
        // PT.
        QTest::newRow("none sends the session's language") << PosDocumentLanguage::none << "PT";
    }

    void sendsWithTheLanguageCode()
    {
        QFETCH(PosDocumentLanguage::Value, language);
        QFETCH(QString, code);
        m_page->language = language;
        const auto watch = start(data(), invoice());
        chooseAndSend(QStringLiteral("novo@cliente.example"));
        QTRY_VERIFY(watch->done);
        QCOMPARE(snack(), QStringLiteral("Documento enviado para novo@cliente.example."));
        QCOMPARE(m_page->sendingChanges, (QList<bool>{true, false}));
        QCOMPARE(m_sink->messages().size(), 1);
        QCOMPARE(m_sink->recipients(), QList<QByteArray>{"novo@cliente.example"});
        const auto asked = m_backend->requestsFor(QStringLiteral("ReadDocumentEmailPayload"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(PosBackendFixture::requestFields(asked.first()).value(QStringLiteral("Codigo_Lingua")), code);
        // After a successful sending the typed address is stored under the customer's key, where
        // the next dialog would find it.
        QCOMPARE(m_fakes.preferences->values.value(PosEmailSuggestionService::rememberedKey(QStringLiteral("987654321"))),
                 QStringLiteral("[\"novo@cliente.example\"]"));
    }

    void failureToRememberStillReportsTheSending()
    {
        // Remembering the address comes after the sending. When it fails the message has already
        // left, so the operator must still be told that it was sent.
        m_fakes.preferences->failWrites = true;
        const auto watch = start(data(), invoice());
        chooseAndSend(QStringLiteral("novo@cliente.example"));
        QTRY_VERIFY(watch->done);
        QCOMPARE(m_sink->messages().size(), 1);
        QCOMPARE(snack(), QStringLiteral("Documento enviado para novo@cliente.example."));
        QCOMPARE(m_page->sendingChanges, (QList<bool>{true, false}));
    }

    void failuresShowTheirText_data()
    {
        QTest::addColumn<bool>("failPdf");
        QTest::addColumn<QString>("language"); // chosen at the till; none follows the device
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("payloadRequests");
        // No payload request is expected, because the PDF is built before the back end is asked
        // for the SMTP data.
        QTest::newRow("PDF cannot be built") << true << "" << "Falha ao enviar email: PDF sem tipo de letra" << 0;
        QTest::newRow("server without STARTTLS") << false << "" << "Falha ao enviar email: Erro SMTP:" << 1;
        // The mail client's failure is worded in the cashier's language, around the server's words.
        QTest::newRow("server without STARTTLS, in English") << false << "en-GB" << "Email failed: SMTP error:" << 1;
        QTest::newRow("server without STARTTLS, in German") << false << "de-DE"
                                                            << "E-Mail-Versand fehlgeschlagen: SMTP-Fehler:" << 1;
    }

    void failuresShowTheirText()
    {
        QFETCH(bool, failPdf);
        QFETCH(QString, language);
        QFETCH(QString, snack);
        QFETCH(int, payloadRequests);
        if (!language.isEmpty()) {
            PosLocaleController::useConfiguredCode(language);
        }
        m_page->failPdf = failPdf;
        if (!failPdf) {
            // The same port now answers without ever offering encryption.
            const quint16 port = m_sink->port();
            // The old sink must release the port before the new one can listen on it. The payload
            // registered by init() still names that port, so the replacement has to take the same
            // number. It offers no encryption and so gets an empty certificate and key.
            m_sink.reset();
            m_sink = std::make_unique<SmtpSink>(SmtpSink::Mode::NoStartTls, QSslCertificate(), QSslKey(),
                                                SmtpSink::Account{SmtpTestSink::user, SmtpTestSink::password}, port);
            QVERIFY(m_sink->isListening());
        }
        const auto watch = start(data(), invoice());
        chooseAndSend(QStringLiteral("novo@cliente.example"));
        QTRY_VERIFY(watch->done);
        // The fetched column hides the method of the same name, hence `this->`. Only the start is
        // compared, because the server's own words follow it.
        QVERIFY2(this->snack().startsWith(snack), qPrintable(this->snack()));
        // The sending state is switched off after a failure too, so the page does not stay
        // blocked.
        QCOMPARE(m_page->sendingChanges, (QList<bool>{true, false}));
        QCOMPARE(m_backend->requestsFor(QStringLiteral("ReadDocumentEmailPayload")).size(), payloadRequests);
        QVERIFY(m_sink->messages().isEmpty());
        // An address is remembered only once a message has been sent to it.
        QVERIFY(m_fakes.preferences->values.isEmpty());
    }

    void pageClosedWhileSuggestionsLoadOpensNoDialog()
    {
        // The delay keeps the suggestions pending long enough for the page to be replaced while
        // the flow is waiting for them.
        m_backend->delayReplies(300);
        const auto watch = start(data(), invoice());
        // Waits until the flow has really asked for something. Leaving the page earlier would not
        // test a reply that arrives after the page is gone.
        QTRY_VERIFY(!m_backend->requests().isEmpty());
        m_navigator->resetTo(new QLabel(QStringLiteral("outra página")));
        QTRY_VERIFY(m_page.isNull());
        // The flow must notice that the page is gone and finish by itself, without opening a
        // dialog over the new page or asking for the payload.
        QTRY_VERIFY(watch->done);
        QVERIFY(!openRecipientDialog());
        QVERIFY(m_backend->requestsFor(QStringLiteral("ReadDocumentEmailPayload")).isEmpty());
    }
};

QTEST_MAIN(TestPosEmailFlow)
#include "tst_pos_email_flow.moc"
