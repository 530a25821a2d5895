#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_repair_sections.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QuenzorService;
class KivoRepairDetails;
class KivoRepairTableModel;
class ServiceOrderScreen;

// One repair, pushed as a page by the repairs list: a chip per section, each read on its
// own; the general data as captioned values, the other sections as tables; every change
// through the form of its operation, after which the section is read again.
class APP_EXPORT KivoRepairScreen : public QWidget
{
    Q_OBJECT
public:
    // `service` outlives the page; `row` is the list's row, the header until a read enriches it.
    KivoRepairScreen(QuenzorService *service, QuenzorSession session, QString repairId, Row row,
                     KivoContracts contracts, QWidget *parent = nullptr);

    const QString &repairId() const { return m_repairId; }
    int chip() const { return m_chip; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorText() const { return m_error; }
    const Rows &rows() const { return m_rows; }
    const Row &header() const { return m_header; }

    // Shows a section and reads it.
    void chooseChip(int chip);
    // Reads the current section again; a newer read makes this one's outcome stale.
    QCoro::Task<void> reload();

private:
    QCoro::Task<void> load();
    // The descriptions of the general data's coded values, asked once per page.
    QCoro::Task<void> loadDescriptions(Row row);
    QCoro::Task<void> edit(KivoRepairSections::Write write, std::optional<Row> row);
    // Shows the document just issued from the repair: in the workspace's document editor when the
    // page was opened over the workspace, else as the office shows a document's print.
    QCoro::Task<void> openIssued(QString document, QString issued);
    void startEdit(const KivoRepairSections::Write &write, std::optional<Row> row = std::nullopt);
    void refresh();
    void showContent();
    void closePage();
    QWidget *buildMain();
    QWidget *buildBar(QWidget *parent);
    QWidget *buildChips(QWidget *parent);
    QWidget *buildOrderPage();
    void showOrder();

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    QString m_repairId;
    KivoContracts m_contracts;

    int m_chip = KivoRepairSections::general;
    bool m_loading = true;
    std::optional<QString> m_error;
    Rows m_rows;
    Row m_header;
    LatestOnly m_reads;
    QHash<QString, QHash<QString, QString>> m_descriptions;
    QStringList m_describedLists; // asked already, answered or not

    QStackedWidget *m_pages = nullptr;
    QToolButton *m_refresh = nullptr;
    QButtonGroup *m_chips = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_doneLabel = nullptr;
    // What the last command did, when it is worth saying (the document it issued).
    std::optional<QString> m_done;
    QPushButton *m_button = nullptr;
    QStackedWidget *m_content = nullptr;
    KivoRepairDetails *m_details = nullptr;
    QLabel *m_empty = nullptr;
    QTableView *m_table = nullptr;
    KivoRepairTableModel *m_model = nullptr;
    QPointer<ServiceOrderScreen> m_order;
};
