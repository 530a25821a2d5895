#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QUrl>

#include <optional>

struct PickedFile;

// What the card's tabs send, without widgets: each write's fields in the order the back end
// reads them, the type of an attached file, and the address a typed or stored text opens.
// A row without the value its write needs gives no fields.
class APP_EXPORT KanbanTabActions
{
public:
    static constexpr qint64 maxFileBytes = 4194304;

    // By the text after the last "." (the whole name without one), in any case.
    static QString fileType(const QString &fileName);
    static bool acceptableFileSize(qint64 bytes) { return bytes >= 1 && bytes <= maxFileBytes; }
    // Trimmed, "https://" in front when it has no "://"; only http or https with a host.
    static std::optional<QUrl> webAddress(const QString &text);
    // The users' row that stands for everybody: no buttons, no permissions.
    static bool isAllUsers(const Row &row);
    // A reaction shows as given when its flag is exactly "1" or "true".
    static bool flagSet(const QString &flag);
    // The map follows the address, except that "-" means none.
    static QString mapAddressFor(const QString &address);

    static Row userAdd(const QString &user, bool coOwner);
    static std::optional<Row> userDelete(const Row &row);
    static Row noteAdd(const QString &recipient, const QString &note);
    static std::optional<Row> noteReact(const Row &row, bool like);
    static Row fileAdd(const PickedFile &file, const QString &description);
    static std::optional<Row> fileDelete(const Row &row);
    static Row mapsSave(const QString &address, const QString &latitude, const QString &longitude);
    // Why the coordinates cannot be kept (latitude -90..90, longitude -180..180); none when
    // they can, or are left empty.
    static std::optional<QString> coordinatesError(const QString &latitude, const QString &longitude);
    static Row linkAdd(const QString &url, const QString &note);
    static std::optional<Row> linkDelete(const Row &row);

    // How a write tried again after edits goes, its first try's reply lost: `byKey` leaves the
    // card as the clerk has it now (a save, a hold, the address); `another` is one row's write
    // (a removal, a reaction), so another row is an action of its own; `offered` adds something
    // (a note, a file, a link, a user) that cannot be changed once made.
    enum class Retry { byKey, another, offered };
    static Retry retryOf(const QString &operation);
    // What the clerk reads when an addition went as it first did and the edit since was not sent.
    static QString offeredText(const QString &operation);
};
