#pragma once

// "Consulta": the one searchable pick-list of the program. It is opened for a request (the
// lookup code, how the choice comes back, the caller, the box to fill) as the caller's child;
// it lists the catalogue's rows at once and hands the chosen row back:
//
//     zConsultas::Consultar({LookupCode::Drivers, "TAG", this, Piloto});
//     // after a choice: Tag(Piloto) is the IdPiloto, Piloto->text() the driver's name
//
// Most windows never call it themselves: their LookupBox does. However the dialog closes, the
// caller is enabled and focused again.

#include "lookups/LookupRequest.h"
#include "widgets/AppWindow.h"

#include <QPointer>

class QLabel;
class QLineEdit;

namespace despachos {

class ReportList;

class zConsultas : public AppWindow {
    Q_OBJECT

public:
    explicit zConsultas(QWidget* parent = nullptr);

    // The program's one lookup dialog, created on first use.
    static zConsultas& instance();

    // Opens the dialog for the request, as the caller's child (nothing when the caller is
    // disabled: it already waits for another window).
    static void Consultar(const LookupRequest& request);

    // The request the next opening works for. A caller that shows the dialog by itself, not as
    // its child, waits disabled all the same and is given back on closing.
    void setRequest(const LookupRequest& request) { m_request = request; }

protected:
    void onOpening() override;
    bool onClosing() override;

private:
    // Takes the request over and sets the dialog up for its code; each opening starts afresh.
    void abrir();
    // Lists the rows of the code for the search box's text.
    void buscar();
    // Hands the selected row back and closes; nothing when the list is empty.
    void elegir();
    QString searchCommand() const;
    qint64 callerIdCD() const;

    QLineEdit* Consulta = nullptr;
    ReportList* lvData = nullptr;
    QLabel* Param1 = nullptr;

    LookupRequest m_request;
    // The return mode, upper-cased, as it stood when the dialog opened.
    QString m_returnMode;
    bool m_givesBackCaller = false;
    bool m_searchOnOpen = false;
};

} // namespace despachos
