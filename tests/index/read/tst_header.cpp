// Finding an index's header: the names each column is known by, a column named by the user,
// title rows above the header, and what a missing column's error says.
#include "Header.h"

#include <QtTest>

#include <vector>

using namespace instrumentindex;

// Lets a Qt Test column hold the optional role. It has to stand at global scope and before
// names_data(), the first to use the type.
Q_DECLARE_METATYPE(std::optional<Role>)

class TestHeader : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void headerUnderTitleRows();
    void chosenColumnStandsForItsRole();
    void columnChoices_data();
    void columnChoices();
    void missingColumnListsTheNamesAsRead();
    void roleNamedTwice();
};

// The rows fix how a name is compared: case, blanks, points, underscores, hyphens and a trailing
// colon do not count, and one trailing bracket is dropped. "Min. Exciting Current [mA]" and "Min.
// Exciting Current:" thus name the same role. The rest must match as a whole, so "Tags" is not
// "tag".
void TestHeader::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<Role>>("role");
    const std::optional<Role> none;
    struct Case {
        const char* name;
        std::optional<Role> role;
    };
    const Case cases[] = {
        {"tag", Role::Tag},
        {"Tag No.", Role::Tag},
        {"Tag number", Role::Tag},
        {" TAG ", Role::Tag},
        {"ui", Role::Ui},
        {"Ui:", Role::Ui},
        {"Ui [V]", Role::Ui},
        {"UI (V)", Role::Ui},
        {"Ii [mA]", Role::Ii},
        {"Pi: [mW]", Role::Pi},
        {"coil", Role::Coil},
        {"Coil Resistance:", Role::Coil},
        {"Coil Resistance [Ohm]", Role::Coil},
        {"coil_resistance", Role::Coil},
        {"Cable Resistance:", Role::Cable},
        {"cable", Role::Cable},
        {"min_current", Role::MinCurrent},
        {"Min. Exciting Current:", Role::MinCurrent},
        {"Min. Exciting Current [mA]", Role::MinCurrent},
        {"MIN-CURRENT", Role::MinCurrent},
        {"Description", none},
        {"Tags", none},
        {"u i", Role::Ui},          // blanks do not count
        {"[V]", none},              // a unit alone names nothing
        {"Coil [Ohm] [Ohm]", none}, // only one trailing unit is left out
        {"Pi (max)", Role::Pi},     // a trailing bracket counts as a unit
        {"Ui\xC2\xA0[V]", none},    // a no-break space is a character of the name
        {"", none},
    };
    // The spelling is also the row's title, so a failure shows which name it was. It goes through
    // fromUtf8 because one name holds a no-break space of two bytes.
    for (const Case& c : cases)
        QTest::newRow(c.name) << QString::fromUtf8(c.name) << c.role;
}

void TestHeader::names()
{
    QFETCH(QString, name);
    QFETCH(std::optional<Role>, role);
    QCOMPARE(recognisedRole(name.toStdString()), role);
}

void TestHeader::headerUnderTitleRows()
{
    const std::vector<std::vector<std::string_view>> rows = {
        {"Instrument index, unit 300"},
        {"Rev. C"},
        {"", "", ""},
        {"Tag No.", "Description", "Ui [V]", "Ii [mA]", "Pi [mW]", "Coil Resistance [Ohm]",
         "Cable Resistance [Ohm]", "Min. Exciting Current [mA]"},
    };
    // The search is fed row by row, as the index is read, and offer() returns true on the row that
    // is the header. "found" holds the row number from 1, so that 0 can mean not found yet and
    // keep the loop going.
    HeaderSearch search;
    std::size_t found = 0;
    for (std::size_t r = 0; r < rows.size() && !found; ++r)
        if (search.offer(rows[r], "line " + std::to_string(r + 1)))
            found = r + 1;
    QCOMPARE(found, std::size_t{4});
    // Places are indexed by role and hold column numbers from 0. Column 1, "Description", names no
    // role, so the places jump from 0 to 2.
    QCOMPARE(search.places(), (ColumnPlaces{0, 2, 3, 4, 5, 6, 7}));
    // Rows turned down before the header leave no failure behind.
    QVERIFY(search.failure().empty());
}

