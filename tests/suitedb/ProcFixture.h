#pragma once

#include "SuiteDbFixture.h"

#include <string>
#include <vector>

// The demo database with helpers for the business procedures: plain lookups of demo facts,
// refusals, and the dates the windows send.
class ProcFixture : public SuiteDbFixture {
protected:
    struct Invoice {
        std::string serie;
        std::string numero;
    };

    // The first cell of a plain SELECT as text ("" when there is no row).
    std::string first(const std::string& sql);
    std::int64_t count(const std::string& sql);

    // The text of the Error the command raises, or "(no error)".
    std::string refusal(const std::string& text);

    // A day relative to today as the windows send it: "05-Mar-2024".
    static std::string day(int offset = 0);
    static std::string monthStart();

    // A digest of every business table (rows and a hash of their values, one line per table), to
    // show that a refused command wrote nothing.
    std::string businessState();

    // Invoices whose kept Pendiente flag disagrees with the rule itself (should be 0).
    std::int64_t pendingFlagMismatches();

    // Demo facts found by plain queries, so that the tests do not depend on generated numbers.
    std::string openTrip(int centre); // not printed, with invoices
    std::string emptyOpenTrip();      // not printed, without invoices
    std::string roadTrip();           // printed, reception open, with an unsettled invoice
    std::string closedTrip();         // reception closed
    Invoice pendingInvoice(int centre, int skip = 0);
    Invoice invoiceOnTrip(const std::string& trip, const std::string& state = "P");
    Invoice pickupWaiting();
    Invoice pickupCollected();
    std::string unsentLoadWithLines();
    std::string sentLoad();
};

// Column names in upper case, sorted, for comparing without regard to case or order.
std::vector<std::string> upperSorted(const std::vector<std::string>& names);
