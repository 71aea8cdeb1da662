// A record opened for editing takes what is typed at once: the focus is in its first field, as
// it is in a new record.

#include "CatalogTestSupport.h"
#include "catalogs/frmCat_CDCon.h"
#include "catalogs/frmCat_CDData.h"
#include "catalogs/frmCat_MotivosRetornoCon.h"
#include "catalogs/frmCat_MotivosRetornoData.h"
#include "catalogs/frmCat_PilotosCon.h"
#include "catalogs/frmCat_PilotosData.h"
#include "catalogs/frmCat_RutasCon.h"
#include "catalogs/frmCat_RutasData.h"
#include "catalogs/frmCat_VehiculosCon.h"
#include "catalogs/frmCat_VehiculosData.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <functional>

namespace despachos::test {
namespace {

// Declared ahead so EditingCase's openList can take the fixture by reference before the class is
// defined.
class EditingFocusTest;

struct EditingCase {
    const char* name;
    // Opens the console and gives back its list, filled and holding the focus.
    std::function<QAbstractItemView*(EditingFocusTest&)> openList;
    // Gives the data window Enter should open; it is looked up only after the key has been
    // pressed.
    std::function<AppWindow*()> dataWindow;
    // Object name of the control expected to hold the focus in the opened record.
    const char* firstField;
};

// The using-declaration makes CatalogTest's protected openConsole public, so listOf and the case
// lambdas, which are outside the class, can call it.
class EditingFocusTest : public CatalogTest, public ::testing::WithParamInterface<EditingCase> {
public:
    using CatalogTest::openConsole;
};

// For consoles whose list is filled on opening: opens the console, puts the focus on the list and
// settles, so Enter goes to the list.
template <class Console> QAbstractItemView* listOf(EditingFocusTest& test, const char* list) {
    Console& console = test.template openConsole<Console>();
    auto* view = control<QAbstractItemView>(&console, list);
    view->setFocus();
    settle();
    return view;
}

TEST_P(EditingFocusTest, EnterOnARecordOpensItWithTheFocusInItsFirstField) {
    QAbstractItemView* list = GetParam().openList(*this);
    // An empty list would leave Enter with no record to open.
    ASSERT_GT(list->model()->rowCount(), 0);
    pressKey(Qt::Key_Return);
    AppWindow* data = GetParam().dataWindow();
    ASSERT_TRUE(waitActive(data));
    EXPECT_EQ(focusName(), GetParam().firstField);
    // The record is there to be typed over.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    // A non-empty first field shows a stored record was loaded rather than a blank new one.
    EXPECT_FALSE(field->text().isEmpty());
}

// Each case's test is named after its `name` field.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, EditingFocusTest,
    ::testing::Values(
        EditingCase{"Pilotos",
                    [](EditingFocusTest& test) {
                        // The drivers console starts with the focus in its search box, so this
                        // case searches first and then moves the focus to the list.
                        auto& console = test.template openConsole<frmCat_PilotosCon>();
                        auto* search = control<QLineEdit>(&console, "tConsulta");
                        search->setText("PEREZ");
                        search->setFocus();
                        settle();
                        // Enter in the search box runs the search that fills the list.
                        pressKey(Qt::Key_Return);
                        auto* list = control<QAbstractItemView>(&console, "lvData");
                        list->setFocus();
                        settle();
                        return list;
                    },
                    [] { return &frmCat_PilotosData::instance(); }, "Nombre"},
        EditingCase{"Vehiculos",
                    [](EditingFocusTest& test) { return listOf<frmCat_VehiculosCon>(test, "lvData"); },
                    [] { return &frmCat_VehiculosData::instance(); }, "Marca"},
        EditingCase{"Rutas", [](EditingFocusTest& test) { return listOf<frmCat_RutasCon>(test, "lvData"); },
                    [] { return &frmCat_RutasData::instance(); }, "Ruta"},
        EditingCase{"Centros", [](EditingFocusTest& test) { return listOf<frmCat_CDCon>(test, "vsData"); },
                    [] { return &frmCat_CDData::instance(); }, "CentroDespacho"},
        EditingCase{"Motivos",
                    [](EditingFocusTest& test) { return listOf<frmCat_MotivosRetornoCon>(test, "vsData"); },
                    [] { return &frmCat_MotivosRetornoData::instance(); }, "MotivoRetorno"}),
    [](const ::testing::TestParamInfo<EditingCase>& tested) { return std::string(tested.param.name); });

} // namespace
} // namespace despachos::test
