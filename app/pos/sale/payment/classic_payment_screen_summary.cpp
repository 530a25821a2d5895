#include "pos/sale/payment/classic_payment_screen_summary.h"

#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/models/pos_numbers.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_state.h"
#include "pos/sale/payment/classic_payment_summary_lines.h"
#include "pos/sale/payment/classic_payment_summary_lines_view.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QVariant>
#include <QVBoxLayout>
#include <QWidget>

namespace {
const char *const summaryFontSize = "summaryFontSize";
const char *const summaryFontBold = "summaryFontBold";

QWidget *summaryRule()
{
    auto *out = new QWidget;
    out->setFixedHeight(1);
    out->setAutoFillBackground(true);
    QPalette palette = out->palette();
    palette.setColor(QPalette::Window, QColor(0x9a, 0xa7, 0xb0));
    out->setPalette(palette);
    return out;
}
} // namespace

ClassicPaymentScreenSummary::ClassicPaymentScreenSummary(ClassicCanvas *canvas, ClassicPaymentState *state,
                                                         const PosText &texts)
    : QObject(canvas)
    , m_state(state)
    , m_texts(texts)
    , m_canvas(canvas)
{
    ClassicPaymentLook::rule(canvas, QRect(14, 135, 250, 1));
    ClassicPaymentLook::rule(canvas, QRect(14, 181, 250, 1));
    ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("missing")), QRect(14, 147, 125, 28), 22);
    m_remaining = ClassicPaymentLook::label(canvas, QString(), QRect(139, 147, 125, 28), 22, false,
                                            Qt::AlignRight | Qt::AlignVCenter);
    m_remaining->setObjectName(QStringLiteral("payment-remaining"));

    auto *scroll = new QScrollArea(canvas);
    scroll->setObjectName(QStringLiteral("payment-summary"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No style sheet on the area: it would style each label of its rows through a sheet.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_column = new QWidget;
    m_column->setAutoFillBackground(false);
    scroll->setWidget(m_column);
    ClassicPaymentLook::place(canvas, scroll, QRect(14, 194, 250, 326));
    // Texts of the column follow the canvas scale like everything placed on it.
    connect(canvas, &ClassicCanvas::scaleChanged, this, &ClassicPaymentScreenSummary::rescale);
    build();
}

QLabel *ClassicPaymentScreenSummary::text(const QString &text, double size, bool bold) const
{
    auto *out = new QLabel(text);
    out->setFont(ClassicCanvas::font(m_canvas, size, bold));
    // A palette, not a style sheet: a sheet per label costs a style of its own for each of a
    // long ticket's lines. A label draws no background of its own.
    QPalette palette = out->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(ClassicPaymentLook::textColour));
    out->setPalette(palette);
    out->setAttribute(Qt::WA_TransparentForMouseEvents);
    out->setProperty(summaryFontSize, size);
    out->setProperty(summaryFontBold, bold);
    return out;
}

void ClassicPaymentScreenSummary::rescale()
{
    for (QLabel *label : m_column->findChildren<QLabel *>()) {
        const QVariant size = label->property(summaryFontSize);
        if (!size.isValid()) {
            continue;
        }
        // An unchanged font would still lay the label's row out again.
        const QFont font = ClassicCanvas::font(m_canvas, size.toDouble(), label->property(summaryFontBold).toBool());
        if (font != label->font()) {
            label->setFont(font);
        }
    }
    // The rows keep their texts; only their heights and painting follow the new font.
    m_lineView->refit();
    m_lineView->viewport()->update();
    m_shownParts.reset();
    rebuildParts();
}

