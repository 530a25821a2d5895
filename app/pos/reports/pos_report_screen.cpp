/*
 * Shows one sales report at a time under a row of chips and prints it as text. The constructor
 * builds the button bar, the chips and a stack of progress, error and content pages, then starts
 * the first load; the chips, the refresh button and the retry button start the same load again. A
 * load parses the reply into rows and builds a new sheet from them, or stores an error text
 * instead. Loading and printing keep their progress in member flags, and refresh() brings the
 * buttons, chips and visible page in line with them. Printing lays the stored rows out anew and
 * does not read the sheet.
 */
#include "pos/reports/pos_report_screen.h"

#include "core/errors/user_readable_failure.h"
#include "platform/errors/format_error.h"
#include "platform/errors/general_error.h"
#include "platform/errors/state_error.h"
#include "platform/ui/load_pages.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/pos_page_chrome.h"
#include "pos/documents/printing/thermal_printer_service.h"
#include "pos/protocol/classic_workspace_failure_text.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/reports/pos_report_print_layout.h"
#include "pos/reports/pos_report_reader.h"
#include "pos/reports/pos_report_sheet.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <utility>

namespace {
// A printer drawn in the page's colour: the platform's icon theme may have none.
QIcon printerIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2f, 0x3b, 0x48), 3));
    painter.drawRect(QRectF(14, 6, 20, 12));
    painter.drawRoundedRect(QRectF(6, 18, 36, 16), 3, 3);
    // The white fill hides the part of the printer's body that the paper covers: the body ends at
    // y 34, the paper runs from 28 to 42. It has to come after the body and before the paper's own
    // outline and lines.
    painter.fillRect(QRectF(14, 28, 20, 14), Qt::white);
    painter.drawRect(QRectF(14, 28, 20, 14));
    painter.drawLine(QPointF(18, 34), QPointF(30, 34));
    painter.drawLine(QPointF(18, 38), QPointF(30, 38));
    return QIcon(pixmap);
}

// The button carries no text, so the tip is also its accessible name; without it a screen reader
// would have nothing to read out.
QPushButton *barButton(const QIcon &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(icon, QString(), parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFlat(true);
    button->setFixedSize(40, 40);
    return button;
}
} // namespace

// m_reports is built from m_texts, so the header must go on declaring m_texts before it: members
// are initialised in the order of their declaration. The first load comes last because it calls
// refresh(), which writes to nearly every widget created here.
PosReportScreen::PosReportScreen(GlobalData data, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_texts(PosText::of(this))
    , m_reports(PosReportDefinition::all(m_texts))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    PosPageChrome::setUp(this, QStringLiteral("report-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(10);

    auto *bar = new QHBoxLayout;
    auto *back = PosPageChrome::backButton(this, QStringLiteral("report-back"), m_texts.ui(QStringLiteral("back")));
    bar->addWidget(back);
    auto *title = new QLabel(m_texts.ui(QStringLiteral("reports")), this);
    title->setObjectName(QStringLiteral("report-title"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #2f3b48; font-size: 20px; font-weight: bold; }"));
    bar->addWidget(title, 1);
    m_print = barButton(printerIcon(), m_texts.ui(QStringLiteral("print")), QStringLiteral("report-print"), this);
    connect(m_print, &QPushButton::clicked, this, [this] { TaskRunner::run(this, printCurrentReport()); });
    bar->addWidget(m_print);
    m_refresh = barButton(style()->standardIcon(QStyle::SP_BrowserReload), m_texts.ui(QStringLiteral("refresh")),
                          QStringLiteral("report-refresh"), this);
    connect(m_refresh, &QPushButton::clicked, this, [this] { TaskRunner::run(this, loadReport(m_selectedId)); });
    bar->addWidget(m_refresh);
    layout->addLayout(bar);

    auto *chipArea = new QScrollArea(this);
    chipArea->setFrameShape(QFrame::NoFrame);
    chipArea->setWidgetResizable(true);
    chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipArea->setFixedHeight(48);
    chipArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *chipRow = new QWidget(chipArea);
    chipRow->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: #2f3b48; border: 1px solid #c9d1d8; border-radius: 15px;"
        " padding: 5px 14px; font-size: 13px; }"
        " QPushButton:checked { background: #d6e6f7; border-color: #2f6fb5; color: #1c4f86; }"
        " QPushButton:disabled { color: #9aa4ad; }"));
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 4, 0, 4);
    for (const PosReportDefinition &report : std::as_const(m_reports)) {
        auto *chip = new QPushButton(report.id + QStringLiteral(". ") + report.title, chipRow);
        chip->setObjectName(QStringLiteral("report-chip-") + report.id);
        chip->setCheckable(true);
        // The click comes long after the loop has ended, so the lambda keeps its own copy of the
        // id.
        const QString id = report.id;
        connect(chip, &QPushButton::clicked, this, [this, id] {
            refresh(); // a tap must not toggle the chip by itself
            TaskRunner::run(this, loadReport(id));
        });
        chips->addWidget(chip);
        // Kept in the order of m_reports: refresh() pairs a chip with its report by index.
        m_chips.append(chip);
    }
    chips->addStretch();
    chipArea->setWidget(chipRow);
    layout->addWidget(chipArea);

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);
    const LoadPages load = LoadPages::addTo(m_body, QStringLiteral("report"), m_texts.ui(QStringLiteral("retry")));
    m_progressPage = load.progress;
    m_errorPage = load.error;
    m_errorLabel = load.errorLabel;
    connect(load.retry, &QPushButton::clicked, this, [this] { TaskRunner::run(this, loadReport(m_selectedId)); });

    m_content = new QScrollArea(m_body);
    m_content->setObjectName(QStringLiteral("report-content"));
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setWidgetResizable(true);
    m_content->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_content->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_body->addWidget(m_content);

    TaskRunner::run(this, loadReport(m_selectedId));
}

