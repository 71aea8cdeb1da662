#include "dispatch/frmMov_DespachosAdd.h"

#include "AccessibleEvents.h"
#include "WindowTestSupport.h"
#include "XlrdTestSupport.h"
#include "core/DespachosCalls.h"
#include "core/Format.h"
#include "core/Sql.h"
#include "dispatch/frmCon_Rutas.h"
#include "dispatch/frmMov_DespachosDetalle.h"
#include "lookups/zFiltro.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/DbColor.h"
#include "widgets/DropDown.h"
#include "widgets/GridFilter.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace despachos::test {
namespace {

using enum frmMov_DespachosAdd::Column;
// ColPeso is the last column, so the count is one past it and matches the fourteen headings
// checked on opening.
constexpr int ColumnCount = frmMov_DespachosAdd::ColPeso + 1;

// Sent first on every opening; EveryCentreCall, with @IdCD=0, follows it before any centre is
// chosen.
const QString CentresCall = "nuvGetDespachosCD @Opcion='05'";
const QString EveryCentreCall = "Exec nuvGetDespachos @OPCION='E', @IdCD=0";
// The thirteen columns of a pending list as the gateway gives them. Scripted answers use them bare
// for an empty grid, or with rows whose last value is the colour.
const QStringList PendingColumns{"IdCliente", "Serie",    "Numero",  "Fecha",  "Fecha_Entrega",
                                 "TNombre",   "Emitida",  "Entrega", "Estado", "Ciudad",
                                 "Ruta",      "TipoPago", "COLOR"};

// E.g. tripCall("FA", "1001", "266") gives "Exec nuvSetDespachos @OPCION='C', @SERIE='FA',
// @NUMERO_F=1001, @NUMERO=266".
QString tripCall(const QString& serie, const QString& numero, const QString& trip) {
    return "Exec nuvSetDespachos @OPCION='C', @SERIE='" + serie + "', @NUMERO_F=" + numero +
           ", @NUMERO=" + trip;
}

// The planner form of the add: the same invoice with @OPCION=2, the load's id and the user 'demo'.
QString plannerCall(const QString& serie, const QString& numero, const QString& load) {
    return "Exec nuvSetDespachosBee @OPCION=2, @SERIE='" + serie + "', @NUMERO=" + numero +
           ", @IdCarga=" + load + ",@IdUsuario='demo'";
}

// The window that opens the assignment: the trip contents (its `Numero` label shows the trip it
// hands over) or the planner load. Its list keeps the focus while the child is open.
class OpenerStandIn : public AppWindow {
public:
    // Named like the two openers the window serves; the list is a plain line edit named "lvData",
    // there only to hold the focus that expectBackIn checks.
    explicit OpenerStandIn(const QString& name) {
        setObjectName(name);
        Numero = new QLabel(this);
        Numero->setObjectName("Numero");
        list = new QLineEdit(this);
        list->setObjectName("lvData");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Numero);
        layout->addWidget(list);
        resize(400, 200);
    }

    QLabel* Numero = nullptr;
    QLineEdit* list = nullptr;
};

// The cells that name an invoice, copied out of the grid so they can still be compared after the
// grid reloads.
struct Row {
    QString cliente;
    QString serie;
    QString numero;
};

class AddWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Trip 266 is set before any opening, so every trip add in these tests ends in
        // "@NUMERO=266".
        trip.Numero->setText("266");
        trip.show();
        ASSERT_TRUE(waitActive(&trip));
        // The opener's list holds the focus before the window opens, so expectBackIn can check
        // that closing gives it back.
        trip.list->setFocus();
        settle();
    }

    frmMov_DespachosAdd& open(OpenerStandIn& opener) {
        frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
        // WholeNumber turns the label's text into the trip number, and setNumero runs before the
        // window is shown.
        add.setNumero(WholeNumber(opener.Numero->text()));
        opener.openChild(&add);
        EXPECT_TRUE(waitActive(&add));
        return add;
    }

    static CheckGrid* gridOf(frmMov_DespachosAdd& add) { return control<CheckGrid>(&add, "vsData"); }
    static CheckGridModel& model(frmMov_DespachosAdd& add) { return *gridOf(add)->gridModel(); }
    static bool isBold(frmMov_DespachosAdd& add, const char* label) {
        return control<QLabel>(&add, label)->font().bold();
    }

    static Row row(frmMov_DespachosAdd& add, int at) {
        const CheckGridModel& grid = model(add);
        return {grid.text(at, ColIdCliente), grid.text(at, ColSerie), grid.text(at, ColNumero)};
    }

    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to make the
    // window reload as it would on a user's choice.
    static void chooseCentre(frmMov_DespachosAdd& add, int index) {
        auto* centres = control<DropDown>(&add, "idCD");
        centres->setCurrentIndex(index);
        emit centres->activated(index);
        settle();
    }

    // The rows a command gives on the demo database, read directly.
    QList<QVariantList> rowsOf(const QString& command) const {
        // The command runs on the demo database itself, so the expected rows follow the data and
        // not a hand-written list.
        RowSet rows = demo.execute(command);
        EXPECT_TRUE(rows.ok()) << qPrintable(command);
        return rows.rows();
    }

    // The first row whose series is `serie`, after `after`.
    static int rowOfSeries(frmMov_DespachosAdd& add, const QString& serie, int after = -1) {
        const CheckGridModel& grid = model(add);
        // The search starts after `after`, so passing an earlier result finds the next row of the
        // same series; with none it records a failure and gives -1.
        for (int at = after + 1; at < grid.rowCount(); ++at) {
            if (grid.text(at, ColSerie) == serie)
                return at;
        }
        ADD_FAILURE() << "no row of series " << qPrintable(serie);
        return -1;
    }

    // True only for exactly one detail row, so an invoice added twice to the trip also fails.
    bool onTrip(const Row& invoice, int tripNumber) const {
        return demo.sqlValue(
                       "SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
                       {tripNumber, invoice.serie, invoice.numero.toLongLong()})
                   .toInt() == 1;
    }

    // Back in the opener: enabled, active, the focus on its list.
    void expectBackIn(OpenerStandIn& opener, QWidget& child) {
        EXPECT_FALSE(child.isVisible());
        EXPECT_TRUE(opener.isEnabled());
        EXPECT_TRUE(waitActive(&opener));
        EXPECT_EQ(QApplication::focusWidget(), opener.list);
    }

    // Back in the assignment window: enabled, active, the focus on its grid.
    static void expectBackInAssignment(frmMov_DespachosAdd& add, QWidget& child) {
        EXPECT_FALSE(child.isVisible());
        EXPECT_TRUE(add.isEnabled());
        EXPECT_TRUE(waitActive(&add));
        EXPECT_EQ(QApplication::focusWidget(), gridOf(add));
    }

    // Deleted with every other window of the test, by the fixture's TearDown.
    OpenerStandIn& trip = *new OpenerStandIn("frmMov_DespachosData");
    OpenerStandIn& planner = *new OpenerStandIn("frmMov_CargasBeeData");
};

