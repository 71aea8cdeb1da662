#pragma once

// A trip's load against its vehicle's maximum weight, as the dispatch windows show it while a trip
// is built. The weights are those the windows have already read (the trip's header, the open
// trips, the weights of the listed invoices); nothing here asks the database, and nothing here
// refuses a load: the stored procedures decide what a trip takes.
//
//     const VehicleLoad load{MaximumWeight(rows.value(u"MAXIMO"_s)), WeightValue(rows.value(u"Peso"_s))};
//     if (const std::optional<double> share = load.share())
//         bar->setValue(LoadPercent(*share));      // coloured by LoadLevelOf(*share)

#include <QVariant>
#include <optional>

namespace despachos {

// How full a vehicle would be: under 90 % of its maximum, from 90 % up to the maximum, over it.
enum class LoadLevel { Light, Near, Over };

struct VehicleLoad {
    // Kilograms; none when the vehicle has no maximum weight.
    std::optional<double> maximum;
    // Kilograms on the trip.
    double weight = 0.0;

    // The weight as a share of the maximum, in percent; none without a maximum.
    std::optional<double> share() const;
    // The same vehicle with `more` kilograms on it.
    VehicleLoad with(double more) const { return {maximum, weight + more}; }
};

// A weight as the rows give it: a number on the embedded database, a number or a text with a
// point as decimal mark through ODBC (DECIMAL and NUMERIC columns). NULL reads as 0.
double WeightValue(const QVariant& value);
// A vehicle's maximum weight as the rows give it; NULL, 0 or less means the vehicle has none.
std::optional<double> MaximumWeight(const QVariant& value);

LoadLevel LoadLevelOf(double share);
// The share as the whole percent shown, never on the wrong side of a level's edge: a share up to
// 100 is cut down (89.9 shows 89, as light as it is), one over 100 is raised (100.2 shows 101).
int LoadPercent(double share);

} // namespace despachos
