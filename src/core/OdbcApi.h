#pragma once

// The ODBC API (sql.h, sqlext.h) the way each system needs it included: on Windows its types
// come from <windows.h>, which must come first. Include this header, never <sql.h> itself.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>
