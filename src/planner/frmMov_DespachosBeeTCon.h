#pragma once

// "Traslado de Rutas a BeeTrack" (menu option "DM4"): the loads of invoices prepared for the
// route planner. From here a load is created (the new-load window), opened to add or remove its
// invoices (the contents window), deleted, or sent to the planner with "Cargar". The list is
// read afresh every time the console takes over, so coming back from a child shows fresh rows.

#include "widgets/AppWindow.h"

class QAction;
class QLabel;
class QTableWidget;
class QToolBar;

namespace despachos {

class frmMov_DespachosBeeTCon : public AppWindow {
    Q_OBJECT

public:
    // The grid's columns; only the first four come from the database, "Estado" tells the loads
    // the planner already has.
    enum Column { ColNumero, ColFecha, ColDescripcion, ColCD, ColClientes, ColFacturas, ColItems, ColEstado };

    explicit frmMov_DespachosBeeTCon(QWidget* parent = nullptr);

    // The program's one load console, created on first use.
    static frmMov_DespachosBeeTCon& instance();

    // The loads, afresh from the database.
    void listar();
    // Makes a load the current row from the next listing on (a load just created, listed when
    // the console takes over again).
    void selectLoad(qint64 idCarga);

protected:
    void onActivated() override;
    bool onClosing() override;

private:
    void nuevo();
    void modificar();
    void eliminar();
    void cargar();
    // The load number of the current row; empty when no load row is current.
    QString selectedLoad() const;

    QToolBar* Toolbar1 = nullptr;
    QTableWidget* vsData = nullptr;
    QLabel* tSql = nullptr;
    // An upload is waiting for the planner: the console stays open until it ends.
    bool m_uploading = false;
    // The load the next listing makes current instead of the one the user was on.
    QString m_loadToSelect;
};

} // namespace despachos
