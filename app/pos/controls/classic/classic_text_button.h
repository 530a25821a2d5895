#pragma once

#include "platform/app_export.h"
#include "pos/controls/classic/classic_label.h"

#include <QAbstractButton>

#include <functional>

// A tappable text box of the classic screens (position box, customer box, field boxes and
// captions). Announced with its accessible name, which may differ from the text shown.
class APP_EXPORT ClassicTextButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ClassicTextButton(QWidget *parent = nullptr);

    void setShownText(const QString &text);
    QString shownText() const { return text(); }
    void setStyle(const ClassicLabelStyle &style);
    const ClassicLabelStyle &style() const { return m_style; }
    // Without an action the box is disabled.
    void setAction(std::function<void()> action);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Checked follows the owner's state, never a tap.
    void nextCheckState() override {}

private:
    ClassicLabelStyle m_style;
    std::function<void()> m_action;
};
