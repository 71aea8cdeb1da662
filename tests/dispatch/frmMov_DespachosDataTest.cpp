/*
 * Tests the trip-contents window frmMov_DespachosData through the DispatchTest fixture. Each test
 * opens a trip with openContents, then drives the window by keys, submenus, mouse presses and
 * buttons. It checks the recorded command texts, the labels, the list rows and whether the window
 * is visible or enabled. The helpers build the three command texts the window sends on loading
 * (header, invoices, open trips), find controls by object name, and read an invoice's trip
 * straight from the demo database, so a move or a delete is checked where it is stored. Tests
 * about a single action call gateway.clearRecordings() first, so commands() holds only what that
 * action sent.
 */
#include "DispatchTestSupport.h"
#include "XlrdTestSupport.h"
#include "core/Format.h"
#include "dispatch/frmMov_DespachosAdd.h"

#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

namespace despachos::test {
namespace {

// The trip number is appended without quotes, so "262" gives "...@NUMERO=262"; the comparisons are
// exact, so the spacing and case must match what the window sends.
QString header(const QString& trip) {
    return "Exec nuvGetDespachos @OPCION='D', @NUMERO=" + trip;
}
QString invoices(const QString& trip) {
    return "Exec nuvGetDespachos @OPCION='F', @NUMERO=" + trip;
}
// Written with a lower-case "g", unlike the other two helpers; commands() is compared text for
// text, so this spelling is the one the window must produce.
QString openTrips(const QString& trip) {
    return "Exec nuvgetDespachos @OPCION='J', @NUMERO=" + trip;
}

// The Fecha label and the open-trip menu entries show dates as "dd-MMM-yyyy"; the expectations
// build the date from today, so the trips read here carry the current date.
QString today() {
    return Format(QDate::currentDate(), "dd-MMM-yyyy");
}

class DispatchContentsTest : public DispatchTest {
protected:
    static QString label(frmMov_DespachosData& contents, const char* name) {
        return control<QLabel>(&contents, name)->text();
    }
    static ReportList* list(frmMov_DespachosData& contents) {
        return control<ReportList>(&contents, "lvData");
    }
    // The captions of a submenu ("mnEnviar" or "mnIr"); a separator reads "-".
    static QStringList entries(frmMov_DespachosData& contents, const char* menu) {
        QStringList captions;
        for (QAction* action : control<QMenu>(&contents, menu)->actions())
            captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return captions;
    }
    // Index 0 is the "Despachos Abiertos" title, 1 the separator and 2 the first open trip.
    // settle() lets the triggered action and its reloads finish before the caller asserts.
    static void choose(frmMov_DespachosData& contents, const char* menu, int index) {
        control<QMenu>(&contents, menu)->actions().at(index)->trigger();
        settle();
    }
    // Matches column 0 (rowText) against the series and column 1 against the number. FAIL() only
    // returns from this helper, so a caller that goes on after a miss acts on whatever row was
    // selected before.
    void selectInvoice(frmMov_DespachosData& contents, const QString& serie, const QString& numero) {
        for (int row = 0; row < list(contents)->rowCount(); ++row) {
            if (list(contents)->rowText(row) == serie && list(contents)->text(row, 1) == numero) {
                list(contents)->selectRow(row);
                return;
            }
        }
        FAIL() << "no invoice " << serie.toStdString() << " " << numero.toStdString();
    }
    // Reads DespachosDetalle directly rather than the window's list, so a move or a delete is seen
    // as stored. The delete test expects 0 once the invoice is on no trip.
    int tripOf(const QString& serie, int numero) const {
        return demo
            .sqlValue("SELECT Numero FROM DespachosDetalle WHERE Serie = ? AND NumeroF = ?", {serie, numero})
            .toInt();
    }
};

// Opening sends exactly three commands, in this order: header, invoices, open trips.
TEST_F(DispatchContentsTest, OpeningShowsTheHeaderTheInvoicesAndTheOpenTripsOfTheTrip) {
    frmMov_DespachosData& contents = openContents(262);

    EXPECT_EQ(commands(), QStringList({header("262"), invoices("262"), openTrips("262")}));
    EXPECT_EQ(contents.windowTitle(), "Despachos");
    EXPECT_EQ(label(contents, "Numero"), "262");
    EXPECT_EQ(label(contents, "Fecha"), today());
    EXPECT_EQ(label(contents, "Piloto"), "EDGAR ROLANDO HERNANDEZ CUXIL");
    EXPECT_EQ(label(contents, "Vehiculo"), "C-099BNM - FREIGHTLINER M2 106 2016");
    EXPECT_EQ(label(contents, "Descripcion"),
              "ENTREGAS RUTA 02 MIXCO " + QDate::currentDate().toString("dd/MM"));
    // Weights are shown with thousands separators, two decimals and " Kg"; ACTUAL is the sum of
    // the invoice weights on the trip.
    EXPECT_EQ(label(contents, "MAXIMO"), "8,000.00 Kg");
    EXPECT_EQ(label(contents, "ACTUAL"), "1,491.72 Kg");
    EXPECT_EQ(label(contents, "Label6"), "[Ins] Agregar Facturas      [Del] Eliminar Facturas");

    // listRows joins a row's columns with "|". Only the start and the end of each row are checked
    // because the middle column holds the invoice date.
    const QStringList rows = listRows(list(contents));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith("FB|5111|")) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].endsWith("|DISTRIBUIDORA EL EXITO|703.06|CONTRA ENTREGA")) << rows[0].toStdString();
    EXPECT_TRUE(rows[2].endsWith("|TIENDA LAS FLORES|64.00|CREDITO 30 DIAS")) << rows[2].toStdString();

    // Both submenus: the title, a separator, then one entry per open trip, padded into columns.
    const QString trip265 = "     265 - " + today() + " - " +
                            QString("P-845FHK - TOYOTA HILUX 2019").leftJustified(50) +
                            " - Act: " + QString("1,360.80").rightJustified(12) + " Kg." +
                            " - Max: " + QString("1,000.00").rightJustified(12) + " Kg.";
    // Each entry right-aligns the trip number to eight characters ("     265"), pads the vehicle
    // to 50 and right-aligns both weights to 12. Trip 265 is already over its 1,000.00 maximum.
    // Both submenus are built from the same list.
    const QStringList expected{"Despachos Abiertos", "-", trip265};
    EXPECT_EQ(entries(contents, "mnEnviar"), expected);
    EXPECT_EQ(entries(contents, "mnIr"), expected);
    // After loading, the keyboard is on the invoice list, which is where Insert and Delete act.
    EXPECT_EQ(QApplication::focusWidget(), list(contents));
}

