#pragma once

// What every catalogue window shares, so that each catalogue states only what is its own.
//
// The data window (CatalogData) holds the audit panel, "Grabar" and "Salir" and the save: the
// subclass checks its input, composes the command, and says how the database answers and
// whether a new record offers to add another one:
//
//     bool validar() override { ... }
//     QString saveCommand() override { return PilotosCalls::SaveDriver(...); }
//
// Every catalogue's data window states these as a table of fields (CatalogEditor).
//
// The consoles (CatalogConsole, over a list with buttons or a grid with a toolbar) set NewRecord,
// hand the record's code over (the number its row was listed with; a row without one opens
// nothing) and open the data window; the data window gives the console back enabled and focused
// however it closes. Records are never deleted: "Eliminar" stays disabled and says so in its
// tooltip.

#include "core/UiSeam.h"
#include "widgets/AppWindow.h"
#include "widgets/Console.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QPushButton;

namespace despachos {

class RowSet;
enum class KeyRule;

// Set by the consoles before they open their data window: create a record (true) or change the
// one handed over (false).
extern bool NewRecord;

// The tooltip of the "Eliminar" that records made inactive instead of deleted leave without action.
QString InactivateInsteadTip();

class CatalogData : public AppWindow {
    Q_OBJECT

public:
    // "Grabar": the checks, the save, then the next record or the end of the window.
    void grabar();

protected:
    // How the database answers a save.
    enum class SaveAnswer {
        ErrorDesc, // number ERROR (0 = done) with ERRDESC
        ErrorMsg,  // number ERROR (0 = done) with ERRMSG
        ErrorText, // text Error, empty when done; shown with ShowError
    };

    // `anotherQuestion`: what a saved new record asks before the form is cleared for the next
    // one; empty: the window closes after every save.
    CatalogData(const QString& name, const QString& title, SaveAnswer answer,
                const QString& anotherQuestion = {}, MessageIcon questionIcon = MessageIcon::None);

    // Lays out banner (none when empty), the fields, the audit panel (when wanted) and the buttons.
    void buildLayout(const QString& banner, QLayout* fields, bool withAudit);

    // The form as for a new record.
    virtual void clearForm() = 0;
    // Reads the record handed over by the console into the form.
    virtual void loadRecord() = 0;
    // Runs once per opening, before the form is cleared or loaded (drop-down lists).
    virtual void prepare() {}
    // The first failing check tells the user and returns false.
    virtual bool validar() = 0;
    virtual QString saveCommand() = 0;
    // After a successful save, before the window closes or clears (a console's grid refresh).
    virtual void afterSave() {}
    // Where the focus goes in a cleared form.
    virtual QWidget* firstField() = 0;

    // The audit labels from a record's row: "N/A" for a missing user, the times in full.
    void showAudit(const RowSet& row);
    void clearAudit();

    void onOpening() override;
    void onActivated() override;

    QPushButton* btActualizar = nullptr;
    QPushButton* btRegresar = nullptr;
    QLabel* IdUsuarioCrea = nullptr;
    QLabel* FechaCrea = nullptr;
    QLabel* IdUsuarioModifica = nullptr;
    QLabel* FechaModifica = nullptr;

private:
    SaveAnswer m_answer;
    QString m_anotherQuestion;
    MessageIcon m_questionIcon;
};

// The data window a catalogue console opens, and how it is told which record to change.
struct CatalogRecord {
    std::function<CatalogData&()> window;
    std::function<void(qint64 code)> handOver;
};

// The program's one `Data` window, a CatalogEditor, told the record by its setCode:
// RecordWindow<frmCat_CDData>().
template <class Data> CatalogRecord RecordWindow() {
    return {[]() -> CatalogData& { return Data::instance(); },
            [](qint64 code) { Data::instance().setCode(code); }};
}

// A catalogue console: a Console with the catalogue's record commands. "Nuevo" opens the data
// window for a new record, "Modificar" (Enter, a double click) hands it the selected record's code
// and opens it; "Eliminar" stays disabled and says why. A list console shows them as buttons
// (cNuevo, cModificar, cEliminar, the console's own, "Salida"), a grid console as its toolbar
// Toolbar1 (N, M, E, the console's own, "Salir" S).
class CatalogConsole : public Console {
    Q_OBJECT

public:
    void nuevo();
    void modificar();

protected:
    CatalogConsole(const QString& name, const QString& title, Body body, Listing listing,
                   QList<ConsoleColumn> columns, std::function<QString()> rowsCall, CatalogRecord record);

    void addRecordButtons(const QList<ConsoleButton>& extra = {});
    void addRecordToolbar(const QList<ToolbarTool>& extra = {});

private:
    CatalogRecord m_record;
};

} // namespace despachos
