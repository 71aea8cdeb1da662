#pragma once

// The window the filter dialog and the route window serve, played by a stand-in: a grid of
// invoices laid out with the invoice assignment's own columns, the marked invoices handed to the
// route window, and its reloads counted. The fixture puts it on screen with the scripted seam and
// the recording gateway.

#include "WindowTestSupport.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "dispatch/InvoiceMarksSource.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "widgets/AppWindow.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"

#include <QApplication>
#include <QDateTime>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace despachos::test {

namespace assignment {

using enum frmMov_DespachosAdd::Column;

// Today, yesterday and tomorrow at 10:15, as the database gives dates.
inline QDateTime daysFromToday(int days) {
    return QDateTime(QDate::currentDate().addDays(days), QTime(10, 15));
}

} // namespace assignment

class AssignmentStandIn : public AppWindow, public InvoiceMarksSource {
public:
    AssignmentStandIn() {
        setObjectName("frmMov_DespachosAdd");
        vsData = new CheckGrid(this);
        vsData->setObjectName("vsData");
        vsData->gridModel()->setColumns(frmMov_DespachosAdd::InvoiceColumns());
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(vsData);
        resize(640, 320);
        load();
    }

    // Four invoices of the pending list, every result column as the centre's list gives them.
    void load() {
        using assignment::daysFromToday;
        RowSet rows(
            {"IdCliente", "Serie", "Numero", "Fecha", "Fecha_Entrega", "TNombre", "Emitida", "Entrega",
             "Estado", "Ciudad", "Ruta", "TipoPago", "COLOR"},
            {
                {"C1", "FA", 1001, daysFromToday(0), daysFromToday(2), "  TIENDA NORTE  ", "CENTRAL ZONA 12",
                 "5 CALLE 3-20 ZONA 1", "GUATEMALA", "GUATEMALA", "NORTE", "CONTADO", 12648447},
                {"C2", "FA", 1002, daysFromToday(-1), daysFromToday(1), "tienda norte", "CENTRAL ZONA 12",
                 "12 AVENIDA 8-40 ZONA 18", "GUATEMALA", "GUATEMALA", "NORTE", "CREDITO 30 DIAS", 16777215},
                {"C3", "FB", 77, daysFromToday(0), daysFromToday(0), "FERRETERIA CENTRAL", "BODEGA NORTE",
                 "2 CALLE 1-15 ZONA 3", "GUATEMALA", "MIXCO", "SUR", "CONTADO", 16777215},
                {"C4", "FB", 78, daysFromToday(1), daysFromToday(3), "TIENDA SUR", "BODEGA NORTE",
                 "KM 17.5 CARRETERA AL PACIFICO", "GUATEMALA", "VILLA NUEVA", "SUR", "CREDITO 60 DIAS",
                 16777215},
            });
        vsData->gridModel()->loadRows(rows, "COLOR");
    }

    CheckGridModel& grid() { return *vsData->gridModel(); }

    QList<MarkedInvoice> MarkedInvoices() const override {
        QList<MarkedInvoice> marked;
        const CheckGridModel& model = *vsData->gridModel();
        for (int row : model.checkedRows(frmMov_DespachosAdd::ColSeleccionar))
            marked.append({model.text(row, frmMov_DespachosAdd::ColSerie),
                           IntegerValue(model.value(row, frmMov_DespachosAdd::ColNumero))});
        return marked;
    }

    void GetDataDes() override {
        ++reloads;
        load();
    }

    CheckGrid* vsData = nullptr;
    int reloads = 0;
};

class AssignmentWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedContext = runContext();
        runContext().UserCode = "demo";
        window.show();
        ASSERT_TRUE(waitActive(&window));
        window.vsData->setFocus();
        settle();
    }

    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != &window && qobject_cast<AppWindow*>(top))
                delete top;
        }
        window.hide();
        settle();
        runContext() = m_savedContext;
    }

    // Back in the assignment window: enabled, active, the focus on its grid.
    void expectAssignmentBack(QWidget* child) {
        EXPECT_FALSE(child->isVisible());
        EXPECT_TRUE(window.isEnabled());
        EXPECT_TRUE(waitActive(&window));
        EXPECT_EQ(QApplication::focusWidget(), window.vsData);
    }

    QList<int> visibleRows() {
        QList<int> rows;
        for (int row = 0; row < window.grid().rowCount(); ++row) {
            if (!window.grid().isRowHidden(row))
                rows.append(row);
        }
        return rows;
    }

    ScopedScriptedUi ui;
    ScopedRecordingGateway gateway;
    AssignmentStandIn window;

private:
    RunContext m_savedContext;
};

} // namespace despachos::test
