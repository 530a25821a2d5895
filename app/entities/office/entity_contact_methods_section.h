#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QWidget>

#include <optional>

class EntityTabActionDelegate;
class EntityTabTableModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

// Under the contacts: the ways the chosen contact is reached, "Nova forma", a thin busy bar
// while they load and their table. It shows what the editor tells it.
class APP_EXPORT EntityContactMethodsSection : public QWidget
{
    Q_OBJECT
public:
    explicit EntityContactMethodsSection(QWidget *parent = nullptr);

    void showMethods(const std::optional<Row> &contact, const Rows &methods, bool loading);
    // The heading for `contact` (none: none chosen).
    static QString heading(const std::optional<Row> &contact);

    QLabel *headingLabel() const { return m_heading; }
    QPushButton *newButton() const { return m_new; }
    QProgressBar *busyBar() const { return m_busy; }
    QTableView *table() const { return m_table; }
    EntityTabTableModel *model() const { return m_model; }

Q_SIGNALS:
    void newRequested();
    // A tap on a method's row or its edit button.
    void methodOpened(const Row &method);

private:
    QLabel *m_heading = nullptr;
    QPushButton *m_new = nullptr;
    QProgressBar *m_busy = nullptr;
    QTableView *m_table = nullptr;
    EntityTabTableModel *m_model = nullptr;
    EntityTabActionDelegate *m_delegate = nullptr;
};
