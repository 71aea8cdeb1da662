#pragma once

// "Series: [centre]": the invoice series of the centre the console hands over. "Nuevo" adds one
// through the lookup dialog (which reads the centre from the window's Tag), "Eliminar" takes the
// selected one away at once; the grid is reloaded each time the window becomes active.

#include "widgets/Console.h"

#include <optional>

namespace despachos {

class frmCat_CDSeries : public Console {
    Q_OBJECT

public:
    frmCat_CDSeries();
    static frmCat_CDSeries& instance();

    // The centre whose series are shown, and its name for the title.
    void setCentre(qint64 idCD, const QString& name);

    void nuevo();
    void eliminar();

private:
    std::optional<qint64> m_idCD;
};

} // namespace despachos
