#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QIcon>

// The application's line icons, drawn at any size in one colour, each meaning what its
// control does.
namespace KivoIcons {
APP_EXPORT QIcon mail(const QColor &color);
APP_EXPORT QIcon lock(const QColor &color);
// An open eye (text hidden, press to show) or a struck-through one (text shown).
APP_EXPORT QIcon eye(const QColor &color, bool struck);
APP_EXPORT QIcon settings(const QColor &color);
APP_EXPORT QIcon add(const QColor &color);
APP_EXPORT QIcon bin(const QColor &color);
APP_EXPORT QIcon back(const QColor &color);
// Twelve keys of a telephone pad.
APP_EXPORT QIcon dialPad(const QColor &color);
APP_EXPORT QIcon speaker(const QColor &color);
APP_EXPORT QIcon hourglass(const QColor &color);
APP_EXPORT QIcon fingerprint(const QColor &color);
// A row of hidden characters, as a password field shows them.
APP_EXPORT QIcon password(const QColor &color);
APP_EXPORT QIcon refresh(const QColor &color);
// A box with an arrow leaving it: opens outside the application.
APP_EXPORT QIcon openOutside(const QColor &color);
// A tick in a circle: a filled disc with the tick cut out, or drawn in outline.
APP_EXPORT QIcon checkCircle(const QColor &color, bool filled);
// An empty ring: nothing ticked.
APP_EXPORT QIcon circle(const QColor &color);
// A filled disc with a cross cut out: cancelled.
APP_EXPORT QIcon cancel(const QColor &color);
APP_EXPORT QIcon print(const QColor &color);
// A magnifying glass: search.
APP_EXPORT QIcon search(const QColor &color);
// A paper clip: attach a file.
APP_EXPORT QIcon attach(const QColor &color);
// An arrow leaving an open door: sign out.
APP_EXPORT QIcon signOut(const QColor &color);
} // namespace KivoIcons
