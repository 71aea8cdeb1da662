// The load gauge while a trip is built: the contents window's bar and "Enviar a" entries, and the
// assignment window's figures as invoices are marked and unmarked, by click, through a filter
// and with "Marcar Todas". Every figure is checked against the same rows added up directly on the
// demo database, for a trip under its vehicle's maximum and one over it, on the embedded database
// and behind the SQL Server protocol test server (Qt's ODBC driver, unixODBC, FreeTDS).

#include "DispatchTestSupport.h"
#include "TdsTestServer.h"
#include "core/Format.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/GridFilter.h"
#include "widgets/LoadGauge.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace despachos::test {
namespace {

using enum frmMov_DespachosAdd::Column;

enum class Backend { Embedded, Odbc };

struct TripCase {
    const char* name;
    int trip;
    LoadLevel before; // the trip's level as it stands
    Backend backend;
};

class TripLoadTest : public DispatchTest, public ::testing::WithParamInterface<TripCase> {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        if (GetParam().backend == Backend::Odbc) {
            m_server = std::make_unique<TdsTestServer>(demo.databasePath());
            ASSERT_TRUE(m_server->isValid());
            m_server->useAsMainConnection();
        }
    }

    void TearDown() override {
        DispatchTest::TearDown();
        m_server.reset();
    }

    // Straight from the tables: the vehicle's maximum and the weight of the trip's invoices.
    double maximum() const {
        return demo
            .sqlValue("SELECT v.Peso FROM Despachos t JOIN Vehiculos v ON v.IdVehiculo = t.IdVehiculo "
                      "WHERE t.Numero = ?",
                      {GetParam().trip})
            .toDouble();
    }
    double current() const {
        return demo
            .sqlValue("SELECT COALESCE(SUM(f.Peso), 0) FROM DespachosDetalle d JOIN Facturas f "
                      "ON f.Serie = d.Serie AND f.Numero = d.NumeroF WHERE d.Numero = ? AND d.Estado <> 'R'",
                      {GetParam().trip})
            .toDouble();
    }
    double weightOf(const QList<std::pair<QString, qint64>>& invoices) const {
        double sum = 0.0;
        for (const auto& [serie, numero] : invoices)
            sum += demo.sqlValue("SELECT Peso FROM Facturas WHERE Serie = ? AND Numero = ?", {serie, numero})
                       .toDouble();
        return sum;
    }

    static QString kilograms(double weight) { return Format(QVariant(weight), "##,##0.00") + " Kg"; }

    // The bar shows the share of `weight`, at its level.
    static void expectBar(const LoadBar* bar, double weight, double maximum) {
        const double share = weight / maximum * 100.0;
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->value(), LoadPercent(share)) << share;
        EXPECT_EQ(bar->level(), LoadLevelOf(share)) << share;
        EXPECT_EQ(bar->accessibleName(), "Carga del vehículo");
    }

    std::unique_ptr<TdsTestServer> m_server;
};

TEST_P(TripLoadTest, TheGaugeAddsTheMarkedInvoicesToTheTripAsTheyAreMarked) {
    frmMov_DespachosData& contents = openContents(GetParam().trip);
    const double max = maximum();
    const double now = current();
    auto* contentsBar = control<LoadBar>(&contents, "pbCarga");
    expectBar(contentsBar, now, max);
    EXPECT_EQ(contentsBar->level(), GetParam().before);

    // Insert: the assignment window for this trip, with the trip's figures.
    pressKey(Qt::Key_Insert);
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    ASSERT_TRUE(waitActive(&add));
    auto* gauge = control<LoadGauge>(&add, "LoadGauge");
    ASSERT_TRUE(gauge->isVisible());
    const auto figure = [&add](const char* name) { return control<QLabel>(&add, name)->text(); };
    EXPECT_EQ(figure("lPesoMaximo"), kilograms(max));
    EXPECT_EQ(figure("lPesoActual"), kilograms(now));
    EXPECT_EQ(figure("lPesoMarcadas"), kilograms(0));
    expectBar(gauge->bar(), now, max);

    CheckGrid* grid = control<CheckGrid>(&add, "vsData");
    CheckGridModel& model = *grid->gridModel();
    const auto invoice = [&model](int row) {
        return std::pair{model.text(row, ColSerie), model.text(row, ColNumero).toLongLong()};
    };
    const auto click = [grid](int row) {
        ASSERT_TRUE(grid->setCurrentCell(row, ColSeleccionar));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->cellRect(row, ColSeleccionar).center());
        settle();
    };
    const auto expectMarked = [&](const QList<std::pair<QString, qint64>>& marked) {
        const double weight = weightOf(marked);
        EXPECT_EQ(figure("lPesoMarcadas"), kilograms(weight));
        expectBar(gauge->bar(), now + weight, max);
    };

    // Three marked by click, then one of them unmarked.
    for (int row : {0, 5, 9})
        click(row);
    expectMarked({invoice(0), invoice(5), invoice(9)});
    click(5);
    expectMarked({invoice(0), invoice(9)});

    // A filter on a series, then "Marcar Todas": every listed invoice of that series is added.
    const QString serie = model.text(1, ColSerie);
    ColumnFilter filter;
    filter.text = serie;
    ApplyColumnFilter(model, ColSerie, filter);
    control<QPushButton>(&add, "cMarcar")->click();
    settle();
    QList<std::pair<QString, qint64>> marked;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.text(row, ColSerie) == serie || row == 0 || row == 9)
            marked.append(invoice(row));
    }
    ASSERT_EQ(model.checkedRows(ColSeleccionar).size(), marked.size());
    expectMarked(marked);
    // Enough to take the trip over its maximum: shown and warned, not refused.
    EXPECT_EQ(gauge->bar()->level(), LoadLevel::Over);
    EXPECT_TRUE(control<QPushButton>(&add, "cMarcar")->isEnabled());
    EXPECT_EQ(ui.messageTexts(), QStringList{QString::number(model.rowCount() + 1)});
}

