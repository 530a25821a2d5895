#pragma once

#include "core/client/quenzor_session.h"
#include "office/admin/admin_rows.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class QuenzorService;

// What the administration page shows and the requests behind it: the document types, the
// series of the selected type, the user's configuration and the languages, the error text and
// the busy flag that keeps loads and writes strictly one at a time. Every request is the
// back end's action Admin with its Operation first.
class APP_EXPORT TabletAdminScreenState : public QObject
{
    Q_OBJECT
public:
    TabletAdminScreenState(QuenzorService *service, QuenzorSession session, bool documentsMode,
                           QObject *parent = nullptr);

    bool documentsMode() const { return m_documentsMode; }
    const QuenzorSession &session() const { return m_session; }
    const AdminRows::Language &language() const { return m_language; }
    QString t(const QString &pt, const QString &en) const { return m_language.t(pt, en); }
    static bool flag(const QString &value) { return AdminRows::flag(value); }

    const Rows &types() const { return m_types; }
    const Rows &series() const { return m_series; }
    const Rows &languages() const { return m_languages; }
    const std::optional<Row> &config() const { return m_config; }
    const std::optional<QString> &selectedType() const { return m_selectedType; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }

    // A tap on a type selects it (the page then loads). Refused, false, while busy.
    bool selectType(const QString &type);

    // Admin with Operation, then `fields` in their order, empty ones sent too.
    QCoro::Task<Rows> call(QString operation, Row fields = Row());
    // Reads the mode's data; nothing while busy. Failures become the error text and the
    // lists keep what they held.
    QCoro::Task<void> load();
    // Sends a write; nothing while busy. Confirmed only by a Confirmado row; then
    // writeConfirmed() and a reload follow. Returns whether it was confirmed.
    QCoro::Task<bool> write(QString operation, Row fields);

Q_SIGNALS:
    void changed();
    void writeConfirmed();

private:
    void setBusy();
    QCoro::Task<void> loadDocuments();
    QCoro::Task<void> loadUser();

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    bool m_documentsMode = true;
    AdminRows::Language m_language;

    Rows m_types;
    Rows m_series;
    Rows m_languages;
    std::optional<Row> m_config;
    std::optional<QString> m_selectedType;
    std::optional<QString> m_errorText;
    bool m_busy = false;
};
