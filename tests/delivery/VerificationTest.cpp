/*
 * Tests the vehicle checklist flow. The console lists trips; "cVerificar" opens the survey grid
 * for the selected trip. Saving sends one nuvSetDespachos @OPCION='J' per question, then reloads
 * the console with @OPCION='K', closes the trip with @OPCION='E', and opens its report preview.
 * The fixture's helpers find a trip still waiting for its checklist, open its survey from the
 * console, pick the answerable rows and tick a box. Every test opens the console from the menu
 * before calling openSurvey, because openSurvey reads the trip list from that console.
 */
#include "DeliveryTestSupport.h"
#include "delivery/frmMov_VerificacionesCon.h"
#include "delivery/frmMov_VerificacionesData.h"
#include "widgets/DbColor.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeySequence>
#include <QPalette>
#include <QTableWidget>

namespace despachos::test {
namespace {

// Column indexes of the survey grid "vsData", in the grid's column order. ColEditable holds "S" on
// question rows. ColB, ColR and ColM are the three answer boxes, and ColExplique holds the typed
// explanation.
enum { ColId, ColEditable, ColNumero, ColPregunta, ColB, ColR, ColM, ColExplique };

class VerificationTest : public DeliveryTest {
protected:
    // An open trip with invoices, waiting for its checklist.
    QString openTrip() const {
        // Picks the lowest-numbered trip that is not printed yet, has at least one invoice line
        // and has no checklist rows stored. The result is empty when no trip qualifies.
        return sqlText("SELECT Numero FROM Despachos d WHERE Impreso = 0 AND EXISTS (SELECT 1 FROM "
                       "DespachosDetalle l WHERE l.Numero = d.Numero) AND NOT EXISTS (SELECT 1 FROM "
                       "DespachosVerificacion a WHERE a.Numero = d.Numero) ORDER BY Numero LIMIT 1");
    }

    // Failures here are only recorded, so the survey is still returned to the caller. If the trip
    // is not listed, findRow gives -1 and that row is selected anyway.
    frmMov_VerificacionesData& openSurvey(frmMov_VerificacionesCon& console, const QString& trip) {
        auto* trips = control<ReportList>(&console, "lvData");
        const int row = findRow(trips, 0, trip);
        EXPECT_GE(row, 0);
        trips->selectRow(row);
        click(&console, "cVerificar");
        frmMov_VerificacionesData& survey = frmMov_VerificacionesData::instance();
        EXPECT_TRUE(waitActive(&survey));
        return survey;
    }

    // Rows whose ColEditable text is not "S" are the title rows that group questions. This reads
    // the ColEditable item of every row.
    static QList<int> questionRows(const QTableWidget* grid) {
        QList<int> rows;
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, ColEditable)->text() == "S")
                rows.append(row);
        }
        return rows;
    }

    // Sets the check state directly rather than clicking. The survey still reacts to the changed
    // state, as the B-then-R check in the first test shows.
    static void check(QTableWidget* grid, int row, int column) {
        grid->item(row, column)->setCheckState(Qt::Checked);
    }
};

