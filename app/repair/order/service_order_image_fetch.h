#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

// Downloads the company header's and footer's pictures: https only, certificates checked,
// a few at a time, all of them within one total deadline and one total byte budget, each cut
// off once it passes the size limit.
class APP_EXPORT ServiceOrderImageFetch
{
public:
    // The pictures that arrived whole and decoded, by address; the others are left out.
    // `client` must outlive the wait (the service's own manager).
    // `atOnce` downloads run at a time; all together take at most `totalBytes` (0: three
    // pictures' worth), and a picture that would pass it is left out.
    static QCoro::Task<QHash<QUrl, QImage>> fetch(QNetworkAccessManager *client, QList<QUrl> addresses,
                                                  std::chrono::milliseconds deadline, qint64 maximumBytes,
                                                  int atOnce = 3, qint64 totalBytes = 0);
};
