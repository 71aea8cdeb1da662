/*
 * Tests FillList and the DropDown it fills, the blank-entry kinds, errors, choosing by key, stored
 * values, accessible names, typing, id keys, and the Tag property helpers. CannedBackend is
 * installed through db().setBackend in each fixture's SetUp and removed in TearDown. It records
 * every command text and counts live connections, so a test can check the exact call made and that
 * no connection is left open. ScopedScriptedUi collects the messages a failed fill reports, for
 * comparison with the backend's error text.
 */
#include "widgets/DropDown.h"

#include "ScriptedUi.h"
#include "core/DbGateway.h"
#include "widgets/Tag.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

namespace despachos::test {
namespace {

// Answers every command with the same rows and remembers what it was sent.
class CannedBackend : public DbBackend {
public:
    QStringList columns{QStringLiteral("idCD"), QStringLiteral("CentroDespacho")};
    QList<QVariantList> rows{
        {1, QStringLiteral("Central; Zona 12")}, {2, QStringLiteral("Norte")}, {7, QVariant()}};
    bool openFails = false;
    bool queryFails = false;
    QStringList commands;
    // The Connection constructor raises this and its destructor lowers it, so zero after a fill
    // means every connection opened was released.
    int openConnections = 0;

    // Writes through error with no null check, so callers must pass one; when openFails is set, no
    // connection is made.
    std::unique_ptr<DbConnection> connect(const ConnectionOptions&, QString* error) override {
        if (openFails) {
            *error = QStringLiteral("[DBNETLIB]SQL Server does not exist or access denied.");
            return nullptr;
        }
        return std::make_unique<Connection>(this);
    }

private:
    class Connection : public DbConnection {
    public:
        explicit Connection(CannedBackend* backend) : m_backend(backend) { ++m_backend->openConnections; }
        ~Connection() override { --m_backend->openConnections; }
        // Records the command before checking queryFails, so a failed query still shows up in
        // commands; on failure it returns an empty RowSet.
        RowSet execute(const QString& text, QString* error) override {
            m_backend->commands.append(text);
            if (m_backend->queryFails) {
                *error = QStringLiteral("Could not find stored procedure 'nuvGetDespachosCD'.");
                return RowSet();
            }
            return RowSet(m_backend->columns, m_backend->rows);
        }

    private:
        // Not owned; the backend must outlive every connection, since the destructor writes to its
        // counter.
        CannedBackend* m_backend;
    };
};

// The exact text a fill must send, compared against backend.commands.
const QString Command = QStringLiteral("nuvGetDespachosCD @Opcion='05'");

class FillListTest : public ::testing::Test {
protected:
    // Primes the list with an old entry "Viejo", key 9, current and tagged, so each test can see
    // what a fill clears.
    void SetUp() override {
        db().setBackend(&backend);
        // A list that was filled and chosen before.
        list.addEntry(QStringLiteral("Viejo"), QStringLiteral("9"));
        list.setCurrentIndex(0);
        SetTag(&list, QStringLiteral("9"));
    }
    // Detaches the backend before this fixture's backend member is destroyed.
    void TearDown() override { db().setBackend(nullptr); }

    bool fill(ListFill::Blank blank) {
        return FillList(&list, {.call = Command,
                                .shown = QStringLiteral("CentroDespacho"),
                                .key = QStringLiteral("idCD"),
                                .blank = blank,
                                .blankText = QStringLiteral("(Todos)")});
    }

    ScopedScriptedUi ui;
    CannedBackend backend;
    DropDown list;
};

// The fill drops the old entry, leaves nothing current and empties the Tag; it sends one command
// and closes its connection.
TEST_F(FillListTest, OneEntryPerRowInOrderWithTheKeyHidden) {
    ASSERT_TRUE(fill(ListFill::Blank::None));
    EXPECT_EQ(backend.commands, QStringList{Command});
    EXPECT_EQ(backend.openConnections, 0);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.itemText(0), QStringLiteral("Central; Zona 12"));
    EXPECT_EQ(list.key(0), QStringLiteral("1"));
    EXPECT_EQ(list.itemText(1), QStringLiteral("Norte"));
    EXPECT_EQ(list.key(1), QStringLiteral("2"));
    EXPECT_EQ(list.itemText(2), QString());
    EXPECT_EQ(list.key(2), QStringLiteral("7"));
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_TRUE(list.currentText().isEmpty());
    EXPECT_TRUE(list.currentKey().isEmpty());
    EXPECT_TRUE(Tag(&list).isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
}

struct BlankCase {
    ListFill::Blank kind;
    QString key;
};

class FillListBlankTest : public FillListTest, public ::testing::WithParamInterface<BlankCase> {};

// The blank entry comes ahead of the three rows, giving four entries, keyed "0" for ZeroId and
// empty for NoKey.
TEST_P(FillListBlankTest, BlankEntryComesFirst) {
    ASSERT_TRUE(fill(GetParam().kind));
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.itemText(0), QStringLiteral("(Todos)"));
    EXPECT_EQ(list.key(0), GetParam().key);
    EXPECT_EQ(list.key(1), QStringLiteral("1"));
    EXPECT_EQ(list.currentIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FillListBlankTest,
                         ::testing::Values(BlankCase{ListFill::Blank::ZeroId, QStringLiteral("0")},
                                           BlankCase{ListFill::Blank::NoKey, QString()}));

// Filling emits no currentIndexChanged, so handlers bound to a choice do not run.
TEST_F(FillListTest, FillingIsNotAChoice) {
    QSignalSpy changed(&list, &QComboBox::currentIndexChanged);
    ASSERT_TRUE(fill(ListFill::Blank::ZeroId));
    EXPECT_EQ(changed.count(), 0);
}

// The blank entry is added before the open is tried, so it alone remains; the driver's error text
// is reported as it came.
TEST_F(FillListTest, FailedOpenLeavesTheBlankEntry) {
    backend.openFails = true;
    EXPECT_FALSE(fill(ListFill::Blank::ZeroId));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.key(0), QStringLiteral("0"));
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_TRUE(Tag(&list).isEmpty());
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("[DBNETLIB]SQL Server does not exist or access denied.")});
}