TEST_F(DispatchContentsTest, DeleteTakesTheSelectedInvoiceOffWithoutAQuestionAndReadsTheWeightAgain) {
    frmMov_DespachosData& contents = openContents(262);
    selectInvoice(contents, "FB", "5111");
    gateway.clearRecordings();

    list(contents)->setFocus();
    // Delete acts on the selected row of the focused list, and no confirmation is asked.
    pressKey(Qt::Key_Delete);

    EXPECT_TRUE(ui.messages().isEmpty());
    // The menus are not rebuilt.
    EXPECT_EQ(commands(),
              QStringList({"Exec nuvSetDespachos @OPCION='K', @SERIE='FB', @NUMERO=262, @NUMERO_F=5111",
                           header("262"), invoices("262")}));
    // The invoice is off every trip, so the lookup falls back to 0.
    EXPECT_EQ(tripOf("FB", 5111), 0);
    EXPECT_EQ(list(contents)->rowCount(), 2);
    // 1,491.72 minus the 703.06 of FB 5111 leaves 788.66.
    EXPECT_EQ(label(contents, "ACTUAL"), "788.66 Kg");
}

TEST_F(DispatchContentsTest, EnviarAMovesTheSelectedInvoiceToTheChosenTrip) {
    frmMov_DespachosData& contents = openContents(262);
    selectInvoice(contents, "FA", "20268");
    gateway.clearRecordings();

    // Index 2 is the first open trip, 265, the only one listed for trip 262.
    choose(contents, "mnEnviar", 2);

    // The move is followed by a full reload, open trips included, so the menus carry the
    // destination's new load.
    EXPECT_EQ(
        commands(),
        QStringList(
            {"Exec nuvSetDespachos @OPCION='H', @NUMERO_F=20268, @SERIE='FA', @NUMERO=262, @NUMERO_D=265",
             header("262"), invoices("262"), openTrips("262")}));
    EXPECT_EQ(tripOf("FA", 20268), 265);
    EXPECT_EQ(list(contents)->rowCount(), 2);
    // FA 20268 weighs 1,491.72 − 767.06 = 724.66, and trip 265 rises from 1,360.80 to 1,360.80 +
    // 724.66 = 2,085.46.
    EXPECT_EQ(label(contents, "ACTUAL"), "767.06 Kg");
    // The destination's load in the menu is the one the database reports now.
    EXPECT_TRUE(
        entries(contents, "mnIr").at(2).contains(" - Act: " + QString("2,085.46").rightJustified(12)));
}

