#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"
#include "repair/agenda/agenda_calendar.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class QuenzorService;

// The filter row as typed: three look-up codes ("%" for all), the range and the search.
struct APP_EXPORT AgendaFilterDraft
{
    QString state = QStringLiteral("%");
    QString position = QStringLiteral("%");
    QString attendant = QStringLiteral("%");
    QString from; // yyyy-MM-dd
    QString to;   // yyyy-MM-dd
    QString search;

    bool operator==(const AgendaFilterDraft &other) const = default;

    // "Agenda.Query"'s fields, in order; the caller leaves the empty ones out.
    Row queryFields() const;
    // Both dates readable and in order.
    bool hasValidRange() const;
};

// The agenda's data and requests. Loads are numbered: only the newest applies, and only while
// the state (and so its page) exists; closing drops every load still on its way.
class APP_EXPORT AgendaScreenState : public QObject
{
    Q_OBJECT
public:
    // What opening the editor needs; the opener completes with true after a confirmed save.
    struct EditorRequest
    {
        QuenzorService *service = nullptr;
        QuenzorSession session;
        Rows lookups;
        std::optional<Row> record;
        QDateTime slot;
    };
    using EditorOpener = std::function<QCoro::Task<bool>(QWidget *host, EditorRequest request)>;

    AgendaScreenState(QuenzorService *service, QuenzorSession session, QObject *parent = nullptr);
    ~AgendaScreenState() override;

    // The widget over which the editor opens.
    void setHost(QWidget *host);
    void setEditorOpener(EditorOpener opener) { m_editorOpener = std::move(opener); }

    const QuenzorSession &session() const { return m_session; }

    // Reads the look-ups once, then the appointments.
    QCoro::Task<void> prepare();
    // Reads the appointments of the range in the filter row.
    QCoro::Task<void> load();
    // Moves the reference date by `step` periods of the view, sets the range and loads.
    QCoro::Task<void> shift(int step);
    QCoro::Task<void> changeView(AgendaView view);
    QCoro::Task<void> goToToday();
    // Makes `day` the reference date and shows it in the day view.
    QCoro::Task<void> openDay(QDate day);
    // Opens the editor on `event` (read afresh) or on a new appointment at `slot` (else the
    // reference date); loads again after a confirmed save.
    QCoro::Task<void> openEditor(std::optional<Row> event, std::optional<QDateTime> slot);
    // Drops every load still on its way.
    void close();

    void setFilter(const AgendaFilterDraft &filter);
    const AgendaFilterDraft &filter() const { return m_filter; }
    const Rows &lookups() const { return m_lookups; }
    // The look-up rows of `kind`, in row order.
    Rows lookupsOf(const QString &kind) const;
    const Rows &events() const { return m_events; }
    const std::optional<QString> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    QDate reference() const { return m_reference; }
    AgendaView view() const { return m_view; }
    QDate today() const;
    QString periodTitle() const;

Q_SIGNALS:
    void changed();
    // The filter row's values changed from here (a shift wrote the range, a load the dates).
    void filterReset();

private:
    static QCoro::Task<bool> showEditor(QWidget *host, EditorRequest request);

    QuenzorService *m_service;
    QuenzorSession m_session;
    QPointer<QWidget> m_host;
    EditorOpener m_editorOpener;

    AgendaFilterDraft m_filter;
    Rows m_lookups;
    Rows m_events;
    std::optional<QString> m_error;
    bool m_loading = true;
    LatestOnly m_loads;
    QDate m_reference;
    AgendaView m_view = AgendaView::day;
};
