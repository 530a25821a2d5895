/*
 * Lets the user pick one colour from the application's palette, shown as a grid of tiles.
 * pickPaletteColour() opens the dialog through the Navigator if there is one, or as a plain dialog
 * otherwise, and waits for the answer. choose() closes it by the matching way, so both must find a
 * Navigator under the same conditions. Closing without a choice gives nullopt.
 */
#include "office/catalogue/catalog_palette_dialog.h"

#include "platform/ui/colour_palette.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int paletteTileSize = 48;
constexpr int paletteColumns = 5;

QIcon paletteSwatch(const QColor &colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(KivoStyle::outlineVariant());
    painter.setBrush(colour);
    // The half-pixel inset keeps the one-pixel outline inside the pixmap: at size 48 its centre
    // runs from 0.5 to 47.5, so no edge is cut off.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), KivoStyle::fieldRadius, KivoStyle::fieldRadius);
    return QIcon(pixmap);
}
} // namespace

CatalogPaletteDialog::CatalogPaletteDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("catalogPaletteDialog"));
    setWindowTitle(QStringLiteral("Paleta de cores"));
    KivoStyle::apply(this);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Paleta de cores"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    column->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setSpacing(KivoStyle::spaceS);
    const QList<ColourPalette::Entry> &entries = ColourPalette::entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QColor colour = QColor::fromRgb(entries.at(i).rgb);
        auto *tile = new QToolButton(this);
        tile->setObjectName(QStringLiteral("paletteTile%1").arg(i));
        tile->setToolTip(entries.at(i).name);
        tile->setAutoRaise(true);
        tile->setIcon(paletteSwatch(colour, paletteTileSize));
        tile->setIconSize(QSize(paletteTileSize, paletteTileSize));
        // The colour is captured by value, as the loop variable is gone when the tile is clicked.
        connect(tile, &QToolButton::clicked, this, [this, colour] { choose(colour); });
        // Tiles fill row by row, five to a row: index 7 lands in row 1, column 2.
        grid->addWidget(tile, int(i / paletteColumns), int(i % paletteColumns));
    }
    column->addLayout(grid);
}

void CatalogPaletteDialog::choose(const QColor &colour)
{
    // Set before closing, because the plain dialog path reads the colour through chosen() after
    // accept().
    m_chosen = colour;
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(colour));
    } else {
        accept();
    }
}

QCoro::Task<std::optional<QColor>> pickPaletteColour(QWidget *context)
{
    Navigator *navigator = Navigator::of(context);
    auto *dialog = new CatalogPaletteDialog(context ? context->window() : nullptr);
    if (navigator) {
        const RouteResult result = co_await navigator->showDialog(dialog);
        // A route closed without a colour carries no value to convert and falls through to
        // nullopt.
        if (result && result->canConvert<QColor>()) {
            co_return result->value<QColor>();
        }
        co_return std::nullopt;
    }
    // The parent window owns the dialog and may destroy it during the wait, so the pointer is
    // tested again before use.
    QPointer<CatalogPaletteDialog> guard(dialog);
    // open() returns at once; the wait is in awaitDialog() below.
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    if (!guard) {
        co_return std::nullopt;
    }
    // Deletion is put off until control returns to the event loop, so chosen() can still be read
    // on the next line.
    guard->deleteLater();
    co_return outcome == QDialog::Accepted ? guard->chosen() : std::nullopt;
}
