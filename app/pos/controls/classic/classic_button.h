#pragma once

#include "platform/app_export.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

// A push button drawn from a sprite of three stacked faces: the top face normally, the
// middle one when selected. Without an action it is disabled and ignores taps.
class APP_EXPORT ClassicButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 4.0;
    static constexpr double defaultFontSize = 12.0;
    // A caption shrinks in half-pixel steps, not below this, before it wraps between words.
    static constexpr double smallestFontSize = 8.0;

    explicit ClassicButton(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return text(); }
    // File name under assets/classic/.
    void setSprite(const QString &sprite);
    QString sprite() const { return m_spriteName; }
    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(m_action); }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setFontSize(double size);
    double fontSize() const { return m_fontSize; }
    // A view drawn instead of the label; it takes no taps of its own.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The lines the label is drawn on, and the design size it is drawn at: the font size, or
    // less while a word or the lines do not fit the face.
    QStringList drawnLines() const;
    double drawnFontSize() const;

    // The sprite of a file name, or a null pixmap (with one warning) when it is missing.
    static QPixmap spritePixmap(const QString &sprite);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void runAction();
    void paintFace(QPainter &painter) const;

    QString m_spriteName;
    QPixmap m_sprite;
    std::function<void()> m_action;
    bool m_selected = false;
    bool m_singleLine = false;
    double m_fontSize = defaultFontSize;
    QPointer<QWidget> m_content;
    // The last size worked out, for the text, box and scale it was worked out for.
    struct ShrinkCache
    {
        QString text;
        QSizeF box;
        double scale = 0;
        double requested = 0;
        double size = 0;
    };
    mutable ShrinkCache m_shrink;
};
