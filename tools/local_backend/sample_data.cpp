/*
 * Fills a fake back end with one demo account, its two companies and the lists that documents and
 * payments need. The session rows are built first and are the single source for the account, the
 * company list and company selection, so the three agree. Document series and payment lookups
 * follow and do not depend on the sessions.
 */
#include "sample_data.h"

#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "payment_backend_fixture.h"

#include <memory>

namespace {
// Builds one session row. User and language are fixed, so sessions differ only in identifier,
// company and description.
Row sampleSession(const QString &guid, const QString &company, const QString &description)
{
    return Row{{QStringLiteral("Sessao"), guid},
               {QStringLiteral("Empresa"), company},
               {QStringLiteral("Descricao"), description},
               {QStringLiteral("Utilizador"), QStringLiteral("demo")},
               {QStringLiteral("Codigo_Lingua"), QStringLiteral("PT")}};
}
} // namespace

void installLocalSampleData(FakeBackend &backend)
{
    // Each company has its own session identifier; the two must stay distinct to be told apart.
    // Adding an entry here is enough to offer another company.
    const QList<Row> sessions{
        sampleSession(QStringLiteral("6f1c2a4e-1b2d-4c3e-9f40-5a6b7c8d9e01"), QStringLiteral("x"),
                      QStringLiteral("Restaurante Demonstração")),
        sampleSession(QStringLiteral("6f1c2a4e-1b2d-4c3e-9f40-5a6b7c8d9e02"), QStringLiteral("LOJA2"),
                      QStringLiteral("Loja do Centro")),
    };
    OfficeBackendFixture::installAccess(backend, {OfficeAccount{QStringLiteral("demo"), QStringLiteral("demo"), sessions}});
    QList<Row> companies;
    for (const Row &session : sessions) {
        // Copies just the code and description, leaving the session identifier and user out of the
        // company list.
        companies.append(Row{{QStringLiteral("Empresa"), session.value(QStringLiteral("Empresa"))},
                             {QStringLiteral("Descricao"), session.value(QStringLiteral("Descricao"))}});
    }
    OfficeBackendFixture::installCompanyList(backend, companies);
    OfficeBackendFixture::installCompanySelect(backend, sessions);
    OfficeBackendFixture::installEntitySave(backend);

    // Series per document type; delivery notes and forecasts have none of their own.
    auto series = std::make_shared<PaymentBackendFixture::DocumentSeries>();
    // Maps a document type to its series codes. FS and RC have two each, which gives a choice to
    // try out; the other types listed have one.
    series->byType = {{QStringLiteral("FS"), {QStringLiteral("A"), QStringLiteral("B")}},
                      {QStringLiteral("DB"), {QStringLiteral("A")}},
                      {QStringLiteral("NC"), {QStringLiteral("A")}},
                      {QStringLiteral("GT"), {QStringLiteral("G")}},
                      {QStringLiteral("GE"), {QStringLiteral("E")}},
                      {QStringLiteral("RC"), {QStringLiteral("A"), QStringLiteral("R")}}};
    PaymentBackendFixture::installDocumentSeries(backend, series);

    // Held by shared_ptr, so a holder of a copy keeps the lists alive after this function returns.
    auto lookups = std::make_shared<PaymentBackendFixture::PaymentLookups>();
    lookups->warehouses = {Row{{QStringLiteral("Codigo"), QStringLiteral("1")}, {QStringLiteral("Descricao"), QStringLiteral("Armazém principal")}},
                           Row{{QStringLiteral("Codigo"), QStringLiteral("2")}, {QStringLiteral("Descricao"), QStringLiteral("Esplanada")}}};
    // Sellers pack code and name into one field, joined by an at sign, while the warehouses above
    // use two columns.
    lookups->sellers = {Row{{QStringLiteral("Valor"), QStringLiteral("1@Ana Sousa")}},
                        Row{{QStringLiteral("Valor"), QStringLiteral("2@Rui Costa")}},
                        Row{{QStringLiteral("Valor"), QStringLiteral("3@Marta Lima")}}};
    PaymentBackendFixture::installPaymentLookups(backend, lookups);
}
