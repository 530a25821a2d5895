#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "core/texts/pos_text.h"
#include "office/shell/workspace_embedded_view.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>

class FiscalGridModel;
class JqValueList;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QuenzorService;
class SearchDateField;

// What the fiscal view holds; only the view writes it.
struct FiscalViewState
{
    QString startDate;
    QString endDate;
    QString entity = QStringLiteral("0");
    Rows entities;
    Rows rows;
    QStringList selection; // document numbers in the order they were ticked
    bool busy = false;
    QString errorText;
    LatestOnly searches;
};

// "e Fatura": the electronic fiscal documents of an entity and period with their submission
// state; one row or a selection printed, a selection marked for e-mail. Searches are
// numbered: a reply that a filter change overtook is dropped.
class APP_EXPORT FiscalView : public WorkspaceEmbeddedView
{
    Q_OBJECT
public:
    using PrintDocument = std::function<QCoro::Task<void>(Row row)>;
    enum class SelectionAction { print, email };

    FiscalView(QuenzorService *service, QuenzorSession session, PrintDocument onPreview, PrintDocument onPrint,
               QWidget *parent = nullptr);

    QCoro::Task<void> reload() override { return search(); }

    QCoro::Task<void> search();
    QCoro::Task<void> preview(Row row);
    QCoro::Task<void> selectionAction(SelectionAction action);
    void tick(const QString &document, bool ticked);
    void chooseEntity(const QString &code);

    // The view's Portuguese text in the session's language.
    QString t(const QString &text) const;
    // The text shown for a failure, in the session's language as the view's own texts.
    QString message(const std::exception_ptr &failure) const;
    PosText texts() const;

    const FiscalViewState &state() const { return m_state; }
    JqValueList *entityList() const { return m_entity; }
    SearchDateField *startField() const { return m_start; }
    SearchDateField *endField() const { return m_end; }
    QLabel *startError() const { return m_startError; }
    QLabel *endError() const { return m_endError; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *emailButton() const { return m_email; }
    QLabel *errorLabel() const { return m_error; }
    QTableView *grid() const { return m_grid; }
    FiscalGridModel *gridModel() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> prepare();
    QCoro::Task<Rows> call(QString action, Row fields = Row());
    Row filters() const;
    bool validateDates();
    void clear();
    void refresh();
    void run(QCoro::Task<void> task);
    QWidget *buildFilterBar();

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    // The e-mail of the selected documents, kept across retries until answered.
    std::shared_ptr<QuenzorActionId> m_emailId = std::make_shared<QuenzorActionId>();
    PrintDocument m_onPreview;
    PrintDocument m_onPrint;
    FiscalViewState m_state;
    bool m_prepared = false;
    JqValueList *m_entity = nullptr;
    std::function<void(const QVariant &)> m_onEntity;
    SearchDateField *m_start = nullptr;
    SearchDateField *m_end = nullptr;
    QLabel *m_startError = nullptr;
    QLabel *m_endError = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_email = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_error = nullptr;
    QTableView *m_grid = nullptr;
    FiscalGridModel *m_model = nullptr;
};