TEST_F(VerificationTest, TheChecklistRoadStoresEveryAnswerClosesTheTripAndPrintsItsSheet) {
    const QString trip = openTrip();
    ASSERT_FALSE(trip.isEmpty());
    auto& console = openFromMenu<frmMov_VerificacionesCon>();
    EXPECT_EQ(console.windowTitle(), "Verificacion de Vehiculos");
    // Opening the console costs exactly one K query.
    EXPECT_EQ(commands(), QStringList({"Exec nuvGetDespachos @OPCION='K'"}));
    gateway.clearRecordings();

    frmMov_VerificacionesData& survey = openSurvey(console, trip);
    // The console stays disabled for as long as the survey is open.
    EXPECT_FALSE(console.isEnabled());
    EXPECT_EQ(commands(), QStringList({"Exec nuvGetDespachos @OPCION='L'"}));
    auto* grid = control<QTableWidget>(&survey, "vsData");
    const QList<int> questions = questionRows(grid);
    // questions[1] and questions[2] are used below, so three questions are needed. Having fewer
    // questions than rows proves at least one title row exists.
    ASSERT_GE(questions.size(), 3);
    ASSERT_LT(questions.size(), grid->rowCount());
    // Title rows in light yellow.
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (!questions.contains(row)) {
            EXPECT_EQ(grid->item(row, ColPregunta)->background().color(), QColor(255, 255, 192));
            EXPECT_FALSE(grid->item(row, ColB)->flags() & Qt::ItemIsUserCheckable);
        }
    }

    // An unanswered question is refused.
    gateway.clearRecordings();
    // Saving with unanswered questions is refused before any command is sent, and the survey stays
    // open.
    click(&survey, "btActualizar");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text, "LA ENCUESTA DEBE COMPLETARSE EN SU TOTALIDAD");
    EXPECT_EQ(ui.messages()[0].title, "ERROR");
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_TRUE(survey.isVisible());

    // Every question answered; R after B leaves only R; an explanation typed upper-cased.
    for (const int row : questions)
        check(grid, row, ColB);
    // Only one box per question can be checked, so checking R clears the B checked just before.
    check(grid, questions[1], ColR);
    EXPECT_EQ(grid->item(questions[1], ColB)->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid->item(questions[1], ColR)->checkState(), Qt::Checked);
    check(grid, questions[2], ColM);
    grid->setFocus();
    grid->setCurrentCell(questions[2], ColExplique);
    // The first key typed on the cell opens its editor and is typed into it.
    typeText(grid, "l");
    typeText(QApplication::focusWidget(), "lanta ñ");
    pressKey(Qt::Key_Return);
    EXPECT_EQ(grid->item(questions[2], ColExplique)->text(), "LLANTA Ñ");

    ui.clear();
    click(&survey, "btActualizar");
    EXPECT_TRUE(ui.messages().isEmpty());
    QStringList expected;
    for (const int row : questions) {
        // The expected answer is R for questions[1], M for questions[2] and B for every other
        // question. Commands go in question order, followed by the K reload and the E close for
        // user "demo".
        const QString answer = row == questions[1] ? "R" : row == questions[2] ? "M" : "B";
        const QString explanation = row == questions[2] ? "LLANTA Ñ" : "";
        expected.append("Exec nuvSetDespachos @OPCION='J', @NUMERO=" + trip +
                        ", @ID=" + grid->item(row, ColId)->text() + ",@VALOR='" + answer +
                        "',@EXPLICACION='" + explanation + "'");
    }
    expected.append("Exec nuvGetDespachos @OPCION='K'");
    expected.append("Exec nuvSetDespachos @OPCION='E', @USUARIO='demo', @NUMERO=" + trip);
    EXPECT_EQ(commands(), expected);
    EXPECT_FALSE(survey.isVisible());
    EXPECT_EQ(sqlText("SELECT Impreso FROM Despachos WHERE Numero = ?", {trip.toLongLong()}), "1");

    // The sheet goes through the "report" connection with @OPCION='G'. Until the preview closes,
    // the console stays disabled and refuses to close.
    ReportPreview* preview = runningPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(gateway.commandTexts("report"),
              QStringList({"Exec nuvGetDespachos @NUMERO=" + trip + ", @OPCION='G'"}));
    EXPECT_FALSE(console.isEnabled());
    EXPECT_FALSE(closeByUser(&console));
    EXPECT_TRUE(console.isVisible());
    preview->close();
    settle();
    auto* trips = control<ReportList>(&console, "lvData");
    expectInUse(&console, trips);
    // Now that the trip is printed, it is no longer in the console's list.
    EXPECT_EQ(findRow(trips, 0, trip), -1);
}

// The row numbers show whole, and the title rows' light yellow keeps dark text under a dark theme.
TEST_F(VerificationTest, TheSurveyShowsItsRowNumbersWholeAndItsTitlesReadInAnyTheme) {
    // The dark theme stays in force only until this scope ends.
    const DarkThemeScope dark;

    auto& console = openFromMenu<frmMov_VerificacionesCon>();
    frmMov_VerificacionesData& survey = openSurvey(console, openTrip());
    auto* grid = control<QTableWidget>(&survey, "vsData");
    ASSERT_GE(grid->rowCount(), 10);
    const QHeaderView* numbers = grid->verticalHeader();
    // The vertical header must fit both its own size hint and the widest row number. With 12 rows,
    // for example, that is the width of "12".
    EXPECT_GE(numbers->width(), numbers->sizeHint().width());
    EXPECT_GE(numbers->width(), numbers->fontMetrics().horizontalAdvance(QString::number(grid->rowCount())));
    int painted = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QTableWidgetItem* item = grid->item(row, column);
            // Only cells given an explicit background are checked. 4.5 is the WCAG contrast
            // minimum for normal text.
            if (item->data(Qt::BackgroundRole).isValid()) {
                ++painted;
                EXPECT_GE(ContrastRatio(item->background().color(), item->foreground().color()), 4.5) << row;
            }
        }
    }
    EXPECT_GT(painted, 0);
}

