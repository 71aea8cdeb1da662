/*
 * Turns row values into kilograms, and a vehicle's load into a percent share, a level and the
 * whole percent shown.
 */
#include "core/VehicleLoad.h"

#include "core/Routines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace despachos {

std::optional<double> VehicleLoad::share() const {
    if (!maximum)
        return std::nullopt;
    return weight / *maximum * 100.0;
}

double WeightValue(const QVariant& value) {
    return ToNumber(value);
}

std::optional<double> MaximumWeight(const QVariant& value) {
    const double maximum = ToNumber(value);
    if (maximum <= 0.0)
        return std::nullopt;
    return maximum;
}

LoadLevel LoadLevelOf(double share) {
    if (share > 100.0)
        return LoadLevel::Over;
    return share >= 90.0 ? LoadLevel::Near : LoadLevel::Light;
}

int LoadPercent(double share) {
    // Example: 100.0 is floored to 100 (Near), 100.0001 is raised to 101 (Over); the clamp keeps a
    // negative share at 0 and a share beyond int's range at its largest value.
    const double percent = share > 100.0 ? std::ceil(share) : std::floor(share);
    constexpr double largest = std::numeric_limits<int>::max();
    return int(std::clamp(percent, 0.0, largest));
}

} // namespace despachos
