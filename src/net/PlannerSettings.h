#pragma once

// Where the route planner is and how to reach it: the `[PLANNER]` section of the settings file
// (keys URL, AUTHORIZATION, CAFILE, TIMEOUT), each overridden by its environment variable
// (DESPACHOS_PLANNER_URL, DESPACHOS_PLANNER_AUTH, DESPACHOS_PLANNER_CAFILE,
// DESPACHOS_PLANNER_TIMEOUT). Read afresh for every upload:
//
//     const PlannerSettings settings = PlannerSettings::Load(SettingsFilePathFor(folder));
//     if (const QString problem = settings.problem(); !problem.isEmpty())
//         return ShowError(problem);
//
// The credential is kept only here and in the request header: it is never written to a log, a
// message or the SQL trace.

#include <QString>
#include <QUrl>

namespace despachos {

struct PlannerSettings {
    static constexpr int DefaultTimeoutSeconds = 30;

    // The planner API's address; the stop groups are posted below it.
    QString url;
    // The whole value of the Authorization header ("Basic ...").
    QString authorization;
    // PEM file of certificates trusted beside the system's (a private or test planner).
    QString caFile;
    // How long the whole exchange with the planner may last before the upload gives up.
    int timeoutSeconds = DefaultTimeoutSeconds;

    static PlannerSettings Load(const QString& settingsFile);

    // Why nothing can be posted with these settings (the user's message); empty when they serve.
    QString problem() const;
    // The stop-group resource: the address with "/v1/stop_groups" added.
    QUrl stopGroupsUrl() const;
};

} // namespace despachos
