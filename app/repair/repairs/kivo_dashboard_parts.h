#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// The small painted pieces of the service module's home page.
namespace KivoDashboardParts {
enum class Glyph { people, inventory, assignment, board, person };
// A line drawing of `glyph` inside `box`.
APP_EXPORT void paintGlyph(QPainter &painter, QRectF box, Glyph glyph, const QColor &colour);
} // namespace KivoDashboardParts

// A glyph as a widget of its own (activity lines, the greeting's person in a circle).
class APP_EXPORT KivoGlyph : public QWidget
{
    Q_OBJECT
public:
    KivoGlyph(KivoDashboardParts::Glyph glyph, QColor colour, bool circled, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KivoDashboardParts::Glyph m_glyph;
    QColor m_colour;
    bool m_circled;
};

// The completion ring: a track with an arc filled to `fill` (0 to 1) and two texts inside.
class APP_EXPORT KivoCompletionRing : public QWidget
{
    Q_OBJECT
public:
    explicit KivoCompletionRing(QWidget *parent = nullptr);
    void setValue(double fill, const QString &centre);
    double fill() const { return m_fill; }
    QString centre() const { return m_centre; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fill = 0;
    QString m_centre;
};

// A white card with the home page's frame; `accent` draws a coloured bar on its left edge.
class APP_EXPORT KivoDashboardCard : public QWidget
{
    Q_OBJECT
public:
    explicit KivoDashboardCard(QColor accent = QColor(), QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
};