TEST_F(DispatchContentsTest, IrASwitchesTheWindowToTheChosenTripAndClosingStillReturnsToTheOpener) {
    frmMov_DespachosData& contents = openContents(262);
    gateway.clearRecordings();

    // Ir a reloads the same window for trip 265; no second window is opened.
    choose(contents, "mnIr", 2);

    EXPECT_EQ(commands(), QStringList({header("265"), invoices("265"), openTrips("265")}));
    EXPECT_EQ(contents.numero(), "265");
    EXPECT_EQ(label(contents, "Vehiculo"), "P-845FHK - TOYOTA HILUX 2019");
    // Over its maximum, and nothing is said about it.
    EXPECT_EQ(label(contents, "MAXIMO"), "1,000.00 Kg");
    EXPECT_EQ(label(contents, "ACTUAL"), "1,360.80 Kg");
    EXPECT_TRUE(ui.messages().isEmpty());
    // The open-trip list is now read for 265, so 262 appears in it as the destination.
    EXPECT_TRUE(entries(contents, "mnEnviar").at(2).startsWith("     262 - "));

    // Enviar a now moves invoices out of the trip shown.
    selectInvoice(contents, list(contents)->rowText(0), list(contents)->text(0, 1));
    // Read before the move, because the row leaves the list once the reload runs.
    const QString serie = list(contents)->rowText(0);
    const int numero = list(contents)->text(0, 1).toInt();
    choose(contents, "mnEnviar", 2);
    // The move goes from the trip now shown (265) to trip 262.
    EXPECT_EQ(tripOf(serie, numero), 262);

    list(contents)->setFocus();
    // The opener recorded when trip 262 was opened survives the switch to 265, so Escape still
    // hands control back to the menu.
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(contents.isVisible());
    expectBack(menu);
}

TEST_F(DispatchContentsTest, WithoutOtherOpenTripsTheMenusHoldOnlyTheTitleAndTheSeparator) {
    // Only the column names are given, so the open-trips answer has no rows.
    gateway.answer("Exec nuvgetDespachos @OPCION='J'", {"Numero", "VEHICULO", "PESO", "MAXIMO", "NUMERO"});
    frmMov_DespachosData& contents = openContents(262);
    gateway.clearRecordings();

    EXPECT_EQ(entries(contents, "mnEnviar"), QStringList({"Despachos Abiertos", "-"}));
    EXPECT_EQ(entries(contents, "mnIr"), QStringList({"Despachos Abiertos", "-"}));
    // The title and the separator are not trips: choosing them sends nothing and leaves the window
    // on its trip.
    choose(contents, "mnEnviar", 0);
    choose(contents, "mnIr", 0);
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_EQ(contents.numero(), "262");
}

// The failure is kept from the user: the menus keep only their fixed entries and the invoices
// still load.
TEST_F(DispatchContentsTest, AFailingOpenTripsListNeverReachesTheUser) {
    gateway.failCommand("Exec nuvgetDespachos @OPCION='J'", "Procedimiento no disponible");
    frmMov_DespachosData& contents = openContents(262);

    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(entries(contents, "mnIr"), QStringList({"Despachos Abiertos", "-"}));
    EXPECT_EQ(list(contents)->rowCount(), 3);
}

TEST_F(DispatchContentsTest, TheRightButtonPressedAnywhereInAListWithRowsPopsUpTheOptions) {
    frmMov_DespachosData& contents = openContents(262);
    auto* options = control<QMenu>(&contents, "mnMain");
    ReportList* invoices = list(contents);
    ASSERT_GT(invoices->rowCount(), 0);

    // Below the last row, on the press: the release is not waited for.
    const QPoint belowTheRows(20, invoices->viewport()->height() - 4);
    // Makes sure the press lands on empty space; otherwise this would only repeat the row case
    // checked below.
    ASSERT_EQ(invoices->itemAt(belowTheRows), nullptr);
    QTest::mousePress(invoices->viewport(), Qt::RightButton, {}, belowTheRows);
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(options->title(), "Opciones");
    QStringList captions;
    for (QAction* action : options->actions())
        captions.append(action->text());
    EXPECT_EQ(captions, QStringList({"Enviar a", "Ir a"}));
    options->hide();

    // A right click on a row opens the same menu.
    clickRow(invoices, 1, Qt::RightButton);
    EXPECT_TRUE(options->isVisible());
    options->hide();

    // The left button opens nothing.
    QTest::mousePress(invoices->viewport(), Qt::LeftButton, {}, belowTheRows);
    QTest::mouseRelease(invoices->viewport(), Qt::LeftButton, {}, belowTheRows);
    EXPECT_FALSE(options->isVisible());
}

