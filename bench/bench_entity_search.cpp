// The point-of-sale customer search: reading a 5,000-row reply and listing it, against the
// same work on 1,000 rows (about 5 is linear). The 5,000-row figure itself should stay under
// 150 ms; Google Benchmark prints it in the run's own lines.
#include "bench_rows.h"
#include "bench_table.h"

#include "entities/pos/pos_entity_list_model.h"
#include "entities/pos/pos_entity_reply.h"

#include <QString>

#include <map>
#include <string>

namespace {

// Builds the reply for a row count on its first request and keeps it, so later runs for that count
// reuse the same text. The returned reference stays valid when another size is added, because a
// std::map does not move its existing entries.
const QString &benchEntityReply(int rows)
{
    static std::map<int, QString> built;
    auto found = built.find(rows);
    if (found == built.end()) {
        QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                     "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                     "<JQResponse><JQResult>");
        for (int i = 1; i <= rows; ++i) {
            const QString n = QString::number(i);
            // Row 7 gets code C7 and Contribuinte 500000007: a leading 5, then the number padded
            // to eight digits. The escaped ampersand gives the reader an entity to resolve in each
            // name.
            out += QStringLiteral("<Empresa><Entidade>C") + n + QStringLiteral("</Entidade><Nome>Cliente n.º ") + n
                   + QStringLiteral(" &amp; Filhos</Nome><Contribuinte>5") + n.rightJustified(8, QLatin1Char('0'))
                   + QStringLiteral("</Contribuinte><Localidade>Lisboa</Localidade><Pais>PT</Pais>"
                                    "<Email>cliente") + n + QStringLiteral("@example.pt</Email></Empresa>");
        }
        out += QStringLiteral("</JQResult></JQResponse></soap:Body></soap:Envelope>");
        found = built.emplace(rows, out).first;
    }
    return found->second;
}

// The reply is fetched before the loop, so building it is not timed. The model lives across
// passes, so from the second pass on, replaceAll() also has to discard the previous rows.
void benchEntityList(benchmark::State &state, int rows)
{
    const QString &reply = benchEntityReply(rows);
    PosEntityListModel model;
    for (auto _ : state) {
        if (PosEntityReply::isFailedReply(reply)) {
            state.SkipWithError("the reply was judged failed");
            break;
        }
        model.replaceAll(PosEntityReply::maps(reply, true));
        // An exact count is required, so a reader that dropped rows cannot pass as a fast one.
        if (model.rowCount() != rows) {
            state.SkipWithError("not every customer was listed");
            break;
        }
    }
}

} // namespace

void registerEntitySearchBenchmarks()
{
    for (const int rows : {1000, 5000}) {
        // The row count is captured by value because the benchmark runs after this function has
        // returned. It also ends the name, giving the two names used in the table row below.
        benchmark::RegisterBenchmark(("entity_search/read_and_list/" + std::to_string(rows)).c_str(),
                                     [rows](benchmark::State &state) { benchEntityList(state, rows); })
            ->Unit(benchmark::kMillisecond);
    }
    BenchTable::add({"customer search 5,000 rows vs 1,000", "entity_search/read_and_list/5000",
                     "entity_search/read_and_list/1000", 6.5, std::nullopt, true});
}
