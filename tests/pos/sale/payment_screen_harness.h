/*
 * Opens a payment page over a stand-by label, operates it through its named widgets and keeps
 * whatever the page returns. Constructing the harness prepares the window and the document series;
 * open() must come next, because the helpers reach the page through a pointer that is null until
 * then. A coroutine waits for the page to be popped and stores its result in a shared record, from
 * which request() reads. The click and typing helpers report a missing widget as a test failure
 * but return only to their caller.
 */
#pragma once

// A payment page pushed on a Navigator against the HTTPS fake back end, with the request it
// is popped with collected, and helpers that drive it by object name as an operator would.

#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/sale/payment/classic_payment_request.h"
#include "pos/sale/payment/classic_payment_screen.h"
#include "pos/sale/payment/classic_payment_state.h"

#include "fake_backend.h"
#include "payment_backend_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

// The flag is separate from the result because a page can be popped with no result at all.
struct PaymentWatch
{
    bool done = false;
    RouteResult result;
};

// Both parameters are taken by value so that they live in the coroutine's own frame. The shared
// pointer thus keeps the record alive for as long as the page is awaited.
inline QCoro::Task<void> watchPayment(QCoro::Task<RouteResult> task, std::shared_ptr<PaymentWatch> out)
{
    out->result = co_await std::move(task);
    // Set after the result, so whoever sees the flag can already read the result.
    out->done = true;
}

// Three lines, 25,00 in all, type "FS", no customer.
inline ClassicPaymentScreenArgs samplePaymentArgs(const FakeBackend &backend)
{
    ClassicPaymentScreenArgs args;
    args.ticket = QStringLiteral("T-100");
    args.session.empresa = QStringLiteral("EMP1");
    args.session.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
    args.session.apiUrl = backend.url().toString();
    // Agrees with the lines below: 2 x 5 + 1 x 10 + 1 x 5 = 25, or 2500 cents. Change both
    // together.
    args.totalCents = 2500;
    args.lines = {LinhaPos{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("R1"), QStringLiteral("Bica"),
                           QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("23"), {}, {}, {}, {}, {}, {}, {}},
                  LinhaPos{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("R2"), QStringLiteral("Tosta"),
                           QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("23"), {}, {}, {}, {}, {}, {}, {}},
                  LinhaPos{QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("R3"), QStringLiteral("Sumo"),
                           QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("23"), {}, {}, {}, {}, {}, {}, {}}};
    args.position = QStringLiteral("12");
    args.positionKind = QStringLiteral("Posição");
    // Lower case with a trailing space, while the harness lists its series under "FS", so a plain
    // comparison of the two would not match.
    args.documentType = QStringLiteral("fs ");
    args.operatorUser = QStringLiteral("demo");
    return args;
}

class PaymentHarness
{
public:
    PaymentHarness()
        : m_navigator(&window)
    {
        window.resize(1000, 640);
        m_navigator.resetTo(new QLabel(QStringLiteral("sale")));
        // FS has two series to choose from, while RC and DB have one each.
        series->byType.insert(QStringLiteral("FS"), {QStringLiteral("A"), QStringLiteral("B")});
        series->byType.insert(QStringLiteral("RC"), {QStringLiteral("R")});
        series->byType.insert(QStringLiteral("DB"), {QStringLiteral("A")});
        PaymentBackendFixture::installDocumentSeries(backend, series);
    }

    ClassicPaymentScreenArgs args() const { return samplePaymentArgs(backend); }

    // The returned task is dropped on purpose of not blocking: the coroutine runs on until the
    // page is popped. The record is not renewed here, so after a first payment its flag stays set.
    void open(ClassicPaymentScreenArgs args)
    {
        page = new ClassicPaymentScreen(std::move(args));
        watchPayment(m_navigator.push(page), watch);
        window.show();
    }

    ClassicPaymentState *state() const { return page->state(); }

    bool seriesSettled() const { return !page->state()->document().seriesLoading(); }

    void click(const QString &name) const
    {
        auto *button = page->findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        // A hidden button counts as a failure, since an operator could not press it.
        QVERIFY2(button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void type(const QString &name, const QString &text) const
    {
        auto *field = page->findChild<QLineEdit *>(name);
        QVERIFY2(field, qPrintable(name));
        if (text.isEmpty() && !field->text().isEmpty()) {
            // Emptied as a cashier empties it, so the page hears of it.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            return;
        }
        // QLineEdit's clear() does not emit textEdited; the key clicks after it do, one character
        // at a time. When both the field and the text are empty, nothing is typed.
        field->clear();
        QTest::keyClicks(field, text);
    }

    QString display() const { return page->findChild<ClassicLabel *>(QStringLiteral("payment-amount-display"))->text(); }
    QString snack() const { return SnackBar::currentText(&window); }

    // A dialog route opened over the page, wherever its window stands.
    template <typename T>
    T *dialog(const QString &name) const
    {
        // Descendants of the window come first, then every top-level window and its descendants.
        // The top-level widget needs its own name check because findChild looks only below it. The
        // result is null if nothing matches, so callers can poll.
        if (auto *child = window.findChild<T *>(name)) {
            return child;
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<T *>(top); found && found->objectName() == name) {
                return found;
            }
            if (auto *child = top->findChild<T *>(name)) {
                return child;
            }
        }
        return nullptr;
    }

    std::optional<ClassicPaymentRequest> request() const
    {
        // An empty answer means either that the page is still open or that it was popped without a
        // result; watch->done tells the two apart.
        if (!watch->done || !watch->result) {
            return std::nullopt;
        }
        return watch->result->value<ClassicPaymentRequest>();
    }

    FakeBackend backend;
    std::shared_ptr<PaymentBackendFixture::DocumentSeries> series =
        std::make_shared<PaymentBackendFixture::DocumentSeries>();
    QWidget window;
    // Set by open() and not cleared when the page is popped.
    ClassicPaymentScreen *page = nullptr;
    std::shared_ptr<PaymentWatch> watch = std::make_shared<PaymentWatch>();

private:
    // Declared after the window it is built on, so it is constructed later and destroyed earlier.
    Navigator m_navigator;
};
