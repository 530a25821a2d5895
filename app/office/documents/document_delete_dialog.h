#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <functional>

class FieldSentenceLine;
class QProgressBar;
class QPushButton;

// Asks whether to delete one office document and runs the delete. Ends with true after a
// confirmed delete, false when the user goes back; a refusal stays in the dialog in words of
// the session's language, so the user may retry or go back. Neither button, Esc nor closing
// the window works while the delete runs.
class APP_EXPORT DocumentDeleteDialog : public QDialog
{
    Q_OBJECT
public:
    using DeleteOperation = std::function<QCoro::Task<void>()>;

    DocumentDeleteDialog(QString documentId, QString languageCode, DeleteOperation onDelete, QWidget *parent = nullptr);

    bool deleting() const { return m_deleting; }
    QString errorText() const;

    // Shows the dialog over `context` (a click outside never closes it) and waits: true when
    // the document was deleted.
    static QCoro::Task<bool> ask(QWidget *context, QString documentId, QString languageCode, DeleteOperation onDelete);

public Q_SLOTS:
    void reject() override;

Q_SIGNALS:
    void stateChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QCoro::Task<void> runDelete();
    void finish(bool deleted);
    void refresh();

    QString m_documentId;
    QString m_languageCode;
    DeleteOperation m_onDelete;
    bool m_deleting = false;
    // Room for the longest sentence it may show, in any language, at the opening width: the
    // lost reply's "may already be recorded" needs three lines in German.
    static constexpr int errorLines = 3;
    FieldSentenceLine *m_error = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_delete = nullptr;
};