TEST_F(AddWindowTest, OpeningListsThePendingInvoicesOfCentreZero) {
    frmMov_DespachosAdd& add = open(trip);
    // Opening sends the centres list and then the list of centre zero, and nothing else.
    EXPECT_EQ(gateway.commandTexts(), (QStringList{CentresCall, EveryCentreCall}));
    EXPECT_EQ(add.windowTitle(), "Agregar Facturas a Despacho - Click Derecho para Filtrar Columnas");
    EXPECT_FALSE(trip.isEnabled());

    auto* centres = control<DropDown>(&add, "idCD");
    EXPECT_EQ(centres->count(), 3);
    // No centre is chosen on opening: index -1 and an empty tag, although the rows are those of
    // centre zero.
    EXPECT_EQ(centres->currentIndex(), -1);
    EXPECT_TRUE(Tag(centres).isEmpty());

    const QStringList headers{"IdCliente",     "Selecionar",    "Serie",
                              "Numero",        "Fecha Emision", "Fecha Entrega",
                              "Cliente",       "Emitida en:",   "Direccion de Entrega",
                              "Estado",        "Ciudad",        "Ruta",
                              "Forma de Pago", "Peso"};
    CheckGridModel& grid = model(add);
    ASSERT_EQ(grid.columnCount(), headers.size());
    ASSERT_EQ(grid.columnCount(), ColumnCount);
    for (int column = 0; column < ColumnCount; ++column)
        EXPECT_EQ(grid.headerText(column), headers[column]);
    // The customer id and weight stay in the model for the window's own use, but the grid hides
    // them.
    EXPECT_TRUE(gridOf(add)->isColumnHidden(ColIdCliente));
    EXPECT_TRUE(gridOf(add)->isColumnHidden(ColPeso));

    const QList<QVariantList> expected = rowsOf(EveryCentreCall);
    ASSERT_EQ(grid.rowCount(), 300);
    ASSERT_EQ(expected.size(), 300);
    // The first, a middle and the last of the 300 rows are compared field by field with the
    // database row.
    for (int at : {0, 137, 299}) {
        const QVariantList& source = expected[at];
        EXPECT_EQ(grid.text(at, ColIdCliente), source[0].toString());
        EXPECT_EQ(grid.text(at, ColSerie), source[1].toString());
        EXPECT_EQ(grid.text(at, ColNumero), source[2].toString());
        EXPECT_EQ(grid.text(at, ColFecha), Format(source[3], "dd-MMM-yyyy"));
        EXPECT_EQ(grid.text(at, ColCliente), source[5].toString());
        EXPECT_EQ(grid.text(at, ColTipoPago), source[11].toString());
        EXPECT_FALSE(grid.isChecked(at, ColSeleccionar));
        // Every column of the row, the hidden ones too, carries the colour that ColorFromDb makes
        // of the row's COLOR value.
        const QColor colour = ColorFromDb(source[12].toLongLong());
        for (int column = 0; column < ColumnCount; ++column)
            EXPECT_EQ(grid.cellColor(at, column), colour) << "row " << at << " column " << column;
    }
    // Bold marks the current list: F5 for the centre list, F2 once one customer's invoices are
    // shown.
    EXPECT_TRUE(isBold(add, "F5"));
    EXPECT_FALSE(isBold(add, "F2"));
    EXPECT_EQ(control<QLabel>(&add, "Label8")->text(), "[F9] - Ver el detalle de la factura seleccionada");
    EXPECT_EQ(QApplication::focusWidget(), gridOf(add));
    EXPECT_EQ(gridOf(add)->currentRow(), 0);
}

TEST_F(AddWindowTest, TheLegendShowsTheFourColours) {
    frmMov_DespachosAdd& add = open(trip);
    struct Entry {
        const char* name;
        const char* text;
        QColor colour;
    };
    // The legend's four fixed colours, one per count of pending invoices, from two up to more than
    // four.
    const Entry legend[] = {{"lColor2", "2 Facturas", QColor(255, 255, 192)},
                            {"lColor3", "3 Facturas", QColor(192, 255, 192)},
                            {"lColor4", "4 Facturas", QColor(192, 192, 255)},
                            {"lColor5", "Mas de 4 Facturas", QColor(255, 224, 192)}};
    for (const Entry& entry : legend) {
        auto* label = control<QLabel>(&add, entry.name);
        EXPECT_EQ(label->text(), entry.text);
        EXPECT_EQ(label->palette().color(QPalette::Window), entry.colour) << entry.name;
    }
    EXPECT_EQ(control<QLabel>(&add, "lLeyenda")->text(),
              "El Color significa que el cliente tiene pendientes de entrega");
    EXPECT_EQ(control<QPushButton>(&add, "cRuta")->toolTip(),
              "Asigna las Direcciones en las facturas a una ruta Especifica");
}

