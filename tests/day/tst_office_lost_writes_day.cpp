// The office clerk's lost writes drawn from one seed, through the document editor, the customers
// module and the workspace host on the sample back end: another clerk's payment lands between
// this clerk's lost payment and its read, or a line change is lost and FINALIZAR follows, or two
// programs on one data folder create the same customer; a kept line create or payment reaches the
// back end late, after the read and a correction; or the back end names its columns its own
// way and rounds prices to cents. Whatever the seed draws, no payment is taken for another,
// no document is issued for a figure the screen did not show, nothing the clerk meant once is
// stored twice and no customer is made twice. KIVO_DAY_SEED=N replays one day and prints its
// schedule.
#include "core/client/quenzor_service.h"
#include "core/client/write_outbox.h"
#include "entities/office/entities_module.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_line_actions.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "office_registration.h"
#include "platform/ui/task_runner.h"

#include "await_task.h"
#include "day_seeds.h"
#include "day_where.h"
#include "document_editor_fixture.h"
#include "document_editor_window.h"
#include "fake_plugins.h"

#include <QTest>

#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <optional>
#include <random>

namespace {
QString dayN(const char *text)
{
    return QString::fromUtf8(text);
}

enum class LostOfficeWrite { paymentBesideAnother, lineChangeThenClose };

struct LostOfficeStep
{
    LostOfficeWrite write = LostOfficeWrite::paymentBesideAnother;
    bool arrived = false;     // the write reached the back end before its reply was lost
    bool sameAmount = false;  // which of two other amounts the other clerk pays
    bool readFails = false;   // the read right after the lost reply fails
};

QList<LostOfficeStep> drawLostOfficeDay(quint32 seed, int steps)
{
    std::mt19937 draw(seed ^ 0x5bd1e995u);
    QList<LostOfficeStep> day;
    for (int i = 0; i < steps; ++i) {
        day.append({LostOfficeWrite(draw() % 2), draw() % 2 == 0, draw() % 2 == 0, draw() % 3 == 0});
    }
    return day;
}

QString describeLostOfficeStep(int index, const LostOfficeStep &step)
{
    const QString what = step.write == LostOfficeWrite::paymentBesideAnother
        ? QStringLiteral("a payment of 1,00 lost, another clerk's payment of %1 before its read")
              .arg(step.sameAmount ? dayN("0,20") : dayN("0,50"))
        : QStringLiteral("a line change lost, then FINALIZAR");
    return QStringLiteral("lost office write %1: %2; %3%4")
        .arg(index + 1)
        .arg(what, step.arrived ? dayN("applied before the reply was lost") : dayN("dropped before the back end had it"),
             step.readFails ? dayN("; the first read after it fails") : QString());
}

// Two programs of one clerk on one data folder creating the same customer: drawn apart from the
// other writes, from a stream of its own, so their draws stay as they were.
struct TwoProgramsCustomer
{
    bool drawn = false;
    bool arrived = false;     // the first program's create reached the back end before its reply was lost
    bool editedSince = false; // the clerk typed an e-mail in the still-open form before pressing again
    bool readFails = false;   // the first read of the customers after the other program settled it fails
};

TwoProgramsCustomer drawTwoProgramsCustomer(quint32 seed)
{
    std::mt19937 draw(seed ^ 0x2c1b3c6du);
    TwoProgramsCustomer step;
    step.drawn = draw() % 2 == 0;
    step.arrived = draw() % 2 == 0;
    step.editedSince = draw() % 2 == 0;
    step.readFails = draw() % 3 == 0;
    return step;
}

QString describeTwoProgramsCustomer(const TwoProgramsCustomer &step)
{
    return QStringLiteral("two programs creating one customer: the first's create %1, the other program sends it "
                          "again; %2%3")
        .arg(step.arrived ? dayN("applied before the reply was lost") : dayN("dropped before the back end had it"),
             step.editedSince ? dayN("an e-mail typed since") : dayN("pressed again as it was"),
             step.readFails ? dayN("; the first read of the customers fails") : QString());
}

// A kept write held on its way that reaches the back end after the read that followed its lost
// reply, with the clerk's correction meanwhile: drawn from a stream of its own.
struct LateWithCorrection
{
    bool drawn = false;
    bool payment = false;           // a payment of 1,00 then 0,50; else a line of BEB001 x2 then x3
    bool arrivesBeforeCorrection = false; // the held request lands before the correction goes
    bool secondPayment = false;     // asked, the clerk says the 2,00 is a payment of its own
};

LateWithCorrection drawLateWithCorrection(quint32 seed)
{
    std::mt19937 draw(seed ^ 0x7f4a7c15u);
    LateWithCorrection step;
    step.drawn = draw() % 2 == 0;
    step.payment = draw() % 2 == 0;
    step.arrivesBeforeCorrection = draw() % 2 == 0;
    step.secondPayment = draw() % 2 == 0;
    return step;
}

QString describeLateWithCorrection(const LateWithCorrection &step)
{
    return QStringLiteral("a kept %1 arriving after the read, with a correction meanwhile; it lands %2%3")
        .arg(step.payment ? dayN("payment") : dayN("line create"),
             step.arrivesBeforeCorrection ? dayN("before the correction goes") : dayN("after the correction"),
             !step.payment ? QString()
             : step.secondPayment ? dayN("; the new amount is a second payment")
                                  : dayN("; the new amount is a correction"));
}

// A back end that names its list columns its own way (a cash payment with no row number)
// and keeps a price to the cent (1,234 stored as 1,23), with the write's reply lost.
struct OtherBackEnd
{
    bool drawn = false;
    bool payment = false; // a payment; else a line priced 1,234
};

OtherBackEnd drawOtherBackEnd(quint32 seed)
{
    std::mt19937 draw(seed ^ 0x1b873593u);
    OtherBackEnd step;
    step.drawn = draw() % 2 == 0;
    step.payment = draw() % 2 == 0;
    return step;
}

QString describeOtherBackEnd(const OtherBackEnd &step)
{
    return QStringLiteral("a back end that names columns its own way and rounds prices to cents: %1, its reply lost")
        .arg(step.payment ? dayN("a payment listed with no row number") : dayN("a line priced 1,234 stored as 1,23"));
}

QCoro::Task<bool> dayAnswer(bool answer)
{
    co_return answer;
}

double cents(const QString &amount)
{
    QString text = amount.trimmed();
    text.remove(QLatin1Char(' ')).remove(QChar(0x00a0)).replace(QLatin1Char(','), QLatin1Char('.'));
    return std::round(text.toDouble() * 100);
}
} // namespace

