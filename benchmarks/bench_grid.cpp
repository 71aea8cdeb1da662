// The invoice assignment grid with 20,000 pending invoices, rows fed from a result already at
// hand (the rows the centre list returns, thirteen columns with dates and a colour):
// - filling the grid: every cell, the dates formatted, each row painted from COLOR, the columns
//   sized, and the view brought up to date;
// - a text filter on the customer column, with the view brought up to date;
// - the whole list exported (Ctrl+E): the sheet of the rows as shown, written to a file.

#include "BenchSupport.h"
#include "core/DbGateway.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "printing/XlsWriter.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/GridFilter.h"
#include "widgets/ListExport.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace despachos;

namespace {

constexpr int Invoices = 20000;

using enum frmMov_DespachosAdd::Column;

// Customers with one to six invoices each, in the order the procedure gives them (a customer's
// invoices together), dates over two months, the legend's colours.
RowSet pendingInvoices(int count) {
    static const qint64 colours[] = {16777215, 12648447, 12648384, 16761024, 12640511, 12640511};
    static const char* const cities[] = {"GUATEMALA", "MIXCO", "VILLA NUEVA", "ESCUINTLA",
                                         "ANTIGUA GUATEMALA"};
    static const char* const payments[] = {"CONTADO", "CREDITO 30 DIAS", "CREDITO 60 DIAS"};
    const QDate first(2024, 3, 1);
    QList<QVariantList> rows;
    rows.reserve(count);
    int customer = 0;
    while (rows.size() < count) {
        ++customer;
        const int own = 1 + customer % 6;
        const QString id = QStringLiteral("C%1").arg(customer, 6, 10, QLatin1Char('0'));
        const QString name =
            QStringLiteral("CLIENTE %1 %2")
                .arg(customer, 5, 10, QLatin1Char('0'))
                .arg(customer % 3 ? QStringLiteral("DISTRIBUIDORA") : QStringLiteral("TIENDA DE CONSUMO"));
        for (int n = 0; n < own && rows.size() < count; ++n) {
            const int number = int(rows.size()) + 1;
            const QDate issued = first.addDays(number % 60);
            rows.append({id, number % 2 ? "FA" : "FB", 100000 + number, QDateTime(issued, QTime(0, 0)),
                         QDateTime(issued.addDays(2), QTime(0, 0)), name, "CENTRO DE DISTRIBUCION ZONA 12",
                         QStringLiteral("%1 CALLE %2-%3 ZONA %4")
                             .arg(customer % 30)
                             .arg(customer % 90)
                             .arg(n)
                             .arg(customer % 25),
                         "GUATEMALA", cities[customer % 5], QStringLiteral("RUTA %1").arg(customer % 40),
                         payments[customer % 3], colours[own - 1]});
        }
    }
    return RowSet({"IdCliente", "Serie", "Numero", "Fecha", "Fecha_Entrega", "TNombre", "Emitida", "Entrega",
                   "Estado", "Ciudad", "Ruta", "TipoPago", "COLOR"},
                  rows);
}

void BM_FillGrid(benchmark::State& state) {
    const RowSet source = pendingInvoices(int(state.range(0)));
    CheckGrid grid;
    grid.resize(1200, 700);
    grid.show();
    grid.gridModel()->setColumns(frmMov_DespachosAdd::InvoiceColumns());
    QCoreApplication::processEvents();
    for (auto _ : state) {
        RowSet rows = source;
        grid.gridModel()->loadRows(rows, QStringLiteral("COLOR"));
        grid.autoSizeColumns();
        if (grid.gridModel()->rowCount() > 0)
            grid.setCurrentCell(0, ColSerie);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(grid.gridModel()->rowCount());
}
BENCHMARK(BM_FillGrid)->Arg(Invoices)->Unit(benchmark::kMillisecond);

void BM_TextFilter(benchmark::State& state) {
    RowSet rows = pendingInvoices(int(state.range(0)));
    CheckGrid grid;
    grid.resize(1200, 700);
    grid.show();
    CheckGridModel& model = *grid.gridModel();
    model.setColumns(frmMov_DespachosAdd::InvoiceColumns());
    model.loadRows(rows, QStringLiteral("COLOR"));
    grid.autoSizeColumns();
    QCoreApplication::processEvents();
    ColumnFilter filter;
    // One customer in ten: a filter that hides most rows, the slow case for a view.
    filter.text = QStringLiteral("1 TIENDA");
    despachos::bench::timeColumnFilter(state, model, ColCliente, filter);
}
BENCHMARK(BM_TextFilter)->Arg(Invoices)->Unit(benchmark::kMillisecond);

void BM_ExportList(benchmark::State& state) {
    RowSet rows = pendingInvoices(int(state.range(0)));
    CheckGrid grid;
    grid.resize(1200, 700);
    grid.show();
    grid.gridModel()->setColumns(frmMov_DespachosAdd::InvoiceColumns());
    grid.gridModel()->loadRows(rows, QStringLiteral("COLOR"));
    QCoreApplication::processEvents();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pendientes.xls"));
    for (auto _ : state) {
        QString error;
        if (!ListSheet(grid).save(path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = double(grid.gridModel()->rowCount());
}
BENCHMARK(BM_ExportList)->Arg(Invoices)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return despachos::bench::runBenchmarks<QApplication>(argc, argv);
}