struct CentreCase {
    int index;
    const char* command;
    QStringList series;
};

// Lets gtest print a failing case as its command text instead of its raw bytes.
void PrintTo(const CentreCase& c, std::ostream* os) {
    *os << c.command;
}

class AddWindowCentres : public AddWindowTest, public ::testing::WithParamInterface<CentreCase> {};

// The drop-down index is one less than the centre id: index 1 sends @IdCD=2 and lists only FQ and
// FH invoices.
TEST_P(AddWindowCentres, ChoosingACentreListsItsInvoices) {
    const CentreCase& c = GetParam();
    frmMov_DespachosAdd& add = open(trip);
    gateway.clearRecordings();
    chooseCentre(add, c.index);
    EXPECT_EQ(gateway.commandTexts(), QStringList{c.command});
    CheckGridModel& grid = model(add);
    const QList<QVariantList> expected = rowsOf(c.command);
    ASSERT_EQ(grid.rowCount(), expected.size());
    ASSERT_GT(grid.rowCount(), 0);
    for (int at = 0; at < grid.rowCount(); ++at) {
        EXPECT_EQ(grid.text(at, ColNumero), expected[at][2].toString());
        EXPECT_TRUE(c.series.contains(grid.text(at, ColSerie))) << qPrintable(grid.text(at, ColSerie));
    }
    EXPECT_EQ(gridOf(add)->currentRow(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Centres, AddWindowCentres,
    ::testing::Values(CentreCase{0, "Exec nuvGetDespachos @OPCION='E', @IdCD=1", {"FA", "FB"}},
                      CentreCase{1, "Exec nuvGetDespachos @OPCION='E', @IdCD=2", {"FQ", "FH"}},
                      CentreCase{2, "Exec nuvGetDespachos @OPCION='E', @IdCD=3", {"FZ", "FP"}}),
    [](const ::testing::TestParamInfo<CentreCase>& param) {
        // Case names follow the centre ids: Centre1 to Centre3.
        return "Centre" + std::to_string(param.param.index + 1);
    });

TEST_F(AddWindowTest, F2ShowsOneCustomerUnpaintedAndF5BringsTheCentreBack) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    int customerRow = -1;
    // The first row of customer C00006; the cursor is put there so F2 lists that customer.
    for (int at = 0; at < grid.rowCount() && customerRow < 0; ++at) {
        if (grid.text(at, ColIdCliente) == "C00006")
            customerRow = at;
    }
    ASSERT_GE(customerRow, 0);
    // Six invoices pending: "Mas de 4 Facturas".
    EXPECT_EQ(grid.cellColor(customerRow, ColSerie), QColor(255, 224, 192));
    ASSERT_TRUE(gridOf(add)->setCurrentCell(customerRow, ColSerie));
    gateway.clearRecordings();

    pressKey(Qt::Key_F2);
    // F2 sends the current row's customer with @OPCION='N' instead of a centre.
    EXPECT_EQ(gateway.commandTexts(), QStringList{"Exec nuvGetDespachos @OPCION='N', @IdCliente='C00006'"});
    ASSERT_EQ(grid.rowCount(), 6);
    for (int at = 0; at < grid.rowCount(); ++at) {
        EXPECT_EQ(grid.text(at, ColIdCliente), "C00006");
        EXPECT_FALSE(grid.text(at, ColSerie).isEmpty());
        EXPECT_FALSE(grid.text(at, ColEntrega).isEmpty());
        // The customer list leaves these columns empty, and none of its cells is painted.
        for (int column : {ColEstado, ColCiudad, ColRuta, ColTipoPago})
            EXPECT_TRUE(grid.text(at, column).isEmpty()) << "column " << column;
        for (int column = 0; column < ColumnCount; ++column)
            EXPECT_FALSE(grid.cellColor(at, column).isValid());
    }
    EXPECT_TRUE(isBold(add, "F2"));
    EXPECT_FALSE(isBold(add, "F5"));
    EXPECT_EQ(gridOf(add)->currentRow(), 0);

    gateway.clearRecordings();
    pressKey(Qt::Key_F5);
    EXPECT_EQ(gateway.commandTexts(), QStringList{EveryCentreCall});
    // F5 brings back the centre-zero list in the same order, so the same row has its colour again.
    EXPECT_EQ(grid.rowCount(), 300);
    EXPECT_EQ(grid.cellColor(customerRow, ColSerie), QColor(255, 224, 192));
    EXPECT_TRUE(isBold(add, "F5"));
    EXPECT_FALSE(isBold(add, "F2"));
}

TEST_F(AddWindowTest, OnAnEmptyGridF2OnlySwitchesTheHintAndF9OpensNothing) {
    // The answer is keyed on the start of the command, so it also answers the @IdCD=0 list of the
    // opening.
    gateway.answer("Exec nuvGetDespachos @OPCION='E'", PendingColumns);
    frmMov_DespachosAdd& add = open(trip);
    ASSERT_EQ(model(add).rowCount(), 0);
    gateway.clearRecordings();
    pressKey(Qt::Key_F2);
    // With no row there is no customer to ask for; F2 only moves the bold to its own hint, and F9
    // afterwards opens no detail window.
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_TRUE(isBold(add, "F2"));
    EXPECT_FALSE(isBold(add, "F5"));
    pressKey(Qt::Key_F9);
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_TRUE(add.isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), &add);
}

