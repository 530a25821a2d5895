#pragma once

#include "platform/app_export.h"
#include "platform/async/latest_only.h"

#include <QCoroTask>
#include <QDialog>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class NativePdfPreview;
class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// Yields the addresses a shown document could be sent to.
using RecipientLoader = std::function<QCoro::Task<QStringList>()>;

// A printable document: its PDF, a way out to the external browser, and the addresses it
// could be sent to. Sending is not available here, and the dialog says so. Late results of
// a closed dialog are dropped.
class APP_EXPORT DocumentPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // `loadEmailRecipients` empty: no recipient list is loaded.
    DocumentPreviewDialog(QUrl uri, QStringList initialRecipients, RecipientLoader loadEmailRecipients,
                          QWidget *parent = nullptr);

    QStringList recipients() const { return m_recipients; }
    std::optional<QString> selectedRecipient() const { return m_selected; }
    bool loadingRecipients() const { return m_loading; }
    NativePdfPreview *pdfView() const { return m_pdf; }

    // Loads the recipient list again; also behind the retry button.
    QCoro::Task<void> loadRecipients();

Q_SIGNALS:
    // The recipient state changed (loaded, failed, picked) or the notice did.
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> openInBrowser();
    void pick(int index);
    void refresh();
    void arrangeActions();

    QUrl m_uri;
    RecipientLoader m_loader;
    QStringList m_recipients;
    std::optional<QString> m_selected;
    bool m_loading = false;
    std::optional<QString> m_recipientError;
    std::optional<QString> m_notice;
    LatestOnly m_loads;
    bool m_filling = false;

    NativePdfPreview *m_pdf = nullptr;
    QLabel *m_noticeLabel = nullptr;
    QWidget *m_actions = nullptr;
    QGridLayout *m_actionsLayout = nullptr;
    QComboBox *m_recipientBox = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_close = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorLabel = nullptr;
};

// Shows the preview of `address` as a dialog that a click outside never closes; completes
// when it is closed.
APP_EXPORT QCoro::Task<void> showDocumentPreview(QWidget *context, QUrl address,
                                                 RecipientLoader loadEmailRecipients = {});
