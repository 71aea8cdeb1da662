// The record code of the driver and vehicle editors is a value, not a field: a screen reader
// hears it as the text of its label ("Auto..." for a new driver, the number of one being
// changed), described by its caption "CODIGO:", which takes no Alt letter and no focus.

#include "CatalogTestSupport.h"
#include "catalogs/frmCat_PilotosCon.h"
#include "catalogs/frmCat_PilotosData.h"
#include "catalogs/frmCat_VehiculosCon.h"
#include "catalogs/frmCat_VehiculosData.h"
#include "widgets/ReportList.h"

#include <QAccessible>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace despachos::test {
namespace {

using RecordCodeTest = CatalogTest;

QLabel* captionOf(const QWidget* field) {
    for (QLabel* label : field->window()->findChildren<QLabel*>()) {
        if (label->buddy() == field)
            return label;
    }
    return nullptr;
}

// The code as the editor shows it and as a screen reader hears it.
void expectCodeHeard(const QWidget* editor, const QString& codeName, const QString& shown) {
    auto* code = control<QLabel>(editor, codeName);
    EXPECT_EQ(code->text().trimmed(), shown);
    EXPECT_EQ(code->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(code);
    EXPECT_EQ(heard->role(), QAccessible::StaticText);
    EXPECT_EQ(heard->text(QAccessible::Name).trimmed(), shown);
    EXPECT_EQ(heard->text(QAccessible::Description), "CODIGO:");
    const QLabel* caption = captionOf(code);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "CODIGO:");
    EXPECT_TRUE(QKeySequence::mnemonic(caption->text()).isEmpty());
}

// The editor of the console's row showing `text` in `column`.
template <class Console> void openRow(Console& console, int column, const QString& text) {
    auto* list = control<ReportList>(&console, QStringLiteral("lvData"));
    const int row = findRow(list, column, text);
    ASSERT_GE(row, 0) << text.toStdString();
    list->selectRow(row);
    list->setFocus();
    control<QPushButton>(&console, QStringLiteral("cModificar"))->click();
}

TEST_F(RecordCodeTest, ANewDriversCodeIsHeardAsAuto) {
    openConsole<frmCat_PilotosCon>();
    control<QPushButton>(&frmCat_PilotosCon::instance(), QStringLiteral("cNuevo"))->click();
    ASSERT_TRUE(waitActive(&frmCat_PilotosData::instance()));
    expectCodeHeard(&frmCat_PilotosData::instance(), QStringLiteral("IdPiloto"), QStringLiteral("Auto..."));
}

TEST_F(RecordCodeTest, AChangedDriversOrVehiclesCodeIsHeardAsItsNumber) {
    openConsole<frmCat_PilotosCon>();
    openRow(frmCat_PilotosCon::instance(), 1, QStringLiteral("EDGAR ROLANDO HERNANDEZ CUXIL"));
    ASSERT_TRUE(waitActive(&frmCat_PilotosData::instance()));
    expectCodeHeard(&frmCat_PilotosData::instance(), QStringLiteral("IdPiloto"), QStringLiteral("4"));
    frmCat_PilotosData::instance().close();
    frmCat_PilotosCon::instance().close();
    settle();

    openConsole<frmCat_VehiculosCon>();
    openRow(frmCat_VehiculosCon::instance(), 3, QStringLiteral("C-458BKT"));
    ASSERT_TRUE(waitActive(&frmCat_VehiculosData::instance()));
    const QString number =
        demo.sqlValue(QStringLiteral("SELECT IdVehiculo FROM Vehiculos WHERE Placa = 'C-458BKT'")).toString();
    ASSERT_FALSE(number.isEmpty());
    expectCodeHeard(&frmCat_VehiculosData::instance(), QStringLiteral("IdVehiculo"), number);
}

} // namespace
} // namespace despachos::test
