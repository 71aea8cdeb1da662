#pragma once

// "Verificacion de Vehiculos" (menu option "DM3"): the trips whose vehicle waits for its
// inspection checklist. "Verificar" opens the survey of the selected trip; after a saved survey
// the trip is closed for changes and its dispatch sheet printed (Imprimir).

#include "widgets/Console.h"

#include <optional>

namespace despachos {

class frmMov_VerificacionesCon : public Console {
    Q_OBJECT

public:
    frmMov_VerificacionesCon();

    static frmMov_VerificacionesCon& instance();

    // Marks the trip printed and shows its dispatch sheet, without a question; the console waits,
    // disabled, until the sheet is closed. False when the database refused the mark (its text
    // has been shown) and nothing was printed.
    bool Imprimir(qint64 numero);
    // The trip whose survey has just been saved: printed as soon as the console is back.
    void printWhenBack(qint64 numero) { m_printWhenBack = numero; }

protected:
    void onActivated() override;

private:
    void verificar();

    std::optional<qint64> m_printWhenBack;
};

} // namespace despachos
