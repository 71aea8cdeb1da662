#pragma once

// Walks over every window of the program, for tests that look at each one the same way (its
// controls named for a screen reader, its frame within the screen): the windows the main menu
// opens, opened as a user opens them, and the windows opened from those, made directly.
//
//     walkMenuWindows([&](QWidget* window) { faults << faultsOf(window); });
//     for (const auto& make : otherWindows()) { AppWindow* window = make(); ... }

#include "WindowTestSupport.h"
#include "access/MenuWindows.h"
#include "access/fLogin.h"
#include "access/frmCat_Conexiones.h"
#include "access/frmCat_ConexionesData.h"
#include "access/frmMenu.h"
#include "access/frmSys_Password.h"
#include "app/MenuWindowList.h"
#include "catalogs/frmCat_CDData.h"
#include "catalogs/frmCat_CDSeries.h"
#include "catalogs/frmCat_MotivosRetornoData.h"
#include "catalogs/frmCat_PilotosData.h"
#include "catalogs/frmCat_RutasData.h"
#include "catalogs/frmCat_VehiculosData.h"
#include "delivery/frmMov_FacturasRecogenData.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "delivery/frmMov_RecepcionesRec.h"
#include "delivery/frmMov_RecepcionesRet.h"
#include "delivery/frmMov_VerificacionesData.h"
#include "dispatch/frmCon_Rutas.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "dispatch/frmMov_DespachosData.h"
#include "dispatch/frmMov_DespachosDetalle.h"
#include "dispatch/frmMov_DespachosNew.h"
#include "lookups/zConsultas.h"
#include "lookups/zFiltro.h"
#include "planner/frmMov_DespachosBeeTData.h"
#include "planner/frmMov_DespachosBeeTNew.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QList>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace despachos::test {

// The program window shown besides `known`; nullptr when there is none.
inline QWidget* openWindowBesides(const QWidget* known) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != known && window->isVisible() && qobject_cast<AppWindow*>(window))
            return window;
    }
    return nullptr;
}

// Shows the main menu, hands it to `look`, then opens every option of every folder as a user
// does (its row and Enter), hands each window opened to `look` and closes it. An option of the
// menu's table with a window that was not opened is a test failure.
inline void walkMenuWindows(const std::function<void(QWidget*)>& look) {
    frmMenu& menu = frmMenu::instance();
    menu.show();
    ASSERT_TRUE(waitActive(&menu));
    look(&menu);
    auto* folders = control<ReportList>(&menu, QStringLiteral("lvMenu"));
    auto* options = control<ReportList>(&menu, QStringLiteral("lvOpciones"));
    QStringList opened;
    for (int folder = 0; folder < folders->rowCount(); ++folder) {
        clickRow(folders, folder);
        for (int option = 0; option < options->rowCount(); ++option) {
            const QString code = options->text(option, 1);
            options->selectRow(option);
            QTest::keyClick(options, Qt::Key_Return);
            settle();
            QWidget* window = openWindowBesides(&menu);
            if (!window)
                continue;
            ASSERT_TRUE(waitActive(window)) << code.toStdString();
            opened << code;
            look(window);
            window->close();
            ASSERT_TRUE(waitActive(&menu)) << code.toStdString();
        }
    }
    for (const MenuWindowEntry& entry : MenuWindowTable()) {
        if (menuWindow(entry.code)) {
            EXPECT_TRUE(opened.contains(entry.code)) << entry.code.toStdString();
        }
    }
}

// Every window the menu does not open itself: the login and its catalogue, and the windows the
// consoles, editors and lookups open. Each made (or found) anew by its function.
inline QList<std::function<AppWindow*()>> otherWindows() {
    return {
        [] { return &fLogin::instance(); },
        [] { return &frmCat_Conexiones::instance(); },
        // Deleted with the other windows after the test.
        [] { return static_cast<AppWindow*>(new frmCat_ConexionesData); },
        [] { return &frmSys_Password::instance(); },
        [] { return &frmMov_DespachosNew::instance(); },
        [] { return &frmMov_DespachosData::instance(); },
        [] { return &frmMov_DespachosAdd::instance(); },
        [] { return &frmMov_DespachosDetalle::instance(); },
        [] { return &frmCon_Rutas::instance(); },
        [] { return &zConsultas::instance(); },
        [] { return &zFiltro::instance(); },
        [] { return &frmMov_DespachosBeeTNew::instance(); },
        [] { return &frmMov_DespachosBeeTData::instance(); },
        [] { return &frmCat_PilotosData::instance(); },
        [] { return &frmCat_VehiculosData::instance(); },
        [] { return &frmCat_RutasData::instance(); },
        [] { return &frmCat_CDData::instance(); },
        [] { return &frmCat_CDSeries::instance(); },
        [] { return &frmCat_MotivosRetornoData::instance(); },
        [] { return &frmMov_RecepcionesData::instance(); },
        [] { return &frmMov_RecepcionesRec::instance(); },
        [] { return &frmMov_RecepcionesRet::instance(); },
        [] { return &frmMov_VerificacionesData::instance(); },
        [] { return &frmMov_FacturasRecogenData::instance(); },
    };
}

} // namespace despachos::test
