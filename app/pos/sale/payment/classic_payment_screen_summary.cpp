#include "pos/sale/payment/classic_payment_screen_summary.h"

#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/models/pos_numbers.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_state.h"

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

#include <cmath>

namespace {
const char *const summaryFontSize = "summaryFontSize";
const char *const summaryFontBold = "summaryFontBold";
const QString summaryQuantityName = QStringLiteral("payment-line-quantity");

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
    const int quantityWidth = int(34 * m_canvas->scale());
    for (QWidget *quantity : m_column->findChildren<QWidget *>(summaryQuantityName)) {
        if (quantity->minimumWidth() != quantityWidth || quantity->maximumWidth() != quantityWidth) {
            quantity->setFixedWidth(quantityWidth);
        }
    }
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
    m_lines = new QWidget;
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(2);
    column->addWidget(m_lines);
    column->addStretch(1);
    m_shownLines.reset();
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
    const QList<LinhaPos> lines = m_state->shownLines();
    if (m_shownLines != lines) {
        m_shownLines = lines;
        rebuildLines();
    }
}

void ClassicPaymentScreenSummary::rebuildLines()
{
    while (QLayoutItem *item = m_linesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const int quantityWidth = int(34 * m_canvas->scale());
    for (const LinhaPos &line : std::as_const(*m_shownLines)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("payment-line"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *quantity = text(PosNumbers::formatQuantity(PosNumbers::parseMoney(line.quantidade)), 12, false);
        quantity->setObjectName(summaryQuantityName);
        quantity->setFixedWidth(quantityWidth);
        layout->addWidget(quantity);
        auto *description = text(line.descricao.trimmed(), 12, false);
        description->setWordWrap(true);
        layout->addWidget(description, 1);
        // The line's own discount as it was typed, as the paper prints it: the general one has
        // its own row. Worked out from the amounts (rounded to the cent) only when the back end
        // states no percentage at all.
        const double gross = PosNumbers::parseMoney(line.quantidade) * double(PosNumbers::moneyCents(line.valor));
        const qint64 total = PosNumbers::moneyCents(line.valorLinhaTotal);
        const bool statedApart = !line.descontoLinha.trimmed().isEmpty() || !line.descontoGeral.trimmed().isEmpty();
        QString percent = statedApart ? PosNumbers::chargedDiscount(line.descontoLinha, QString()) : line.desconto.trimmed();
        if (!statedApart && percent.isEmpty() && std::isfinite(gross) && gross > 0 && std::llround(gross) - total > 1) {
            percent = PosNumbers::formatQuantity(std::round((1 - double(total) / gross) * 1000) / 10);
        }
        auto *discount = text(percent, 12, false);
        discount->setObjectName(QStringLiteral("payment-line-discount"));
        layout->addWidget(discount);
        auto *value = text(PosNumbers::shownCents(total), 12, false);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(value);
        m_linesLayout->addWidget(row);
    }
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
