#pragma once

// The rule of every console over a list that is filled again: the record the user was on stays
// current when it is still listed.
//
//     const QString kept = selectedKey();
//     ... refill ...
//     SelectKeptRow(lvData->rowCount(), kept, [&](int row) { return lvData->rowText(row); },
//                   [&](int row) { lvData->selectRow(row); });
//
// Console::listar() applies it to every console.

#include <QString>
#include <functional>

namespace despachos {

// Calls `select` with the first of `rowCount` rows whose key is `kept`; nothing happens when
// `kept` is empty or no longer listed. Returns whether a row was selected.
bool SelectKeptRow(int rowCount, const QString& kept, const std::function<QString(int)>& keyOf,
                   const std::function<void(int)>& select);

} // namespace despachos
