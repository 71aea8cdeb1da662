#pragma once

// The window the filter dialog and the route window serve, played by a stand-in: a grid of
// invoices laid out as the invoice assignment lays out its own (key column, mark, series,
// number, dates, customer), the marked invoices handed to the route window, and its reloads
// counted. The fixture puts it on screen with the scripted seam and the recording gateway.

#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "platform/AppWindow.h"
#include "platform/CheckGrid.h"
#include "platform/CheckGridModel.h"
#include "platform/InvoiceMarksSource.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace despachos::test {

namespace assignment {

enum Col { ColIdCliente, ColSeleccionar, ColSerie, ColNumero, ColFecha, ColCliente };

inline void letQueuedWorkRun() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

inline bool becomesActive(QWidget* window) {
    const bool active = QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    letQueuedWorkRun();
    return active;
}

// Today, yesterday and tomorrow at 10:15, as the database gives dates.
inline QDateTime daysFromToday(int days) {
    return QDateTime(QDate::currentDate().addDays(days), QTime(10, 15));
}

} // namespace assignment

class AssignmentStandIn : public AppWindow, public InvoiceMarksSource {
public:
    AssignmentStandIn() {
        using namespace assignment;
        using Kind = CheckGridModel::ColumnKind;
        setObjectName("frmMov_DespachosAdd");
        vsData = new CheckGrid(this);
        vsData->setObjectName("vsData");
        vsData->gridModel()->setColumns({
            {.header = "IdCliente", .source = "IdCliente", .hidden = true},
            {.header = "Selecionar", .kind = Kind::Check},
            {.header = "Serie", .source = "Serie"},
            {.header = "Numero", .source = "Numero"},
            {.header = "Fecha Emision", .kind = Kind::Date, .source = "Fecha", .format = "dd-MMM-yyyy"},
            {.header = "Cliente", .source = "TNombre"},
        });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(vsData);
        resize(640, 320);
        load();
    }

    void load() {
        using assignment::daysFromToday;
        RowSet rows({"IdCliente", "Serie", "Numero", "Fecha", "TNombre"},
                    {
                        {"C1", "FA", 1001, daysFromToday(0), "  TIENDA NORTE  "},
                        {"C2", "FA", 1002, daysFromToday(-1), "tienda norte"},
                        {"C3", "FB", 77, daysFromToday(0), "FERRETERIA CENTRAL"},
                        {"C4", "FB", 78, daysFromToday(1), "TIENDA SUR"},
                    });
        vsData->gridModel()->loadRows(rows);
    }

    CheckGridModel& grid() { return *vsData->gridModel(); }

    QList<MarkedInvoice> MarkedInvoices() const override {
        QList<MarkedInvoice> marked;
        const CheckGridModel& model = *vsData->gridModel();
        for (int row : model.checkedRows(assignment::ColSeleccionar))
            marked.append({model.text(row, assignment::ColSerie), model.text(row, assignment::ColNumero)});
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
        ASSERT_TRUE(assignment::becomesActive(&window));
        window.vsData->setFocus();
        assignment::letQueuedWorkRun();
    }

    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != &window && qobject_cast<AppWindow*>(top))
                delete top;
        }
        window.hide();
        assignment::letQueuedWorkRun();
        runContext() = m_savedContext;
    }

    // Back in the assignment window: enabled, active, the focus on its grid.
    void expectAssignmentBack(QWidget* child) {
        EXPECT_FALSE(child->isVisible());
        EXPECT_TRUE(window.isEnabled());
        EXPECT_TRUE(assignment::becomesActive(&window));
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
