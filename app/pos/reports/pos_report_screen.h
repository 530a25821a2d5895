#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/models/global_data.h"
#include "pos/reports/pos_report_definition.h"
#include "pos/reports/pos_report_row.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class PosReportSheet;

// The sales summaries of the back end, shown as a card and printed as a text ticket.
// Pushed on the Navigator; pops with no value.
class APP_EXPORT PosReportScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PosReportScreen(GlobalData data, QWidget *parent = nullptr);

    QString selectedId() const { return m_selectedId; }
    bool isLoading() const { return m_loading; }
    bool isPrinting() const { return m_printing; }
    QString errorMessage() const { return m_error; }
    const QList<PosReportRow> &rows() const { return m_rows; }
    // The card shown, or null (loading, error).
    PosReportSheet *sheet() const;

    QCoro::Task<void> loadReport(QString id);
    QCoro::Task<void> printCurrentReport();
    // The printout of the selected report at `width`, dated now.
    QStringList buildPrintLines(int width) const;

    // Tests fix the clock of the printout.
    void setClockForTesting(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    void refresh();
    // A failure's message without a leading "Exception:" and the blanks after it.
    QString messageOf(std::exception_ptr error) const;

    GlobalData m_data;
    PosText m_texts;
    QList<PosReportDefinition> m_reports;
    QString m_selectedId = QStringLiteral("1");
    bool m_loading = true;
    bool m_printing = false;
    QString m_error;
    QList<PosReportRow> m_rows;
    std::function<QDateTime()> m_clock;

    QPushButton *m_print = nullptr;
    QPushButton *m_refresh = nullptr;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_body = nullptr;
    QWidget *m_progressPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorLabel = nullptr;
    QScrollArea *m_content = nullptr;
    QPointer<PosReportSheet> m_sheet;
};
