// The editor under locales whose numbers differ from English: what it puts into its fields reads back unchanged,
// and what it cannot read it refuses in words.
#include "workspace/editor/AccountEditorSession.h"

#include "workspace/UrlOpener.h"
#include "workspace/editor/ManualAllowanceRule.h"

#include "support/AppFixture.h"
#include "support/TestEnvironment.h"
#include "workspace/editor/BudgetTestData.h"

#include <QSignalSpy>

#include <limits>

namespace tallyvane::test {
namespace {

// Stands in for the real URL opener. open() ignores its URL, so nothing a session asks to open
// ever leaves the test.
class NoUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &) override { }
};

// Every session here is built on the fixture's own store, settings and clock, so a save and a
// later reopened() read and write the same account data.
class EditorLocaleTest : public AppFixture {
protected:
    // With an id the session works on that stored account. Without one, the callers below fill in
    // provider, mode and manual fields themselves before saving.
    std::unique_ptr<AccountEditorSession> open(std::optional<QUuid> id = std::nullopt)
    {
        ProviderContext context;
        // The connector shares the fixture clock, so any time it reads is the one the fixture
        // controls.
        context.clock = m_clock;
        // No test here reaches the network.
        context.openAIBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        // Each session gets its own NoUrlOpener. The connector is built from this context, so its
        // base URL is the local address set above.
        return std::make_unique<AccountEditorSession>(*m_store, *m_settings, m_clock, id,
            std::make_shared<NoUrlOpener>(), ConnectionTest::openAIConnector(context));
    }

    // Builds a mock-mode Anthropic account labelled Agents and gives it the budgets. EXPECT_TRUE
    // fails the test if setAgentBudgets refuses them. The account is then handed to addAccount,
    // and that result is what the tests open by id.
    std::shared_ptr<ProviderAccount> budgeted(const std::vector<AgentBudget> &budgets)
    {
        const auto made = account(AIProvider::anthropic).label(u"Agents"_qs).mode(ConnectionMode::mock).build();
        EXPECT_TRUE(made->setAgentBudgets(budgets));
        return addAccount(made);
    }
};

TEST_F(EditorLocaleTest, AnUntouchedBudgetKeepsItsAmountsThroughLoadAndSave)
{
    // Small and large amounts, which an exponent form or Qt's reading of ICU's digits would lose.
    const std::vector<AgentBudget> budgets {
        budget(u"Tiny"_qs, UsageUnit::dollars, 5e-05, 1e16, 0.000001, 1.5e300),
        budget(u"Plain"_qs, UsageUnit::tokens, 1200, 0.25, 42.25, std::numeric_limits<double>::denorm_min()),
        budget(u"Bare"_qs, UsageUnit::messages, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
    };
    // The same budgets are stored, loaded and saved once per locale. Each of these locales formats
    // numbers differently from English.
    for (const char *locale : { "sv_SE", "ar_EG", "fa_IR" }) {
        // The time zone and locale live only for one loop pass, so each pass loads and saves under
        // exactly one locale.
        const ScopedEnvironment environment(kDefaultTimeZone, locale);
        // A fresh account each pass, so a locale never starts from what the previous locale saved.
        const auto account = budgeted(budgets);
        const auto session = open(account->id());
        // The save happens with no edit at all. Any text the editor wrote into its fields must
        // therefore read back under the same locale. On failure the locale and the session's error
        // sentence are printed.
        ASSERT_TRUE(session->save()) << locale << " " << session->form().errorMessage.value_or(QString()).toStdString();
        // The account is read back by id, so the check covers what was stored rather than what the
        // session holds in memory.
        const auto stored = reopened(account->id());
        ASSERT_NE(stored, nullptr);
        const std::vector<AgentBudget> saved = stored->agentBudgets();
        ASSERT_EQ(saved.size(), budgets.size()) << locale;
        for (size_t index = 0; index < budgets.size(); ++index) {
            // The id is copied from the saved budget, so only the other fields are compared.
            // Comparing index by index also requires the save to keep the budgets' order.
            AgentBudget expected = budgets[index];
            expected.id = saved[index].id;
            EXPECT_EQ(saved[index], expected) << locale << " " << index;
        }
    }
}

TEST_F(EditorLocaleTest, AGermanBudgetAmountWithAPeriodIsRefusedWithItsLineNamed)
{
    const ScopedEnvironment german("Europe/Berlin", "de_DE");
    const auto account = budgeted({ budget(u"Docs"_qs, UsageUnit::tokens, 1200, 5000, std::nullopt, std::nullopt) });
    const auto session = open(account->id());
    // Under de_DE the loaded text shows the name, the unit and the four amount slots, separated by
    // "|". It writes 1200 as "1200,0" and leaves the two std::nullopt amounts empty, which gives
    // the trailing "||".
    EXPECT_EQ(session->form().agentBudgetText, u"Docs|tokens|1200,0|5000,0||"_qs);
    session->edit([](EditorForm &form) { form.agentBudgetText += u"\nWriter|credits||2.5||"_qs; });
    // The spy exists before save() is called, so any emission of saved during the refused save
    // would be recorded.
    QSignalSpy saved(session.get(), &AccountEditorSession::saved);
    EXPECT_FALSE(session->save());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(session->form().errorMessage,
        u"Agent budget line 2 (Writer): \"2.5\" is not a number. Write numbers with a comma as the decimal mark, as "
        u"in \"2,5\"."_qs);
    // Nothing changed on disk: the one budget is still there with its amounts.
    const auto stored = reopened(account->id());
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->agentBudgets().size(), 1u);
    // The second amount slot, 5000, is still the stored shortLimit, so the refused save left the
    // earlier budget as it was.
    EXPECT_EQ(stored->agentBudgets().front().shortLimit, 5000.0);
}

