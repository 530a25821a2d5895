#pragma once

#include <QColor>
#include <QIcon>

// The line icons of the sign-in form, drawn at any size in one colour.
namespace SignInIcons {
QIcon mail(const QColor &color);
QIcon lock(const QColor &color);
// An open eye (text hidden, press to show) or a struck-through one (text shown).
QIcon eye(const QColor &color, bool struck);
QIcon settings(const QColor &color);
} // namespace SignInIcons
