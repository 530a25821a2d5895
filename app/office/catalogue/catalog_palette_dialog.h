#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QCoroTask>
#include <QDialog>

#include <optional>

// "Paleta de cores": the palette's colours as tiles, five to a row, in palette order. A tap on
// a tile closes it with that colour; closed otherwise, it gives nothing.
class APP_EXPORT CatalogPaletteDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CatalogPaletteDialog(QWidget *parent = nullptr);

    std::optional<QColor> chosen() const { return m_chosen; }

private:
    void choose(const QColor &colour);

    std::optional<QColor> m_chosen;
};

// Shows the palette over `context`'s window without a nested event loop.
APP_EXPORT QCoro::Task<std::optional<QColor>> pickPaletteColour(QWidget *context);
