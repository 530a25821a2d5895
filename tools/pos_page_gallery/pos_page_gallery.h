#pragma once

#include "pos/models/global_data.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QuenzorService;
class Navigator;

// A window with one button per point-of-sale page. Each button pushes its page with sample
// inputs on the window's Navigator and shows the value the page was popped with.
class PosPageGallery : public QWidget
{
    Q_OBJECT
public:
    explicit PosPageGallery(QWidget *parent = nullptr);
    ~PosPageGallery() override;

    // Loads the texts and signs in with the demonstration account; the buttons wait for it.
    QCoro::Task<void> start();

private:
    using Opener = std::function<QCoro::Task<QString>(PosPageGallery *)>;
    void addPage(const QString &title, Opener open);
    QCoro::Task<void> run(Opener open);

    static QCoro::Task<QString> openPayment(PosPageGallery *gallery);
    static QCoro::Task<QString> openPartialClose(PosPageGallery *gallery);
    static QCoro::Task<QString> openCustomerSearch(PosPageGallery *gallery);
    static QCoro::Task<QString> openPreview(PosPageGallery *gallery);
    static QCoro::Task<QString> openHistory(PosPageGallery *gallery);
    static QCoro::Task<QString> openReports(PosPageGallery *gallery);
    static QCoro::Task<QString> openTables(PosPageGallery *gallery);
    static QCoro::Task<QString> openCards(PosPageGallery *gallery);
    static QCoro::Task<QString> openArticleSearch(PosPageGallery *gallery);
    static QCoro::Task<QString> openBarcodeScanner(PosPageGallery *gallery);
    static QCoro::Task<QString> openCommandScanner(PosPageGallery *gallery);
    static QCoro::Task<QString> openEmailRecipient(PosPageGallery *gallery);
    static QCoro::Task<QString> openCopyDocument(PosPageGallery *gallery);
    static QCoro::Task<QString> openCalculator(PosPageGallery *gallery);
    static QCoro::Task<QString> openEntryReview(PosPageGallery *gallery);
    static QCoro::Task<QString> openDelivery(PosPageGallery *gallery);

    std::unique_ptr<QuenzorService> m_service;
    GlobalData m_session;
    Navigator *m_navigator = nullptr;
    QLabel *m_result = nullptr;
    QList<QPushButton *> m_buttons;
};
