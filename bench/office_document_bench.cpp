// The office document list of the sample back end, in-process: the last page of the customer
// with 12,000 documents beside the first page of a customer with a few dozen. Both answer 50
// rows; an index keeps the deep page from reading every document before it.
#include "bench_rows.h"
#include "bench_table.h"

#include "sample_backend.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {
// A sample back end on a temporary database with one session logged in, shared by both benchmarks
// so that they query the same data.
struct OfficeDocuments
{
    // Declared before the back end so that it is destroyed after it: the directory is removed only
    // once the object using the database inside it is gone.
    QTemporaryDir folder;
    SampleBackend backend;
    QString session;

    OfficeDocuments()
    {
        // Gives the back end a log function that drops its text, so writing log output is not part
        // of the timings.
        backend.setLog([](const QString &) {});
        if (!backend.open(folder.filePath(QStringLiteral("bench.sqlite")))) {
            // qFatal ends the program, so no benchmark goes on to measure a back end that did not
            // open.
            qFatal("sample back end: %s", qPrintable(backend.errorString()));
        }
        const SoapReply access = backend.handle(request(SoapReply::envelope(
            "<Access><Username>demo</Username><Password>demo</Password><IP>Mobile</IP><Programa>POS</Programa></Access>")));
        // The first session is company "x".
        const QByteArray body = access.body;
        // The 8 is the length of the opening tag, so at points to the first character of the
        // session. If that is position 108 and the closing tag starts at 112, four characters are
        // taken.
        const int at = body.indexOf("<Sessao>") + 8;
        session = QString::fromUtf8(body.mid(at, body.indexOf("</Sessao>", at) - at));
    }

    static SoapRequest request(const QByteArray &body)
    {
        SoapRequest out;
        out.method = "POST";
        out.body = body;
        // Must come after the body is assigned, since parseBody() takes no argument and works on
        // what the request already holds.
        out.parseBody();
        return out;
    }

    SoapRequest page(const QString &entity, int page) const
    {
        return request(SoapReply::envelope(
            ("<JQ><Session>" + session + "</Session><job><xml ComId=\"b\"><Action>Document.Query</Action>"
                                         "<Version>1.0</Version><Query></Query><Page>"
             + QString::number(page) + "</Page><Entidade>" + entity + "</Entidade></xml></job></JQ>")
                .toUtf8()));
    }

    // Built on the first call and kept until the program ends. Opening the database and logging in
    // therefore happen once, and not at all when a filter leaves both benchmarks out.
    static OfficeDocuments &instance()
    {
        static OfficeDocuments documents;
        return documents;
    }
};

// The fixture and the request are obtained before the loop, so handling the request is the only
// work timed, without the login or the making of the envelope.
void documentPage(benchmark::State &state, const QString &entity, int page)
{
    OfficeDocuments &documents = OfficeDocuments::instance();
    const SoapRequest request = documents.page(entity, page);
    for (auto _ : state) {
        benchmark::DoNotOptimize(documents.backend.handle(request).body.size());
    }
}

void lastPageOfTheLongList(benchmark::State &state)
{
    // Pages count from 0, so 12,000 documents at 50 a page end at page 240 - 1 = 239.
    documentPage(state, QStringLiteral("C0007"), 12000 / 50 - 1);
}

void firstPageOfAShortList(benchmark::State &state)
{
    documentPage(state, QStringLiteral("C0001"), 0);
}
} // namespace

void registerOfficeDocumentBenchmarks()
{
    benchmark::RegisterBenchmark("office_documents/last_page_of_12000", lastPageOfTheLongList)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("office_documents/first_page_of_72", firstPageOfAShortList)->Unit(benchmark::kMillisecond);
    BenchTable::add(BenchRow{"Document.Query last page of 12,000 / first page of 72", "office_documents/last_page_of_12000",
                             "office_documents/first_page_of_72", 3.0, std::nullopt, true});
}