PosReportSheet *PosReportScreen::sheet() const
{
    return m_sheet.data();
}

// Every failure inside the try ends as text in m_error, so the code after it serves both outcomes.
// The id is taken by value because the coroutine needs it after the caller's argument may be gone.
QCoro::Task<void> PosReportScreen::loadReport(QString id)
{
    // The screen can be closed while the request is under way. After the wait, on the normal path
    // and in the catch alike, `self` must be checked before any member is touched.
    QPointer<PosReportScreen> self(this);
    m_selectedId = id;
    m_loading = true;
    m_error.clear();
    refresh();
    // A copy in the coroutine's own frame, which stays valid while suspended even if the screen
    // and its m_data are destroyed.
    const GlobalData data = m_data;
    try {
        const std::optional<QString> reply = co_await PosService::getPosReport(data, id);
        if (!self) {
            co_return;
        }
        if (!reply || reply->trimmed().isEmpty()) {
            // Read as no connection when none was made.
            throw StateError(m_texts.ui(QStringLiteral("posReportNoResponse"), {{QStringLiteral("id"), id}}));
        }
        QList<PosReportRow> rows = PosReportReader::parseRows(*reply);
        // A refusal is no report: the cashier reads why, never a sheet of its fields.
        if (const std::optional<QString> refused = PosReportReader::refusal(rows)) {
            // The reason has three cases: absent lets the rows through, empty gives the general
            // server error, and a text is passed on as the back end worded it.
            if (refused->isEmpty()) {
                throw GeneralError(m_texts.serverError());
            }
            throw PosRefusedException(*refused);
        }
        // Stored only after the refusal check, so the row of a refusal never gets into m_rows.
        m_rows = std::move(rows);
        m_loading = false;
    } catch (...) {
        if (!self) {
            co_return;
        }
        // A report comes from the server: its failures are worded as every sale failure is.
        m_error = ClassicWorkspaceFailureText::describe(std::current_exception(), m_texts);
        // The rows of the report shown before must go too; otherwise a printout after the failure
        // would put them under the newly selected title.
        m_rows.clear();
        m_loading = false;
    }
    // An empty m_error stands for success: it was cleared at the start and only the catch fills
    // it.
    if (m_error.isEmpty()) {
        // The old sheet goes first, which also takes it out of its holder; setWidget() below then
        // destroys that old holder without freeing the sheet twice. On the first load the pointer
        // is null and the delete does nothing.
        delete m_sheet.data();
        auto *holder = new QWidget(m_content);
        auto *centre = new QHBoxLayout(holder);
        centre->setContentsMargins(0, 4, 0, 16);
        m_sheet = new PosReportSheet({PosReportDefinition::byId(m_selectedId, m_texts), m_data, m_rows, m_clock()},
                                     m_texts, holder);
        // Equal stretches on both sides keep the sheet, whose width is fixed, in the middle of a
        // wider page.
        centre->addStretch();
        centre->addWidget(m_sheet, 0, Qt::AlignTop);
        centre->addStretch();
        m_content->setWidget(holder);
    }
    refresh();
}

