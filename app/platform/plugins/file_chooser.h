#pragma once

#include "platform/plugins/plugin.h"

#include <QByteArray>
#include <QCoroTask>
#include <QStringList>

#include <optional>

struct PickedFile
{
    QString name;
    QByteArray bytes;
    // The file's size on disk; -1 when `bytes` are the whole file and nothing else is known.
    // A file over the asked limit comes back with its size and without its bytes.
    qint64 size = -1;

    qint64 byteCount() const { return size >= 0 ? size : bytes.size(); }
};

// Opens files with their bytes and offers a save dialog.
class APP_EXPORT FileChooser : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("file_chooser"); }
    // `filters` like "PDF (*.pdf)". nullopt when the user cancels. With `maxBytes` >= 0 a
    // larger file is not read: it comes back with its name and size only.
    virtual QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList filters, qint64 maxBytes = -1) = 0;
    // A save dialog titled `title`; returns the path written, or nullopt when the user cancels.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QByteArray bytes) = 0;
};