TEST_F(AddWindowTest, ACustomerIdWithAnApostropheCannotBreakTheCommand) {
    gateway.answer(
        "Exec nuvGetDespachos @OPCION='E'", PendingColumns,
        {{"O'NEIL", "FA", 7, QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 3), QTime()),
          "TIENDA O'NEIL", "GUATEMALA", "ZONA 1", "GUATEMALA", "GUATEMALA", "NORTE", "CONTADO", 16777215}});
    gateway.answer("Exec nuvGetDespachos @OPCION='N'", {"IdCliente"});
    open(trip);
    gateway.clearRecordings();
    pressKey(Qt::Key_F2);
    // The apostrophe is doubled inside the quotes, so the customer id stays one string value.
    EXPECT_EQ(gateway.commandTexts(), QStringList{"Exec nuvGetDespachos @OPCION='N', @IdCliente='O''NEIL'"});
}

TEST_F(AddWindowTest, MarcarTodasShowsTheRowCountAndMarksOnlyVisibleRows) {
    QList<QVariantList> rows;
    // Fourteen invoices numbered 100 to 113; odd n are series FB, so the filter below leaves seven
    // rows visible.
    for (int n = 0; n < 14; ++n) {
        rows.append({QString("C%1").arg(n), n % 2 ? "FB" : "FA", 100 + n,
                     QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 2), QTime()), "CLIENTE",
                     "GUATEMALA", "ZONA 1", "GUATEMALA", "GUATEMALA", "NORTE", "CONTADO", 16777215});
    }
    gateway.answer("Exec nuvGetDespachos @OPCION='E'", PendingColumns, rows);
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    ColumnFilter filter;
    filter.text = "FB";
    ApplyColumnFilter(grid, ColSerie, filter);
    ASSERT_EQ(grid.visibleRowCount(), 7);

    control<QPushButton>(&add, "cMarcar")->click();
    settle();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().text, "15");
    EXPECT_EQ(ui.messages().first().title, "Error");
    QList<int> expected;
    for (int n = 1; n < 14; n += 2)
        expected.append(n);
    // Only the visible FB rows, model rows 1, 3, … 13, are marked; the hidden FA rows stay
    // unmarked.
    EXPECT_EQ(grid.checkedRows(ColSeleccionar), expected);
    EXPECT_EQ(QApplication::focusWidget(), gridOf(add));
}

TEST_F(AddWindowTest, EnterAddsEveryMarkedInvoiceHiddenOnesIncluded) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    const int first = rowOfSeries(add, "FA");
    const int other = rowOfSeries(add, "FB");
    const int second = rowOfSeries(add, "FA", first);
    QList<int> marked{first, other, second};
    // Sorted because the window sends in grid order, and the expected list is built in that order.
    std::sort(marked.begin(), marked.end());
    for (int at : marked)
        grid.setChecked(at, ColSeleccionar, true);
    ColumnFilter filter;
    filter.text = "FA";
    ApplyColumnFilter(grid, ColSerie, filter);
    // Row `other` is hidden by the FA filter but stays marked, and its call is still expected.
    ASSERT_TRUE(grid.isRowHidden(other));
    ASSERT_FALSE(grid.isRowHidden(first));
    gateway.clearRecordings();

    pressKey(Qt::Key_Return);
    QStringList expected;
    for (int at : marked)
        expected.append(tripCall(grid.text(at, ColSerie), grid.text(at, ColNumero), "266"));
    EXPECT_EQ(gateway.commandTexts(), expected);
    // One connection per invoice.
    EXPECT_EQ(gateway.closeCount(), 3);
    for (int at : marked)
        EXPECT_TRUE(onTrip(row(add, at), 266)) << qPrintable(row(add, at).numero);
    EXPECT_TRUE(ui.messages().isEmpty());
    expectBackIn(trip, add);
}

TEST_F(AddWindowTest, AnInvoiceNumberThatIsNoNumberIsNeverSent) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    for (int at : {0, 1, 2})
        grid.setChecked(at, ColSeleccionar, true);
    // A text where the number belongs, as a tampered list would hold it.
    grid.setText(1, ColNumero, "1, @NUMERO=999");
    gateway.clearRecordings();

    pressKey(Qt::Key_Return);
    // The adds, then the trip's weight read again for the gauge: not every invoice went on.
    EXPECT_EQ(gateway.commandTexts(), (QStringList{tripCall(row(add, 0).serie, row(add, 0).numero, "266"),
                                                   tripCall(row(add, 2).serie, row(add, 2).numero, "266"),
                                                   DespachosCalls::TripHeader(266)}));
    // One failure gives the singular message. It names the series and the text that stood in the
    // number.
    EXPECT_EQ(ui.messageTexts(),
              QStringList{"No se agrego esta factura (sigue marcada):\n" + row(add, 1).serie +
                          " 1, @NUMERO=999: no tiene un numero valido"});
    // The two rows that went on are unmarked; the one never sent keeps its mark.
    EXPECT_EQ(grid.checkedRows(ColSeleccionar), QList<int>{1});
    EXPECT_TRUE(add.isVisible());
}

