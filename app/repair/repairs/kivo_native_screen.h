#pragma once

#include "core/client/quenzor_session.h"
#include "office/shell/workspace_embedded_view.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"
#include "repair/records/kivo_contract.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QStackedWidget;
class QuenzorService;
class KivoDashboard;
class KivoNativeScreenList;

// The service module inside the workspace: view 0 its home page, view 1 the repairs list,
// view 2 the service-order sheet. One screen serves the three; switching keeps its state.
class APP_EXPORT KivoNativeScreen : public WorkspaceEmbeddedView
{
    Q_OBJECT
public:
    // `service` outlives the screen; `onBack` is the sheet's way back to the home page.
    KivoNativeScreen(QuenzorService *service, QuenzorSession session, int view, bool embedded,
                     std::function<void()> onBack, QWidget *parent = nullptr);

    void setView(int view) override;
    // Loads the current view; a newer load makes this one's outcome stale.
    QCoro::Task<void> reload() override;

    int view() const { return m_view; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorText() const { return m_error; }
    const Rows &repairs() const { return m_rows; }
    const KivoContracts &contracts() const { return m_contracts; }

    // The contracts file read by the repairs list; tests point it elsewhere (empty restores it).
    static void setContractsPathForTesting(const QString &path);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> open(Row row);
    QCoro::Task<void> create();
    void refresh(std::optional<Rows> newRows = std::nullopt);
    QWidget *buildOrderSheet();

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    int m_view = 0;
    bool m_embedded = true;
    std::function<void()> m_onBack;

    Rows m_rows;
    KivoContracts m_contracts;
    bool m_loading = true;
    std::optional<QString> m_error;
    LatestOnly m_loads;
    Row m_summary;
    Rows m_activities;

    QStackedWidget *m_stack = nullptr;
    KivoDashboard *m_dashboard = nullptr;
    KivoNativeScreenList *m_list = nullptr;
};
