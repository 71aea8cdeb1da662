#pragma once

// "Empresas": the list of the connections kept in the settings file, edited in memory from the
// login window (add, change, delete, reorder) and written back once, when the window closes,
// and only after a change: to the file it was read from, or to the user's own file when that one
// cannot be written. The window shows which file it edits.

#include "core/ConnectionEntry.h"
#include "widgets/Console.h"

#include <QPointer>

class QLabel;

namespace despachos {

class frmCat_ConexionesData;

class frmCat_Conexiones : public Console {
    Q_OBJECT

public:
    // Columns of vsData.
    enum Column { Marker, Number, Name, Server, Ws1, Ws2, WebService, ColumnCount };

    frmCat_Conexiones();

    // The program's one connection list, created on first use.
    static frmCat_Conexiones& instance();

    // Rows of the grid below its header, and their contents as entries (number = position).
    int entryCount() const;
    ConnectionEntry entryAt(int row) const;

    // What the detail window saves: a new row at the end, or the texts and tick of an existing
    // row (its number stays). Both size the columns and mark the list changed.
    void AgregarFila(const ConnectionEntry& entry);
    void ModificarFila(int row, const ConnectionEntry& entry);

    bool changed() const { return m_changed; }

protected:
    void onOpening() override;
    bool onClosing() override;

private:
    void cargar();
    // The settings file the list was read from (or last written to), under the grid.
    void mostrarArchivo();
    void nueva();
    void modificar();
    void eliminar();
    void mover(int step);
    void escribirFila(int row, const ConnectionEntry& entry);
    void renumerar();
    void marcarFilaActual();
    void ajustarColumnas();
    frmCat_ConexionesData* detalle();

    QLabel* lArchivo = nullptr;
    QPointer<frmCat_ConexionesData> m_detail;
    bool m_changed = false;
};

} // namespace despachos