TEST_F(AddWindowTest, TheGridModelsHoldUpUnderTheModelTesterThroughEveryList) {
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    // Both testers are attached before opening, so each reset made by F2, F5, the filter and the
    // centre change is checked; Fatal stops the test at the first broken signal.
    QAbstractItemModelTester sourceTester(&model(add), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester viewTester(gridOf(add)->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    open(trip);
    ASSERT_EQ(model(add).rowCount(), 300);
    pressKey(Qt::Key_F2);
    EXPECT_GT(model(add).rowCount(), 0);
    pressKey(Qt::Key_F5);
    EXPECT_EQ(model(add).rowCount(), 300);
    ColumnFilter filter;
    filter.text = "FA";
    EXPECT_GT(ApplyColumnFilter(model(add), ColSerie, filter), 0);
    // The view's model shows exactly the rows the filter left visible.
    EXPECT_EQ(gridOf(add)->model()->rowCount(), model(add).visibleRowCount());
    auto* centres = control<DropDown>(&add, "idCD");
    centres->setCurrentIndex(1);
    emit centres->activated(1);
    // Choosing a centre reloads and drops the filter, so no row stays hidden.
    EXPECT_EQ(model(add).hiddenRowCount(), 0);
    pressKey(Qt::Key_Escape);
    expectBackIn(trip, add);
}

TEST_F(AddWindowTest, EnterWithNothingMarkedOnlyCloses) {
    frmMov_DespachosAdd& add = open(trip);
    gateway.clearRecordings();
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    // The demo's trip 266 has no invoices, so a count of zero shows nothing was added.
    EXPECT_EQ(demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = 266").toInt(), 0);
    expectBackIn(trip, add);
}

TEST_F(AddWindowTest, EscClosesWithoutAdding) {
    frmMov_DespachosAdd& add = open(trip);
    model(add).setChecked(0, ColSeleccionar, true);
    gateway.clearRecordings();
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    expectBackIn(trip, add);
}

TEST_F(AddWindowTest, ARefusedInvoiceIsNamedAtTheEndAndStaysMarkedWhileTheOthersAreAdded) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    for (int at : {0, 1, 2})
        grid.setChecked(at, ColSeleccionar, true);
    const Row refused = row(add, 1);
    const QString refusedCall = tripCall(refused.serie, refused.numero, "266");
    // Only this invoice's add fails, with the given text as its reason.
    gateway.failCommand(refusedCall, "El despacho 266 no admite la factura.");
    gateway.clearRecordings();

    pressKey(Qt::Key_Return);
    // The failed call is still recorded in its place, and the trip header is read once after all
    // the adds.
    EXPECT_EQ(gateway.commandTexts(),
              (QStringList{tripCall(row(add, 0).serie, row(add, 0).numero, "266"), refusedCall,
                           tripCall(row(add, 2).serie, row(add, 2).numero, "266"),
                           DespachosCalls::TripHeader(266)}));
    EXPECT_EQ(
        ui.messageTexts(),
        QStringList{QStringLiteral("No se agrego esta factura (sigue marcada):\n%1 %2: El despacho 266 no "
                                   "admite la factura.")
                        .arg(refused.serie, refused.numero)});
    EXPECT_TRUE(onTrip(row(add, 0), 266));
    EXPECT_FALSE(onTrip(refused, 266));
    EXPECT_TRUE(onTrip(row(add, 2), 266));
    // Only the refused one is still marked, so that Enter again sends only what is left.
    EXPECT_EQ(grid.checkedRows(ColSeleccionar), QList<int>{1});
    EXPECT_TRUE(add.isVisible());
    EXPECT_FALSE(trip.isEnabled());
    // No connection is counted as open after the failures.
    EXPECT_EQ(gateway.openCount(), 0);

    gateway.clearRecordings();
    ui.clear();
    pressKey(Qt::Key_Return);
    // The second Enter sends only the still-marked invoice, then reads the header again.
    EXPECT_EQ(gateway.commandTexts(), (QStringList{refusedCall, DespachosCalls::TripHeader(266)}));
    EXPECT_EQ(ui.messageTexts().size(), 1);
}

TEST_F(AddWindowTest, EveryRefusalIsNamedInOneMessage) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    for (int at : {0, 1})
        grid.setChecked(at, ColSeleccionar, true);
    const Row first = row(add, 0);
    const Row second = row(add, 1);
    gateway.failCommand(tripCall(first.serie, first.numero, "266"), "Primera razon.");
    gateway.failCommand(tripCall(second.serie, second.numero, "266"), "Segunda razon.");

    pressKey(Qt::Key_Return);
    // Two failures give the plural heading, one line per invoice in grid order.
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("No se agregaron estas facturas (siguen marcadas):\n%1 %2: Primera "
                                         "razon.\n%3 %4: Segunda razon.")
                              .arg(first.serie, first.numero, second.serie, second.numero)});
    EXPECT_EQ(grid.checkedRows(ColSeleccionar), (QList<int>{0, 1}));
    EXPECT_TRUE(add.isVisible());
}

TEST_F(AddWindowTest, PlannerModeAddsToTheLoadAndGivesTheLoadWindowBack) {
    // A load with no Bee and no detail rows, so the two rows added below are the only ones counted
    // for it.
    const QVariant load =
        demo.sqlValue("SELECT IdCarga FROM CargasBee WHERE IdBee IS NULL AND NOT EXISTS "
                      "(SELECT 1 FROM CargasBeeDetalle d WHERE d.IdCarga = CargasBee.IdCarga)");
    ASSERT_FALSE(load.isNull());
    planner.show();
    ASSERT_TRUE(waitActive(&planner));
    planner.list->setFocus();
    settle();

    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    // The mode and the load id are set before opening; in this mode Enter sends plannerCall
    // instead of tripCall.
    add.setMode(frmMov_DespachosAdd::Mode::PlannerLoad);
    add.setCarga(load.toLongLong());
    frmMov_DespachosAdd& shown = open(planner);
    ASSERT_EQ(&shown, &add);
    EXPECT_EQ(add.mode(), frmMov_DespachosAdd::Mode::PlannerLoad);
    // The keyboard alone: Space marks the row under the cursor, Down moves it.
    ASSERT_EQ(QApplication::focusWidget(), gridOf(add));
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Space);
    // Space on row 0, Down twice, Space again: rows 0 and 2 are marked and row 1 is skipped.
    ASSERT_EQ(model(add).checkedRows(ColSeleccionar), (QList<int>{0, 2}));
    const Row first = row(add, 0);
    const Row third = row(add, 2);
    gateway.clearRecordings();

    pressKey(Qt::Key_Return);
    EXPECT_EQ(gateway.commandTexts(), (QStringList{plannerCall(first.serie, first.numero, load.toString()),
                                                   plannerCall(third.serie, third.numero, load.toString())}));
    EXPECT_EQ(demo.sql("SELECT Serie, Numero, IdUsuarioCrea FROM CargasBeeDetalle WHERE IdCarga = ? "
                       "ORDER BY Serie, Numero",
                       {load})
                  .size(),
              2);
    EXPECT_EQ(
        demo.sqlValue("SELECT COUNT(*) FROM CargasBeeDetalle WHERE IdCarga = ? AND IdUsuarioCrea = 'demo'",
                      {load})
            .toInt(),
        2);
    EXPECT_TRUE(ui.messages().isEmpty());
    expectBackIn(planner, add);
    EXPECT_TRUE(trip.isVisible());
    // Closing forgets the mode: the next opening is for a trip unless its opener says otherwise.
    EXPECT_EQ(add.mode(), frmMov_DespachosAdd::Mode::Trip);
}

