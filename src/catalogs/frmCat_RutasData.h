#pragma once

// "Informacion General" of a route: creates one or changes the one the console hands over.
// Plain: no key rules, no audit panel, closes after every save.

#include "catalogs/CatalogEditor.h"

namespace despachos {

class frmCat_RutasData : public CatalogEditor {
    Q_OBJECT

public:
    frmCat_RutasData();
    static frmCat_RutasData& instance();
};

} // namespace despachos