void ClassicPaymentScreenSummary::build()
{
    delete m_column->layout();
    qDeleteAll(m_column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *heading = text(m_texts.ui(QStringLiteral("paymentTypeShort")) + QStringLiteral("  *               ")
                             + m_texts.ui(QStringLiteral("value")),
                         12, true);
    column->addWidget(heading);
    m_parts = new QWidget;
    m_partsLayout = new QVBoxLayout(m_parts);
    m_partsLayout->setContentsMargins(0, 0, 0, 0);
    m_partsLayout->setSpacing(2);
    column->addWidget(m_parts);
    column->addWidget(summaryRule());
    auto *discountRow = new QHBoxLayout;
    auto *discounts = text(m_texts.ui(QStringLiteral("discounts")), 22, false);
    discounts->setObjectName(QStringLiteral("payment-summary-discounts"));
    discountRow->addWidget(discounts);
    m_discount = text(QString(), 22, false);
    m_discount->setObjectName(QStringLiteral("payment-summary-discount-amount"));
    m_discount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    discountRow->addWidget(m_discount);
    column->addLayout(discountRow);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(text(m_texts.ui(QStringLiteral("total")), 22, false));
    m_total = text(QString(), 22, false);
    m_total->setObjectName(QStringLiteral("payment-summary-total"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalRow->addWidget(m_total);
    column->addLayout(totalRow);
    column->addWidget(summaryRule());
    auto *headings = new QHBoxLayout;
    headings->addWidget(text(m_texts.ui(QStringLiteral("quantityShort")), 12, true));
    headings->addWidget(text(m_texts.ui(QStringLiteral("description")), 12, true), 1);
    headings->addWidget(text(QStringLiteral("%"), 12, true));
    headings->addWidget(text(m_texts.ui(QStringLiteral("valueShort")), 12, true));
    column->addLayout(headings);
    // A view, not a row of labels per line: a long ticket then costs its rows in sight.
    m_lineView = new ClassicPaymentSummaryLinesView;
    column->addWidget(m_lineView);
    column->addStretch(1);
    m_shownParts.reset();
    refresh();
}

void ClassicPaymentScreenSummary::refresh()
{
    // What is still due before the amount being typed: the whole total until something is paid.
    m_remaining->setText(PosNumbers::shownCents(m_state->remainingBeforeTypedCents()));
    m_total->setText(PosNumbers::shownCents(m_state->payableTotalCents()));
    const qint64 discount = m_state->discountCents();
    m_discount->setText(discount > 0 ? PosNumbers::shownCents(discount) : QString());
    rebuildParts();
    m_lineView->lines()->setLines(m_state->shownLines());
}

void ClassicPaymentScreenSummary::rebuildParts()
{
    // Rows made again only when they would read otherwise: a new row lays the whole column
    // out again, each line of a long ticket with it.
    const auto &parts = m_state->paymentParts();
    QStringList shown;
    for (const PosInvoicePaymentPart &part : parts) {
        shown << part.paymentType << m_state->paymentLabel(part.paymentType) << part.amount;
    }
    if (m_shownParts == shown) {
        return;
    }
    m_shownParts = shown;
    while (QLayoutItem *item = m_partsLayout->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->deleteLater(); // the tapped row may be the one asking
            row->setObjectName(QString());
            row->hide();
        }
        delete item;
    }
    for (int i = 0; i < parts.size(); ++i) {
        const PosInvoicePaymentPart &part = parts.at(i);
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("payment-part-") + QString::number(i));
        row->setFlat(true);
        row->setMinimumHeight(ClassicCanvas::font(m_canvas, 12).pixelSize() + 8);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *code = text(part.paymentType, 12, true);
        code->setFixedWidth(int(34 * m_canvas->scale()));
        line->addWidget(code);
        line->addWidget(text(m_state->paymentLabel(part.paymentType), 12, false), 1);
        line->addWidget(text(PosNumbers::shownCents(PosNumbers::moneyCents(part.amount)) + QStringLiteral(" €"),
                             12, true));
        connect(row, &QPushButton::clicked, this, [this, i] { m_state->removePaymentPart(i); });
        m_partsLayout->addWidget(row);
    }
}
