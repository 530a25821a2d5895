/*
 * Builds the action cell of one finance row. The constructor picks one of three contents from the
 * options and the row: status and PDF buttons, a print button with optional state icons, or an
 * empty cell of fixed width. Everything is decided once, so a changed row or busy flag needs a new
 * widget. Flags are read from the row's text through financeFlag(), and a system or cancelled
 * document outranks a settled one in the icons.
 */
#include "office/finance/finance_row_actions.h"

#include "core/numbers/office_number.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <utility>

namespace {
constexpr int kFinanceImageSide = FinanceRowActions::imageSide;
constexpr int kFinanceStateIconSide = 18;
constexpr int kFinancePrintIconSide = 20;
constexpr int kFinanceSpinnerSide = 18;
constexpr int kFinanceButtonSide = FinanceRowActions::buttonSide;

const QColor kFinanceBlue(0x19, 0x76, 0xd2);
const QColor kFinanceGreen(0x2e, 0x9d, 0x4a);
const QColor kFinanceGrey(0x9e, 0x9e, 0x9e);
const QColor kFinanceRed(0xd3, 0x2f, 0x2f);

// One of the skin's marks, drawn in `tint` where it is not transparent when a tint is given.
QIcon financeMark(const QString &name, const QColor &tint = QColor())
{
    QPixmap pixmap(QStringLiteral(":/assets/classic/") + name);
    // A missing image gives a null pixmap, on which QPainter cannot paint; the result is then an
    // empty icon.
    if (tint.isValid() && !pixmap.isNull()) {
        QPainter painter(&pixmap);
        // SourceIn keeps the alpha already in the pixmap and replaces its colour, so the fill
        // takes the shape of the mark.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), tint);
    }
    return QIcon(pixmap);
}

QLabel *financeStateIcon(const QString &name, const QIcon &icon, const QString &toolTip)
{
    // Created without a parent: it gets one when the caller adds it to the widget's layout, so
    // each result must be added.
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setPixmap(icon.pixmap(kFinanceStateIconSide, kFinanceStateIconSide));
    label->setToolTip(toolTip);
    return label;
}
} // namespace

FinanceRowActions::FinanceRowActions(FinanceRowActionsOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(KivoStyle::spaceXs);
    // The leading stretch takes up the spare width and pushes the buttons to the right edge.
    box->addStretch(1);
    const Row &row = m_options.row;
    // Status buttons need both a handler and a positive document number. This variant uses the
    // wide width whatever `wide` says, and does not ask whether the row can print.
    if (m_options.onStatus && OfficeNumber::isPositiveDocumentNumber(row.value(QStringLiteral("Documento")))) {
        setFixedWidth(wideWidth);
        addStatusButtons(box);
        return;
    }
    // Set before the print check, so a row that cannot print leaves a blank of the same width and
    // the columns stay aligned.
    setFixedWidth(m_options.wide ? wideWidth : narrowWidth);
    if (!financeDocumentCanPrint(row)) {
        return;
    }
    if (m_options.wide) {
        addStateIcons(box);
    }
    addPrintButton(box);
}

QToolButton *FinanceRowActions::button(const QString &name, const QString &toolTip,
                                       const std::function<void()> &action)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(kFinanceButtonSide, kFinanceButtonSide);
    button->setToolTip(toolTip);
    // An empty action gives a disabled button; callers pass one to show a button that cannot be
    // used.
    button->setEnabled(bool(action));
    if (action) {
        connect(button, &QToolButton::clicked, this, [action] { action(); });
    }
    return button;
}

// Disabling the button keeps a second click from starting the action again. The spinner is a child
// placed by hand, not by a layout, which works because the button's size is fixed: a side of 32
// would leave (32 - 18) / 2 = 7 pixels around it.
void FinanceRowActions::showBusy(QToolButton *button)
{
    button->setEnabled(false);
    auto *spinner = new BusySpinner(kFinanceSpinnerSide, KivoStyle::primary(), button);
    spinner->setObjectName(QStringLiteral("financeBusySpinner"));
    spinner->move((kFinanceButtonSide - kFinanceSpinnerSide) / 2, (kFinanceButtonSide - kFinanceSpinnerSide) / 2);
}

