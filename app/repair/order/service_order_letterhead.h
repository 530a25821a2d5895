#pragma once

#include "core/client/quenzor_session.h"
#include "repair/order/service_order_draft.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QuenzorService;
class ServiceOrderSheet;

// The company's header and footer on the order sheet, and the conditions that name it: the
// order's own when it has them, else the signed-in company's. Their pictures are fetched once
// while the screen lives; one not to be had stays out until the sheet is opened again.
class ServiceOrderLetterhead : public QObject
{
    Q_OBJECT
public:
    // `service` (none in some tests) outlives this; `sheet` is the screen's, shown on.
    ServiceOrderLetterhead(QuenzorService *service, QuenzorSession session, ServiceOrderSheet *sheet,
                           QObject *parent);

    QString companyName(const ServiceOrderDraft &draft) const;
    void show(const ServiceOrderDraft &draft);
    // Pictures still on their way.
    bool isFetchingImages() const { return !m_fetching.isEmpty(); }

private:
    void showImages();
    QCoro::Task<void> fetchImages(QList<QUrl> addresses);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    ServiceOrderSheet *m_sheet = nullptr;
    QHash<QUrl, QImage> m_images; // null: not to be had until the sheet is opened again
    QSet<QUrl> m_fetching;
};
