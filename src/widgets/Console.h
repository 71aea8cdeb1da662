#pragma once

// The base of every console: a window over a list of records (a report-style list "lvData" under
// a banner, or a read-only grid "vsData" under a toolbar) from which the records are opened,
// created, printed... A console states only its columns, its calls and its keys:
//
//     frmCat_CDSeries::frmCat_CDSeries()
//         : Console(u"frmCat_CDSeries"_s, u"Series: []"_s, Body::Grid, Listing::OnTakeOver,
//                   {{u"Serie"_s, u"Serie"_s}, {u"Descripción"_s, u"Descripcion"_s}},
//                   [this] { return DespachosCDCalls::SeriesOfCentre(...); }) {
//         addToolbar(u"Toolbar1"_s, {{u"Nuevo"_s, u"N"_s, {}, [this] { nuevo(); }}, ...});
//     }
//
// The rows are read afresh by listar(), when the console's Listing says and after a change; the
// record the user was on stays current when it is still listed (SelectKeptRow), otherwise the
// first row is. The toolbar and the buttons are built here from their tables; no console builds
// its own.

#include "widgets/AppWindow.h"
#include "widgets/WindowToolbar.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QTableWidget;
class QVBoxLayout;

namespace despachos {

class CentreBox;
class ReportList;
class RowSet;

// One column of a console: its heading and what it shows of a result row.
struct ConsoleColumn {
    QString heading;
    // The result column shown; empty: the column stays blank unless `value` says what it shows.
    QString field = {};
    // In a list, the column's width (0: as it comes); a grid fits its columns to their contents.
    int width = 0;
    // The Format pattern of a date or time; empty: the text as it comes.
    QString format = {};
    // The text shown, worked out from the whole row.
    std::function<QString(const RowSet&)> value = {};
    // The column keeps the record's code out of sight.
    bool hidden = false;
};

// A command button under a console's rows, named `name`; without an action it stays disabled
// (and says `tip`).
struct ConsoleButton {
    QString caption;
    QString name;
    QString tip = {};
    std::function<void()> action = {};
};

class Console : public AppWindow {
    Q_OBJECT

public:
    enum class Body {
        List, // a report-style list "lvData", the window's parts set in a margin
        Grid, // a read-only grid "vsData" filling the window
    };
    // When the console reads its rows afresh by itself (it may also call listar() after a change).
    enum class Listing {
        OnRequest,        // never by itself
        OnOpening,        // on every opening
        OnTakeOver,       // on every take-over (AppWindow::onActivated)
        OnTakeOverFocused // on every take-over, the focus then in the rows
    };

    // The rows afresh from the rows call. The row the user was on (or the one asked for with
    // selectOnNextListing) stays current when it is still listed; otherwise the first row is.
    void listar();

protected:
    // `rowsCall` gives the query whose columns ConsoleColumn::field names; an empty query lists
    // no rows.
    Console(const QString& name, const QString& title, Body body, Listing listing,
            QList<ConsoleColumn> columns, std::function<QString()> rowsCall = {});

    // The parts above the rows, top to bottom in the order they are added.
    QToolBar* addToolbar(const QString& name, const QList<ToolbarTool>& tools,
                         ToolbarLook look = ToolbarLook::TextOnly);
    void addBanner(const QString& text);
    // The centre selector " CD:" (idCD): filled on every opening with a blank first entry
    // (centre 0, nothing chosen); choosing a centre lists its rows.
    void addCentreSelector();
    // A search box above the rows.
    void addSearchBox(QWidget* box);
    // The parts under the rows: the row of buttons, `leading` on the left, `trailing` on the right.
    // Tab then goes down the window: the parts above, the rows, the buttons from left to right.
    void addButtons(const QList<ConsoleButton>& leading, const QList<ConsoleButton>& trailing);
    void addFooter(QWidget* widget);
    // "Salida", which closes the console.
    ConsoleButton exitButton();

    // Enter or a double click on a row runs `open`.
    void openRowsWith(const std::function<void()>& open);
    // Hands the current row's number to the program's one `Window` and opens it over the console;
    // nothing happens when no row is current or it has no number.
    template <class Window, class Id> void openSelected(void (Window::*handOver)(Id)) {
        const std::optional<qint64> id = selectedId();
        if (!id)
            return;
        Window& window = Window::instance();
        (window.*handOver)(*id);
        openChild(&window);
    }

    // The centre chosen in the selector; 0 while none is.
    qint64 chosenCentre() const;
    // The key (first column's text) of the current row; empty when no row is current.
    QString selectedKey() const;
    // The number the current row stands for, as the database gave it in the first column's
    // field; none when no row is current or the value is no whole number.
    std::optional<qint64> selectedId() const;
    // Column `column` of the current row; empty when no row is current.
    QString selectedText(int column) const;
    // The next listing makes the row with `key` current instead of the one the user was on.
    void selectOnNextListing(const QString& key) { m_keyToSelect = key; }

    void onOpening() override;
    void onActivated() override;

    ReportList* lvData = nullptr;
    QTableWidget* vsData = nullptr;
    CentreBox* idCD = nullptr;

private:
    void addAbove(QWidget* part);
    int rowCount() const;
    void selectRow(int row);

    QList<ConsoleColumn> m_columns;
    Listing m_listing;
    std::function<QString()> m_rowsCall;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_rows = nullptr;
    // Where the next part above the rows goes.
    int m_above = 0;
    // The parts above the rows that take the focus, top to bottom.
    QList<QWidget*> m_focusAbove;
    QString m_keyToSelect;
};

// The columns of a list of trips as the trips' queries give them: "Numero", "Fecha", "Piloto",
// "Vehiculo", "Ruta" when it is given a width, and "Descripcion".
QList<ConsoleColumn> TripColumns(int pilotWidth, int vehicleWidth, std::optional<int> routeWidth = {});

} // namespace despachos