// A trip's contents go to a workbook as the list shows them, with Ctrl+E: the list's right button
// keeps its "Opciones" and offers no export.
TEST_F(DispatchContentsTest, CtrlEExportsTheTripsInvoicesAndTheRightButtonKeepsItsOptions) {
    frmMov_DespachosData& contents = openContents(262);
    auto* options = control<QMenu>(&contents, "mnMain");
    ReportList* invoices = list(contents);
    ASSERT_GT(invoices->rowCount(), 1);
    // The click lands on the centre of the first row, so the menu opens over a row and the same
    // options are checked there.
    rightClickAt(invoices->viewport(), invoices->visualItemRect(invoices->topLevelItem(0)).center());
    EXPECT_EQ(QApplication::activePopupWidget(), options);
    // No export submenu is built at all; exporting is reached only through Ctrl+E.
    EXPECT_EQ(contents.findChild<QMenu*>("mnExportar"), nullptr);
    options->hide();
    settle();

    QTemporaryDir dir;
    // Answers the save dialog in advance, so Ctrl+E writes into the temporary directory without a
    // prompt.
    ui.setNextFileName(dir.filePath("viaje 262.xls"));
    invoices->setFocus();
    QTest::keyClick(invoices, Qt::Key_E, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(ui.messages().isEmpty());
    // The file is read back with xlrd: one header row, then one row per list row, in list order.
    const QJsonArray sheet = readSheetWithXlrd(dir.filePath("viaje 262.xls"));
    ASSERT_EQ(sheet.size(), invoices->rowCount() + 1);
    EXPECT_EQ(sheet[0].toArray(),
              (QJsonArray{textCell("SERIE"), textCell("NUMERO"), textCell("FECHA"), textCell("CLIENTE"),
                          textCell("PESO Kg's"), textCell("Forma de Pago")}));
    for (int row = 0; row < invoices->rowCount(); ++row) {
        SCOPED_TRACE(row);
        const QJsonArray cells = sheet[row + 1].toArray();
        ASSERT_EQ(cells.size(), 6);
        EXPECT_EQ(cells[0].toArray(), textCell(invoices->text(row, 0)));
        EXPECT_EQ(cells[1].toArray(), numberCell(invoices->text(row, 1).toDouble()));
        // The list shows dates as "dd-MMM-yyyy"; the C locale parses the month abbreviation the
        // same way on any system.
        const QDate day = QLocale::c().toDate(invoices->text(row, 2), "dd-MMM-yyyy");
        ASSERT_TRUE(day.isValid()) << qPrintable(invoices->text(row, 2));
        EXPECT_EQ(cells[2].toArray()[0], 3);
        // The date is checked by its parts, with a zero time of day.
        EXPECT_EQ(cells[2].toArray()[2], (QJsonArray{day.year(), day.month(), day.day(), 0, 0, 0}));
        EXPECT_EQ(cells[3].toArray(), textCell(invoices->text(row, 3)));
        EXPECT_EQ(cells[4].toArray(), numberCell(invoices->text(row, 4).remove(u',').toDouble()));
        EXPECT_EQ(cells[5].toArray(), textCell(invoices->text(row, 5)));
    }
}

TEST_F(DispatchContentsTest, TheRightButtonInAnEmptyListOpensNothing) {
    // Trip 266 has no invoices in the demo data, which is why the empty-list tests use it.
    frmMov_DespachosData& contents = openContents(266);
    auto* options = control<QMenu>(&contents, "mnMain");
    ReportList* invoices = list(contents);
    ASSERT_EQ(invoices->rowCount(), 0);
    QTest::mousePress(invoices->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_FALSE(options->isVisible());
}

TEST_F(DispatchContentsTest, InsertOpensTheAssignmentAndItsClosingShowsTheTripAfresh) {
    frmMov_DespachosData& contents = openContents(266);
    list(contents)->setFocus();

    // Insert opens the assignment window while the contents window stays disabled behind it.
    pressKey(Qt::Key_Insert);

    frmMov_DespachosAdd& assignment = frmMov_DespachosAdd::instance();
    ASSERT_TRUE(waitActive(&assignment));
    EXPECT_FALSE(contents.isEnabled());
    // Meanwhile an invoice goes on the trip.
    ASSERT_TRUE(
        demo.execute("Exec nuvSetDespachos @OPCION='C', @SERIE='FQ', @NUMERO_F=" +
                     sqlText("SELECT MIN(Numero) FROM Facturas WHERE Serie = 'FQ' AND Pendiente = 1") +
                     ", @NUMERO=266")
            .ok());
    gateway.clearRecordings();

    // Closing the assignment reloads all three answers for the trip and returns the focus to the
    // list.
    assignment.close();

    expectInUse(&contents, list(contents));
    EXPECT_EQ(commands(), QStringList({header("266"), invoices("266"), openTrips("266")}));
    EXPECT_EQ(list(contents)->rowCount(), 1);
}

TEST_F(DispatchContentsTest, AnEmptyTripCanBePrintedAndTheSheetsClosingClosesTheWindow) {
    frmMov_DespachosData& contents = openContents(266);
    ASSERT_EQ(list(contents)->rowCount(), 0);
    gateway.clearRecordings();
    // Pre-answers the "PROCEDER?" question with Yes.
    ui.setNextAnswer(MessageAnswer::Yes);

    control<QPushButton>(&contents, "cImprimir")->click();

    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].title, "PROCEDER?");
    // Printing is allowed with no invoices; the only command marks the trip as printed by the user
    // "demo", and the database shows Impreso = 1.
    EXPECT_EQ(commands(), QStringList({"Exec nuvSetDespachos @OPCION='E', @USUARIO='demo', @NUMERO=266"}));
    EXPECT_EQ(demo.sqlValue("SELECT Impreso FROM Despachos WHERE Numero = 266").toInt(), 1);
    ASSERT_EQ(openPreviews().size(), 1);
    EXPECT_FALSE(contents.isEnabled());

    // The preview is the last link: closing it also closes the contents window and returns to the
    // menu.
    openPreviews().front()->close();
    settle();

    EXPECT_FALSE(contents.isVisible());
    expectBack(menu);
}

