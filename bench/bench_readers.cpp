// Reply reading: the point-of-sale readers over 1 MB and 10 MB replies in each payload
// form, and the office reader over the same sizes. Each size row compares the 10 MB time
// with the 1 MB time, the two read in turn: about 10 is linear, far more means a quadratic
// step; each reader is also put beside a bare QXmlStreamReader loop over the same text, the
// floor of the parser.
// CPU time: the reading waits for nothing, and a busy machine stretches wall-clock time.
#include "bench_rows.h"
#include "bench_table.h"

#include "pos_payload_forms.h"

#include "core/client/quenzor_reply_reader.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/readers/classic_pos_rows.h"
#include "pos/protocol/readers/pos_soap_rows.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr qsizetype benchMegabyte = 1000 * 1000;

// Ticket-line records until the payload holds `bytes` characters.
QString benchPayload(qsizetype bytes, const QString &recordName)
{
    QString out = QStringLiteral("<NewDataSet>");
    out.reserve(bytes + 1024);
    for (int i = 1; out.size() < bytes; ++i) {
        const QString n = QString::number(i);
        out += QLatin1Char('<') + recordName + QStringLiteral("><Talao>17</Talao><Mesa>5</Mesa><Numero_Linha>") + n
               + QStringLiteral("</Numero_Linha><Referencia>REF") + n
               + QStringLiteral("</Referencia><Descricao>Café &amp; nata n.º ") + n
               + QStringLiteral("</Descricao><Quantidade>2</Quantidade><Valor>0,80</Valor>"
                                "<Valor_Linha_Total>1,60</Valor_Linha_Total><Percentagem_Imposto>23"
                                "</Percentagem_Imposto><Tipo_Documento>FS</Tipo_Documento></")
               + recordName + QLatin1Char('>');
    }
    return out + QStringLiteral("</NewDataSet>");
}

// Replies are built once and kept for the whole run.
const QString &benchReply(PosPayloadForms::Form form, qsizetype bytes)
{
    static std::map<std::pair<int, qsizetype>, QString> built;
    const auto key = std::make_pair(int(form), bytes);
    auto found = built.find(key);
    if (found == built.end()) {
        found = built.emplace(key, PosPayloadForms::reply(form, benchPayload(bytes, QStringLiteral("Table")))).first;
    }
    return found->second;
}

const QByteArray &benchOfficeReply(qsizetype bytes)
{
    static std::map<qsizetype, QByteArray> built;
    auto found = built.find(bytes);
    if (found == built.end()) {
        found = built.emplace(bytes, PosPayloadForms::reply(PosPayloadForms::Form::Plain,
                                                            benchPayload(bytes, QStringLiteral("Empresa")))
                                         .toUtf8())
                    .first;
    }
    return found->second;
}

using BenchReader = std::function<qsizetype(const QString &)>;

// Writes over a buffer larger than the processor's caches, untimed between two reads. Read ten
// times in a row, a 1 MB reply (2 MB of text, and what is made of it) would stay in the caches
// from one read to the next while a 10 MB one cannot: the ratio would then measure the caches,
// not the reader. A reply is read once, as it arrives.
void benchLeaveCaches()
{
    static std::vector<char> beyond(std::size_t(160) * 1024 * 1024);
    static char next = 0;
    std::memset(beyond.data(), ++next, beyond.size());
    benchmark::DoNotOptimize(beyond.data());
    benchmark::ClobberMemory();
}

// Ten reads of 1 MB in turn with one of 10 MB, each timed alone and each starting out of the
// caches: linear reading makes the two times about ten apart whatever the machine's speed at
// that moment.
void benchReadSizes(benchmark::State &state, const BenchReader &reader, PosPayloadForms::Form form,
                    const std::string &base)
{
    const QString &small = benchReply(form, benchMegabyte);
    const QString &large = benchReply(form, 10 * benchMegabyte);
    benchAlternate(state, {{base + "/10MB", [&] { return reader(large) > 0; }, 1, large.toUtf8().size(), false,
                            benchLeaveCaches},
                           {base + "/1MB", [&] { return reader(small) > 0; }, 10, small.toUtf8().size(), false,
                            benchLeaveCaches}});
}

// The reference: every token of the reply and nothing kept.
void benchBareTokens(benchmark::State &state, PosPayloadForms::Form form, qsizetype bytes)
{
    const QString &reply = benchReply(form, bytes);
    const qsizetype replyBytes = reply.toUtf8().size();
    for (auto _ : state) {
        QXmlStreamReader reader(reply);
        qsizetype tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * replyBytes);
}

