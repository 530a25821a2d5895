// The card board: reading a board reply of 10 boards of 100 cards with the relaxed reader
// against a strict JSON parse of the same text, and opening the board (shown and painted) with
// 1,000 cards against 100 (at most 10 is linear). CPU time: neither waits for anything.
#include "bench_rows.h"
#include "bench_table.h"

#include "core/client/quenzor_session.h"
#include "platform/data/ordered_json.h"
#include "repair/board/kanban_board_view.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kanban_literal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>

namespace {

// Writes a JSON array of boards, each holding its cards under "item". Card ids join the board and
// card numbers, so card 5 of board 2 is "2-5" and no id repeats. Zero boards give "[]".
QString benchKanbanReply(int boards, int cardsPerBoard)
{
    QStringList objects;
    for (int b = 0; b < boards; ++b) {
        QStringList cards;
        for (int c = 0; c < cardsPerBoard; ++c) {
            // Each arg() fills the lowest placeholder left, in every place it occurs, so the calls
            // must follow the numbering. Progress runs from 0 to 100 and starts again: card 100
            // has 100, card 101 has 0.
            cards.append(QStringLiteral(R"({"id":"%1-%2","label":"Reparação %2","title":"Cliente %2",)"
                                        R"("description":"Portátil não liga; verificar fonte e placa.","color":"#1B7485",)"
                                        R"("priority":"Medium","progress":%3,"start_date":"2026-12-01","end_date":"2026-12-20"})")
                             .arg(b)
                             .arg(c)
                             .arg(c % 101));
        }
        // The joined cards go in last, so no later arg() can take a percent sign inside them for a
        // placeholder. Board 0 gets id B0 and lists B1 in "dragTo".
        objects.append(QStringLiteral(R"({"id":"B%1","title":"Coluna %1","color":"Teal","max":"20","dragTo":["B%2"],"item":[%3]})")
                           .arg(b)
                           .arg(b + 1)
                           .arg(cards.join(QLatin1Char(','))));
    }
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

const QString &benchKanbanText()
{
    static const QString text = benchKanbanReply(10, 100);
    return text;
}

// Spreads the cards over five boards: 1,000 cards make 200 on each, 100 make 20. The division
// drops a remainder, so the count should be a multiple of five.
QList<KanbanBoard> benchKanbanBoards(int cards)
{
    QList<KanbanBoard> boards;
    const OrderedJson value = KanbanLiteral::parse(benchKanbanReply(5, cards / 5));
    for (const OrderedJson &board : value) {
        boards.append(KanbanBoard(board));
    }
    return boards;
}

// The board as a user opens it: a new view shown with the boards and painted once.
void benchKanbanShow(benchmark::State &state, int cards)
{
    // Parsing happens once, before the loop, so the passes measure the view and not the reader.
    const QList<KanbanBoard> boards = benchKanbanBoards(cards);
    for (auto _ : state) {
        // The state is declared before the view that points to it, so the view is destroyed first.
        // Both are new in each pass, which makes every pass a first opening.
        KanbanScreenState screenState(nullptr, QuenzorSession{});
        KanbanBoardView view(&screenState);
        view.resize(1366, 640);
        screenState.applyBoards(boards);
        view.show();
        view.sync();
        // Delivers the events queued by filling and showing the view, so that work counts in this
        // pass instead of being left over.
        QCoreApplication::sendPostedEvents();
        // grab() renders the widget into a pixmap, which brings painting into the measured time.
        benchmark::DoNotOptimize(view.grab());
        view.hide();
    }
    // Objects handed to deleteLater() wait for a deferred delete event, which has to be asked for
    // by type here. Doing it after the loop keeps it out of the timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void registerKanbanBenchmarks()
{
    benchmark::RegisterBenchmark("kanban/parse/relaxed/10x100", [](benchmark::State &state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(KanbanLiteral::parse(benchKanbanText()));
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("kanban/parse/strict/10x100", [](benchmark::State &state) {
        for (auto _ : state) {
            // The strict parser is given a std::string, so each pass also pays for converting the
            // text to UTF-8.
            benchmark::DoNotOptimize(OrderedJson::parse(benchKanbanText().toStdString()));
        }
    })->Unit(benchmark::kMillisecond);
    BenchTable::add({"kanban relaxed vs strict parse, 10 boards x 100 cards", "kanban/parse/relaxed/10x100",
                     "kanban/parse/strict/10x100", 20.0, std::nullopt, true, 20.0});
    // These counts end the benchmark names, so they must agree with the 1000 and 100 in the table
    // row below.
    for (const int cards : {100, 1000}) {
        benchmark::RegisterBenchmark(("kanban/board_shown/" + std::to_string(cards)).c_str(),
                                     [cards](benchmark::State &state) { benchKanbanShow(state, cards); })
            ->Unit(benchmark::kMillisecond);
    }
    BenchTable::add({"kanban board shown and painted, 1000 vs 100 cards", "kanban/board_shown/1000",
                     "kanban/board_shown/100", 11.0, std::nullopt, true, 100.0});
}
