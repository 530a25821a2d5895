#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/board/kanban_board_settings.h"
#include "repair/records/kanban_card.h"

#include <QObject>
#include <QString>

// What the board is read for (the template, the period, open cards only) and which of the
// cards read it shows (the filters and column settings). The setters that change what is
// shown emit changed(); the dates are taken as typed and checked when the board is read.
class APP_EXPORT KanbanBoardQuery : public QObject
{
    Q_OBJECT
public:
    explicit KanbanBoardQuery(QObject *parent = nullptr);

    const QString &templateCode() const { return m_template; }
    void setTemplate(const QString &code);
    const QString &fromDate() const { return m_fromDate; }
    void setFromDate(const QString &text) { m_fromDate = text; }
    const QString &toDate() const { return m_toDate; }
    void setToDate(const QString &text) { m_toDate = text; }
    bool openOnly() const { return m_openOnly; }
    void setOpenOnly(bool openOnly);
    const KanbanBoardSettings &settings() const { return m_settings; }
    void setSettings(const KanbanBoardSettings &settings);
    bool matches(const KanbanCard &card) const;

    // The fields of the board's read for `user`; throws a sentence when the period is not one.
    Row readFields(const QString &user) const;

Q_SIGNALS:
    void changed();

private:
    QString m_template;
    QString m_fromDate;
    QString m_toDate;
    bool m_openOnly = false;
    KanbanBoardSettings m_settings;
};
