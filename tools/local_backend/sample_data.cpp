#include "sample_data.h"

#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "office_list_sample.h"

namespace {
Row sampleSession(const QString &guid, const QString &company, const QString &description,
                  const QString &language)
{
    return Row{{QStringLiteral("Sessao"), guid},
               {QStringLiteral("Empresa"), company},
               {QStringLiteral("Descricao"), description},
               {QStringLiteral("Utilizador"), QStringLiteral("demo")},
               {QStringLiteral("Codigo_Lingua"), language}};
}
} // namespace

void installLocalSampleData(FakeBackend &backend)
{
    const QList<Row> sessions{
        sampleSession(QStringLiteral("6f1c2a4e-1b2d-4c3e-9f40-5a6b7c8d9e01"), QStringLiteral("x"),
                      QStringLiteral("Restaurante Demonstração"), QStringLiteral("PT")),
        sampleSession(QStringLiteral("6f1c2a4e-1b2d-4c3e-9f40-5a6b7c8d9e02"), QStringLiteral("LOJA2"),
                      QStringLiteral("Loja do Centro"), QStringLiteral("GB")), // a switch visibly changes the language
    };
    OfficeBackendFixture::installAccess(backend, {OfficeAccount{QStringLiteral("demo"), QStringLiteral("demo"), sessions}});
    QList<Row> companies;
    for (const Row &session : sessions) {
        companies.append(Row{{QStringLiteral("Empresa"), session.value(QStringLiteral("Empresa"))},
                             {QStringLiteral("Descricao"), session.value(QStringLiteral("Descricao"))}});
    }
    OfficeBackendFixture::installCompanyList(backend, companies);
    OfficeBackendFixture::installCompanySelect(backend, sessions);
    OfficeBackendFixture::installEntitySave(backend);
    QHash<QString, QString> companyBySession;
    for (const Row &session : sessions) {
        companyBySession.insert(session.value(QStringLiteral("Sessao")), session.value(QStringLiteral("Empresa")));
    }
    OfficeListSample::install(backend, companyBySession);
}
