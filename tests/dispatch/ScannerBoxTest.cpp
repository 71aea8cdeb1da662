// The box "Escanear factura:" of the assignment window, as a barcode scanner uses it: a series and
// number typed, then Enter, invoice after invoice, the focus staying in the box.

#include "DispatchTestSupport.h"
#include "core/Format.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/GridFilter.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

namespace despachos::test {
namespace {

using enum frmMov_DespachosAdd::Column;

class ScannerBoxTest : public DispatchTest {
protected:
    // The assignment window for trip 266, opened from its contents with Insert.
    frmMov_DespachosAdd& openAssignment() {
        openContents(266);
        pressKey(Qt::Key_Insert);
        frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
        EXPECT_TRUE(waitActive(&add));
        box = control<QLineEdit>(&add, "tEscanear");
        grid = control<CheckGrid>(&add, "vsData");
        QObject::connect(control<QStatusBar>(&add, "SBEstado"), &QStatusBar::messageChanged,
                         [this](const QString& text) {
                             if (!text.isEmpty())
                                 said.append(text);
                         });
        return add;
    }

    void scan(const QString& text) {
        box->setFocus();
        typeText(box, text);
        pressKey(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), box) << qPrintable(text);
    }

    QString serie(int row) const { return grid->gridModel()->text(row, ColSerie); }
    QString numero(int row) const { return grid->gridModel()->text(row, ColNumero); }

    QLineEdit* box = nullptr;
    CheckGrid* grid = nullptr;
    QStringList said;
};

TEST_F(ScannerBoxTest, FiveScansMarkFourAndSayEachOnTheStatusLine) {
    frmMov_DespachosAdd& add = openAssignment();
    CheckGridModel& model = *grid->gridModel();
    ASSERT_EQ(model.rowCount(), 300);
    const QList<QLabel*> captions = add.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(captions.begin(), captions.end(), [this](const QLabel* label) {
        return shownCaption(label->text()) == "Escanear factura:" && label->buddy() == box;
    }));
    // Its caption's own letter reaches it; the weights beside it are no stops of the focus.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), box);
    for (const char* weight : {"lPesoMaximo", "lPesoActual", "lPesoMarcadas"})
        EXPECT_EQ(control<QLabel>(&add, weight)->focusPolicy(), Qt::NoFocus) << weight;
    // One invoice marked beforehand, with Space on its mark.
    const int before = 40;
    grid->setFocus();
    ASSERT_TRUE(grid->setCurrentCell(before, ColSeleccionar));
    pressKey(Qt::Key_Space);
    ASSERT_EQ(model.checkedRows(ColSeleccionar), QList<int>{before});
    ASSERT_TRUE(demo.sql("SELECT 1 FROM Facturas WHERE Serie = 'FQ' AND Numero = 999999").isEmpty());
    gateway.clearRecordings();

    scan(serie(250) + "-" + numero(250));
    scan(serie(before).toLower() + numero(before));
    scan(serie(120) + " " + numero(120));
    scan("FQ-999999");
    // Not cleared but selected, so that the next scan replaces it.
    EXPECT_EQ(box->selectedText(), "FQ-999999");
    scan(serie(299) + numero(299));

    EXPECT_EQ(model.checkedRows(ColSeleccionar), (QList<int>{before, 120, 250, 299}));
    const auto invoice = [this](int row) -> QString {
        return "La factura " + serie(row) + "-" + numero(row);
    };
    EXPECT_EQ(said,
              (QStringList{invoice(250) + " quedó marcada.", invoice(before) + " ya está marcada.",
                           invoice(120) + " quedó marcada.", "La factura FQ-999999 no está en la lista.",
                           invoice(299) + " quedó marcada."}));
    // A screen reader finds the last word as the status line's name.
    auto* status = control<QStatusBar>(&add, "SBEstado");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), said.last());
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), box);
    // The last one marked is the cursor row, in view.
    EXPECT_EQ(grid->currentRow(), 299);
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->cellRect(299, ColSeleccionar).center()));
    // Scanning reads nothing from the database; the gauge weighs the four marked.
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    double marked = 0.0;
    for (int row : {before, 120, 250, 299})
        marked += demo.sqlValue("SELECT Peso FROM Facturas WHERE Serie = ? AND Numero = ?",
                                {serie(row), numero(row).toLongLong()})
                      .toDouble();
    EXPECT_EQ(control<QLabel>(&add, "lPesoMarcadas")->text(), Format(QVariant(marked), "##,##0.00") + " Kg");

    // Enter in the grid still adds every marked invoice to the trip.
    grid->setFocus();
    pressKey(Qt::Key_Return);
    QStringList added;
    for (int row : {before, 120, 250, 299})
        added.append("Exec nuvSetDespachos @OPCION='C', @SERIE='" + serie(row) +
                     "', @NUMERO_F=" + numero(row) + ", @NUMERO=266");
    EXPECT_EQ(commands().mid(0, 4), added);
    EXPECT_FALSE(add.isVisible());
}

TEST_F(ScannerBoxTest, AnInvoiceAFilterHidesIsMarkedAndSaidToBeHidden) {
    openAssignment();
    CheckGridModel& model = *grid->gridModel();
    const int hidden = 77;
    ColumnFilter filter;
    filter.text = "NINGUN CLIENTE SE LLAMA ASI";
    ApplyColumnFilter(model, ColCliente, filter);
    ASSERT_TRUE(model.isRowHidden(hidden));

    scan(serie(hidden) + "-" + numero(hidden));
    EXPECT_EQ(model.checkedRows(ColSeleccionar), QList<int>{hidden});
    EXPECT_EQ(said, QStringList{"La factura " + serie(hidden) + "-" + numero(hidden) +
                                " quedó marcada; un filtro la oculta de la lista."});
    EXPECT_EQ(ui.beeps(), 0);
    EXPECT_TRUE(box->text().isEmpty());
}

TEST_F(ScannerBoxTest, TheWindowsKeysKeepTheirMeaningWhileTheBoxHasTheFocus) {
    frmMov_DespachosAdd& add = openAssignment();
    const QString customer = grid->gridModel()->text(120, ColIdCliente);
    scan(serie(120) + "-" + numero(120));
    ASSERT_EQ(grid->currentRow(), 120);
    gateway.clearRecordings();

    // F2: the customer of the cursor row; the focus stays in the box.
    pressKey(Qt::Key_F2);
    EXPECT_EQ(commands(), QStringList{"Exec nuvGetDespachos @OPCION='N', @IdCliente='" + customer + "'"});
    EXPECT_TRUE(control<QLabel>(&add, "F2")->font().bold());
    EXPECT_EQ(QApplication::focusWidget(), box);

    // Text that holds no invoice is said and beeped too, and nothing is marked.
    scan("12345");
    EXPECT_EQ(said.last(), "\"12345\" no es una serie y número de factura.");
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(grid->gridModel()->checkedRows(ColSeleccionar).isEmpty());
}

} // namespace
} // namespace despachos::test
