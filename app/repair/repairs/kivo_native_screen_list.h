#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class KivoRepairListModel;

// The repairs list of the service module: search bar, busy bar, error line, the "no
// results" line and the table, which keeps the last rows under the busy bar and error.
class APP_EXPORT KivoNativeScreenList : public QWidget
{
    Q_OBJECT
public:
    explicit KivoNativeScreenList(QWidget *parent = nullptr);

    QString searchText() const;
    void clearSearch();
    // Shows the screen's state; `rows` replace the table's only when given.
    void showState(bool loading, const std::optional<QString> &error, const std::optional<Rows> &rows);
    const KivoRepairListModel *model() const { return m_model; }

Q_SIGNALS:
    void searchRequested();
    void createRequested();
    void rowActivated(const Row &row);

private:
    QLineEdit *m_search = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_create = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_empty = nullptr;
    QTableView *m_table = nullptr;
    KivoRepairListModel *m_model = nullptr;
};
