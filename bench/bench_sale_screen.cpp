// The sale screen the cashier looks at all day. Each row is one thing that happens on it
// (an unchanged update from its owner, a clock tick, an article page turn in a category of
// 20,000, a ticket panel of 500 lines) followed by a whole frame drawn, beside the same frame
// with nothing changed: the ratio is what the work adds to a frame. CPU time: drawing waits
// for nothing, and a busy machine stretches wall-clock time.
#include "bench_rows.h"
#include "bench_table.h"

#include "core/texts/pos_text.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_ticket_panel_data.h"
#include "pos/sale/classic_ticket_panel_notifier.h"

#include <QApplication>
#include <QMetaObject>
#include <QPixmap>
#include <QTest>
#include <QTimer>


namespace {

constexpr int benchArticles = 20000;

ClassicTicketPanelData benchPanel(int lines, double extra)
{
    ClassicTicketPanelData data;
    for (int i = 0; i < lines; ++i) {
        data.lines.append({QStringLiteral("REF%1").arg(i), QStringLiteral("Artigo de teste n.º %1").arg(i),
                           i % 7 == 0 ? QStringLiteral("sem gelo") : QString(), QStringLiteral("1"),
                           qRound64((1.25 + extra) * 100)});
    }
    data.subtotalCents = lines * qRound64((1.25 + extra) * 100);
    data.totalCents = *data.subtotalCents;
    return data;
}

// One sale screen for the whole run, shown at the size of a till's screen.
struct BenchSaleScreen
{
    BenchSaleScreen()
    {
        for (int i = 0; i < 11; ++i) {
            inputs.categories.append({QStringLiteral("F%1").arg(i), QStringLiteral("Família %1").arg(i)});
        }
        for (int i = 0; i < benchArticles; ++i) {
            inputs.articles.append(
                {QStringLiteral("A%1").arg(i), QStringLiteral("Artigo %1").arg(i), QStringLiteral("F0"), std::nullopt});
        }
        inputs.ticketPanel = &panel;
        inputs.user = QStringLiteral("Ana");
        inputs.activeMesa = QStringLiteral("5");
        inputs.ticketTime = QDateTime::currentDateTime().addSecs(-600);
        inputs.onInsert = [](ClassicArticle, ClassicKeypad *, QString) {};
        inputs.onAction = [](QString, ClassicKeypad *, QString) {};
        inputs.onCategory = [](QString) {};
        panel.setValue(benchPanel(3, 0));
        screen.resize(1280, 800);
        screen.setInputs(inputs, text);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen)) {
            qFatal("the sale screen was never shown");
        }
        settle();
    }

    void settle()
    {
        QApplication::sendPostedEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A whole frame drawn for real: the offscreen platform skips a plain repaint.
        const QPixmap frame = screen.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }

    PosText text = PosText::fromCode(QStringLiteral("pt-PT"));
    ClassicTicketPanelNotifier panel;
    ClassicPosScreenInputs inputs;
    ClassicPosScreen screen;
};

// Made once and never destroyed: a widget must not outlive the application object, and a
// static would be destroyed after main's QApplication is gone.
BenchSaleScreen &benchScreen()
{
    static BenchSaleScreen *screen = new BenchSaleScreen;
    return *screen;
}

void benchFrame(benchmark::State &state, const std::function<void(BenchSaleScreen &)> &work)
{
    BenchSaleScreen &sale = benchScreen();
    for (auto _ : state) {
        work(sale);
        sale.settle();
    }
}

} // namespace

void registerSaleScreenBenchmarks()
{
    const auto add = [](const char *name, std::function<void(BenchSaleScreen &)> work) {
        benchmark::RegisterBenchmark(name, [work](benchmark::State &state) { benchFrame(state, work); })
            ->Unit(benchmark::kMillisecond);
    };
    add("sale_screen/repaint_only", [](BenchSaleScreen &) {});
    add("sale_screen/unchanged_setInputs", [](BenchSaleScreen &sale) { sale.screen.setInputs(sale.inputs, sale.text); });
    add("sale_screen/clock_tick", [](BenchSaleScreen &sale) {
        QTimer *clock = sale.screen.findChild<QTimer *>();
        QMetaObject::invokeMethod(clock, "timeout", Qt::DirectConnection);
    });
    add("sale_screen/article_page_turn_of_20000", [](BenchSaleScreen &sale) {
        auto *next = sale.screen.findChild<ClassicButton *>(QStringLiteral("article-page-next"));
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    });
    add("sale_screen/panel_of_500_lines", [](BenchSaleScreen &sale) {
        static bool flip = false;
        flip = !flip;
        sale.panel.setValue(benchPanel(500, flip ? 0.5 : 0));
    });
    BenchTable::add({"sale screen: unchanged update vs repaint", "sale_screen/unchanged_setInputs",
                     "sale_screen/repaint_only", 1.5, std::nullopt, true});
    BenchTable::add({"sale screen: clock tick vs repaint", "sale_screen/clock_tick", "sale_screen/repaint_only", 1.5, std::nullopt, true});
    BenchTable::add({"sale screen: page turn in 20,000 vs repaint", "sale_screen/article_page_turn_of_20000",
                     "sale_screen/repaint_only", 3.0, std::nullopt, true});
    BenchTable::add({"sale screen: 500-line panel vs repaint", "sale_screen/panel_of_500_lines",
                     "sale_screen/repaint_only", 2.0, std::nullopt, true});
}
