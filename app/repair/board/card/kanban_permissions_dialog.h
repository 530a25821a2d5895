#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/load_pages.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <memory>
#include <optional>

class KanbanService;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// What one user may do on one card, read once when the dialog opens and shown read-only:
// a tick or a cross per permission. Closes on "Fechar" or a click outside it.
class APP_EXPORT KanbanPermissionsDialog : public QDialog
{
    Q_OBJECT
public:
    struct Line
    {
        QString label;
        bool allowed = false;
    };

    KanbanPermissionsDialog(std::shared_ptr<KanbanService> client, QString cardId, QString user,
                            QWidget *parent = nullptr);
    ~KanbanPermissionsDialog() override;

    // The lines of a reply's first row in their fixed order; nullopt when the row says nothing.
    static std::optional<QList<Line>> linesOf(const Rows &rows);
    // Shows the dialog over `host` until it closes.
    static QCoro::Task<void> show(QWidget *host, std::shared_ptr<KanbanService> client, QString cardId, QString user);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> read();

    std::shared_ptr<KanbanService> m_client;
    QString m_cardId;
    QString m_user;
    QStackedWidget *m_body;
    LoadPages m_load;
    QLabel *m_text;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_lines;
    bool m_started = false;
};
