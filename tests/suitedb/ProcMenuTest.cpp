/*
 * Tests the menu procedures nuvGetMenu and nuvSetMenu. nuvGetMenu option 'A' lists a module's
 * folders, 'B' lists a folder's options or, for folder "FV", a user's favourites, and 'C' searches
 * option names. nuvSetMenu option 'A' adds a favourite by IdTabla and 'B' removes one by its
 * listed IdTabla. The Menu fixture builds the Exec text, and optionId reads ids from a folder
 * listing so the favourite tests use the same ids the listing shows.
 */
#include "SuiteDbFixture.h"

#include <gtest/gtest.h>

using suitedb::Value;
using Texts = std::vector<std::string>;

namespace {

class Menu : public SuiteDbFixture {
protected:
    suitedb::Result folder(const std::string& code, const std::string& user = "demo") {
        // The user only affects the favourites folder "FV"; other folders list the same options
        // for anyone.
        return run("Exec nuvGetMenu @Opcion = 'B', @IdPadre = '" + code + "', @IdUsuario='" + user +
                   "', @IdModulo = 'ID'");
    }
    // IdTabla of the option code as its folder lists it.
    std::string optionId(const std::string& folderCode, const std::string& code) {
        const suitedb::Result rows = folder(folderCode);
        // columnOf returns each column in row order, so an IdMenu and its IdTabla share an index.
        const Texts codes = columnOf(rows, "IdMenu");
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == code) {
                return columnOf(rows, "IdTabla")[i];
            }
        }
        // Non-fatal; returning "0" lets the calling test continue and fail on its own checks.
        ADD_FAILURE() << code << " not in " << folderCode;
        return "0";
    }
    void addFavourite(const std::string& user, const std::string& id) {
        EXPECT_TRUE(
            run("Exec nuvSetMenu @Opcion='A', @IdUsuario='" + user + "', @IdTabla=" + id).columns.empty());
    }
};

TEST_F(Menu, FoldersOfTheModuleInOrder) {
    const suitedb::Result result = run("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'ID'");
    EXPECT_EQ(result.columns, (Texts{"IdMenu", "Nombre"}));
    EXPECT_EQ(columnOf(result, "IdMenu"), (Texts{"DC", "DM", "DX", "DR", "DA"}));
    EXPECT_EQ(columnOf(result, "Nombre"),
              (Texts{"Catálogos", "Movimientos", "Procesos", "Reportes", "Administración"}));
    // An unknown module gives an empty listing, not an Error.
    EXPECT_TRUE(run("Exec nuvGetMenu @Opcion = 'A', @IdModulo = 'XX'").rows.empty());
}

struct FolderCase {
    std::string folder;
    Texts codes;
    Texts names;
};

class MenuFolders : public Menu, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(MenuFolders, ListTheirOptions) {
    const suitedb::Result result = folder(GetParam().folder);
    EXPECT_EQ(result.columns, (Texts{"IdTabla", "IdMenu", "Nombre"}));
    EXPECT_EQ(columnOf(result, "IdMenu"), GetParam().codes);
    EXPECT_EQ(columnOf(result, "Nombre"), GetParam().names);
    for (const auto& row : result.rows) {
        // The IdTabla cell must come back as an integer, not as text.
        EXPECT_TRUE(std::holds_alternative<std::int64_t>(row[0]));
    }
}

// The "dr" case shows folder codes match regardless of case; "DA" has no options, and "FV" is
// empty for "demo" on a fresh database.
INSTANTIATE_TEST_SUITE_P(
    Demo, MenuFolders,
    ::testing::Values(
        FolderCase{
            "DC",
            {"DC0", "DC1", "DC2", "DC3", "DC4"},
            {"Pilotos", "Vehiculos", "Catalogo de Rutas", "Centros de Despacho", "Motivos de Retorno"}},
        FolderCase{"DM",
                   {"DM0", "DM1", "DM2", "DM3", "DM4", "DM9"},
                   {"Despacho de Facturas de Recogen", "Generación e Impresión de Despachos",
                    "Recepción de Documentos de Despachos", "Verificacion de Vehiculos",
                    "Traslado de Rutas a BeeTrack", "Consolidado de Cargas"}},
        FolderCase{"DX", {"DX0"}, {"Re Impresion de Despachos"}},
        FolderCase{"DR",
                   {"DR0", "DR1", "DR2"},
                   {"Reporte de Facturas de Recogen", "Tiempos de Entrega", "Puntaje de Despachos"}},
        FolderCase{"dr",
                   {"DR0", "DR1", "DR2"},
                   {"Reporte de Facturas de Recogen", "Tiempos de Entrega", "Puntaje de Despachos"}},
        FolderCase{"DA", {}, {}}, FolderCase{"FV", {}, {}}));