TEST_F(AddWindowTest, EachOpeningStartsAfresh) {
    frmMov_DespachosAdd& add = open(trip);
    chooseCentre(add, 1);
    CheckGridModel& grid = model(add);
    grid.setChecked(0, ColSeleccionar, true);
    ColumnFilter filter;
    filter.text = "FQ";
    ApplyColumnFilter(grid, ColSerie, filter);
    // The planner mode is set on purpose before Esc, to check that closing brings it back to Trip.
    add.setMode(frmMov_DespachosAdd::Mode::PlannerLoad);
    pressKey(Qt::Key_Escape);
    ASSERT_FALSE(add.isVisible());
    EXPECT_EQ(add.mode(), frmMov_DespachosAdd::Mode::Trip);

    gateway.clearRecordings();
    frmMov_DespachosAdd& again = open(trip);
    ASSERT_EQ(&again, &add);
    // Reopening sends both opening commands again, so the centre, filter and marks of the last
    // visit are gone.
    EXPECT_EQ(gateway.commandTexts(), (QStringList{CentresCall, EveryCentreCall}));
    EXPECT_EQ(control<DropDown>(&add, "idCD")->currentIndex(), -1);
    EXPECT_EQ(grid.rowCount(), 300);
    EXPECT_EQ(grid.hiddenRowCount(), 0);
    EXPECT_TRUE(grid.checkedRows(ColSeleccionar).isEmpty());
    // The Serie heading has no filter marker once the filter is dropped.
    EXPECT_EQ(grid.headerText(ColSerie), "Serie");
}

TEST_F(AddWindowTest, F9ShowsTheInvoiceLinesAndEscGivesTheMarksBack) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    grid.setChecked(1, ColSeleccionar, true);
    // The cursor is on row 3 while only row 1 is marked, so F9 follows the cursor and not the
    // marks.
    ASSERT_TRUE(gridOf(add)->setCurrentCell(3, ColSerie));
    const Row invoice = row(add, 3);
    gateway.clearRecordings();

    pressKey(Qt::Key_F9);
    frmMov_DespachosDetalle& detail = frmMov_DespachosDetalle::instance();
    ASSERT_TRUE(waitActive(&detail));
    EXPECT_FALSE(add.isEnabled());
    const QString command =
        "Exec nuvGetDespachos @OPCION='O', @SERIE='" + invoice.serie + "', @NUMERO=" + invoice.numero;
    EXPECT_EQ(gateway.commandTexts(), QStringList{command});
    EXPECT_EQ(control<QLabel>(&detail, "Serie")->text(), invoice.serie);
    EXPECT_EQ(control<QLabel>(&detail, "Numero")->text(), invoice.numero);
    EXPECT_EQ(control<QLabel>(&detail, "Cliente")->text(), grid.text(3, ColCliente));
    EXPECT_EQ(control<QLabel>(&detail, "Emitida")->text(), grid.text(3, ColEmitida));
    EXPECT_EQ(control<QLabel>(&detail, "Entrega")->text(), grid.text(3, ColEntrega));
    auto* lines = control<ReportList>(&detail, "lvData");
    const int lineCount = int(rowsOf(command).size());
    ASSERT_GT(lineCount, 0);
    // The detail list holds two rows more than the invoice's lines, and the last one reads
    // "...TOTALES..." in column 3.
    EXPECT_EQ(lines->rowCount(), lineCount + 2);
    EXPECT_EQ(lines->text(lineCount + 1, 3), "...TOTALES...");

    gateway.clearRecordings();
    pressKey(Qt::Key_Escape);
    expectBackInAssignment(add, detail);
    // Coming back is no reload: the marks stay.
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_EQ(grid.checkedRows(ColSeleccionar), QList<int>{1});
}

TEST_F(AddWindowTest, TheFilterMenuFiltersTheCellUnderTheMouseAndClearsAgain) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    grid.setChecked(0, ColSeleccionar, true);
    const QString customer = grid.text(0, ColCliente);
    CheckGrid* vsData = gridOf(add);
    // A right click on a customer cell opens the filter menu for that column.
    QTest::mouseClick(vsData->viewport(), Qt::RightButton, Qt::NoModifier,
                      vsData->cellRect(0, ColCliente).center());
    settle();
    auto* menu = control<QMenu>(&add, "mnFiltros");
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->title(), "Filtros");
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Aplicar Filtro");
    EXPECT_EQ(menu->actions()[1]->text(), "Limpiar Filtros");
    menu->hide();
    gateway.clearRecordings();

    menu->actions()[0]->trigger();
    zFiltro& dialog = zFiltro::instance();
    ASSERT_TRUE(waitActive(&dialog));
    EXPECT_FALSE(add.isEnabled());
    auto* text = control<QLineEdit>(&dialog, "Texto");
    // The dialog starts with the text of the clicked cell.
    EXPECT_EQ(text->text(), customer);
    control<QPushButton>(&dialog, "btActualizar")->click();
    settle();
    expectBackInAssignment(add, dialog);
    // The filtered column's heading gets the "[F]" marker.
    EXPECT_EQ(grid.headerText(ColCliente), "[F]Cliente");
    EXPECT_GT(grid.hiddenRowCount(), 0);
    // Both sides are trimmed before comparing, so padding in a cell does not hide a row of the
    // same customer.
    for (int at = 0; at < grid.rowCount(); ++at)
        EXPECT_EQ(grid.isRowHidden(at), grid.text(at, ColCliente).trimmed() != customer.trimmed());
    // Filtering keeps the mark and sends nothing; it works only on the loaded rows.
    EXPECT_EQ(grid.checkedRows(ColSeleccionar), QList<int>{0});
    EXPECT_TRUE(gateway.commandTexts().isEmpty());

    menu->actions()[1]->trigger();
    settle();
    // Clearing the filters reloads the centre-zero list from the database.
    EXPECT_EQ(gateway.commandTexts(), QStringList{EveryCentreCall});
    EXPECT_EQ(grid.headerText(ColCliente), "Cliente");
    EXPECT_EQ(grid.hiddenRowCount(), 0);
    EXPECT_EQ(grid.rowCount(), 300);
}

