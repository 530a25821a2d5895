#include "platform/ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QWidget>

namespace {
constexpr char wheelTurnsProperty[] = "kivoWheelTurns";

class WheelGuardFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // Only a selector reached from the keyboard turns with the wheel: one clicked (or
            // chosen in its list) keeps its focus while the page is scrolled past it.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool keyboard = event->type() == QEvent::FocusIn
                && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
            watched->setProperty(wheelTurnsProperty, keyboard);
        }
        if (event->type() == QEvent::Wheel) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (!widget->hasFocus() || !widget->property(wheelTurnsProperty).toBool())) {
                // The page under the selector scrolls instead.
                for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
                    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent)) {
                        QCoreApplication::sendEvent(area->viewport(), event);
                        return true;
                    }
                }
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

WheelGuardFilter *wheelGuardFilter()
{
    static auto *filter = new WheelGuardFilter;
    return filter;
}
} // namespace

void WheelGuard::install(QWidget *selector)
{
    // A wheel notch must not give the selector focus either.
    if (selector->focusPolicy() == Qt::WheelFocus) {
        selector->setFocusPolicy(Qt::StrongFocus);
    }
    selector->installEventFilter(wheelGuardFilter());
}

void WheelGuard::installAll(QWidget *root)
{
    for (QComboBox *box : root->findChildren<QComboBox *>()) {
        install(box);
    }
    for (QAbstractSpinBox *box : root->findChildren<QAbstractSpinBox *>()) {
        install(box);
    }
}
