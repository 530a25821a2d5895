/*
 * Keeps a text and a colour swatch in step, with the line edit as the only place the value is
 * stored. Typing, setText() and a palette choice all change m_edit, whose textChanged signal
 * repaints the swatch and is then passed on to listeners.
 */
#include "office/catalogue/catalog_colour_field.h"

#include "office/catalogue/catalog_colour.h"
#include "office/catalogue/catalog_palette_dialog.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

namespace {
constexpr int colourSwatchSize = 32;

// Holds a QPointer because the field may be destroyed while the palette is open. Without a chosen
// colour the text is left alone.
QCoro::Task<void> chooseColour(QPointer<CatalogColourField> field)
{
    const std::optional<QColor> colour = co_await pickPaletteColour(field);
    if (!field || !colour) {
        co_return;
    }
    field->setText(CatalogColour::rgbText(*colour));
}
} // namespace

CatalogColourField::CatalogColourField(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(KivoStyle::spaceS);
    m_swatch = new QToolButton(this);
    m_swatch->setObjectName(QStringLiteral("colourSwatch"));
    m_swatch->setToolTip(QStringLiteral("Paleta de cores"));
    m_swatch->setAutoRaise(true);
    m_swatch->setIconSize(QSize(colourSwatchSize, colourSwatchSize));
    row->addWidget(m_swatch);
    m_edit = new QLineEdit(text, this);
    m_edit->setObjectName(QStringLiteral("colourText"));
    m_edit->setPlaceholderText(QStringLiteral("Cor"));
    row->addWidget(m_edit, 1);
    // The first paint is done by hand, since the starting text was set before the signal was
    // connected.
    paintSwatch();
    // Connected ahead of the forwarding below, so listeners called directly find the swatch
    // already repainted.
    connect(m_edit, &QLineEdit::textChanged, this, &CatalogColourField::paintSwatch);
    connect(m_edit, &QLineEdit::textChanged, this, &CatalogColourField::textChanged);
    connect(m_swatch, &QToolButton::clicked, this,
            [this] { TaskRunner::run(this, chooseColour(QPointer<CatalogColourField>(this))); });
}

QString CatalogColourField::text() const
{
    return m_edit->text();
}

void CatalogColourField::setText(const QString &text)
{
    m_edit->setText(text);
}

void CatalogColourField::setSwatchEnabled(bool enabled)
{
    m_swatch->setEnabled(enabled);
}

void CatalogColourField::paintSwatch()
{
    QPixmap pixmap(colourSwatchSize, colourSwatchSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(KivoStyle::outline());
    painter.setBrush(CatalogColour::selected(m_edit->text()));
    // The half-pixel offset and side of 31 put the outline's centre between 0.5 and 31.5, so a
    // one-pixel pen stays whole inside the 32-pixel pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, colourSwatchSize - 1, colourSwatchSize - 1), KivoStyle::fieldRadius,
                            KivoStyle::fieldRadius);
    // The painter has to release the pixmap before it is copied into the icon.
    painter.end();
    m_swatch->setIcon(QIcon(pixmap));
}
