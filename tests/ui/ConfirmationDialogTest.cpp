/*
 * Checks ConfirmationDialog with both of its text sets: each is opened over a shown host, then its
 * texts, label formats, wrapping, sizes, window flags, modality, buttons, focus and red colouring
 * are measured. Closing the window must report false. A second test drives each way of answering,
 * by mouse and by keyboard, and expects exactly one report, true only for the destructive button,
 * with the dialog gone once deferred deletions run.
 */
#include "ui/components/ConfirmationDialog.h"

#include "ui/UiTestSupport.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tallyvane {
namespace {

// One dialog under test: name tags each failure message, texts go to ConfirmationDialog::open, and
// confirmTitle is the text the confirm button must show.
struct DialogCase {
    const char *name;
    ConfirmationDialog::Texts texts;
    QString confirmTitle;
};

// Builds a fresh vector on each call, so the loop below owns its cases.
std::vector<DialogCase> dialogCases()
{
    return {
        { "delete", ConfirmationDialog::deleteAccount(), QStringLiteral("Delete Account") },
        { "clearSamples", ConfirmationDialog::clearSampleData(), QStringLiteral("Clear Sample Data") },
    };
}

// How many lines a wrapped label shows at its width.
int lineCount(const QLabel *label)
{
    // Height the label needs at its current width, divided by one line's spacing; integer division
    // drops a partial line, so 34 pixels at a spacing of 17 gives 2.
    return label->heightForWidth(label->width()) / QFontMetrics(label->font()).lineSpacing();
}

TEST(ConfirmationDialogTest, TitleAndMessageReadInFullAndTheWindowTitleFits)
{
    // Each case gets its own host and dialog, so nothing carries over from the previous case.
    for (const DialogCase &dialogCase : dialogCases()) {
        QWidget host;
        host.resize(800, 600);
        host.show();
        // Stays empty until the callback runs, which tells "never answered" apart from an answer
        // of false.
        std::optional<bool> answer;
        ConfirmationDialog *dialog = ConfirmationDialog::open(
            &host, dialogCase.texts, QStringLiteral("dialog"), [&answer](bool confirmed) { answer = confirmed; });
        // Lets the dialog show and lay itself out before anything is measured.
        QApplication::processEvents();
        EXPECT_EQ(dialog->windowTitle(), dialogCase.texts.title) << dialogCase.name;
        EXPECT_EQ(dialog->title(), dialogCase.texts.title) << dialogCase.name;
        EXPECT_EQ(dialog->message(), dialogCase.texts.message) << dialogCase.name;

        const auto *title = test::child<QLabel>(dialog, QStringLiteral("title"));
        const auto *message = test::child<QLabel>(dialog, QStringLiteral("message"));
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        // The title must fit on a single line at the width the dialog chose.
        EXPECT_EQ(lineCount(title), 1) << dialogCase.name;
        EXPECT_LE(lineCount(message), 3) << dialogCase.name << ": a message, not a narrow column";
        // The message label may be no narrower than the dialog's declared message width.
        EXPECT_GE(message->width(), ConfirmationDialog::kMessageWidth) << dialogCase.name;
        // Wide enough for the title bar to show the whole title beside the window manager's buttons.
        EXPECT_GE(dialog->width(), QFontMetrics(dialog->font()).horizontalAdvance(dialogCase.texts.title) + 120)
            << dialogCase.name;
        // Every text lies inside the dialog, none cut at its foot.
        EXPECT_TRUE(dialog->rect().contains(message->geometry())) << dialogCase.name;
        // Tests the flag bit directly: the dialog must not offer maximising.
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint) << dialogCase.name;
        // Window-modal blocks input to the host window only, not to the whole application.
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << dialogCase.name;

        EXPECT_EQ(dialog->confirmButton()->text(), dialogCase.confirmTitle) << dialogCase.name;
        EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel")) << dialogCase.name;
        // With Cancel as default, a bare Return gives the non-destructive answer.
        EXPECT_TRUE(dialog->cancelButton()->isDefault()) << dialogCase.name << ": Return answers the safe choice";
        EXPECT_FALSE(dialog->confirmButton()->isDefault()) << dialogCase.name;

        // The destructive button's text is red; Cancel's is not.
        EXPECT_EQ(dialog->confirmButton()->palette().color(QPalette::ButtonText), Palette::red());
        // Both buttons are rendered to images so the colour can be counted as drawn, not only as
        // set in the palette.
        const QImage confirm = dialog->confirmButton()->grab().toImage();
        const QImage cancel = dialog->cancelButton()->grab().toImage();
        EXPECT_GT(test::pixelsNear(confirm, Palette::red(), 60), 10) << dialogCase.name;
        EXPECT_EQ(test::pixelsNear(cancel, Palette::red(), 60), 0) << dialogCase.name;
        EXPECT_TRUE(dialog->cancelButton()->icon().isNull()) << dialogCase.name << ": no style's red cross";
        EXPECT_TRUE(dialog->confirmButton()->icon().isNull()) << dialogCase.name;

        // Closing without pressing either button must still call back, with false.
        dialog->close();
        QApplication::processEvents();
        // Comparing with optional(false) fails both when no answer came and when the answer was
        // true.
        EXPECT_EQ(answer, std::optional<bool>(false)) << dialogCase.name;
    }
}