// A screen reader hears the three boxes of a question as one choice: on each box, the question's
// one answer.
TEST_F(VerificationTest, AQuestionsThreeBoxesAreHeardAsOneChoice) {
    auto& console = openFromMenu<frmMov_VerificacionesCon>();
    frmMov_VerificacionesData& survey = openSurvey(console, openTrip());
    auto* grid = control<QTableWidget>(&survey, "vsData");
    const int row = questionRows(grid).first();
    // The accessibility table is read exactly as a screen reader would read it.
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(grid)->tableInterface();
    ASSERT_NE(table, nullptr);
    // The table a screen reader reads has the shown columns only.
    const auto shownColumn = [grid](int column) {
        int shown = 0;
        for (int before = 0; before < column; ++before)
            shown += grid->isColumnHidden(before) ? 0 : 1;
        return shown;
    };
    const auto heard = [&] {
        QStringList said;
        for (const int column : {ColB, ColR, ColM}) {
            QAccessibleInterface* cell = table->cellAt(row, shownColumn(column));
            said << (cell ? cell->text(QAccessible::Name) + u'|' + cell->text(QAccessible::Description)
                          : QStringLiteral("no cell"));
        }
        return said;
    };
    // Each box's description names the question number and its current answer, or "ninguna" when
    // no box is checked.
    const QString choice =
        "Respuesta de la pregunta " + grid->item(row, ColNumero)->text() + " (una de B, R o M): ";
    EXPECT_EQ(heard(),
              QStringList({"B|" + choice + "ninguna", "R|" + choice + "ninguna", "M|" + choice + "ninguna"}));
    check(grid, row, ColB);
    check(grid, row, ColR);
    EXPECT_EQ(heard(), QStringList({"B|" + choice + "R", "R|" + choice + "R", "M|" + choice + "R"}));
    EXPECT_EQ(grid->item(row, ColB)->checkState(), Qt::Unchecked);
    // Clearing the only checked box brings the description back to "ninguna".
    grid->item(row, ColR)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(heard(),
              QStringList({"B|" + choice + "ninguna", "R|" + choice + "ninguna", "M|" + choice + "ninguna"}));
}

// Arrows move inside the checklist, Tab leaves it for the buttons, from a cell or from an
// explanation being typed (which is kept), and the buttons have Alt letters of their own.
TEST_F(VerificationTest, TabLeavesTheChecklistAndItsButtonsHaveAltLetters) {
    auto& console = openFromMenu<frmMov_VerificacionesCon>();
    frmMov_VerificacionesData& survey = openSurvey(console, openTrip());
    auto* grid = control<QTableWidget>(&survey, "vsData");
    auto* grabar = control<QPushButton>(&survey, "btActualizar");
    auto* salida = control<QPushButton>(&survey, "cSalida");
    const int row = questionRows(grid).first();

    grid->setFocus();
    grid->setCurrentCell(row, ColB);
    // Arrow keys move between cells of the current row.
    pressKey(Qt::Key_Right);
    EXPECT_EQ(grid->currentColumn(), ColR);
    // Tab leaves the grid for "Grabar". Backtab returns to the grid, and Backtab again reaches
    // "Salida", so "Salida" comes before the grid in tab order.
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grabar);
    pressKey(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    pressKey(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), salida);

    grid->setFocus();
    grid->setCurrentCell(row, ColExplique);
    // This opens the explanation editor. The following Tab must both commit the typed text and
    // leave the grid.
    typeText(grid, "f");
    typeText(QApplication::focusWidget(), "reno");
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grabar);
    EXPECT_EQ(grid->item(row, ColExplique)->text(), "FRENO");

    EXPECT_EQ(shownCaption(grabar->text()), "Grabar");
    EXPECT_EQ(shownCaption(salida->text()), "Salida");
    // The mnemonics come from the "&" markers in the button texts. They must exist and must differ
    // so that each Alt letter is unambiguous.
    const QKeySequence grabarKey = QKeySequence::mnemonic(grabar->text());
    const QKeySequence salidaKey = QKeySequence::mnemonic(salida->text());
    EXPECT_FALSE(grabarKey.isEmpty());
    EXPECT_FALSE(salidaKey.isEmpty());
    EXPECT_NE(grabarKey, salidaKey);
    // Alt and the letter presses "Grabar" from the grid: the checklist is not complete yet.
    grid->setFocus();
    settle();
    ui.clear();
    // Alt and the letter move focus to "Grabar" and press it. The refusal message can arrive after
    // the key event, so the test waits for it.
    QTest::keyClick(grid, Qt::Key(grabarKey[0].key()), Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), grabar);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ui.messages().isEmpty(); }));
    EXPECT_EQ(ui.messageTexts(), QStringList{"LA ENCUESTA DEBE COMPLETARSE EN SU TOTALIDAD"});
}