void TestHeader::chosenColumnStandsForItsRole()
{
    // The header has a column "coil" that is not the one to read: the user names the other.
    const std::vector<std::string_view> names = {"tag",  "ui",           "ii",    "pi",
                                                 "coil", "R coil [Ohm]", "cable", "min_current"};
    // The chosen name is compared as loosely as the known ones: "r coil" finds "R coil [Ohm]" in
    // column 5. The column "coil" then no longer stands for the role, so the two do not clash as a
    // role named twice.
    const std::vector<ColumnChoice> choices = {{Role::Coil, "r coil"}};
    const HeaderMatch match = matchHeader(names, choices);
    QVERIFY(match.complete());
    QCOMPARE(match.places()[static_cast<std::size_t>(Role::Coil)], std::size_t{5});
    // Without the choice, "coil" is the coil.
    QCOMPARE(matchHeader(names).places()[static_cast<std::size_t>(Role::Coil)], std::size_t{4});
}

void TestHeader::columnChoices_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("problem"); // empty: accepted
    QTest::newRow("accepted") << QByteArray("tag=Loop") << QByteArray();
    QTest::newRow("blanks around the role") << QByteArray(" min_current =I min") << QByteArray();
    // The message lists nine roles, yet the headers accepted in these tests name only the first
    // seven: gas_group and configuration may be absent without making a header incomplete.
    QTest::newRow("no equals") << QByteArray("tag")
                               << QByteArray("\"tag\" is not ROLE=NAME (roles: tag, ui, ii, pi, "
                                             "coil, cable, min_current, gas_group, configuration)");
    QTest::newRow("unknown role") << QByteArray("volt=U")
                                  << QByteArray(
                                         "\"volt\" is not a column role (roles: tag, ui, ii, pi, "
                                         "coil, cable, min_current, gas_group, configuration)");
    // A blank and a colon do not count in a name, so nothing is left of this one to look for.
    QTest::newRow("no name") << QByteArray("ui= :")
                             << QByteArray("the column named for ui has no name");
}

void TestHeader::columnChoices()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, problem);
    // The result is either the choice or the text of the problem, never both.
    const auto parsed = parseColumnChoice(text.toStdString());
    if (problem.isEmpty()) {
        QVERIFY(std::holds_alternative<ColumnChoice>(parsed));
    } else {
        QVERIFY(std::holds_alternative<std::string>(parsed));
        QCOMPARE(QByteArray::fromStdString(std::get<std::string>(parsed)), problem);
    }
}

void TestHeader::missingColumnListsTheNamesAsRead()
{
    HeaderSearch search;
    const std::vector<std::string_view> title = {"Instrument index"};
    const std::vector<std::string_view> header = {
        "Tag No.", "Ui [V]", "Ii [mA]", "Pi [mW]", "Coil [Ω]", "Leitung [Ohm]", "Min. Strom"};
    // The second row names five roles (tag, ui, ii, pi, coil) and the title rows none, so it stays
    // the closest even though another row follows it. The label given to offer() is what the
    // message quotes as the place.
    QVERIFY(!search.offer(title, "line 1"));
    QVERIFY(!search.offer(header, "line 2"));
    QVERIFY(!search.offer(title, "line 3"));
    QCOMPARE(QString::fromStdString(search.failure()),
             QString::fromUtf8("no header: no row names every column; the closest, line 2, lacks "
                               "cable, min_current (names as read: \"Tag No.\", \"Ui [V]\", "
                               "\"Ii [mA]\", \"Pi [mW]\", \"Coil [Ω]\", \"Leitung [Ohm]\", "
                               "\"Min. Strom\")"));

    // A row of empty or blank cells does not count as a row that could be closest, so the message
    // speaks of an index without rows.
    HeaderSearch empty;
    QVERIFY(!empty.offer(std::vector<std::string_view>{"", " "}, "line 1"));
    QVERIFY(empty.failure().starts_with("no header: the index holds no row"));
}

void TestHeader::roleNamedTwice()
{
    // "tag" and "Tag No." both name the tag. All seven roles are present, but the row is refused,
    // since picking one of the two columns would be a guess.
    HeaderSearch search;
    const std::vector<std::string_view> header = {"tag", "Tag No.", "ui",    "ii",
                                                  "pi",  "coil",    "cable", "min_current"};
    QVERIFY(!search.offer(header, "line 1"));
    QVERIFY(search.failure().starts_with("line 1: two columns name tag"));
}

QTEST_APPLESS_MAIN(TestHeader)
#include "tst_header.moc"
