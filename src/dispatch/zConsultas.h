#pragma once

// "Consulta": the one searchable pick-list of the program. A window fills lookupRequest() (the
// lookup code, how the choice comes back, itself, the box to fill) and opens the dialog as its
// child; the dialog lists the catalogue's rows at once and hands the chosen row back:
//
//     LookupRequest& request = lookupRequest();
//     request.Code = 33;
//     request.ReturnMode = "TAG";
//     request.CallerForm = this;
//     request.TargetBox = Piloto;
//     openChild(&zConsultas::instance());
//     // after a choice: Tag(Piloto) is the IdPiloto, Piloto->text() the driver's name
//
// Codes: 27 routes, 32 series of a distribution centre (the caller's Tag holds its IdCD),
// 33 drivers, 34 vehicles. Return modes: "TAG" fills the target box (key in its Tag, name as
// its text); "32" adds the chosen series to the caller's centre in the database. However the
// dialog closes, the caller is enabled and focused again.

#include "platform/AppWindow.h"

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
    QString callerIdCD() const;

    QLineEdit* Consulta = nullptr;
    ReportList* lvData = nullptr;
    QLabel* Param1 = nullptr;

    // The request as it stood when the dialog opened.
    qint16 m_code = 0;
    QString m_returnMode;
    QPointer<AppWindow> m_caller;
    bool m_givesBackCaller = false;
    QPointer<QLineEdit> m_target;
    bool m_searchOnOpen = false;
};

} // namespace despachos