class TestOfficeLostWritesDay : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentEditorFixture> m_fx;
    std::unique_ptr<WorkspaceScreenState> m_screen;
    std::unique_ptr<WorkspaceEditorHost> m_host;
    quint32 m_seed = 0;
    QStringList m_schedule;

    QString where(int step, const QString &what) const { return dayWhere(m_seed, m_schedule, step, what); }
    QString scalar(const QString &sql) const { return m_fx->scalar(sql); }
    // A draft invoice of C0001 with one line of CAF001 x3, made outside the editor.
    QString draftWithALine() const
    {
        const Row header{{dayN("Tipo_Documento"), dayN("FT")}, {dayN("Serie"), dayN("A")}, {dayN("Entidade"), dayN("C0001")}};
        const auto created = awaitTask(m_fx->service.execute(m_fx->session, dayN("Document.Create"), QString(), 0, header));
        if (!created.ok() || created.value->isEmpty()) {
            return QString();
        }
        const QString number = created.value->constFirst().value(dayN("Documento"));
        const Row line{{dayN("Documento"), number}, {dayN("Referencia"), dayN("CAF001")}, {dayN("Quantidade"), dayN("3")},
                       {dayN("Preco"), dayN("0.80")}, {dayN("IVA"), dayN("INT")}};
        return awaitTask(m_fx->service.execute(m_fx->session, dayN("Document.Line.Create"), number, 0, line)).ok() ? number
                                                                                                                  : QString();
    }
    std::unique_ptr<DocumentEditorWindow> openHosted(const QString &number)
    {
        m_host.reset();
        m_screen = std::make_unique<WorkspaceScreenState>(false);
        m_host = std::make_unique<WorkspaceEditorHost>(&m_fx->service, m_fx->session, m_screen.get(), nullptr);
        WorkspaceEditorCallbacks callbacks = m_fx->savingCallbacks();
        const WorkspaceEditorCallbacks hosted = m_host->callbacks(dayN("Document"), Row(), false);
        callbacks.lookup = hosted.lookup;
        callbacks.execute = hosted.execute;
        callbacks.executeChild = hosted.executeChild;
        callbacks.settleKept = hosted.settleKept;
        callbacks.settleRecord = hosted.settleRecord;
        callbacks.correctKeptCreate = hosted.correctKeptCreate;
        callbacks.kept = hosted.kept;
        return DocumentEditorWindow::open(*m_fx, number, callbacks);
    }
    // The first read of `action` after this fails, when the step draws it.
    void failFirstRead(const QString &action)
    {
        auto reads = std::make_shared<int>(0);
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(dayN("JQ"), action, [sample, reads](const FakeBackend::Request &request) {
            if (++*reads == 1) {
                return FakeBackend::fault(dayN("Indisponível"));
            }
            return sample->handle(request);
        });
    }

    void paymentBesideAnother(int index, const LostOfficeStep &step)
    {
        const QString number = draftWithALine();
        QVERIFY2(!number.isEmpty(), qPrintable(where(index, dayN("no draft could be made"))));
        auto window = openHosted(number);
        DocumentFormDialogState *state = window->state();
        // This clerk's payment is lost (applied or not); another clerk's lands before it is read.
        auto saves = std::make_shared<int>(0);
        SampleBackend *sample = m_fx->sample;
        const bool arrived = step.arrived;
        const QByteArray theirs = step.sameAmount ? QByteArray("0,20") : QByteArray("0,50");
        m_fx->backend.on(dayN("JQ"), dayN("Document.Payment.Save"),
                         [sample, saves, arrived, theirs, index](const FakeBackend::Request &request) {
                             if (++*saves > 1) {
                                 return sample->handle(request);
                             }
                             if (arrived) {
                                 sample->handle(request);
                             }
                             FakeBackend::Request other = request;
                             other.body.replace(request.comId.toUtf8(), "other-clerk-" + QByteArray::number(index));
                             other.body.replace(">1,00<", ">" + theirs + "<");
                             other.parseBody();
                             sample->handle(other);
                             FakeBackend::Reply reply;
                             reply.drop = true;
                             return reply;
                         });
        if (step.readFails) {
            // The payments read just before it goes answers; the one after the lost reply fails.
            auto reads = std::make_shared<int>(0);
            m_fx->backend.on(dayN("JQ"), dayN("Document.Payment.Query"), [sample, reads](const FakeBackend::Request &request) {
                if (++*reads == 2) {
                    return FakeBackend::fault(dayN("Indisponível"));
                }
                return sample->handle(request);
            });
        }
        state->update([](DocumentFormValues &values) {
            values.setField(dayN("Pagamento_Data"), DocumentFormDialogState::today().toString(Qt::ISODate));
            values.setField(dayN("Pagamento_Forma"), dayN("NU"));
            values.setField(dayN("Pagamento_Valor"), dayN("1,00"));
        });
        const auto payments = [this, number] {
            return scalar(dayN("SELECT COUNT(*) FROM office_document_payments WHERE document = %1").arg(number)).toInt();
        };
        TaskRunner::run(state, state->actions().documentAction(dayN("Document.Payment.Save")));
        QTRY_VERIFY2_WITH_TIMEOUT(*saves >= 1 && !state->busy(), qPrintable(where(index, dayN("the payment never ended"))), 20000);
        const bool confirmed = state->field(dayN("Pagamento_Valor")).isEmpty();
        QVERIFY2(!confirmed || payments() == 2,
                 qPrintable(where(index, dayN("a payment was confirmed that the back end does not hold"))));
        // The clerk, told it is not there or not known, checks the list and sends it again:
        // under its id, so it is recorded once either way.
        if (!confirmed) {
            state->actions().setPaymentPending(false);
            m_fx->backend.clearFaults();
            TaskRunner::run(state, state->actions().documentAction(dayN("Document.Payment.Save")));
            QTRY_VERIFY2(!state->busy(), qPrintable(where(index, dayN("the payment sent again never ended"))));
        }
        // Two rows that could each be it are never settled by guess: kept, and the clerk told.
        const int kept = int(KeptWriteRule::keptOn(m_host->outbox(), dayN("Document/") + number).size());
        const bool keptAndTold = kept == 1 && !window->editor->errorLines().isEmpty();
        QVERIFY2(payments() == 2 || (keptAndTold && payments() == 1),
                 qPrintable(where(index, dayN("%1 payments stored, 2 made").arg(payments()))));
        QVERIFY2(kept == 0 || keptAndTold, qPrintable(where(index, dayN("a payment is still kept and nothing said"))));
    }

    void lineChangeThenClose(int index, const LostOfficeStep &step)
    {
        const QString number = draftWithALine();
        QVERIFY2(!number.isEmpty(), qPrintable(where(index, dayN("no draft could be made"))));
        auto window = openHosted(number);
        DocumentFormDialogState *state = window->state();
        QVERIFY(!state->lines().isEmpty());
        Row line = state->lines().constFirst();
        line.insert(dayN("Quantidade"), dayN("5"));
        if (step.arrived) {
            m_fx->backend.faultNext(dayN("Document.Line.Update"), FakeBackend::Fault::replyLost);
        } else {
            auto updates = std::make_shared<int>(0);
            SampleBackend *sample = m_fx->sample;
            m_fx->backend.on(dayN("JQ"), dayN("Document.Line.Update"), [sample, updates](const FakeBackend::Request &request) {
                if (++*updates == 1) {
                    FakeBackend::Reply reply;
                    reply.drop = true;
                    return reply;
                }
                return sample->handle(request);
            });
        }
        if (step.readFails) {
            failFirstRead(dayN("Document.Line.Query"));
        }
        DocumentLineActions lines(state, window->editor);
        TaskRunner::run(state, lines.saveLine(line, false));
        QTRY_VERIFY2_WITH_TIMEOUT(m_fx->sent(dayN("Document.Line.Update")) >= 1 && !state->busy(),
                                  qPrintable(where(index, dayN("the line change never ended"))), 20000);
        // FINALIZAR as the clerk presses it: when it stops to show the document read again, the
        // clerk looks and presses it once more.
        QString shown;
        for (int press = 0; press < 3 && scalar(dayN("SELECT closed FROM office_documents WHERE id = %1").arg(number)) != u"1";
             ++press) {
            shown = state->field(dayN("Total"));
            const int closes = m_fx->sent(dayN("Document.Close"));
            TaskRunner::run(state, state->actions().documentAction(dayN("Document.Close")));
            QTRY_VERIFY2(m_fx->sent(dayN("Document.Close")) > closes || !state->busy(),
                         qPrintable(where(index, dayN("FINALIZAR never ended"))));
            QTRY_VERIFY2(m_fx->sent(dayN("Document.Close")) == closes
                             || scalar(dayN("SELECT closed FROM office_documents WHERE id = %1").arg(number)) == u"1",
                         qPrintable(where(index, dayN("the close never reached the back end"))));
        }
        const QString stored = scalar(dayN("SELECT total_cents FROM office_documents WHERE id = %1").arg(number));
        QVERIFY2(scalar(dayN("SELECT closed FROM office_documents WHERE id = %1").arg(number)) == u"1",
                 qPrintable(where(index, dayN("the document was never issued"))));
        QVERIFY2(stored.toDouble() == cents(shown),
                 qPrintable(where(index, dayN("issued for %1 cents while the screen showed %2").arg(stored, shown))));
    }

    // FINALIZAR as the clerk presses it until the document is issued; what it issued must be
    // what the screen showed.
    void finalise(int index, DocumentFormDialogState *state, const QString &number)
    {
        const QString closed = dayN("SELECT closed FROM office_documents WHERE id = %1").arg(number);
        QString shown;
        for (int press = 0; press < 3 && scalar(closed) != u"1"; ++press) {
            shown = state->field(dayN("Total"));
            const int closes = m_fx->sent(dayN("Document.Close"));
            TaskRunner::run(state, state->actions().documentAction(dayN("Document.Close")));
            QTRY_VERIFY2(m_fx->sent(dayN("Document.Close")) > closes || !state->busy(),
                         qPrintable(where(index, dayN("FINALIZAR never ended"))));
            QTRY_VERIFY2(m_fx->sent(dayN("Document.Close")) == closes || scalar(closed) == u"1",
                         qPrintable(where(index, dayN("the close never reached the back end"))));
        }
        const QString stored = scalar(dayN("SELECT total_cents FROM office_documents WHERE id = %1").arg(number));
        QVERIFY2(scalar(closed) == u"1", qPrintable(where(index, dayN("the document was never issued"))));
        QVERIFY2(stored.toDouble() == cents(shown),
                 qPrintable(where(index, dayN("issued for %1 cents while the screen showed %2").arg(stored, shown))));
    }

    // The first request is held on its way and the resend right after the lost reply gets no
    // answer either; the clerk corrects, and the held request lands before or after that.
    void lateWithCorrection(int index, const LateWithCorrection &step)
    {
        const QString number = draftWithALine();
        QVERIFY2(!number.isEmpty(), qPrintable(where(index, dayN("no draft could be made"))));
        auto window = openHosted(number);
        DocumentFormDialogState *state = window->state();
        const QString action = step.payment ? dayN("Document.Payment.Save") : dayN("Document.Line.Create");
        auto seen = std::make_shared<int>(0);
        auto held = std::make_shared<std::optional<FakeBackend::Request>>();
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(dayN("JQ"), action, [sample, seen, held](const FakeBackend::Request &request) {
            if (++*seen > 2) {
                return sample->handle(request);
            }
            if (*seen == 1) {
                *held = request;
            }
            FakeBackend::Reply reply;
            reply.drop = true;
            return reply;
        });
        const auto late = [sample, held] {
            if (*held) {
                sample->handle(**held);
                held->reset();
            }
        };
        const QString lines = dayN("SELECT group_concat(reference || ' x' || quantity, ', ') FROM (SELECT reference, "
                                   "quantity FROM office_document_lines WHERE document = %1 ORDER BY id)")
                                  .arg(number);
        const QString paid = dayN("SELECT group_concat(amount_cents, ', ') FROM (SELECT amount_cents FROM "
                                  "office_document_payments WHERE document = %1 ORDER BY rowid)")
                                 .arg(number);
        const QString linesBefore = scalar(lines);
        DocumentLineActions lineActions(state, window->editor);
        DocumentActionScreen screen;
        const bool second = step.secondPayment;
        screen.askSecondPayment = [second](QString) { return dayAnswer(second); };
        state->setActionScreen(screen);
        const auto press = [&](const char *value) {
            if (step.payment) {
                state->update([value](DocumentFormValues &values) {
                    values.setField(dayN("Pagamento_Data"), DocumentFormDialogState::today().toString(Qt::ISODate));
                    values.setField(dayN("Pagamento_Forma"), dayN("NU"));
                    values.setField(dayN("Pagamento_Valor"), dayN(value));
                });
                TaskRunner::run(state, state->actions().documentAction(dayN("Document.Payment.Save")));
            } else {
                state->update([value](DocumentFormValues &values) {
                    values.setField(dayN("LinhaProduto"), dayN("BEB001"));
                    values.setField(dayN("LinhaQuantidade"), dayN(value));
                    values.setField(dayN("LinhaPreco"), dayN("1,20"));
                    values.setField(dayN("LinhaIVA"), dayN("RED"));
                });
                TaskRunner::run(state, lineActions.createFromCreator());
            }
        };
        press(step.payment ? "1,00" : "2");
        QTRY_VERIFY2_WITH_TIMEOUT(*seen >= 2 && !state->busy(), qPrintable(where(index, dayN("the lost write never ended"))),
                                  20000);
        if (step.arrivesBeforeCorrection) {
            late();
        }
        press(step.payment ? "0,50" : "3");
        QTRY_VERIFY2_WITH_TIMEOUT(*seen >= 3 && !state->busy(), qPrintable(where(index, dayN("the correction never ended"))),
                                  20000);
        late();
        if (step.payment) {
            const QString meant = step.secondPayment ? dayN("100, 50") : dayN("100");
            QVERIFY2(scalar(paid) == meant,
                     qPrintable(where(index, dayN("payments (cents) %1 stored, %2 meant").arg(scalar(paid), meant))));
        } else {
            const QString meant = linesBefore + dayN(", BEB001 x3");
            QVERIFY2(scalar(lines) == meant,
                     qPrintable(where(index, dayN("lines \"%1\" stored, \"%2\" meant").arg(scalar(lines), meant))));
        }
        QVERIFY2(m_host->outbox().all().isEmpty(), qPrintable(where(index, dayN("a write is still kept"))));
    }

    // The write's reply is lost on a back end that names and rounds its own way: nothing read
    // back decides it, so it is one row, nothing stays kept and FINALIZAR issues what is shown.
    void otherBackEnd(int index, const OtherBackEnd &step)
    {
        const QString number = draftWithALine();
        QVERIFY2(!number.isEmpty(), qPrintable(where(index, dayN("no draft could be made"))));
        SampleBackend *sample = m_fx->sample;
        // Lists named its own way: a cash payment carries no row number.
        m_fx->backend.on(dayN("JQ"), dayN("Document.Payment.Query"), [sample](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            static const QRegularExpression numbered(QStringLiteral("<Numero>[^<]*</Numero>"));
            reply.body = QString::fromUtf8(reply.body).remove(numbered).toUtf8();
            return reply;
        });
        // A price kept to the cent, whatever was sent; the first reply is lost.
        const QString action = step.payment ? dayN("Document.Payment.Save") : dayN("Document.Line.Create");
        auto seen = std::make_shared<int>(0);
        m_fx->backend.on(dayN("JQ"), action, [sample, seen](const FakeBackend::Request &request) {
            FakeBackend::Request stored = request;
            stored.body.replace("<Preco>1.234</Preco>", "<Preco>1.23</Preco>");
            stored.parseBody();
            FakeBackend::Reply reply = sample->handle(stored);
            if (++*seen == 1) {
                reply.drop = true;
            }
            return reply;
        });
        auto window = openHosted(number);
        DocumentFormDialogState *state = window->state();
        const QString count = step.payment
            ? dayN("SELECT COUNT(*) FROM office_document_payments WHERE document = %1").arg(number)
            : dayN("SELECT COUNT(*) FROM office_document_lines WHERE document = %1").arg(number);
        const int before = scalar(count).toInt();
        if (step.payment) {
            state->update([](DocumentFormValues &values) {
                values.setField(dayN("Pagamento_Data"), DocumentFormDialogState::today().toString(Qt::ISODate));
                values.setField(dayN("Pagamento_Forma"), dayN("NU"));
                values.setField(dayN("Pagamento_Valor"), dayN("1,00"));
            });
            TaskRunner::run(state, state->actions().documentAction(dayN("Document.Payment.Save")));
        } else {
            state->update([](DocumentFormValues &values) {
                values.setField(dayN("LinhaProduto"), dayN("BEB001"));
                values.setField(dayN("LinhaQuantidade"), dayN("1"));
                values.setField(dayN("LinhaPreco"), dayN("1,234"));
                values.setField(dayN("LinhaIVA"), dayN("RED"));
            });
            DocumentLineActions lineActions(state, window->editor);
            TaskRunner::run(state, lineActions.createFromCreator());
            QTRY_VERIFY2_WITH_TIMEOUT(*seen >= 1 && !state->busy(), qPrintable(where(index, dayN("the line never ended"))),
                                      20000);
            // The clerk presses CRIAR again when the creator still holds the line.
            if (!state->field(dayN("LinhaProduto")).isEmpty()) {
                TaskRunner::run(state, lineActions.createFromCreator());
                QTRY_VERIFY2(!state->busy(), qPrintable(where(index, dayN("the second press never ended"))));
            }
        }
        QTRY_VERIFY2_WITH_TIMEOUT(*seen >= 1 && !state->busy(), qPrintable(where(index, dayN("the write never ended"))),
                                  20000);
        QVERIFY2(scalar(count).toInt() == before + 1,
                 qPrintable(where(index, dayN("%1 rows made, 1 meant").arg(scalar(count).toInt() - before))));
        QVERIFY2(m_host->outbox().all().isEmpty(), qPrintable(where(index, dayN("the write is still kept"))));
        if (!step.payment) {
            finalise(index, state, number);
        }
    }

    // The first program's form sends a new customer and gets no answer; the second program (same
    // clerk, same data folder) sends the kept create again under its id and settles it; the
    // first's form, still open, is pressed again.
    void twoProgramsCreateOneCustomer(int index, const TwoProgramsCustomer &step)
    {
        // The customers' record editor as the application registers it (a customer is saved whole).
        registerOfficeModules();
        m_host.reset();
        m_screen = std::make_unique<WorkspaceScreenState>(false);
        m_host = std::make_unique<WorkspaceEditorHost>(&m_fx->service, m_fx->session, m_screen.get(), nullptr);
        QWidget workspace;
        WorkspaceListLoader loader(&m_fx->service, m_fx->session, m_screen.get());
        OfficeModuleContext context;
        context.index = WorkspaceModules::entities;
        context.service = &m_fx->service;
        context.session = m_fx->session;
        context.state = m_screen.get();
        context.loader = &loader;
        context.editors = m_host.get();
        context.workspace = &workspace;
        EntitiesModule customers(context);
        loader.moduleAt = [&customers](int) -> OfficeModule * { return &customers; };
        m_screen->selectedModule = WorkspaceModules::entities;

        const QString name = dayN("Cliente de dois programas %1").arg(m_seed);
        const QString count = dayN("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = '%1'").arg(name);
        customers.create();
        const Row typed{{dayN("Tipo_Entidade"), dayN("C")}, {dayN("Nome"), name}, {dayN("Contribuinte"), dayN("256789010")}};
        if (step.arrived) {
            m_fx->backend.faultNext(dayN("Entity.Create"), FakeBackend::Fault::replyLost);
        } else {
            auto creates = std::make_shared<int>(0);
            SampleBackend *sample = m_fx->sample;
            m_fx->backend.on(dayN("JQ"), dayN("Entity.Create"), [sample, creates](const FakeBackend::Request &request) {
                if (++*creates == 1) {
                    FakeBackend::Reply reply;
                    reply.drop = true;
                    return reply;
                }
                return sample->handle(request);
            });
        }
        QVERIFY2(!awaitTask(customers.save(typed, true)).ok(), qPrintable(where(index, dayN("the lost create was taken as answered"))));
        const QList<OutboxWrite> kept = m_host->outbox().all(dayN("Entity.Create"));
        QVERIFY2(kept.size() == 1, qPrintable(where(index, dayN("%1 creates kept, 1 sent").arg(kept.size()))));

        // The other program: the kept create sent again as itself, answered, settled.
        const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(kept.constFirst().request);
        QVERIFY(request);
        QuenzorService other(&m_fx->client, m_fx->backend.url());
        QVERIFY2(awaitTask(other.saveEntity(m_fx->session, request->fields, true, kept.constFirst().comId)).ok(),
                 qPrintable(where(index, dayN("the other program's send was refused"))));
        WriteOutbox(m_host->outbox().owner()).settle(kept.constFirst().comId);

        if (step.readFails) {
            auto reads = std::make_shared<int>(0);
            SampleBackend *sample = m_fx->sample;
            m_fx->backend.on(dayN("JQ"), dayN("Entity.Query"), [sample, reads](const FakeBackend::Request &request) {
                if (++*reads == 1) {
                    return FakeBackend::fault(dayN("Indisponível"));
                }
                return sample->handle(request);
            });
        }
        Row again = typed;
        if (step.editedSince) {
            again.insert(dayN("Email"), dayN("contas@exemplo.pt"));
        }
        // The clerk presses again until the form says it went (told it cannot be known, once).
        for (int press = 0; press < 2 && m_screen->openOf(QStringLiteral("Entity")) && m_screen->openOf(QStringLiteral("Entity"))->isNew; ++press) {
            awaitTask(customers.save(again, true));
        }
        QVERIFY2(scalar(count) == u"1", qPrintable(where(index, dayN("%1 customers named %2, one meant").arg(scalar(count), name))));
        QVERIFY2(m_screen->openOf(QStringLiteral("Entity")) && !m_screen->openOf(QStringLiteral("Entity"))->isNew,
                 qPrintable(where(index, dayN("the form did not take the customer made"))));
        const QString made = m_screen->openOf(QStringLiteral("Entity"))->row.value(dayN("Entidade"));
        if (step.editedSince) {
            QVERIFY2(scalar(dayN("SELECT email FROM entities WHERE company = 'x' AND code = '%1'").arg(made)) == u"contas@exemplo.pt",
                     qPrintable(where(index, dayN("the e-mail typed since was lost"))));
        }
        QVERIFY2(m_host->outbox().all().isEmpty(), qPrintable(where(index, dayN("a customer write is still kept"))));
        m_fx->backend.clearFaults();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void cleanup()
    {
        m_host.reset();
        m_screen.reset();
        m_fx.reset();
        WriteOutbox::clearForTesting();
    }

    void day_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : daySeeds()) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }
    void day()
    {
        QFETCH(quint32, seed);
        m_seed = seed;
        m_schedule.clear();
        FakePlugins plugins;
        plugins.install();
        m_fx = std::make_unique<DocumentEditorFixture>();
        const QList<LostOfficeStep> steps = drawLostOfficeDay(seed, 4);
        for (int i = 0; i < steps.size(); ++i) {
            m_schedule << describeLostOfficeStep(i, steps.at(i));
        }
        const TwoProgramsCustomer customer = drawTwoProgramsCustomer(seed);
        if (customer.drawn) {
            m_schedule << describeTwoProgramsCustomer(customer);
        }
        const LateWithCorrection lateStep = drawLateWithCorrection(seed);
        if (lateStep.drawn) {
            m_schedule << describeLateWithCorrection(lateStep);
        }
        const OtherBackEnd otherStep = drawOtherBackEnd(seed);
        if (otherStep.drawn) {
            m_schedule << describeOtherBackEnd(otherStep);
        }
        // Each step on a line of its own, so a soak's logs count the faults drawn.
        for (const QString &step : std::as_const(m_schedule)) {
            qInfo().noquote() << step;
        }
        for (int i = 0; i < steps.size(); ++i) {
            m_fx->backend.clearFaults();
            if (steps.at(i).write == LostOfficeWrite::paymentBesideAnother) {
                paymentBesideAnother(i, steps.at(i));
            } else {
                lineChangeThenClose(i, steps.at(i));
            }
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        if (lateStep.drawn) {
            m_fx->backend.clearFaults();
            lateWithCorrection(int(steps.size()), lateStep);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        if (otherStep.drawn) {
            m_fx->backend.clearFaults();
            otherBackEnd(int(steps.size()) + 1, otherStep);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        if (customer.drawn) {
            m_fx->backend.clearFaults();
            twoProgramsCreateOneCustomer(int(steps.size()) + 2, customer);
        }
    }
};

QTEST_MAIN(TestOfficeLostWritesDay)
#include "tst_office_lost_writes_day.moc"
