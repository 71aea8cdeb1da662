/*
 * Checks the JSON text that RenderStopGroup writes for a named group of planner stops, and the id
 * that PlannerIdOf reads from a planner reply. The rendered text is parsed back with an
 * order-keeping JSON type, so the tests can compare member order, kinds and values. The locale and
 * empty-group tests compare the raw bytes instead. A parameterised suite gives PlannerIdOf reply
 * bodies, from well-formed to broken, each with the id it must yield.
 */
#include "net/StopGroup.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace despachos::test {
namespace {

using Json = nlohmann::ordered_json;

// Throws on text that is not JSON, so a broken render fails the test at the parse rather than at a
// later lookup.
Json parse(const QByteArray& text) {
    return Json::parse(text.constBegin(), text.constEnd());
}

// Member names in stored order: the ordered_json alias keeps insertion order, so this list shows
// the order in which the renderer wrote them.
std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> names;
    for (const auto& member : object.items())
        names.push_back(member.key());
    return names;
}

// One stop with the fields the tests look at. No second time window is given, so the rendered
// defaults for it can be checked.
PlannerStop sampleStop() {
    PlannerStop stop{.identifier = "FA-1001",
                     .latitude = 14.634,
                     .longitude = -90.5069,
                     .address = "5 CALLE 3-20 ZONA 1",
                     .minDispatchDate = "2026-12-13",
                     .maxDispatchDate = "2026-12-13",
                     .windowOneStart = "08:30:00",
                     .windowOneEnd = "16:45:00",
                     .serviceTime = 15,
                     .priority = 2,
                     .dispatchCenter = "CD CENTRAL ZONA 12"};
    // The first item has a whole quantity and a capacity. The second has a fractional quantity and
    // no capacity, which must render as an empty capacities array.
    stop.items = {{.code = "P-10", .description = "AGUA PURA FARDO 12", .quantity = 3, .capacity = 12},
                  {.code = "P-11", .description = "JUGO CAJA", .quantity = 2.5, .capacity = std::nullopt}};
    // The quotes in the name must be escaped for the document to parse.
    stop.contact = {.name = "TIENDA \"LA ESQUINA\"",
                    .identification = "C1",
                    .phone = "2222-3333",
                    .email = "esquina@example.com"};
    return stop;
}

TEST(StopGroupTest, MembersInTheirOrderWithTheirKinds) {
    const Json root = parse(RenderStopGroup({.name = "PLAN DEL LUNES", .stops = {sampleStop()}}));
    EXPECT_EQ(keys(root), (std::vector<std::string>{"name", "stops"}));
    EXPECT_EQ(root["name"], "PLAN DEL LUNES");
    const Json& stop = root["stops"][0];
    EXPECT_EQ(keys(stop),
              (std::vector<std::string>{"identifier", "latitude", "longitude", "address", "min_dispatch_date",
                                        "max_dispatch_date", "window_one_start", "window_one_end",
                                        "window_two_start", "window_two_end", "service_time", "priority",
                                        "dispatch_center", "items", "contact"}));
    EXPECT_EQ(stop["latitude"].get<double>(), 14.634);
    EXPECT_EQ(stop["longitude"].get<double>(), -90.5069);
    // The stop sets no second window, so these are the values the renderer fills in.
    EXPECT_EQ(stop["window_two_start"], "08:00:00");
    EXPECT_EQ(stop["window_two_end"], "17:00:00");
    EXPECT_TRUE(stop["service_time"].is_number_integer());
    EXPECT_EQ(stop["service_time"], 15);
    EXPECT_EQ(stop["priority"], 2);
    const Json& item = stop["items"][0];
    EXPECT_EQ(keys(item),
              (std::vector<std::string>{"code", "description", "quantity", "cost", "capacities"}));
    // The sample gives no cost, and the rendered item holds 0.
    EXPECT_EQ(item["cost"], 0);
    EXPECT_EQ(item["capacities"], Json::array({12}));
    EXPECT_EQ(stop["items"][1]["quantity"].get<double>(), 2.5);
    EXPECT_EQ(stop["items"][1]["capacities"], Json::array());
    EXPECT_EQ(keys(stop["contact"]), (std::vector<std::string>{"name", "identification", "phone", "email"}));
    EXPECT_EQ(stop["contact"]["name"], "TIENDA \"LA ESQUINA\"");
}

