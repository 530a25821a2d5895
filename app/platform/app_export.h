/*
 * Exports marked symbols while the library is built and imports them elsewhere.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(APP_BUILDING_LIB)
#define APP_EXPORT Q_DECL_EXPORT
#else
#define APP_EXPORT Q_DECL_IMPORT
#endif