QCoro::Task<void> PosReportScreen::printCurrentReport()
{
    QPointer<PosReportScreen> self(this);
    // Set before the first wait, so that refresh() disables the print button and a second tap
    // cannot start another ticket.
    m_printing = true;
    refresh();
    try {
        const int width = co_await ThermalPrinterService::configuredTextLineWidth();
        if (!self) {
            co_return;
        }
        // Built only once the width is known, from the report selected at that moment. The
        // finished lines are handed over, so choosing another report while the printer works does
        // not change the ticket.
        QStringList lines = buildPrintLines(width);
        co_await ThermalPrinterService::printTextLines(std::move(lines));
        if (!self) {
            co_return;
        }
        SnackBar::show(this, m_texts.ui(QStringLiteral("reportPrintSuccess")));
    } catch (...) {
        if (!self) {
            co_return;
        }
        SnackBar::show(this, messageOf(std::current_exception()));
    }
    // Reached after success and failure alike; otherwise the print button would stay disabled
    // after an error.
    m_printing = false;
    refresh();
}

QStringList PosReportScreen::buildPrintLines(int width) const
{
    PosReportPrintInput input;
    input.report = PosReportDefinition::byId(m_selectedId, m_texts);
    input.data = m_data;
    input.rows = m_rows;
    // Read on each call: a report loaded at 10:00 and printed at 10:05 passes 10:05 to the layout,
    // while its sheet was built with 10:00.
    input.printedAt = m_clock();
    input.width = width;
    return PosReportPrintLayout::buildPrintLines(input, m_texts);
}

// Derives everything from the members and can be called at any time once the constructor has built
// the widgets. setChecked() does not emit clicked(), so marking the chips here starts no load.
void PosReportScreen::refresh()
{
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setChecked(m_reports.at(i).id == m_selectedId);
        m_chips[i]->setEnabled(!m_loading);
    }
    m_refresh->setEnabled(!m_loading);
    // Printing needs finished rows, so it waits for both flags; the chips and the refresh button
    // wait for loading only.
    m_print->setEnabled(!m_loading && !m_printing);
    m_print->setText(m_printing ? QStringLiteral("…") : QString());
    m_print->setIcon(m_printing ? QIcon() : printerIcon());
    m_errorLabel->setText(m_error);
    if (m_loading) {
        m_body->setCurrentWidget(m_progressPage);
    } else if (!m_error.isEmpty()) {
        m_body->setCurrentWidget(m_errorPage);
    } else {
        m_body->setCurrentWidget(m_content);
    }
}

QString PosReportScreen::messageOf(std::exception_ptr error) const
{
    // Printing carries its own Portuguese message (the printer is no server); the kind is not shown.
    QString text;
    try {
        // Rethrown to sort the failure by type. UserReadableFailure is tried first, so an
        // exception that also matched a later handler would still give its user text.
        std::rethrow_exception(error);
    } catch (const UserReadableFailure &e) {
        text = e.userText(m_texts);
    } catch (const StateError &e) {
        text = e.message();
    } catch (const FormatError &e) {
        text = e.message();
    } catch (...) {
        text = ClassicWorkspaceFailureText::describe(std::current_exception(), m_texts);
    }
    // Anchored at the start, so only a leading prefix goes: "Exception:  sem papel" becomes "sem
    // papel".
    static const QRegularExpression exceptionPrefix(QStringLiteral("^Exception:\\s*"));
    return text.remove(exceptionPrefix);
}