TEST_F(AddWindowTest, ShiftF10OpensTheFilterOfTheCursorColumn) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    CheckGrid* vsData = gridOf(add);
    ASSERT_TRUE(vsData->setCurrentCell(1, ColCliente));
    vsData->setFocus();
    settle();
    const QString customer = grid.text(1, ColCliente);

    // The log starts just before the key, so it records only the events of the menu opening.
    auto log = std::make_unique<AccessibleEventLog>();
    QTest::keyClick(vsData, Qt::Key_F10, Qt::ShiftModifier);
    settle();
    auto* menu = control<QMenu>(&add, "mnFiltros");
    ASSERT_TRUE(menu->isVisible());
    // It opens at the cursor cell, not where the mouse happens to be, on its first entry, which a
    // screen reader hears as it opens.
    EXPECT_EQ(menu->pos(), vsData->viewport()->mapToGlobal(vsData->cellRect(1, ColCliente).bottomLeft()));
    EXPECT_EQ(log->namesOf(QAccessible::Focus, menu), QStringList{"Aplicar Filtro"});
    log.reset();
    QTest::keyClick(menu, Qt::Key_Return);
    zFiltro& dialog = zFiltro::instance();
    ASSERT_TRUE(waitActive(&dialog));
    EXPECT_EQ(control<QLineEdit>(&dialog, "Texto")->text(), customer);
    // Enter in the dialog accepts it just as its "btActualizar" button does.
    pressKey(Qt::Key_Return);
    expectBackInAssignment(add, dialog);
    EXPECT_EQ(grid.headerText(ColCliente), "[F]Cliente");
    for (int at = 0; at < grid.rowCount(); ++at)
        EXPECT_EQ(grid.isRowHidden(at), grid.text(at, ColCliente).trimmed() != customer.trimmed());
}

// Under a dark theme the rows keep the colours the database gives them; their text turns dark
// on them, where the theme's own light text would not read.
TEST_F(AddWindowTest, UnderADarkThemeEveryRowColourHasReadableText) {
    // Held for the whole test, so the window opens under the dark palette.
    const DarkThemeScope dark;

    frmMov_DespachosAdd& add = open(trip);
    const QAbstractItemModel* shown = gridOf(add)->model();
    const QColor themeText = gridOf(add)->palette().color(QPalette::Text);
    QSet<QRgb> colours;
    for (int row = 0; row < shown->rowCount(); ++row) {
        for (int column = 0; column < shown->columnCount(); ++column) {
            const QModelIndex cell = shown->index(row, column);
            const QVariant background = cell.data(Qt::BackgroundRole);
            // Unpainted cells take the theme's own colours and are not checked.
            if (!background.isValid())
                continue;
            const QVariant foreground = cell.data(Qt::ForegroundRole);
            // A cell without its own text colour is drawn in the theme's text colour, so that
            // colour is the one measured.
            const QColor text = foreground.isValid() ? foreground.value<QColor>() : themeText;
            const QColor paint = background.value<QColor>();
            colours.insert(paint.rgb());
            // Each painted cell must reach a contrast ratio of at least 4.5 between its colour and
            // its text.
            ASSERT_GE(ContrastRatio(paint, text), 4.5)
                << row << ' ' << column << ' ' << paint.name().toStdString();
        }
    }
    // Every colour of the pending-invoice counts shows up in the demo's rows.
    EXPECT_EQ(colours.size(), 5);
}