struct SearchCase {
    std::string text;
    Texts codes;
};

class MenuSearch : public Menu, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(MenuSearch, FindsOptionsOfEveryFolder) {
    std::string text = GetParam().text;
    // Doubles each single quote for the SQL literal, e.g. O'Brien becomes O''Brien; after an
    // insert the original quote sits at at + 1, so the search resumes at at + 2.
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2)) {
        text.insert(at, 1, '\'');
    }
    const suitedb::Result result =
        run("Exec nuvGetMenu @Opcion = 'C', @Consulta = '" + text + "', @IdModulo = 'ID'");
    EXPECT_EQ(result.columns, (Texts{"IdTabla", "IdMenu", "Nombre"}));
    EXPECT_EQ(columnOf(result, "IdMenu"), GetParam().codes) << GetParam().text;
}

// The cases show that search ignores case and accents, trims surrounding spaces and matches codes
// as well as names; "%" finds nothing, so it is not taken as a wildcard.
INSTANTIATE_TEST_SUITE_P(Demo, MenuSearch,
                         ::testing::Values(SearchCase{"despachos", {"DM1", "DM2", "DX0", "DR2"}},
                                           SearchCase{"RECEPCION", {"DM2"}},
                                           SearchCase{"GENERACIÓN", {"DM1"}},
                                           SearchCase{" vehiculos ", {"DC1", "DM3"}},
                                           SearchCase{"dc", {"DC0", "DC1", "DC2", "DC3", "DC4"}},
                                           SearchCase{"%", {}}, SearchCase{"O'Brien", {}}));

TEST_F(Menu, EmptySearchListsEveryOption) {
    // 15 is the total of the option folders: 5 catalogues, 6 movements, 1 process and 3 reports.
    EXPECT_EQ(run("Exec nuvGetMenu @Opcion = 'C', @Consulta = '', @IdModulo = 'ID'").rows.size(), 15u);
}

TEST_F(Menu, FavouritesAreAddedOnceListedAndRemovedByTheirListedId) {
    const std::string pilotos = optionId("DC", "DC1");
    const std::string despachos = optionId("DM", "DM1");
    addFavourite("demo", pilotos);
    addFavourite("demo", despachos);
    // A repeated add does nothing and raises no Error.
    addFavourite("demo", pilotos); // already there: nothing happens
    addFavourite("operador", pilotos);

    suitedb::Result favourites = folder("FV", "demo");
    EXPECT_EQ(favourites.columns, (Texts{"IdTabla", "IdMenu", "Nombre"}));
    EXPECT_EQ(columnOf(favourites, "IdMenu"), (Texts{"DC1", "DM1"}));
    EXPECT_EQ(columnOf(favourites, "Nombre"), (Texts{"Vehiculos", "Generación e Impresión de Despachos"}));
    // Favourites are kept per user, so operador sees only its own entry.
    EXPECT_EQ(columnOf(folder("FV", "operador"), "IdMenu"), Texts{"DC1"});
    EXPECT_TRUE(folder("FV", "nuevo").rows.empty());

    // The removal names the favourite row as the favourites folder listed it, and only that one.
    const std::string listedId = columnOf(favourites, "IdTabla")[0];
    // The IdTabla passed here is the favourite row's id as listed by "FV", not the option's id
    // from its folder.
    EXPECT_TRUE(run("Exec nuvSetMenu @Opcion='B', @IdTabla=" + listedId).columns.empty());
    EXPECT_EQ(columnOf(folder("FV", "demo"), "IdMenu"), Texts{"DM1"});
    EXPECT_EQ(columnOf(folder("FV", "operador"), "IdMenu"), Texts{"DC1"});
}

TEST_F(Menu, FavouriteCallsOnUnknownRowsDoNothingQuietly) {
    addFavourite("demo", "99999");
    addFavourite("demo", optionId("DC", "DC1"));
    // A folder's own id, which is not an option and so must not become a favourite.
    const std::string folderId = textOf(run("SELECT IdTabla FROM Menu WHERE IdMenu = 'DC'").rows[0][0]);
    addFavourite("demo", folderId);
    addFavourite("fantasma", optionId("DC", "DC1"));
    run("Exec nuvSetMenu @Opcion='B', @IdTabla=99999");
    EXPECT_EQ(columnOf(folder("FV", "demo"), "IdMenu"), Texts{"DC1"});
    // Only demo's DC1 is stored; the unknown id, the folder id and the unknown user "fantasma" add
    // no row.
    EXPECT_EQ(integerOf(run("SELECT COUNT(*) FROM Favoritos").rows[0][0]), 1);
}

} // namespace
