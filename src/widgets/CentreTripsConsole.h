#pragma once

// The base of the consoles over the trips of one distribution centre (preparation, reception):
// a banner, the centre selector " CD:" with a blank first entry (centre 0), and the list of the
// chosen centre's trips, its first column the trip number (each row keeps the number as the
// database gave it, and that is what is handed on). The list is read afresh on every
// take-over and whenever another centre is chosen, and the trip the user was on stays selected.
// Enter or a double click on a trip opens it (openTrip); Esc in the list closes the console.
//
//     class frmMov_RecepcionesCon : public CentreTripsConsole {
//         frmMov_RecepcionesCon() : CentreTripsConsole(nullptr, "frmMov_RecepcionesCon", title,
//                                                      banner, columns) {
//             addButtons(ButtonRow({cModificar, cImprimir}, {cSalida}));
//         }
//         QString tripsCall(qint64 idCD) const override { return DespachosCalls::TripsForReception(idCD); }
//         void openTrip(qint64 numero) override { ... }
//     };

#include "widgets/AppWindow.h"

#include <QList>
#include <QString>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace despachos {

class DropDown;
class ReportList;

class CentreTripsConsole : public AppWindow {
    Q_OBJECT

public:
    // One column of the trip list: its heading, the result column it shows, its width (0: as
    // it comes) and whether the value is a date, shown as "dd-MMM-yyyy".
    struct TripColumn {
        QString heading;
        QString resultColumn;
        int width = 0;
        bool date = false;
    };

    // The trips of the chosen centre (centre 0 while none is chosen), afresh from the database.
    void listar();

protected:
    CentreTripsConsole(QWidget* parent, const QString& name, const QString& title, const QString& banner,
                       QList<TripColumn> columns);

    // The row of the window's buttons, under the list.
    void addButtons(QHBoxLayout* buttons);

    // The selected trip's number; none when the list is empty, nothing is selected or the row
    // came without a whole number.
    std::optional<qint64> selectedTrip() const;

    // The query of a centre's trips.
    virtual QString tripsCall(qint64 idCD) const = 0;
    // Enter or a double click on a trip.
    virtual void openTrip(qint64 numero) = 0;

    void onOpening() override;
    void onActivated() override;

    DropDown* idCD = nullptr;
    ReportList* lvData = nullptr;

private:
    QList<TripColumn> m_columns;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace despachos