// Presses Tab `tabs` times from where the focus is when the question appears (Cancel), then `key`.
std::function<void(ConfirmationDialog *)> fromKeyboard(int tabs, Qt::Key key)
{
    // Captures tabs and key by value, so the returned action stays valid after this function
    // returns.
    return [tabs, key](ConfirmationDialog *dialog) {
        dialog->activateWindow();
        // A failed ASSERT returns only from this lambda, so the rest of the keystrokes for that
        // case are skipped while the loop of cases goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        ASSERT_EQ(QApplication::focusWidget(), dialog->cancelButton())
            << "the safe choice has the focus when the question appears";
        for (int tab = 0; tab < tabs; ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab alternates between the two buttons, so parity picks the target: 1 Tab reaches
        // Confirm, 2 Tabs come back to Cancel.
        ASSERT_EQ(QApplication::focusWidget(), tabs % 2 == 1 ? dialog->confirmButton() : dialog->cancelButton());
        QTest::keyClick(QApplication::focusWidget(), key);
    };
}

// Every way of answering must call back exactly once; only the destructive button gives true.
TEST(ConfirmationDialogTest, ReportsOnceTrueOnlyForTheDestructiveButton)
{
    // act answers the dialog one way; expected is the single value the callback must receive.
    const struct {
        const char *name;
        std::function<void(ConfirmationDialog *)> act;
        bool expected;
    } cases[] = {
        { "confirm", [](ConfirmationDialog *dialog) { dialog->confirmButton()->click(); }, true },
        { "cancel", [](ConfirmationDialog *dialog) { dialog->cancelButton()->click(); }, false },
        { "escape", [](ConfirmationDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, false },
        { "return", [](ConfirmationDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Return); }, false },
        // From the keyboard alone: the safe choice has the focus as the question appears; Tab moves it between the
        // two, and Space or Return presses the focused one, as in any dialog of the desktop.
        { "space", fromKeyboard(0, Qt::Key_Space), false },
        { "tab and space", fromKeyboard(1, Qt::Key_Space), true },
        { "tab and return", fromKeyboard(1, Qt::Key_Return), true },
        { "tab twice and return", fromKeyboard(2, Qt::Key_Return), false },
    };
    for (const auto &c : cases) {
        QWidget host;
        host.show();
        // Records every call, so a duplicate answer shows up as a second element.
        std::vector<bool> answers;
        // A QPointer turns null when the dialog is destroyed, which the final check relies on.
        QPointer<ConfirmationDialog> dialog = ConfirmationDialog::open(&host, ConfirmationDialog::deleteAccount(),
            QStringLiteral("dialog"), [&answers](bool confirmed) { answers.push_back(confirmed); });
        c.act(dialog);
        // Runs pending deleteLater requests now; without it the self-deleting dialog would still
        // exist at the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Exactly one element: no answer and two answers both fail.
        EXPECT_EQ(answers, std::vector<bool> { c.expected }) << c.name;
        EXPECT_TRUE(dialog.isNull()) << c.name << ": the dialog deletes itself";
    }
}

} // namespace
} // namespace tallyvane
