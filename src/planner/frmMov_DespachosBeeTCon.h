#pragma once

// "Traslado de Rutas a BeeTrack" (menu option "DM4"): the loads of invoices prepared for the
// route planner. From here a load is created (the new-load window), opened to add or remove its
// invoices (the contents window), deleted, or sent to the planner with "Cargar". The list is
// read afresh every time the console takes over, so coming back from a child shows fresh rows.

#include "widgets/Console.h"

class QLabel;

namespace despachos {

class frmMov_DespachosBeeTCon : public Console {
    Q_OBJECT

public:
    // The grid's columns; only the first four come from the database, "Estado" tells the loads
    // the planner already has.
    enum Column { ColNumero, ColFecha, ColDescripcion, ColCD, ColClientes, ColFacturas, ColItems, ColEstado };

    frmMov_DespachosBeeTCon();

    // The program's one load console, created on first use.
    static frmMov_DespachosBeeTCon& instance();

    // Makes a load the current row from the next listing on (a load just created, listed when
    // the console takes over again).
    void selectLoad(qint64 idCarga) { selectOnNextListing(QString::number(idCarga)); }

protected:
    bool onClosing() override;

private:
    void nuevo();
    void modificar();
    void eliminar();
    void cargar();

    QLabel* tSql = nullptr;
    // An upload is waiting for the planner: the console stays open until it ends.
    bool m_uploading = false;
};

} // namespace despachos
