#pragma once

#include "platform/app_export.h"
#include "pos/controls/classic/classic_button.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>

class CachedArticleImage;

// One article tile: its picture and name (or the name alone) on a row sprite. Each tap
// inserts at once and counts on a "+N" badge that pops up and goes 650 ms after the last tap.
class APP_EXPORT ClassicArticleButton : public ClassicButton
{
    Q_OBJECT
public:
    static constexpr int popMs = 210;
    static constexpr int badgeMs = 650;

    explicit ClassicArticleButton(QWidget *parent = nullptr);

    // A new label drops the badge at once; the same label keeps it.
    void setArticleLabel(const QString &label);
    // The tile now stands for another article: its taps are not this one's.
    void startOver() { resetBadge(); }
    void setOnTap(std::function<void()> onTap);
    // Takes ownership; nullptr when the article has no picture.
    void setImage(CachedArticleImage *image);
    CachedArticleImage *image() const;

    int taps() const { return m_taps; }
    double badgeScale() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void tap();
    void resetBadge();

    std::function<void()> m_onTap;
    int m_taps = 0;
    QVariantAnimation m_pop;
    QTimer m_badgeTimer;
    QWidget *m_badge = nullptr;
};
