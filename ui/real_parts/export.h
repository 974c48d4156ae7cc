#pragma once
// What the view's library shows the outside: its entry point, and the view class for the tests.

#include <QtGlobal>

#if defined(VELANDRA_REAL_PARTS_BUILD)
#define VELANDRA_REAL_PARTS_EXPORT Q_DECL_EXPORT
#else
#define VELANDRA_REAL_PARTS_EXPORT Q_DECL_IMPORT
#endif
