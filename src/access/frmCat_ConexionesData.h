#pragma once

// "Detalle de Conexion": one connection of the list window, new (mode "N") or changed (mode
// "M"). "Grabar" writes it into the list window's grid; nothing reaches the file from here.

#include "core/ConnectionEntry.h"
#include "widgets/AppWindow.h"

#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace despachos {

class frmCat_Conexiones;

class frmCat_ConexionesData : public AppWindow {
    Q_OBJECT

public:
    explicit frmCat_ConexionesData(QWidget* parent = nullptr);

    // Prepares a new entry numbered `number`, to be added to `list`.
    void Nueva(frmCat_Conexiones* list, int number);
    // Prepares the change of the list's row `row`, showing `entry`.
    void Modificar(frmCat_Conexiones* list, int row, const ConnectionEntry& entry);

    QString mode() const { return m_mode; }

private:
    void grabar();
    void mostrar(const ConnectionEntry& entry);

    QLineEdit* Correlativo = nullptr;
    QLineEdit* Descripcion = nullptr;
    QLineEdit* Servidor = nullptr;
    QLineEdit* WS1 = nullptr;
    QLineEdit* WS2 = nullptr;
    QCheckBox* WebService = nullptr;
    QPushButton* btActualizar = nullptr;
    QPushButton* btRegresar = nullptr;

    QPointer<frmCat_Conexiones> m_list;
    QString m_mode;
    int m_row = -1;
};

} // namespace despachos
