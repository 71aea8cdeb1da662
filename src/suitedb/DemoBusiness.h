#pragma once

namespace suitedb {

class Connection;

// The demo company's day-to-day business: distribution centres and their invoice series,
// drivers, vehicles, routes, return reasons, the vehicle checklist, customers and products,
// invoices of the last weeks and trips in every state of their life, customer pickups and
// planner loads. Dates are laid around the day the database is created, so that every list and
// report has rows for today and for the current month.
//
// scale multiplies customers, invoices, trips, pickups and loads (about 1,450 invoices each);
// the catalogues stay the same. The data is the same for a given scale on any day, only the
// dates move.
class DemoBusiness {
public:
    static void seed(Connection& connection, int scale);
};

} // namespace suitedb