TEST_P(TripLoadTest, EveryEnviarAEntryShowsItsTripsShare) {
    frmMov_DespachosData& contents = openContents(GetParam().trip);
    const QList<QAction*> entries = control<QMenu>(&contents, "mnEnviar")->actions();
    ASSERT_GT(entries.size(), 2);
    for (QAction* entry : entries.mid(2)) {
        const QList<QVariantList> target = demo.sql(
            "SELECT v.Peso, (SELECT COALESCE(SUM(f.Peso), 0) FROM DespachosDetalle d JOIN Facturas f "
            "ON f.Serie = d.Serie AND f.Numero = d.NumeroF WHERE d.Numero = t.Numero AND d.Estado <> 'R') "
            "FROM Despachos t JOIN Vehiculos v ON v.IdVehiculo = t.IdVehiculo WHERE t.Numero = ?",
            {entry->text().section(u' ', 0, 0, QString::SectionSkipEmpty).toInt()});
        ASSERT_EQ(target.size(), 1) << qPrintable(entry->text());
        const double share = target[0][1].toDouble() / target[0][0].toDouble() * 100.0;
        EXPECT_FALSE(entry->icon().isNull());
        EXPECT_EQ(entry->toolTip(), LoadDescription({target[0][0].toDouble(), target[0][1].toDouble()}));
        EXPECT_TRUE(entry->toolTip().contains(" " + QString::number(LoadPercent(share)) + " %"));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Trips, TripLoadTest, ::testing::Values(
    TripCase{"UnderEmbedded", 262, LoadLevel::Light, Backend::Embedded},
    TripCase{"OverEmbedded", 265, LoadLevel::Over, Backend::Embedded},
    TripCase{"UnderOdbc", 262, LoadLevel::Light, Backend::Odbc},
    TripCase{"OverOdbc", 265, LoadLevel::Over, Backend::Odbc}),
    [](const ::testing::TestParamInfo<TripCase>& road) { return std::string(road.param.name); });
// clang-format on

class TripLoadModesTest : public DispatchTest {};

TEST_F(TripLoadModesTest, AVehicleWithoutAMaximumShowsTheFiguresWithoutAShare) {
    ASSERT_TRUE(demo.sqlExec("UPDATE Vehiculos SET Peso = 0 WHERE IdVehiculo = "
                             "(SELECT IdVehiculo FROM Despachos WHERE Numero = 262)"));
    frmMov_DespachosData& contents = openContents(262);
    EXPECT_FALSE(control<LoadBar>(&contents, "pbCarga")->isVisible());
    pressKey(Qt::Key_Insert);
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    ASSERT_TRUE(waitActive(&add));
    EXPECT_TRUE(control<LoadGauge>(&add, "LoadGauge")->isVisible());
    EXPECT_EQ(control<QLabel>(&add, "lPesoMaximo")->text(), "sin máximo");
    EXPECT_EQ(control<QLabel>(&add, "lPesoActual")->text(), control<QLabel>(&contents, "ACTUAL")->text());
    CheckGridModel& model = *control<CheckGrid>(&add, "vsData")->gridModel();
    model.setChecked(0, ColSeleccionar, true);
    settle();
    EXPECT_EQ(control<QLabel>(&add, "lPesoMarcadas")->text(),
              Format(model.value(0, ColPeso), "##,##0.00") + " Kg");
    EXPECT_FALSE(control<LoadBar>(&add, "pbCarga")->isVisible());
}

TEST_F(TripLoadModesTest, APlannerLoadHasTheScannerBoxButNoGauge) {
    frmMov_DespachosData& contents = openContents(262);
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    // Even with a trip's load handed over, the planner's mode weighs nothing.
    add.setTripLoad(VehicleLoad{8000.0, 1491.72});
    add.setMode(frmMov_DespachosAdd::Mode::PlannerLoad);
    contents.openChild(&add);
    ASSERT_TRUE(waitActive(&add));
    EXPECT_FALSE(control<LoadGauge>(&add, "LoadGauge")->isVisible());
    EXPECT_TRUE(control<QLineEdit>(&add, "tEscanear")->isVisible());
}

} // namespace
} // namespace despachos::test