TEST_F(DispatchContentsTest, WhileTheSheetIsOpenTheUserCannotCloseTheWindowThatWaitsForIt) {
    frmMov_DespachosData& contents = openContents(266);
    ui.setNextAnswer(MessageAnswer::Yes);
    control<QPushButton>(&contents, "cImprimir")->click();
    ASSERT_EQ(openPreviews().size(), 1);
    QWidget* sheet = openPreviews().front();

    // closeByUser reports whether the close went through; here it is refused while the sheet is
    // open.
    EXPECT_FALSE(closeByUser(&contents));
    EXPECT_TRUE(contents.isVisible());
    EXPECT_FALSE(contents.isEnabled());
    EXPECT_TRUE(waitActive(sheet));
    // The window that opened it waits as well, and is sent to the sheet.
    EXPECT_FALSE(closeByUser(menu));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), sheet);

    // The chain is whole: the sheet's closing closes the window and gives the menu back.
    sheet->close();
    settle();
    EXPECT_FALSE(contents.isVisible());
    expectBack(menu);
}

TEST_F(DispatchContentsTest, MarkupInTheDescriptionIsShownAsText) {
    const QString markup = R"(<h1 style="color:red">X</h1><img src="/some/file">)";
    // The markup is stored through a bound parameter, so it reaches the label exactly as written.
    ASSERT_TRUE(demo.sqlExec("UPDATE Despachos SET Descripcion = ? WHERE Numero = 262", {markup}));
    frmMov_DespachosData& contents = openContents(262);
    auto* description = control<QLabel>(&contents, "Descripcion");
    EXPECT_EQ(description->text(), markup);
    // The label is set to plain text, so the tags are shown as characters and no image is loaded.
    EXPECT_EQ(description->textFormat(), Qt::PlainText);
}

TEST_F(DispatchContentsTest, PrintAnsweredNoLeavesTheWindowAsItWas) {
    frmMov_DespachosData& contents = openContents(262);
    gateway.clearRecordings();
    // With No, the print stops at the question: nothing is sent, no preview opens and the window
    // stays usable.
    ui.setNextAnswer(MessageAnswer::No);

    control<QPushButton>(&contents, "cImprimir")->click();
    settle();

    EXPECT_TRUE(commands().isEmpty());
    EXPECT_TRUE(openPreviews().isEmpty());
    EXPECT_TRUE(contents.isEnabled());
    EXPECT_TRUE(contents.isVisible());
}

} // namespace
} // namespace despachos::test
