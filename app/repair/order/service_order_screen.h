#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/order/service_order_draft.h"
#include "repair/order/service_order_print.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QuenzorService;
class ServiceOrderSheet;
class UnsavedEditsGuard;

// The printable service-order sheet of one repair: read ("Order.Read"), a few fields saved
// ("Order.Save"), a customer's repairs found by tax id, and printed as a one-page A4 PDF.
class APP_EXPORT ServiceOrderScreen : public QWidget
{
    Q_OBJECT
public:
    // `service` outlives the screen; `onBack` runs for "Voltar ao KIVO".
    ServiceOrderScreen(QuenzorService *service, QuenzorSession session, QString repairId, bool embedded,
                       std::function<void()> onBack, QWidget *parent = nullptr);

    const QString &repair() const { return m_repair; }
    const ServiceOrderDraft &draft() const { return m_draft; }
    const Rows &results() const { return m_results; }
    bool isLoading() const { return m_loading; }
    bool isPrinting() const { return m_printing; }
    // Company pictures still on their way.
    bool isFetchingImages() const { return !m_fetching.isEmpty(); }
    std::optional<QString> errorText() const { return m_error; }
    std::optional<QString> noticeText() const { return m_notice; }
    ServiceOrderSheet *sheet() const { return m_sheet; }
    // Edits since the order was read or last saved.
    bool hasUnsavedEdits() const { return m_dirty; }
    // Asks before unsaved edits are left (Esc, "Voltar ao KIVO", the back arrow, another
    // repair found, the window's close).
    UnsavedEditsGuard *guard() const { return m_guard; }
    // What the page bar's back arrow does (back to the list); without it the arrow does as "Voltar ao KIVO".
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // Runs `then` once unsaved edits, if any, may be dropped: the user is asked first.
    void leave(std::function<void()> then);
    QCoro::Task<void> load(QString repair);
    QCoro::Task<void> save();
    QCoro::Task<void> search();
    QCoro::Task<void> print();

    // What the printed sheet holds: the sheet's texts as shown, its ticks, pattern and company
    // header and footer.
    ServiceOrderPrintout printout() const;
    static QString documentName(const QString &repair);

private:
    QCoro::Task<void> pickDate(QString field);
    void edited();
    void fail(const std::exception_ptr &error);
    void refresh();
    void showDraft();
    void showCompany();
    void showCompanyImages();
    QCoro::Task<void> fetchImages(QList<QUrl> addresses);
    QString companyName() const;

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    std::function<void()> m_onBack;

    QString m_repair;
    ServiceOrderDraft m_draft;
    Rows m_results;
    bool m_loading = true;
    bool m_printing = false;
    bool m_filling = false;
    bool m_dirty = false;
    // The sheet's save left unanswered, as it went: "Guardar" sends it again exactly so, under
    // its id, and the sheet as edited since after it, under an id of its own.
    struct SentSave
    {
        QString repair;
        Row fields;
        QString comId;
    };
    std::optional<SentSave> m_held;
    // Messages of the buttons show beside them, where the eye is; the others above the sheet.
    bool m_messageAtButtons = false;
    std::function<void()> m_onClose;
    std::optional<QString> m_error;
    // m_error is a refusal of the sheet's own values: it follows them as they are mended.
    bool m_errorIsRefusal = false;
    std::optional<QString> m_notice;
    QHash<QUrl, QImage> m_images; // null: not to be had until the sheet is opened again
    QSet<QUrl> m_fetching;

    QProgressBar *m_busy = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_buttonsMessage = nullptr;
    ServiceOrderSheet *m_sheet = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_back = nullptr;
    UnsavedEditsGuard *m_guard = nullptr;
};
