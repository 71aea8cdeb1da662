// The headers nearly every source of the project includes, precompiled once per target when
// DESPACHOS_PRECOMPILED_HEADERS is on (the Windows build): parsing Qt's headers is half the
// compiler's work on each source. A source still includes what it uses; the Debian build, which
// compiles without this header, checks that it does.
#pragma once

// Sources without Qt get nothing: with GCC 12 the standard headers taken from a precompiled header
// give false -Warray-bounds warnings in std::string.
#if defined(__cplusplus) && defined(QT_CORE_LIB)
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#ifdef QT_WIDGETS_LIB
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#endif

#if defined(QT_TESTLIB_LIB) && __has_include(<gtest/gtest.h>)
#include <gtest/gtest.h>
#endif
#endif