void benchOfficeReadSizes(benchmark::State &state, const std::string &base)
{
    const auto records = [](QStringView name) { return name == QLatin1String("Empresa"); };
    // As the office client reads a reply: the rows taken as it streams by.
    const auto read = [records](const QByteArray &reply) {
        const std::optional<QuenzorReply> rows = QuenzorReply::read(reply, records);
        return rows && !rows->rows(QStringLiteral("Empresa")).isEmpty();
    };
    const QByteArray &small = benchOfficeReply(benchMegabyte);
    const QByteArray &large = benchOfficeReply(10 * benchMegabyte);
    benchAlternate(state, {{base + "/10MB", [&] { return read(large); }, 1, large.size(), false, benchLeaveCaches},
                           {base + "/1MB", [&] { return read(small); }, 10, small.size(), false, benchLeaveCaches}});
}

// The longest stretch between two turns of the event loop while a 10 MB reply is read, as
// the workspace reads it (on a worker for a long reply) or, the reference, on the UI thread.
void benchUiStretch(benchmark::State &state, bool onWorker)
{
    const QString &reply = benchReply(PosPayloadForms::Form::Plain, 10 * benchMegabyte);
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&clock, &last, &longest] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        ticker.start();
        Rows rows;
        if (onWorker) {
            rows = QCoro::waitFor(ClassicPosRepository::readRows(reply));
        } else {
            QCoreApplication::processEvents();
            rows = ClassicPosRepository::rows(reply);
        }
        longest = std::max(longest, clock.nsecsElapsed() - last);
        ticker.stop();
        if (rows.isEmpty()) {
            state.SkipWithError("the reader found no rows");
            break;
        }
        state.SetIterationTime(double(longest) / 1e9);
    }
}

} // namespace

void registerReaderBenchmarks()
{
    const std::pair<const char *, PosPayloadForms::Form> forms[] = {
        {"plain", PosPayloadForms::Form::Plain},
        {"escaped_once", PosPayloadForms::Form::EscapedOnce},
        {"escaped_twice", PosPayloadForms::Form::EscapedTwice},
        {"split_XML_leaves", PosPayloadForms::Form::SplitParts},
    };
    const std::pair<const char *, BenchReader> readers[] = {
        {"readPosSoapRows", [](const QString &reply) { return readPosSoapRows(reply).size(); }},
        {"classicPosRows", [](const QString &reply) { return classicPosRows(reply).size(); }},
    };
    for (const auto &[formName, form] : forms) {
        benchmark::RegisterBenchmark((std::string("read/bare_tokens/") + formName + "/10MB").c_str(),
                                     [form](benchmark::State &state) { benchBareTokens(state, form, 10 * benchMegabyte); })
            ->Unit(benchmark::kMillisecond);
    }
    // The tokeniser alone at both sizes: what the machine's caches make of ten times the input,
    // beside which the readers' own ratios are read.
    const BenchReader bareTokens = [](const QString &reply) {
        QXmlStreamReader reader(reply);
        qsizetype tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        return tokens;
    };
    for (const auto &[formName, form] : forms) {
        const std::string base = std::string("read/bare_tokens_sizes/") + formName;
        benchmark::RegisterBenchmark((base + "/1MB_and_10MB").c_str(),
                                     [bareTokens, form, base](benchmark::State &state) {
                                         benchReadSizes(state, bareTokens, form, base);
                                     })
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond);
        BenchTable::add({std::string("bare tokens ") + formName + " 10MB vs 1MB", base + "/10MB", base + "/1MB", 10.5,
                         std::nullopt, true});
    }
    for (const auto &[readerName, reader] : readers) {
        for (const auto &[formName, form] : forms) {
            const std::string base = std::string("read/") + readerName + "/" + formName;
            benchmark::RegisterBenchmark((base + "/1MB_and_10MB").c_str(),
                                         [reader, form, base](benchmark::State &state) {
                                             benchReadSizes(state, reader, form, base);
                                         })
                ->Iterations(10)
                ->Unit(benchmark::kMillisecond);
            const bool plain = form == PosPayloadForms::Form::Plain;
            BenchTable::add({std::string(readerName) + " " + formName + " 10MB vs 1MB", base + "/10MB", base + "/1MB",
                             10.5, plain ? std::optional<double>(50.0) : std::nullopt, true});
            BenchTable::add({std::string(readerName) + " " + formName + " 10MB vs bare tokens", base + "/10MB",
                             std::string("read/bare_tokens/") + formName + "/10MB", 3.0, std::nullopt, true});
        }
    }
    benchmark::RegisterBenchmark("read/office_rows/plain/1MB_and_10MB",
                                 [](benchmark::State &state) { benchOfficeReadSizes(state, "read/office_rows/plain"); })
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("read/ui_stretch/worker/10MB", [](benchmark::State &state) { benchUiStretch(state, true); })
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("read/ui_stretch/ui_thread/10MB",
                                 [](benchmark::State &state) { benchUiStretch(state, false); })
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    BenchTable::add({"longest UI-thread stretch, 10MB reply read", "read/ui_stretch/worker/10MB",
                     "read/ui_stretch/ui_thread/10MB", std::nullopt, std::nullopt, false, 50.0});
    BenchTable::add({"office rows plain 10MB vs 1MB", "read/office_rows/plain/10MB", "read/office_rows/plain/1MB", 10.5,
                     50.0, true});
}
