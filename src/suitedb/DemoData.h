#pragma once

namespace suitedb {

class Connection;

// The demo company every fresh suite database starts with. scale multiplies customers, invoices
// and trips for load tests (1 = the plain demo); the company, users and menu do not grow. The
// business itself (centres, catalogues, invoices, trips ...) is DemoBusiness.
class DemoData {
public:
    static void seed(Connection& connection, int scale);
    // Lets the demo users log in with their well-known passwords without the hashing rounds
    // (Password::knownToAll); once per process, by every open and create.
    static void declarePublicPasswords();

private:
    static void seedCompany(Connection& connection);
    static void seedUsuarios(Connection& connection);
    static void seedMenu(Connection& connection);
};

} // namespace suitedb