// With Blank::None and a failed query, no entries are left, and the connection opened for the
// query is closed again.
TEST_F(FillListTest, FailedQueryLeavesTheListEmptyAndClosed) {
    backend.queryFails = true;
    EXPECT_FALSE(fill(ListFill::Blank::None));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(backend.openConnections, 0);
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("Could not find stored procedure 'nuvGetDespachosCD'.")});
}

// addEntry returns the new index; the first text of a list is shown and the rest are kept as
// hidden columns.
TEST(DropDown, EntriesKeepHiddenColumns) {
    DropDown list;
    // The login list: six texts per connection, only the name shown.
    const QStringList central{QStringLiteral("Central"),     QStringLiteral("SRV01"),
                              QStringLiteral("BrevaliaOne"), QStringLiteral("ws1"),
                              QStringLiteral("ws2"),         QStringLiteral("1")};
    EXPECT_EQ(list.addEntry(central), 0);
    EXPECT_EQ(list.addEntry(QStringLiteral("Pruebas"), QStringLiteral("SRV02")), 1);
    EXPECT_EQ(list.itemText(0), QStringLiteral("Central"));
    EXPECT_EQ(list.column(0, 5), QStringLiteral("1"));
    EXPECT_EQ(list.column(0, 1), QStringLiteral("SRV01"));
    EXPECT_EQ(list.key(1), QStringLiteral("SRV02"));
    // A column past an entry's texts, a row past the end, and index -1 all give empty text.
    EXPECT_TRUE(list.column(1, 5).isEmpty());
    EXPECT_TRUE(list.column(2, 0).isEmpty());
    EXPECT_TRUE(list.key(-1).isEmpty());
}

TEST(DropDown, ChoosingByKey) {
    DropDown list;
    list.addEntry(QString(), QStringLiteral("0"));
    list.addEntry(QStringLiteral("Norte"), QStringLiteral("2"));
    EXPECT_TRUE(list.setCurrentKey(QStringLiteral("2")));
    EXPECT_EQ(list.currentText(), QStringLiteral("Norte"));
    EXPECT_EQ(list.currentKey(), QStringLiteral("2"));
    // An unknown key fails and leaves nothing current rather than keeping the earlier choice.
    EXPECT_FALSE(list.setCurrentKey(QStringLiteral("5")));
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_TRUE(list.currentKey().isEmpty());
}

// A stored value is shown whether the list offers it or not: the entry it has, or one of its own
// reading as the record gives it (its key when the record gives no text), once, and gone with
// the next fill.
struct StoredCase {
    QString key;
    QString text;
    QString shown;
    int count;
};

class DropDownStored : public FillListTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(DropDownStored, IsShownAsItIsStored) {
    const StoredCase c = GetParam();
    ASSERT_TRUE(fill(ListFill::Blank::NoKey));
    // Showing the same value twice must not add a second entry of its own, so the count is checked
    // on both passes.
    for (int again = 0; again < 2; ++again) {
        list.showStored(c.key, c.text);
        EXPECT_EQ(list.currentText(), c.shown);
        EXPECT_EQ(list.currentKey(), c.key);
        EXPECT_EQ(list.count(), c.count);
    }
    // A fresh fill drops the entry showStored added, back to the blank plus three rows.
    ASSERT_TRUE(fill(ListFill::Blank::NoKey));
    EXPECT_EQ(list.count(), 4);
}

INSTANTIATE_TEST_SUITE_P(Values, DropDownStored,
                         ::testing::Values(StoredCase{"2", "2-OTRO TEXTO", "Norte", 4},
                                           StoredCase{"", "", "(Todos)", 4},
                                           StoredCase{"RV9", "RV9-RECIBOS VIEJOS", "RV9-RECIBOS VIEJOS", 5},
                                           StoredCase{"RV9", " ", "RV9", 5}));

