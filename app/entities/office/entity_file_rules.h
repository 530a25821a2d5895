#pragma once

#include "office/shell/office_file_rules.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// What the files tab of the customer editor sends and opens, without widgets: the size a file
// may have, its media type, the upload's fields and the address a file row's link opens.
namespace EntityFileRules {

// The office's one rule for files, the documents' too.
inline constexpr qint64 maxFileBytes = OfficeFileRules::maxFileBytes;

// Not empty and at most maxFileBytes.
APP_EXPORT bool acceptableSize(qint64 bytes);

// By the text after the last "." (the whole name without one), in any case.
APP_EXPORT QString mediaType(const QString &fileName);

struct UploadFile
{
    QString name;
    QByteArray bytes;
};

// The upload's fields in the order the back end reads them; the contents as one line of
// standard Base64.
APP_EXPORT Row uploadFields(const QString &entity, const UploadFile &file, const QString &description);

// The address a file row's "HL" opens: trimmed, "https://" in front when it has no "://";
// none unless it is https with a host and no user information.
APP_EXPORT std::optional<QUrl> fileLink(const QString &link);

} // namespace EntityFileRules