TEST_F(EditorLocaleTest, ALimitThatIsNoNumberNamesTheFormNumbersTake)
{
    struct Case {
        const char *locale;
        const char16_t *typed;
        const char16_t *form;
    };
    // Each case pairs a locale with text that locale cannot read and with the hint that names its
    // decimal mark. For ar_EG, the mark and the example in the hint are written in that locale's
    // own characters.
    for (const Case &c : { Case { "de_DE", u"2.5", u"Write numbers with a comma as the decimal mark, as in \"2,5\"." },
             Case { "en_US", u"2,5", u"Write numbers with a period as the decimal mark, as in \"2.5\"." },
             Case { "ar_EG", u"2.5",
                 u"Write numbers with \"\u066B\" as the decimal mark, as in \"\u0662\u066B\u0665\"." } }) {
        const ScopedEnvironment environment(kDefaultTimeZone, c.locale);
        const auto session = open();
        session->edit([&c](EditorForm &form) {
            form.provider = AIProvider::anthropic;
            form.connectionMode = ConnectionMode::manual;
            form.sampleDataEnabled = false;
            // Only the short limit holds the unreadable text. Used is "1", so the limit is the
            // only field that can cause the refusal.
            form.manualShortLimit = QString::fromUtf16(c.typed);
            form.manualShortUsed = u"1"_qs;
        });
        EXPECT_FALSE(session->save()) << c.locale;
        // The expected sentence is the rule's short-term sentence, then one space, then the
        // locale's hint.
        EXPECT_EQ(session->form().errorMessage,
            ManualAllowanceRule::kShortNumbers + QLatin1Char(' ') + QString::fromUtf16(c.form))
            << c.locale;
    }
}

// Under de_DE, "1,5" reads as a number and "0" reads too. The refusal comes only from the range
// rule, so no decimal-mark hint is added.
TEST_F(EditorLocaleTest, ANumberOutOfRangeKeepsThePlainSentence)
{
    const ScopedEnvironment german("Europe/Berlin", "de_DE");
    const auto session = open();
    session->edit([](EditorForm &form) {
        form.provider = AIProvider::anthropic;
        form.connectionMode = ConnectionMode::manual;
        form.sampleDataEnabled = false;
        form.manualWeeklyLimit = u"0"_qs;
        form.manualWeeklyUsed = u"1,5"_qs;
    });
    EXPECT_FALSE(session->save());
    EXPECT_EQ(session->form().errorMessage, ManualAllowanceRule::kWeeklyNumbers);
}

} // namespace
} // namespace tallyvane::test
