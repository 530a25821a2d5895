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
};

// Opens files with their bytes and offers a save dialog.
class APP_EXPORT FileChooser : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("file_chooser"); }
    // `filters` like "PDF (*.pdf)". nullopt when the user cancels.
    virtual QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList filters) = 0;
    // A save dialog titled `title`; returns the path written, or nullopt when the user cancels.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QByteArray bytes) = 0;
};
