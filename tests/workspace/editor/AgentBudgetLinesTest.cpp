/*
 * Checks that AgentBudgetLines turns budgets into pipe-separated text and back. Budgets are
 * written one per line as name, unit and four amounts. Reading accepts some layout slack but
 * refuses the whole text if any single line is bad. unreadAmount gives a locale-aware message only
 * when the fault is an amount that does not read as a number. Round trips are checked across
 * several locales, and every reading hands out new ids.
 */
#include "workspace/editor/AgentBudgetLines.h"

#include "support/TestEnvironment.h"
#include "workspace/editor/BudgetTestData.h"

#include <gtest/gtest.h>

#include <limits>

namespace tallyvane {
namespace {

using test::budget;

// Everything but the id, which every reading makes anew.
void expectSameBudgets(const std::vector<AgentBudget> &actual, const std::vector<AgentBudget> &expected)
{
    // Stops here on a length mismatch, so the loop below never indexes past the end of either
    // vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t index = 0; index < actual.size(); ++index) {
        // Takes the id from the actual budget into a copy of the expected one, so the comparison
        // covers every other field even though each parse creates new ids.
        AgentBudget withID = expected[index];
        withID.id = actual[index].id;
        EXPECT_EQ(actual[index], withID) << index;
    }
}

TEST(AgentBudgetLines, WritesOneLinePerBudget)
{
    // No budgets gives empty text. Amounts are written with at least one decimal place ("1200.0"),
    // absent amounts become empty fields, and lines are joined by "\n" with no trailing break.
    EXPECT_EQ(AgentBudgetLines::format({}), QString());
    EXPECT_EQ(AgentBudgetLines::format({ budget(u"Docs agent"_qs, UsageUnit::tokens, 1200, 5000, 8000, 20000),
                  budget(u"Relay"_qs, UsageUnit::dollars, std::nullopt, std::nullopt, std::nullopt, std::nullopt) }),
        u"Docs agent|tokens|1200.0|5000.0|8000.0|20000.0\nRelay|dollars||||"_qs);
}

TEST(AgentBudgetLines, ReadsBackWhatItWrites)
{
    // The two "Nova" budgets show that a repeated name with a different unit is kept as a separate
    // budget, and 1e16 and 0.1 test that values survive the trip through text.
    const std::vector<AgentBudget> budgets { budget(u"Docs agent"_qs, UsageUnit::tokens, 1200, 5000, 8000, 20000),
        budget(u"Nova"_qs, UsageUnit::dollars, 0.1, 1e16, std::nullopt, 42.25),
        budget(u"Nova"_qs, UsageUnit::items, std::nullopt, std::nullopt, std::nullopt, std::nullopt) };
    const auto read = AgentBudgetLines::parse(AgentBudgetLines::format(budgets));
    ASSERT_TRUE(read);
    expectSameBudgets(*read, budgets);
}

// name only labels failure messages, since the instantiated tests are named by their index.
struct AcceptedCase {
    const char *name;
    QString text;
    std::vector<AgentBudget> expected;
};

class AgentBudgetLinesAccepted : public ::testing::TestWithParam<AcceptedCase> { };

TEST_P(AgentBudgetLinesAccepted, ReadsTheBudgets)
{
    const auto read = AgentBudgetLines::parse(GetParam().text);
    ASSERT_TRUE(read) << GetParam().name;
    expectSameBudgets(*read, GetParam().expected);
}

const AgentBudget kDocs = budget(u"Docs agent"_qs, UsageUnit::tokens, 1200, 5000, 8000, 20000);
const AgentBudget kBare
    = budget(u"Atlas"_qs, UsageUnit::messages, std::nullopt, std::nullopt, std::nullopt, std::nullopt);

// Blank lines are skipped. Fields are trimmed, including no-break spaces. Lone "\r", U+2028 and
// U+0085 all end a line. "-0" reads as zero. Exponents and "1,500" as thousands grouping are
// accepted in the default test locale.
INSTANTIATE_TEST_SUITE_P(Texts, AgentBudgetLinesAccepted,
    ::testing::Values(AcceptedCase { "empty", u""_qs, {} }, AcceptedCase { "blank lines", u"  \n\t\n \r\n"_qs, {} },
        AcceptedCase { "one line", u"Docs agent|tokens|1200|5000|8000|20000"_qs, { kDocs } },
        AcceptedCase { "spaces around", u"   Docs agent | tokens |1200 | 5000|8000 |  20000  "_qs, { kDocs } },
        AcceptedCase { "no numbers", u"Atlas|messages||||"_qs, { kBare } },
        AcceptedCase { "no-break spaces are trimmed", u"Atlas|messages|\u00A0|||"_qs, { kBare } },
        AcceptedCase {
            "carriage returns", u"Atlas|messages||||\r\rDocs agent|tokens|1200|5000|8000|20000"_qs, { kBare, kDocs } },
        AcceptedCase { "other breaks", u"Atlas|messages||||\u2028Docs agent|tokens|1200|5000|8000|20000\u0085"_qs,
            { kBare, kDocs } },
        AcceptedCase { "negative zero", u"Atlas|messages|-0|||"_qs,
            { budget(u"Atlas"_qs, UsageUnit::messages, 0.0, std::nullopt, std::nullopt, std::nullopt) } },
        AcceptedCase { "exponent and grouping", u"Atlas|credits|1e3|1,500||"_qs,
            { budget(u"Atlas"_qs, UsageUnit::credits, 1000.0, 1500.0, std::nullopt, std::nullopt) } }),
    [](const auto &info) { return std::to_string(info.index); });

// Each bad line is put after a good first line, which checks that one bad line refuses the whole
// text rather than only that line.
class AgentBudgetLinesRejected : public ::testing::TestWithParam<QString> { };

TEST_P(AgentBudgetLinesRejected, RefusesTheWholeText)
{
    EXPECT_EQ(AgentBudgetLines::parse(u"Docs agent|tokens|1200|5000|8000|20000\n"_qs + GetParam()), std::nullopt)
        << GetParam().toStdString();
}

// Refused lines: too few or too many fields, an unknown or wrongly cased unit, a blank name, a
// negative amount, inf, nan, an overflowing 1e400, a lone name, "1,5", a word, and a bare "0x".
INSTANTIATE_TEST_SUITE_P(Lines, AgentBudgetLinesRejected,
    ::testing::Values(u"Atlas|messages|||"_qs, u"Atlas|messages|||||"_qs, u"Atlas|USD||||"_qs, u"Atlas|Messages||||"_qs,
        u"   |messages||||"_qs, u"Atlas|messages|-1|||"_qs, u"Atlas|messages||inf||"_qs, u"Atlas|messages|||nan|"_qs,
        u"Atlas|messages||||1e400"_qs, u"Atlas"_qs, u"Atlas|messages|1,5|||"_qs, u"Atlas|messages||many||"_qs,
        u"Atlas|messages||||0x"_qs));

TEST(AgentBudgetLines, AnAmountThatDoesNotReadIsRefusedWithItsLineNamed)
{
    // Under de_DE the comma is the decimal mark, so "2.5" does not read as a number.
    const test::ScopedEnvironment german(test::kDefaultTimeZone, "de_DE");
    const QString text = u"Docs agent|tokens|1200|5000|8000|20000\n\nWriter|credits|1|2.5||"_qs;
    EXPECT_EQ(AgentBudgetLines::parse(text), std::nullopt);
    EXPECT_EQ(AgentBudgetLines::unreadAmount(text),
        u"Agent budget line 3 (Writer): \"2.5\" is not a number. Write numbers with a comma as the decimal mark, as in "
        u"\"2,5\"."_qs);
    // The same amount in German form reads.
    const auto read = AgentBudgetLines::parse(u"Writer|credits|1|2,5||"_qs);
    ASSERT_TRUE(read);
    expectSameBudgets(*read, { budget(u"Writer"_qs, UsageUnit::credits, 1.0, 2.5, std::nullopt, std::nullopt) });
}

TEST(AgentBudgetLines, OtherRefusalsKeepTheGeneralSentence)
{
    // A wrong field count, an unknown unit, a negative amount and an out-of-range 1e400 are
    // refused for other reasons, so unreadAmount returns nothing for them. Valid text also gets
    // nothing.
    for (const QString &text : { u"Atlas|messages|||"_qs, u"Atlas|USD||||"_qs, u"Atlas|messages|-1|||"_qs,
             u"Atlas|messages||1e400||"_qs, u"Docs agent|tokens|1200|5000|8000|20000"_qs }) {
        EXPECT_EQ(AgentBudgetLines::unreadAmount(text), std::nullopt) << text.toStdString();
    }
}

TEST(AgentBudgetLines, ReadsBackWhatItWritesInLocalesWithTheirOwnDigitsAndSigns)
{
    // denorm_min, 1.5e300 and 5e-05 check that no precision or range is lost. The test name says
    // these locales use their own digits and signs, so format and parse must agree on them.
    const std::vector<AgentBudget> budgets {
        budget(u"Tiny"_qs, UsageUnit::dollars, 5e-05, 1e16, 0.000001, 1.5e300),
        budget(u"Plain"_qs, UsageUnit::tokens, 1200, 0.25, 42.25, std::numeric_limits<double>::denorm_min()),
    };
    for (const char *locale : { "sv_SE", "ar_EG", "fa_IR", "cv_RU", "de_DE", "hi_IN", "en_US" }) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, locale);
        const QString text = AgentBudgetLines::format(budgets);
        const auto read = AgentBudgetLines::parse(text);
        ASSERT_TRUE(read) << locale << " " << text.toStdString();
        expectSameBudgets(*read, budgets);
    }
}

TEST(AgentBudgetLines, GivesFreshIDsOnEveryReading)
{
    const QString text = u"Atlas|messages||||"_qs;
    // Reading the same text twice must not repeat an id.
    EXPECT_NE(AgentBudgetLines::parse(text)->front().id, AgentBudgetLines::parse(text)->front().id);
}

} // namespace
} // namespace tallyvane