TEST_F(VerificationTest, LeavingAsksFirstAndNoKeepsEveryMark) {
    auto& console = openFromMenu<frmMov_VerificacionesCon>();
    frmMov_VerificacionesData& survey = openSurvey(console, openTrip());
    auto* grid = control<QTableWidget>(&survey, "vsData");
    const int row = questionRows(grid).first();
    check(grid, row, ColR);

    // Answering "No" keeps the survey and its marks.
    ui.setNextAnswer(MessageAnswer::No);
    click(&survey, "cSalida");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].text,
              "Esta seguro de salir, los datos ingresados en la encuesta se perderan!");
    EXPECT_EQ(ui.messages()[0].title, "Salir?");
    EXPECT_TRUE(survey.isVisible());
    EXPECT_EQ(grid->item(row, ColR)->checkState(), Qt::Checked);

    gateway.clearRecordings();
    // Answering "Yes" closes the survey without saving. Only the console's K reload is sent, and
    // no preview opens.
    ui.setNextAnswer(MessageAnswer::Yes);
    click(&survey, "cSalida");
    EXPECT_FALSE(survey.isVisible());
    expectInUse(&console);
    EXPECT_EQ(commands(), QStringList({"Exec nuvGetDespachos @OPCION='K'"}));
    EXPECT_TRUE(openPreviews().isEmpty());
}

TEST_F(VerificationTest, AnAnswerRefusedPartWayStopsThereAndKeepsTheWindowOpen) {
    const QString trip = openTrip();
    auto& console = openFromMenu<frmMov_VerificacionesCon>();
    frmMov_VerificacionesData& survey = openSurvey(console, trip);
    auto* grid = control<QTableWidget>(&survey, "vsData");
    const QList<int> questions = questionRows(grid);
    for (const int row : questions)
        check(grid, row, ColB);
    const QString failing = grid->item(questions[1], ColId)->text();
    // The match ends with the comma after the id, so failing id 12 cannot also catch id 123.
    gateway.failCommand("Exec nuvSetDespachos @OPCION='J', @NUMERO=" + trip + ", @ID=" + failing + ",",
                        "La respuesta no se pudo grabar.");
    gateway.clearRecordings();

    click(&survey, "btActualizar");

    // The first answer is saved and the second fails, so two commands are sent and saving stops
    // there. One checklist row is stored and the trip stays unprinted. The second message names
    // the refused question.
    EXPECT_EQ(commands().size(), 2);
    ASSERT_GE(ui.messages().size(), 2);
    EXPECT_EQ(ui.messageTexts()[0], "La respuesta no se pudo grabar.");
    EXPECT_TRUE(ui.messageTexts()[1].contains(grid->item(questions[1], ColPregunta)->text()));
    EXPECT_TRUE(survey.isVisible());
    EXPECT_TRUE(openPreviews().isEmpty());
    EXPECT_EQ(sqlText("SELECT COUNT(*) FROM DespachosVerificacion WHERE Numero = ?", {trip.toLongLong()}),
              "1");
    EXPECT_EQ(sqlText("SELECT Impreso FROM Despachos WHERE Numero = ?", {trip.toLongLong()}), "0");
}

} // namespace
} // namespace despachos::test
