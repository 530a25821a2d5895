/*
 * Runs point-of-sale calls of PosService against an in-process FakeBackend and boils the replies
 * down to short strings a test can compare. startBackend comes first, because signIn takes the
 * address from the backend it creates; the GlobalData that signIn returns then goes into the other
 * calls. Queries pass through read, which turns a failed or empty reply into no rows, so the
 * lookups built on it give an empty string or list instead of an error. The calls that change a
 * ticket handle their replies themselves.
 */
#pragma once

// The sample back end's point-of-sale actions run in-process behind the tests' fake and read
// with the application's own services and readers: what their tests share.
#include "pos/models/global_data.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/pos_service.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sample_sign_in.h"

#include <QMap>
#include <QNetworkAccessManager>

#include <functional>
#include <memory>

// A fresh sample back end per test, signed in through the application's own services.
struct SamplePosFixture
{
    FakePlugins m_fakes;
    QNetworkAccessManager m_client;
    // Null until startBackend, and signIn dereferences it. Declared last, so it is destroyed
    // before the client and the fakes.
    std::unique_ptr<FakeBackend> m_backend;

    SamplePosFixture() { FakeBackend::trustTestCertificateAuthority(); }

    void startBackend()
    {
        resetPosTestEnvironment(m_fakes);
        // On a second call the new backend is built before the old one is destroyed, so both exist
        // for a moment.
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useSampleBackend();
    }

    // Referencia "A1" with Quantidade "2" gives "A1:2".
    static QString refQty(const Row &row)
    {
        return row.value(QStringLiteral("Referencia")) + QLatin1Char(':') + row.value(QStringLiteral("Quantidade"));
    }

    GlobalData signIn(const QString &company = QStringLiteral("x"))
    {
        return signInToSample(&m_client, m_backend->url(), company);
    }

    // The value is an optional inside an optional: the call may fail, or succeed without text.
    // Both end as no rows, so a test expecting none cannot tell them apart.
    Rows read(QCoro::Task<std::optional<QString>> task)
    {
        const auto reply = awaitTask(std::move(task));
        return reply.ok() && *reply.value ? ClassicPosRepository::rows(**reply.value) : Rows();
    }

    QString openTicket(const GlobalData &data, const QString &table)
    {
        const std::optional<Row> row = ClassicPosRepository::openTicket(
            read(PosService::getMesaTalao(data, table, false)), table, QStringLiteral("FS"));
        return row ? row->value(QStringLiteral("Talao")) : QString();
    }

    QStringList tableLines(const GlobalData &data, const QString &table)
    {
        QStringList out;
        for (const Row &row : read(PosService::getMesaLinhas(data, table))) {
            out.append(refQty(row));
        }
        return out;
    }

    void insert(const GlobalData &data, const QString &table, const QString &command, const QString &reference, int quantity)
    {
        const auto reply = awaitTask(PosService::insertPOS(command, data, table, QStringLiteral("00"), quantity, reference,
                                                           QStringLiteral("1.0")));
        // Flattens the two optionals: a call without a value and a reply without text both reach
        // the check as nullopt.
        ClassicPosRepository::requireNoFault(reply.value.value_or(std::nullopt));
    }

    // Records the payments ("type:amount") on the ticket and closes it as FS; the close's reply.
    QString closeWithPayments(const GlobalData &data, const QString &ticket, const QStringList &payments,
                              const QString &amount)
    {
        // The replies of this call and of the payment calls below are dropped; only the close's
        // outcome is returned.
        awaitTask(PosService::clearTalaoPaymentsPOS(data, ticket));
        for (const QString &payment : payments) {
            PosInvoicePaymentPart part;
            // "N:10.00" gives type "N", method "Dinheiro" and amount "10.00"; any type but "N"
            // becomes "Visa". Without a colon the whole text is the type and the amount is empty.
            part.paymentType = payment.section(u':', 0, 0);
            part.method = part.paymentType == u"N" ? QStringLiteral("Dinheiro") : QStringLiteral("Visa");
            part.amount = payment.section(u':', 1);
            awaitTask(PosService::addTalaoPaymentPOS(data, part, ticket));
        }
        // The close takes a single payment type, that of the first entry: "V:5" then "N:3" closes
        // with "V", and an empty list with "N".
        const auto closed = awaitTask(PosService::closePOS(amount, QString(), data, QStringLiteral("FS"), QString(), QString(),
                                                           QString(), QString(), payments.isEmpty() ? QStringLiteral("N")
                                                                                                    : payments.first().section(u':', 0, 0),
                                                           QString(), QString(), QStringLiteral("A"), ticket));
        // A failed call returns its error text in place of the reply, so a failing comparison
        // shows the cause.
        return closed.ok() ? closed.value->value_or(QString()) : QString::fromStdString(closed.what());
    }

    // The FS totals of the payment report by payment description.
    QMap<QString, QString> fsByPayment(const GlobalData &data)
    {
        QMap<QString, QString> out;
        for (const Row &row : read(PosService::getPosReport(data, QStringLiteral("2")))) {
            if (row.value(QStringLiteral("Tipo_Documento")) == u"FS") {
                // insert replaces, so if two FS rows share a description the later total stands;
                // nothing is summed.
                out.insert(row.value(QStringLiteral("Descricao_Tipo_Pagamento")), row.value(QStringLiteral("Total")));
            }
        }
        return out;
    }

    // The reason of the refusal `action` raises; "" when it raised none.
    static QString refusal(const std::function<void()> &action)
    {
        try {
            // Only PosRefusedException is caught; any other exception goes on to the test.
            action();
        } catch (const PosRefusedException &e) {
            return e.reason();
        }
        return QString();
    }

    // Empty when the table has no open FS ticket, which keeps that case apart from a ticket whose
    // total is zero.
    QString ticketTotal(const GlobalData &data, const QString &table)
    {
        const std::optional<Row> row = ClassicPosRepository::openTicket(
            read(PosService::getMesaTalao(data, table, false)), table, QStringLiteral("FS"));
        return row ? row->value(QStringLiteral("Valor_Total")) : QString();
    }
};