// A blank entry that shows nothing is heard by a name: every centre for the id 0, nothing chosen
// for no key; the drop-down's value, while it is chosen, is that name.
TEST_F(FillListTest, ABlankEntryWithoutTextIsHeardByAName) {
    // Each pass uses a fresh drop-down with no blankText, so the blank entry shows nothing and
    // only its accessible name tells it apart.
    for (const auto& [blank, name] : {std::pair{ListFill::Blank::ZeroId, QStringLiteral("Todos")},
                                      std::pair{ListFill::Blank::NoKey, QStringLiteral("Sin elegir")}}) {
        DropDown centres;
        ASSERT_TRUE(FillList(&centres, {.call = Command,
                                        .shown = QStringLiteral("CentroDespacho"),
                                        .key = QStringLiteral("idCD"),
                                        .blank = blank}));
        centres.setCurrentIndex(0);
        EXPECT_TRUE(centres.currentText().isEmpty());
        QAccessibleInterface* entries = QAccessible::queryAccessibleInterface(centres.view());
        ASSERT_NE(entries, nullptr);
        ASSERT_GT(entries->childCount(), 0);
        EXPECT_EQ(entries->child(0)->text(QAccessible::Name), name);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&centres)->text(QAccessible::Value), name);
    }
    // One with a text of its own is heard by it.
    ASSERT_TRUE(fill(ListFill::Blank::ZeroId));
    list.setCurrentIndex(0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&list)->text(QAccessible::Value),
              QStringLiteral("(Todos)"));
}

TEST(DropDown, TypingChoosesAnEntry) {
    DropDown list;
    list.addEntry(QStringLiteral("Central"), QStringLiteral("1"));
    list.addEntry(QStringLiteral("Norte"), QStringLiteral("2"));
    list.addEntry(QStringLiteral("Sur"), QStringLiteral("3"));
    QSignalSpy activated(&list, &QComboBox::activated);
    // Typing "n" picks Norte and emits activated once; Down then moves on to Sur.
    QTest::keyClicks(&list, QStringLiteral("n"));
    EXPECT_EQ(list.currentKey(), QStringLiteral("2"));
    EXPECT_EQ(activated.count(), 1);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentKey(), QStringLiteral("3"));
}

// A list of ids keeps each as its whole number, whatever form the driver gives it in (a decimal
// column read as a real or as text); a key that is no whole number stays as it came.
TEST_F(FillListTest, IdKeysAreKeptAsTheirWholeNumbers) {
    // The id 7.0 comes as a real and 12 as text, and both become whole-number keys; "1.5" keeps
    // its text but carries no id.
    backend.rows = {{7.0, QStringLiteral("Real")},
                    {QStringLiteral("12"), QStringLiteral("Texto")},
                    {QStringLiteral("1.5"), QStringLiteral("Partido")}};
    ASSERT_TRUE(FillList(&list, {.call = Command,
                                 .shown = QStringLiteral("CentroDespacho"),
                                 .key = QStringLiteral("idCD"),
                                 .keys = ListKey::Id}));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.key(0), QStringLiteral("7"));
    EXPECT_EQ(list.id(0), 7);
    EXPECT_EQ(list.id(1), 12);
    EXPECT_EQ(list.key(2), QStringLiteral("1.5"));
    EXPECT_EQ(list.id(2), std::nullopt);
    // Nothing is current after a fill, so there is no current id.
    EXPECT_EQ(list.currentId(), std::nullopt);
}

TEST(TagProperty, AnIdIsKeptAsANumberAndReadAsText) {
    DropDown list;
    // SetTagId stores a LongLong that Tag reads back as text; nullopt clears it.
    SetTagId(&list, 4);
    EXPECT_EQ(list.property("Tag").typeId(), QMetaType::LongLong);
    EXPECT_EQ(Tag(&list), QStringLiteral("4"));
    EXPECT_EQ(TagId(&list), 4);
    SetTagId(&list, std::nullopt);
    EXPECT_TRUE(Tag(&list).isEmpty());
    EXPECT_EQ(TagId(&list), 0);
    // A text that is no whole number carries no id.
    SetTag(&list, QStringLiteral("12abc"));
    EXPECT_EQ(TagId(&list), 0);
    EXPECT_EQ(TagId(nullptr), 0);
}

TEST(TagProperty, EmptyTagCountsZero) {
    DropDown list;
    EXPECT_TRUE(Tag(&list).isEmpty());
    EXPECT_EQ(TagId(&list), 0);
    // SetTag stores the text under the "Tag" property, and TagId parses it.
    SetTag(&list, QStringLiteral("12"));
    EXPECT_EQ(Tag(&list), QStringLiteral("12"));
    EXPECT_EQ(list.property("Tag").toString(), QStringLiteral("12"));
    EXPECT_EQ(TagId(&list), 12);
    EXPECT_TRUE(Tag(nullptr).isEmpty());
}

} // namespace
} // namespace despachos::test