// System comes first, then cancelled, and any other row gets the green mark. The blue tint is for
// rows that are settled and neither of those: Abatido alone gives marc_green.png painted blue,
// while Abatido with Anulado gives Marc.png in its own colours.
QIcon FinanceRowActions::statusIcon(const Row &row)
{
    const bool system = financeFlag(row.value(QStringLiteral("Sistema")));
    const bool cancelled = financeFlag(row.value(QStringLiteral("Anulado")));
    const bool settled = financeFlag(row.value(QStringLiteral("Abatido")));
    const QString mark = system ? QStringLiteral("prohibition.png")
        : cancelled             ? QStringLiteral("Marc.png")
                                : QStringLiteral("marc_green.png");
    return financeMark(mark, !system && !cancelled && settled ? kFinanceBlue : QColor());
}

// Only the system flag matters here; a cancelled document keeps its PDF icon.
QIcon FinanceRowActions::pdfIcon(const Row &row)
{
    const bool system = financeFlag(row.value(QStringLiteral("Sistema")));
    return financeMark(system ? QStringLiteral("prohibition.png") : QStringLiteral("document-pdf.png"));
}

QString FinanceRowActions::pdfToolTip(const Row &row)
{
    return financeFlag(row.value(QStringLiteral("Sistema"))) ? QStringLiteral("Documento de sistema")
                                                             : QStringLiteral("Ver documento (PDF)");
}

void FinanceRowActions::addStatusButtons(QHBoxLayout *box)
{
    const Row &row = m_options.row;
    const bool system = financeFlag(row.value(QStringLiteral("Sistema")));
    QToolButton *status = button(QStringLiteral("financeStatusButton"), QStringLiteral("Ver estado / anular"),
                                 m_options.onStatus);
    status->setIcon(statusIcon(row));
    status->setIconSize(QSize(kFinanceImageSide, kFinanceImageSide));
    box->addWidget(status);

    // A system document gets an empty action, which leaves its PDF button disabled under the
    // "Documento de sistema" tip.
    QToolButton *pdf = button(QStringLiteral("financePdfButton"), pdfToolTip(row),
                              system ? std::function<void()>() : m_options.onPrint);
    // Busy affects the PDF button alone; the status button stays usable while the document prints.
    if (m_options.busy) {
        showBusy(pdf);
    } else {
        pdf->setIcon(pdfIcon(row));
        pdf->setIconSize(QSize(kFinanceImageSide, kFinanceImageSide));
    }
    box->addWidget(pdf);
}

void FinanceRowActions::addStateIcons(QHBoxLayout *box)
{
    const Row &row = m_options.row;
    const bool cancelled = financeFlag(row.value(QStringLiteral("Anulado")));
    const bool settled = financeFlag(row.value(QStringLiteral("Abatido")));

    // Cancellation is tested first, so a row both settled and cancelled reads as not paid.
    const QString paymentTip = cancelled ? QStringLiteral("Anulado — não considerar como pago")
        : settled                        ? QStringLiteral("Pago / abatido")
                                         : QStringLiteral("Não abatido");
    // Same order as the tip: settled and cancelled together give the grey circle, not the blue
    // check.
    const QIcon payment = settled && !cancelled ? KivoIcons::checkCircle(kFinanceBlue, true) : KivoIcons::circle(kFinanceGrey);
    box->addWidget(financeStateIcon(QStringLiteral("financePaymentIcon"), payment, paymentTip));

    QString cancelTip = QStringLiteral("Não anulado");
    if (cancelled) {
        // A reason made only of spaces counts as none: "  " gives "Anulado", while " Erro " gives
        // "Anulado: Erro".
        const QString reason = row.value(QStringLiteral("Motivo_Estado")).trimmed();
        cancelTip = reason.isEmpty() ? QStringLiteral("Anulado") : QStringLiteral("Anulado: ") + reason;
    }
    // For a row that is not cancelled, the colour repeats the payment state: blue when settled,
    // green when still open.
    const QIcon cancellation = cancelled ? KivoIcons::cancel(kFinanceRed) : KivoIcons::checkCircle(settled ? kFinanceBlue : kFinanceGreen, false);
    box->addWidget(financeStateIcon(QStringLiteral("financeCancellationIcon"), cancellation, cancelTip));
}

void FinanceRowActions::addPrintButton(QHBoxLayout *box)
{
    QToolButton *print = button(QStringLiteral("financePrintButton"), QStringLiteral("Imprimir documento"),
                                m_options.onPrint);
    // No icon is set while busy, so the spinner stands on an otherwise empty button.
    if (m_options.busy) {
        showBusy(print);
    } else {
        print->setIcon(KivoIcons::print(KivoStyle::onSurfaceVariant()));
        print->setIconSize(QSize(kFinancePrintIconSide, kFinancePrintIconSide));
    }
    box->addWidget(print);
}
