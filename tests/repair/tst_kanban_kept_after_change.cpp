// A board move or column colour left unanswered, sent again under its own id when the board opens
// again, after another user changed the card or the column: settled by its answer, never laid
// over that change (its stamp is refused), and always said; good news as good news.
#include "repair/board/kanban_screen.h"

#include "kanban_board_fixture.h"
#include "core/client/quenzor_service.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kanban_kept_writes.h"
#include "repair/records/kanban_service.h"

#include "await_task.h"
#include "fake_backend.h"
#include "sample_backend.h"
#include "sample_sign_in.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
const QString laptopId = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");

enum class FirstTry
{
    // The back end never had it (the connection dropped before it was read).
    neverReached,
    // The back end applied it and its reply was lost.
    replyLost,
};

enum class Meanwhile
{
    nothing,
    // Another program of the company changed the same card or column over the wire.
    anotherChange,
    // The card was deleted over the wire.
    cardDeleted,
};
} // namespace

class TstKanbanKeptAfterChange : public KanbanBoardFixture
{
    Q_OBJECT

    QPointer<KanbanScreen> m_page;

    void openBoard()
    {
        m_page = openBoardOf();
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->state()->boards().isEmpty(), 10000);
    }

    void leaveBoard()
    {
        m_navigator->popRoute(m_page);
        QTRY_VERIFY(!m_page);
    }

    // The next request of `action` is cut as `first` says; later ones reach the sample back end.
    void cutNext(const QString &action, FirstTry first)
    {
        SampleBackend *sample = &m_backend->useSampleBackend();
        auto cut = std::make_shared<bool>(false);
        m_backend->on(QStringLiteral("JQ"), action, [sample, cut, first](const FakeBackend::Request &request) {
            if (*cut) {
                return sample->handle(request);
            }
            *cut = true;
            FakeBackend::Reply reply = first == FirstTry::replyLost ? sample->handle(request) : FakeBackend::Reply{};
            reply.drop = true;
            return reply;
        });
    }

    // Another program writes over the wire, as a client that sends no stamp.
    void otherWrites(const QString &operation, const QString &id, const Row &fields)
    {
        KanbanService other(m_service.get(), session());
        const auto outcome = awaitTask(other.write(operation, id, fields));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
    }

    QString stored(const QString &sql, const QString &id)
    {
        QSqlQuery query(m_backend->useSampleBackend().database());
        query.prepare(sql);
        query.addBindValue(id);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }

    int keptRows()
    {
        const KanbanService api(m_service.get(), session());
        return int(KanbanKeptWrites::outbox(api).all().size());
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        setUpPage();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        openBoard();
    }
    void cleanup() { tearDownPage(); }

    // "Entrada" set red, unanswered; maybe another user sets it green; the board opens again.
    void aKeptColumnColourIsNeverLaidOverALaterOne_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("otherChange");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("good");
        QTest::newRow("never reached, nobody changed it")
            << int(FirstTry::neverReached) << false << "#FF0000" << "ficou feita, uma só vez." << true;
        QTest::newRow("never reached, another user's colour since")
            << int(FirstTry::neverReached) << true << "#008000"
            << "não foi feita: A cor da coluna Entrada foi mudada entretanto por outro utilizador para #008000: a cor "
               "#FF0000 não foi gravada."
            << false;
        // Applied before the other user's: its id is answered from the back end's store, and the
        // later colour stays.
        QTest::newRow("applied, reply lost, another user's colour since")
            << int(FirstTry::replyLost) << true << "#008000" << "ficou feita, uma só vez." << true;
        QTest::newRow("applied, reply lost") << int(FirstTry::replyLost) << false << "#FF0000"
                                             << "ficou feita, uma só vez." << true;
    }
    void aKeptColumnColourIsNeverLaidOverALaterOne()
    {
        QFETCH(int, first);
        QFETCH(bool, otherChange);
        QFETCH(QString, colour);
        QFETCH(QString, said);
        QFETCH(bool, good);
        KanbanScreenState *state = m_page->state();
        state->writes().setColorPicker([](QWidget *, KanbanBoard) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("#FF0000");
        });
        cutNext(QStringLiteral("Kanban.Column.Color"), FirstTry(first));
        TaskRunner::run(state, state->writes().changeBoardColor(*state->board(QStringLiteral("ENTRADA"))));
        QTRY_VERIFY(!state->busy() && !state->dialogOpen());
        QVERIFY(state->error().has_value());
        QCOMPARE(keptRows(), 1);
        if (otherChange) {
            otherWrites(QStringLiteral("Column.Color"), QStringLiteral("ENTRADA"),
                        {{QStringLiteral("Cards"), QStringLiteral("OFICINA")}, {QStringLiteral("Color"), QStringLiteral("#008000")}});
        }
        leaveBoard();
        const qsizetype before = m_backend->requestsFor(QStringLiteral("Kanban.Column.Color")).size();

        openBoard();
        const QString sql = QStringLiteral("SELECT color FROM kanban_boards WHERE id = ?");
        QCOMPARE(stored(sql, QStringLiteral("ENTRADA")), colour);
        // Every time the same request under the same id, never a new one.
        const QList<FakeBackend::Request> colours = m_backend->requestsFor(QStringLiteral("Kanban.Column.Color"));
        QCOMPARE(colours.size() - before, 1);
        QCOMPARE(colours.last().comId, colours.first().comId);
        const auto &shown = good ? m_page->state()->notice() : m_page->state()->error();
        QTRY_VERIFY(shown.has_value());
        QVERIFY(good ? !m_page->state()->error() : !m_page->state()->notice());
        QVERIFY2(shown->contains(said), qPrintable(*shown));
        QVERIFY(shown->startsWith(QStringLiteral("A cor #FF0000 da coluna Entrada")));
        QCOMPARE(m_page->state()->board(QStringLiteral("ENTRADA"))->color().toUpper(), colour);
        QCOMPARE(keptRows(), 0);
    }

    // The laptop moved Entrada → Diagnóstico, unanswered; meanwhile maybe moved on or deleted
    // over the wire; the board opens again.
    void aKeptCardMoveIsDecidedAndSaid_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("meanwhile");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("good");
        QTest::newRow("never reached, nobody moved it")
            << int(FirstTry::neverReached) << int(Meanwhile::nothing) << "DIAGNOSTICO" << "ficou feita, uma só vez."
            << true;
        QTest::newRow("never reached, moved on by another user")
            << int(FirstTry::neverReached) << int(Meanwhile::anotherChange) << "REPARACAO"
            << "não foi feita: O cartão foi movido entretanto para Em reparação por outro utilizador" << false;
        QTest::newRow("applied, reply lost, moved on by another user")
            << int(FirstTry::replyLost) << int(Meanwhile::anotherChange) << "REPARACAO" << "ficou feita, uma só vez."
            << true;
        QTest::newRow("never reached, the card deleted since")
            << int(FirstTry::neverReached) << int(Meanwhile::cardDeleted) << QString()
            << "não foi feita: O cartão indicado não existe." << false;
    }
    void aKeptCardMoveIsDecidedAndSaid()
    {
        QFETCH(int, first);
        QFETCH(int, meanwhile);
        QFETCH(QString, column);
        QFETCH(QString, said);
        QFETCH(bool, good);
        KanbanScreenState *state = m_page->state();
        cutNext(QStringLiteral("Kanban.Move"), FirstTry(first));
        KanbanCard laptop = state->board(QStringLiteral("ENTRADA"))->cards().first();
        for (const KanbanCard &card : state->board(QStringLiteral("ENTRADA"))->cards()) {
            laptop = card.id() == laptopId ? card : laptop;
        }
        QCOMPARE(laptop.id(), laptopId);
        TaskRunner::run(state, state->writes().move(laptop, *state->board(QStringLiteral("DIAGNOSTICO"))));
        QTRY_VERIFY(!state->busy());
        QVERIFY(state->error().has_value());
        QCOMPARE(keptRows(), 1);
        if (Meanwhile(meanwhile) == Meanwhile::anotherChange) {
            if (FirstTry(first) == FirstTry::neverReached) {
                otherWrites(QStringLiteral("Move"), laptopId, {{QStringLiteral("State"), QStringLiteral("DIAGNOSTICO")}});
            }
            otherWrites(QStringLiteral("Move"), laptopId, {{QStringLiteral("State"), QStringLiteral("REPARACAO")}});
        } else if (Meanwhile(meanwhile) == Meanwhile::cardDeleted) {
            otherWrites(QStringLiteral("Delete"), laptopId, {});
        }
        leaveBoard();

        openBoard();
        QCOMPARE(stored(QStringLiteral("SELECT board FROM kanban_cards WHERE id = ?"), laptopId), column);
        const auto &line = good ? m_page->state()->notice() : m_page->state()->error();
        QTRY_VERIFY(line.has_value());
        const QString shown = *line;
        QVERIFY2(shown.startsWith(QStringLiteral("A mudança do cartão para Diagnóstico")), qPrintable(shown));
        QVERIFY2(shown.contains(said), qPrintable(shown));
        QVERIFY(!m_page->state()->errorMayPassOnRetry());
        const QList<FakeBackend::Request> moves = m_backend->requestsFor(QStringLiteral("Kanban.Move"));
        QCOMPARE(moves.last().comId, moves.first().comId);
        QCOMPARE(keptRows(), 0);
    }
};

QTEST_MAIN(TstKanbanKeptAfterChange)
#include "tst_kanban_kept_after_change.moc"