TEST(StopGroupTest, WholeNumbersWithoutDecimalsAndAPointWhateverTheLocale) {
    // A default-built QLocale copies the current default, so it can be put back after rendering.
    // Spanish uses a comma as decimal separator, and the output must not pick that up.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    const QByteArray text = RenderStopGroup({.name = "X", .stops = {sampleStop()}});
    // Restored before any check, so the Spanish default does not reach later tests.
    QLocale::setDefault(saved);
    EXPECT_TRUE(text.contains("\"latitude\":14.634,"));
    EXPECT_TRUE(text.contains("\"capacities\":[12]"));
    EXPECT_TRUE(text.contains("\"quantity\":2.5,"));
    EXPECT_TRUE(text.contains("\"quantity\":3,"));
}

// Texts that begin or end with a vertical bar stay whole and the document stays valid JSON.
TEST(StopGroupTest, VerticalBarsInTextsSurvive) {
    PlannerStop stop = sampleStop();
    stop.address = "|BODEGA 3|";
    stop.items[0].description = "|[12]|";
    const Json root = parse(RenderStopGroup({.name = "|PLAN|", .stops = {stop}}));
    EXPECT_EQ(root["name"], "|PLAN|");
    EXPECT_EQ(root["stops"][0]["address"], "|BODEGA 3|");
    EXPECT_EQ(root["stops"][0]["items"][0]["description"], "|[12]|");
}

TEST(StopGroupTest, AnEmptyLoadHasAnEmptyStopsArray) {
    // Compared byte for byte: no blanks between members, and an empty array rather than a missing
    // member.
    EXPECT_EQ(RenderStopGroup({.name = "VACIA", .stops = {}}), QByteArray(R"({"name":"VACIA","stops":[]})"));
}

// One reply body and the id PlannerIdOf must return for it.
struct IdCase {
    const char* body;
    qint64 id;
};

class PlannerIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(PlannerIdTest, ReadsTheIdAsTextThenAsAWholeNumber) {
    EXPECT_EQ(PlannerIdOf(QByteArray(GetParam().body)), GetParam().id);
}

// Ids are read from numbers or from texts. In a text, blanks around the value and commas are
// dropped and leading digits are kept, so " -45 " gives -45 and "4521abc" gives 4521. A number
// 12.75 gives 12. The result is 0 for a missing, null or non-numeric id, for one beyond qint64,
// for a body that is not a JSON object and for broken JSON.
INSTANTIATE_TEST_SUITE_P(
    Replies, PlannerIdTest,
    ::testing::Values(IdCase{R"({"id":88123456})", 88123456}, IdCase{R"({"status":"ok","id":"4521"})", 4521},
                      IdCase{R"({"id":"1,204"})", 1204}, IdCase{R"({"id":0})", 0},
                      IdCase{R"({"id":"abc"})", 0}, IdCase{R"({"id":null})", 0},
                      IdCase{R"({"error":"unauthorized"})", 0}, IdCase{R"([{"id":5}])", 0},
                      IdCase{"<html>502 Bad Gateway</html>", 0}, IdCase{"", 0}, IdCase{R"({"id":77)", 0},
                      // Past 2^53 a double would read 9007199254740992: the user would note a wrong id.
                      IdCase{R"({"id":9007199254740993})", 9007199254740993},
                      IdCase{R"({"id":"9,007,199,254,740,993"})", 9007199254740993},
                      IdCase{R"({"id":9223372036854775807})", 9223372036854775807},
                      IdCase{R"({"id":18446744073709551615})", 0}, IdCase{R"({"id":"1e400"})", 1},
                      IdCase{R"({"id":1e30})", 0}, IdCase{R"({"id":12.75})", 12},
                      IdCase{R"({"id":" -45 "})", -45}, IdCase{R"({"id":"4521abc"})", 4521}));

} // namespace
} // namespace despachos::test
