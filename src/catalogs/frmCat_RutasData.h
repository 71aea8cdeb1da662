#pragma once

// "Informacion General" of a route: creates one or changes the one the console hands over.
// Plain: no key rules, no audit panel, closes after every save.

#include "catalogs/CatalogWindows.h"

class QLineEdit;
class QPlainTextEdit;

namespace despachos {

class frmCat_RutasData : public CatalogData {
    Q_OBJECT

public:
    frmCat_RutasData();
    static frmCat_RutasData& instance();

    // The route to change, handed over by the console.
    void setIdRuta(qint64 idRuta) { m_idRuta = idRuta; }
    std::optional<qint64> idRuta() const { return m_idRuta; }

protected:
    void clearForm() override;
    void loadRecord() override;
    bool validar() override;
    QString saveCommand() override;
    QWidget* firstField() override;

private:
    QLineEdit* Ruta = nullptr;
    QPlainTextEdit* Detalle = nullptr;
    std::optional<qint64> m_idRuta;
};

} // namespace despachos
