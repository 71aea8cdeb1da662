/*
 * Fills a drop-down with the distribution centres and keeps its Tag set to the chosen centre's id
 * on every change, so centre() reads the id from the Tag.
 */
#include "widgets/CentreBox.h"

#include "core/CatalogCalls.h"
#include "widgets/Tag.h"

namespace despachos {

using namespace Qt::StringLiterals;

CentreBox::CentreBox(QWidget* parent) : DropDown(parent) {
    setObjectName(u"idCD"_s);
    // A change of the chosen entry by any means, user or code, rewrites the Tag.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { SetTagId(this, currentId()); });
}

bool CentreBox::fill(ListFill::Blank blank) {
    return FillList(this, {.call = DespachosCDCalls::CentreList(),
                           .shown = u"CentroDespacho"_s,
                           .key = u"idCD"_s,
                           .keys = ListKey::Id,
                           .blank = blank});
}

qint64 CentreBox::centre() const {
    return TagId(this);
}

} // namespace despachos
