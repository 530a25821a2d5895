#pragma once

// The service desk's write forms against the sample back end in-process, with the reply of a
// write lost after the back end applied it: what the lost-reply tests share.
#include "outbox_test_support.h"
#include "core/client/quenzor_service.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "sample_backend.h"
#include "sample_office_window.h"
#include "sample_sign_in.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <memory>

inline KivoContracts lostReplyContracts()
{
    QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readKivoContracts(file.readAll()).value_or(KivoContracts());
}

struct LostReplyDesk : SampleOfficeWindow
{
    LostReplyDesk()
    {
        navigator->resetTo(new QWidget);
        window->show();
    }

    KivoContractDialog *open(const QString &operation, const Row &values)
    {
        KivoContractDialogArgs args;
        args.service = service.get();
        args.session = session;
        args.operation = operation;
        args.title = operation;
        args.contract = lostReplyContracts().value(operation);
        args.values = values;
        args.hidden = {QStringLiteral("Reparacao"), QStringLiteral("KIVO")};
        TaskRunner::run(navigator, [](QWidget *context, KivoContractDialogArgs a) -> QCoro::Task<void> {
            co_await KivoContractDialog::open(context, std::move(a));
        }(navigator->currentPage(), std::move(args)));
        // The form opens once what an earlier run kept has been read.
        KivoContractDialog *dialog = nullptr;
        const QString name = QStringLiteral("kivoContractDialog");
        [&] { QTRY_VERIFY((dialog = window->findChild<KivoContractDialog *>(name))); }();
        if (dialog && operation == u"Update") {
            // A change's form shows its record as read when it opens: the values given are typed
            // over it, as a clerk would.
            [&] { QTRY_VERIFY(!dialog->isSaving()); }();
            for (const auto &[field, value] : values) {
                if (auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("kivoField_") + field)) {
                    line->setText(value);
                }
            }
        }
        return dialog;
    }

    int count(const QString &sql)
    {
        QSqlQuery query(backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }

    // The reply of the next `operation` is lost once the back end applied it (a form's look-ups
    // may still be on their way).
    void loseNextReplyOf(const QString &operation)
    {
        SampleBackend *sample = &backend.useSampleBackend();
        auto armed = std::make_shared<bool>(true);
        const auto loseOnce = [sample, armed, operation](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            if (*armed && request.field(QStringLiteral("Operation")) == operation) {
                reply.drop = true;
                *armed = false;
            }
            return reply;
        };
        backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), loseOnce);
    }

    // Until every look-up list the form holds has come.
    static void waitForLookups(KivoContractDialog *dialog)
    {
        for (const char *name : {"kivoField_Entidade", "kivoField_Variavel", "kivoField_Estado",
                                 "kivoField_Tipo_Documento", "kivoField_Serie_Documento"}) {
            if (auto *list = dialog->findChild<QComboBox *>(QLatin1String(name))) {
                QTRY_VERIFY(list->count() > 0);
            }
        }
    }

    QStringList comIds(const QString &operation) const
    {
        QStringList out;
        for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
            if (request.field(QStringLiteral("Operation")) == operation) {
                out.append(request.comId);
            }
        }
        return out;
    }
};

// Replaces what an input of the form holds with `text`, typed.
inline void lostReplyType(QWidget *input, const QString &text)
{
    if (auto *list = qobject_cast<QComboBox *>(input); list && !list->isEditable()) {
        // A list is chosen from, by the code its entry stands for.
        const int index = list->findData(text);
        QVERIFY2(index >= 0, qPrintable(text));
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(input)) {
        line->clear();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(input)) {
        plain->clear();
    }
    QTest::keyClicks(input, text);
}

inline Row lostReplyRow(std::initializer_list<std::pair<QString, QString>> values)
{
    Row row;
    for (const auto &[name, value] : values) {
        row.insert(name, value);
    }
    return row;
}

// Nothing one test left unanswered reaches the next.
inline void lostReplyCleanup()
{
    clearOutboxForTest();
    FakePlugins().install();
}