TEST_F(AddWindowTest, NoFilterMenuOnAnEmptyGrid) {
    gateway.answer("Exec nuvGetDespachos @OPCION='E'", PendingColumns);
    frmMov_DespachosAdd& add = open(trip);
    CheckGrid* vsData = gridOf(add);
    // A right click on the empty viewport, where there is no cell to filter.
    QTest::mouseClick(vsData->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    settle();
    EXPECT_FALSE(control<QMenu>(&add, "mnFiltros")->isVisible());
}

// A date of the demo database as a cell read back by xlrd gives it: [year, month, day, 0, 0, 0].
QJsonArray dayOf(const QVariant& value) {
    const QDate day = value.toDateTime().date();
    return {day.year(), day.month(), day.day(), 0, 0, 0};
}

TEST_F(AddWindowTest, CtrlEExportsTheFilteredListAsShown) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGridModel& grid = model(add);
    CheckGrid* vsData = gridOf(add);
    // Filtered to one series through the filter menu, as the user does; one invoice marked.
    QTest::mouseClick(vsData->viewport(), Qt::RightButton, Qt::NoModifier,
                      vsData->cellRect(rowOfSeries(add, "FB"), ColSerie).center());
    settle();
    control<QMenu>(&add, "mnFiltros")->actions()[0]->trigger();
    zFiltro& dialog = zFiltro::instance();
    ASSERT_TRUE(waitActive(&dialog));
    // The dialog starts with the clicked cell's series, FB.
    ASSERT_EQ(control<QLineEdit>(&dialog, "Texto")->text(), "FB");
    control<QPushButton>(&dialog, "btActualizar")->click();
    settle();
    expectBackInAssignment(add, dialog);
    // The second FB row is marked, so the export must show one "X" among several FB rows.
    const int marked = rowOfSeries(add, "FB", rowOfSeries(add, "FB"));
    grid.setChecked(marked, ColSeleccionar, true);

    QTemporaryDir dir;
    // The name is given without an extension, and the file is read back as "pendientes.xls".
    ui.setNextFileName(dir.filePath("pendientes"));
    gateway.clearRecordings();
    QTest::keyClick(vsData, Qt::Key_E, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(ui.messages().isEmpty());
    // Export sends no command; it writes the rows already in the grid.
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_TRUE(add.isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), vsData);

    // The same rows as the database's list of the series, in its order.
    QList<QVariantList> expected;
    for (const QVariantList& source : rowsOf(EveryCentreCall)) {
        if (source[1].toString() == "FB")
            expected.append(source);
    }
    ASSERT_GT(expected.size(), 1);
    const QJsonArray sheet = readSheetWithXlrd(dir.filePath("pendientes.xls"));
    // One heading row, then one row per FB invoice in the database's order.
    ASSERT_EQ(sheet.size(), expected.size() + 1);
    // The customer id stays out, as in the grid; the filtered column is named without its marker.
    const QJsonArray headings{textCell("Selecionar"),    textCell("Serie"),
                              textCell("Numero"),        textCell("Fecha Emision"),
                              textCell("Fecha Entrega"), textCell("Cliente"),
                              textCell("Emitida en:"),   textCell("Direccion de Entrega"),
                              textCell("Estado"),        textCell("Ciudad"),
                              textCell("Ruta"),          textCell("Forma de Pago")};
    EXPECT_EQ(sheet[0].toArray(), headings);
    for (int at = 0; at < expected.size(); ++at) {
        const QVariantList& source = expected[at];
        const QJsonArray cells = sheet[at + 1].toArray();
        ASSERT_EQ(cells.size(), headings.size()) << "row " << at;
        // The number picks out the marked invoice, since every exported row is of series FB.
        const bool isMarked = source[2].toString() == grid.text(marked, ColNumero);
        EXPECT_EQ(cells[0].toArray(), isMarked ? textCell("X") : emptyCell()) << "row " << at;
        EXPECT_EQ(cells[1].toArray(), textCell("FB"));
        EXPECT_EQ(cells[2].toArray(), numberCell(source[2].toDouble())) << "row " << at;
        // xlrd gives dates as cell type 3, with the value as the six numbers dayOf builds.
        EXPECT_EQ(cells[3].toArray()[0], 3) << "row " << at;
        EXPECT_EQ(cells[3].toArray()[2], dayOf(source[3])) << "row " << at;
        EXPECT_EQ(cells[4].toArray()[0], 3) << "row " << at;
        EXPECT_EQ(cells[4].toArray()[2], dayOf(source[4])) << "row " << at;
        EXPECT_EQ(cells[5].toArray(), textCell(source[5].toString())) << "row " << at;
        EXPECT_EQ(cells[11].toArray(), textCell(source[11].toString())) << "row " << at;
    }
}

TEST_F(AddWindowTest, TheRightButtonKeepsOpeningTheColumnFiltersOnly) {
    frmMov_DespachosAdd& add = open(trip);
    CheckGrid* vsData = gridOf(add);
    // Through the window system: the press, the release and the context menu request.
    rightClickAt(vsData->viewport(), vsData->cellRect(0, ColCliente).center());
    auto* filters = control<QMenu>(&add, "mnFiltros");
    EXPECT_TRUE(filters->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), filters);
    // The right button opens only the column filters; no export menu is made on the grid.
    EXPECT_EQ(vsData->findChild<QMenu*>("mnExportar"), nullptr);
    filters->hide();
}

TEST_F(AddWindowTest, TheRouteWindowAssignsTheMarkedInvoicesAndReloadsTheCentre) {
    frmMov_DespachosAdd& add = open(trip);
    // Index 0 is centre 1, and that same centre is what the route window's Grabar reloads
    // afterwards.
    chooseCentre(add, 0);
    CheckGridModel& grid = model(add);
    grid.setChecked(2, ColSeleccionar, true);
    const Row invoice = row(add, 2);
    gateway.clearRecordings();

    control<QPushButton>(&add, "cRuta")->click();
    settle();
    frmCon_Rutas* routes = &frmCon_Rutas::instance();
    ASSERT_TRUE(waitActive(routes));
    EXPECT_FALSE(add.isEnabled());
    auto* list = control<ReportList>(routes, "lvData");
    ASSERT_GT(list->rowCount(), 0);
    // The route is read from the hidden id column of the first row, which is current when the
    // window opens.
    const QString route = list->text(0, 0);
    control<QPushButton>(routes, "btActualizar")->click();
    settle();
    EXPECT_EQ(gateway.commandTexts(),
              (QStringList{"Exec nuvGetRutas @Opcion='C'",
                           "Exec nuvSetRutas @Opcion='C', @Serie='" + invoice.serie +
                               "', @Numero=" + invoice.numero + ", @IdRuta=" + route + ", @IdUsuario='demo'",
                           "Exec nuvGetDespachos @OPCION='E', @IdCD=1"}));
    expectBackInAssignment(add, *routes);
    // The reload after the routes were assigned clears the marks in the grid.
    EXPECT_TRUE(grid.checkedRows(ColSeleccionar).isEmpty());
}

} // namespace
} // namespace despachos::test
