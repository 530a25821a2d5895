/*
 * Holds what the board is read with and turns it into the fields of the read request. A new query
 * covers the last 30 days up to today. Dates stay as text until readFields() parses them, so a
 * half-typed date is kept without complaint and stops only the read.
 */
#include "repair/board/kanban_board_query.h"

#include "core/errors/quenzor_exception.h"
#include "platform/seams.h"

#include <QDate>

namespace {
constexpr qint64 kanbanPeriodSeconds = 2592000; // 30 days

QString kanbanIsoDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

KanbanBoardQuery::KanbanBoardQuery(QObject *parent)
    : QObject(parent)
{
    const QDateTime now = Clock::now();
    // Going back 30 times 24 hours from noon on the 31st gives the 1st, so the period runs from
    // the 1st to the 31st.
    m_fromDate = kanbanIsoDay(now.addSecs(-kanbanPeriodSeconds).date());
    m_toDate = kanbanIsoDay(now.date());
}

// Emits changed() even when the code is the same as before, unlike setSettings(), which stays
// silent for equal settings.
void KanbanBoardQuery::setTemplate(const QString &code)
{
    m_template = code;
    Q_EMIT changed();
}

void KanbanBoardQuery::setOpenOnly(bool openOnly)
{
    m_openOnly = openOnly;
    Q_EMIT changed();
}

void KanbanBoardQuery::setSettings(const KanbanBoardSettings &settings)
{
    if (settings == m_settings) {
        return;
    }
    m_settings = settings;
    Q_EMIT changed();
}

bool KanbanBoardQuery::matches(const KanbanCard &card) const
{
    return KanbanBoardRules::matches(card, m_settings);
}

Row KanbanBoardQuery::readFields(const QString &user) const
{
    const QDate from = QDate::fromString(m_fromDate.trimmed(), Qt::ISODate);
    const QDate to = QDate::fromString(m_toDate.trimmed(), Qt::ISODate);
    // Empty text or an impossible day parses to an invalid date and is refused here; a period of a
    // single day, with both dates equal, passes.
    if (!from.isValid() || !to.isValid() || from > to) {
        throw QuenzorException(QStringLiteral("Verifique o intervalo de datas."), QStringLiteral("SERVICE_ERROR"));
    }
    return Row{{QStringLiteral("Cards"), m_template},
               {QStringLiteral("User"), user},
               {QStringLiteral("Begin"), m_fromDate},
               {QStringLiteral("End"), m_toDate},
               {QStringLiteral("Open"), m_openOnly ? QStringLiteral("1") : QStringLiteral("0")},
               {QStringLiteral("Agenda"), QStringLiteral("0")}};
}
