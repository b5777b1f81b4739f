/*
 * Checks how provider logos and the app brand mark find their pictures in an image folder and draw
 * them, and what they draw when no picture is found. The fixture points ImageBundle at a fresh
 * temporary folder for each test and puts the default root back afterwards. A test writes PNG
 * files or unreadable files into that folder, points the bundle at it again so it reads them, and
 * then checks the widgets' state and the pixels they render. Tests written with TEST instead of
 * TEST_F run against the default bundle and so check the images the app ships.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include "ui/components/AppBrandMark.h"
#include "ui/components/ImageBundle.h"
#include "ui/components/ProviderLogo.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"

#include <QDir>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace tallyvane {
namespace {

// Each test gets its own image folder, and the app's own bundle back afterwards.
class ImageFolderTest : public ::testing::Test {
protected:
    // The root is set before any logo is built. The assertion stops the test if the temporary
    // folder could not be created.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ImageBundle::setRoot(m_folder.path());
    }
    // An empty root puts back the default root, as the missing-folder test checks through
    // ImageBundle::root().
    void TearDown() override { ImageBundle::setRoot(QString()); }

    // Writes a PNG of one solid colour, so any pixel sampled inside the drawn picture equals that
    // colour. mkpath also creates subfolders such as ProviderIcons.
    void writeImage(const QString &name, const QColor &color, QSize size = QSize(16, 16))
    {
        const QString path = m_folder.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    // The file exists under the expected name but cannot be decoded as a picture.
    void writeGarbage(const QString &name)
    {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir m_folder;
};

// The logo drawn on a parent whose text colour is the given one, as a screen would place it.
QImage renderLogo(AIProvider provider, qreal size, const QColor &foreground)
{
    // The layout has zero margins, so the logo sits at the host's origin and pixel coordinates are
    // relative to the logo. The colour set through Labels on the host is the text colour the logo
    // inherits.
    QWidget host;
    Labels::setColor(&host, foreground);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProviderLogo({ provider, size }));
    return test::render(&host);
}

TEST_F(ImageFolderTest, AnEmptyFolderGivesEveryProviderItsSymbolInsetByTwelvePercent)
{
    const struct {
        AIProvider provider;
        const char *symbol;
        const char *label;
    } cases[] = {
        { AIProvider::openAI, "circle.hexagongrid.fill", "OpenAI" },
        { AIProvider::anthropic, "sparkles", "Anthropic / Claude" },
        { AIProvider::xAI, "bolt.horizontal.circle.fill", "xAI / Grok" },
        { AIProvider::gemini, "diamond.fill", "Google Gemini" },
    };
    for (const auto &c : cases) {
        ProviderLogo logo({ c.provider, 50 });
        logo.resize(logo.sizeHint());
        EXPECT_TRUE(logo.usesFallback());
        EXPECT_EQ(logo.property("symbolName").toString(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(logo.accessibleName(), QString::fromLatin1(c.label));
        EXPECT_EQ(logo.sizeHint(), QSize(50, 50));
        // The inset is 12 percent of 50, which is 6 on each side. That leaves 50 - 12 = 38 for the
        // width and height of the symbol.
        EXPECT_EQ(logo.contentRect(), QRectF(6, 6, 38, 38));
        const QImage image = renderLogo(c.provider, 50, Palette::red());
        // More than 30 pixels near red shows the fallback symbol is tinted with the parent's text
        // colour.
        EXPECT_GT(test::pixelsNear(image, Palette::red()), 30) << c.label << ": the symbol takes the text colour";
    }
}

TEST_F(ImageFolderTest, LooksAtTheTopLevelFirstThenInProviderIcons)
{
    const struct {
        const char *name;
        bool topLevel;
        bool inFolder;
        bool garbageTop;
        bool expectFallback;
        QColor expected;
    } cases[] = {
        { "only in the folder", false, true, false, false, Palette::accent() },
        { "in both places", true, true, false, false, Palette::orange() },
        { "top level only", true, false, false, false, Palette::orange() },
        { "unreadable top level wins over a good folder file", false, true, true, true, QColor() },
        { "nowhere", false, false, false, true, QColor() },
    };
    // A top-level xai.png is looked up first. If it exists but cannot be read, the logo falls back
    // without trying ProviderIcons/xai.png.
    for (const auto &c : cases) {
        // The folder is emptied and recreated for each case, so files from an earlier case cannot
        // change the lookup.
        QDir(m_folder.path()).removeRecursively();
        QDir().mkpath(m_folder.path());
        if (c.topLevel)
            writeImage(QStringLiteral("xai.png"), Palette::orange());
        if (c.inFolder)
            writeImage(QStringLiteral("ProviderIcons/xai.png"), Palette::accent());
        if (c.garbageTop)
            writeGarbage(QStringLiteral("xai.png"));
        // The bundle is read once per folder; pointing at it again reads the files just written.
        ImageBundle::setRoot(m_folder.path());
        ProviderLogo logo({ AIProvider::xAI, 24 });
        EXPECT_EQ(logo.usesFallback(), c.expectFallback) << c.name;
        EXPECT_EQ(ProviderLogo::logoImage(AIProvider::xAI).has_value(), !c.expectFallback) << c.name;
        if (!c.expectFallback) {
            // A logo drawn from a picture has no fallback symbol name.
            EXPECT_TRUE(logo.symbolName().isEmpty()) << c.name;
            const QImage image = renderLogo(AIProvider::xAI, 24, Palette::text());
            // (12, 12) is the centre of a 24-pixel logo. xAI is not a template, so the file's own
            // colour shows whatever the text colour is.
            EXPECT_EQ(image.pixelColor(12, 12), c.expected) << c.name << ": xAI keeps its own colours";
        }
    }
}

TEST_F(ImageFolderTest, TemplateLogosTakeTheSurroundingTextColour)
{
    for (AIProvider provider : { AIProvider::openAI, AIProvider::anthropic, AIProvider::gemini }) {
        // The file stem is the provider's raw value. An orange template picture must come out
        // green, so its colour is replaced by the text colour and only its shape is kept.
        writeImage(rawValue(provider) + QStringLiteral(".png"), Palette::orange());
        EXPECT_TRUE(ProviderLogo::isTemplate(provider));
        const QImage image = renderLogo(provider, 24, Palette::green());
        EXPECT_EQ(image.pixelColor(12, 12), Palette::green()) << rawValue(provider).toStdString();
    }
    EXPECT_FALSE(ProviderLogo::isTemplate(AIProvider::xAI));
}

TEST_F(ImageFolderTest, EveryLogoOfAProviderSharesOneDecodedImage)
{
    writeImage(QStringLiteral("gemini.png"), Palette::orange());
    const auto first = ProviderLogo::logoImage(AIProvider::gemini);
    ASSERT_TRUE(first.has_value());
    // Many logos, drawn at two sizes in two colours: still the one decode.
    for (int index = 0; index < 20; ++index) {
        renderLogo(AIProvider::gemini, index % 2 ? 16 : 24, index % 3 ? Palette::green() : Palette::text());
        // An equal cacheKey means the same decoded image data, so drawing at another size or in
        // another colour does not decode the file again.
        EXPECT_EQ(ProviderLogo::logoImage(AIProvider::gemini)->cacheKey(), first->cacheKey());
    }
    // The logo reads through the bundle, which returns the same decoded image.
    EXPECT_EQ(ImageBundle::image(QStringLiteral("gemini"), QStringLiteral("png"))->cacheKey(), first->cacheKey());

    // Another folder is read afresh.
    QTemporaryDir other;
    ImageBundle::setRoot(other.path());
    // Decoded images are not kept across roots: the new empty folder yields no image.
    EXPECT_FALSE(ProviderLogo::logoImage(AIProvider::gemini).has_value());
}

TEST_F(ImageFolderTest, ADrawingTakesTheSmallestCopyBigEnoughElseTheFullImage)
{
    writeImage(QStringLiteral("xai.png"), Palette::orange(), QSize(128, 128));
    writeImage(QStringLiteral("xai@32.png"), Palette::green(), QSize(32, 32));
    writeGarbage(QStringLiteral("xai@64.png"));
    writeImage(QStringLiteral("AppIcon.png"), Palette::orange(), QSize(256, 256));
    writeImage(QStringLiteral("AppIcon@128.png"), Palette::green(), QSize(128, 128));
    ImageBundle::setRoot(m_folder.path());
    // The bundle picks the smallest readable copy whose side is at least pixelSide, and otherwise
    // the full image. At 33, the 32 copy is too small, the 64 copy is unreadable and there is no
    // 128 copy, so the full 128 image (orange) is used. At 129 the 128 AppIcon copy is too small,
    // so the 256 image is used.
    const struct {
        const char *name;
        qreal pixelSide;
        QColor expected;
    } cases[] = {
        { "xai", 8, Palette::green() },
        { "xai", 32, Palette::green() },
        { "xai", 33, Palette::orange() }, // the 64 copy cannot be read, and there is no 128 copy
        { "xai", 200, Palette::orange() },
        { "AppIcon", 52, Palette::green() }, // no 64 copy: the next one up
        { "AppIcon", 129, Palette::orange() },
    };
    for (const auto &c : cases) {
        const auto image = ImageBundle::image(QString::fromLatin1(c.name), QStringLiteral("png"), c.pixelSide);
        ASSERT_TRUE(image.has_value()) << c.name << " at " << c.pixelSide;
        EXPECT_EQ(image->pixelColor(0, 0), c.expected) << c.name << " at " << c.pixelSide;
    }

    // Logos and the brand mark draw from the copy their size on the screen calls for.
    EXPECT_EQ(renderLogo(AIProvider::xAI, 24, Palette::text()).pixelColor(12, 12), Palette::green());
    // A 48-pixel logo is larger than the 32 copy, so it draws from the full image, while the
    // 24-pixel logo above fits the 32 copy.
    EXPECT_EQ(renderLogo(AIProvider::xAI, 48, Palette::text()).pixelColor(24, 24), Palette::orange());
    AppBrandMark mark({ 92 });
    // The shadow effect is removed so the rendered image shows the mark alone. At 92 the mark fits
    // the 128 copy (green); at 140 it needs the full 256 image (orange).
    mark.setGraphicsEffect(nullptr);
    EXPECT_EQ(test::render(&mark).pixelColor(46, 46), Palette::green());
    mark.setInput({ 140 });
    EXPECT_EQ(test::render(&mark).pixelColor(70, 70), Palette::orange());
}

TEST_F(ImageFolderTest, ANonSquareLogoIsLetterboxed)
{
    // A 40×20 picture scaled into a 40-pixel square keeps its aspect ratio and is centred,
    // covering rows 10 to 30. Rows 2 and 37 stay background.
    writeImage(QStringLiteral("xai.png"), Palette::orange(), QSize(40, 20));
    const QImage image = renderLogo(AIProvider::xAI, 40, Palette::text());
    EXPECT_EQ(image.pixelColor(20, 20), Palette::orange());
    EXPECT_EQ(image.pixelColor(20, 2), Palette::windowBackground()) << "nothing above the letterboxed logo";
    EXPECT_EQ(image.pixelColor(20, 37), Palette::windowBackground()) << "nothing below it";
}

TEST(ImageBundle, AMissingFolderDrawsTheFallbackWithoutComplaint)
{
    ImageBundle::setRoot(QStringLiteral("/nonexistent/tallyvane/images"));
    ProviderLogo logo({ AIProvider::gemini, 30 });
    auto *mark = new AppBrandMark;
    EXPECT_TRUE(logo.usesFallback());
    EXPECT_TRUE(mark->usesFallback());
    // inkPixels counts pixels that differ from the background, so more than 20 means the fallback
    // drew something visible.
    EXPECT_GT(test::inkPixels(test::render(&logo), Palette::windowBackground()), 20);
    EXPECT_GT(test::inkPixels(test::renderHosted(mark, 12), Palette::windowBackground()), 20);
    ImageBundle::setRoot(QString());
    EXPECT_EQ(ImageBundle::root(), QString::fromLatin1(ImageBundle::kDefaultRoot));
}

// No fixture here, so every provider and the app icon are looked up in the default bundle.
TEST(ImageBundle, TheAppShipsItsIconAndEveryProviderLogo)
{
    for (AIProvider provider : allCases<AIProvider>()) {
        EXPECT_TRUE(ProviderLogo::logoImage(provider).has_value()) << rawValue(provider).toStdString();
        EXPECT_FALSE(ProviderLogo({ provider, 24 }).usesFallback());
    }
    EXPECT_TRUE(AppBrandMark::appIcon().has_value());
    // Small drawings have small copies to read: the sidebar's logos and the overview's brand mark.
    EXPECT_EQ(ProviderLogo::logoImage(AIProvider::openAI, 24)->width(), 32);
    EXPECT_EQ(AppBrandMark::appIcon(52)->width(), 64);
    EXPECT_EQ(AppBrandMark::appIcon()->width(), 256);
}

TEST(ImageBundle, ALogoDrawnSmallerThanItsCopyKeepsCleanEdges)
{
    // The sidebar draws logos a little smaller than the bundle's smallest copy. Every pixel is the tint blended
    // with the background, never darker than the tint.
    const QColor tint = Palette::secondaryText();
    for (AIProvider provider : { AIProvider::openAI, AIProvider::anthropic, AIProvider::gemini }) {
        const QImage image = renderLogo(provider, 18, tint);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A slack of 6 in lightness allows for rounding. A darker pixel would be a dark
                // fringe left where the picture's edges are scaled down.
                EXPECT_GE(pixel.lightness(), tint.lightness() - 6)
                    << rawValue(provider).toStdString() << " at " << x << "," << y;
                // The comparison adds 1 for each pixel that is not background.
                inked += pixel != Palette::windowBackground();
            }
        }
        EXPECT_GT(inked, 40) << rawValue(provider).toStdString();
    }
}

TEST(ProviderLogo, BadSizesDrawNothingRatherThanCrash)
{
    // A size of zero, a negative size and NaN all give a 0×0 size hint. Rendering must only
    // complete without a crash.
    for (qreal size : { 0.0, -5.0, std::numeric_limits<qreal>::quiet_NaN() }) {
        ProviderLogo logo({ AIProvider::openAI, size });
        EXPECT_EQ(logo.sizeHint(), QSize(0, 0));
        test::render(&logo);
    }
    // With no size given, a logo is 24.
    EXPECT_EQ(ProviderLogo({ AIProvider::openAI }).input().size, 24);
}

TEST_F(ImageFolderTest, BrandMarkFallsBackToTheTintedHexagonClippedAndShadowed)
{
    auto *hosted = new AppBrandMark({ 92 });
    const AppBrandMark &mark = *hosted;
    EXPECT_TRUE(mark.usesFallback());
    EXPECT_EQ(mark.property("symbolName").toString(), QStringLiteral("circle.hexagongrid.fill"));
    // The corner radius is 0.22 of the size: 92 × 0.22 = 20.24.
    EXPECT_DOUBLE_EQ(mark.cornerRadius(), 20.24);
    EXPECT_EQ(mark.accessibleName(), QStringLiteral("Tallyvane app icon"));
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(mark.graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_DOUBLE_EQ(shadow->blurRadius(), 8);
    EXPECT_EQ(shadow->offset(), QPointF(0, 4));
    EXPECT_EQ(shadow->color().rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(shadow->color().alphaF(), 0.22, 0.01);
    // The pixel coordinates in these tests treat 12 as the mark's offset inside its host.
    const QImage image = test::renderHosted(hosted, 12);
    EXPECT_GT(test::pixelsNear(image, Palette::accent(), 30), 100);

    EXPECT_EQ(AppBrandMark().input().size, 42);
}

TEST_F(ImageFolderTest, TheIconCastsItsShadowDownwards)
{
    writeImage(QStringLiteral("AppIcon.png"), Palette::orange());
    const QImage image = test::renderHosted(new AppBrandMark({ 42 }), 12);
    // 12 + 21 is the mark's horizontal centre. The two samples are 2 pixels below its bottom edge
    // (12 + 42 + 2) and 2 pixels above its top edge. With a (0, 4) offset, only the one below is
    // darkened.
    const QColor below = image.pixelColor(12 + 21, 12 + 42 + 2);
    const QColor above = image.pixelColor(12 + 21, 12 - 2);
    EXPECT_LT(below.lightness(), Palette::windowBackground().lightness()) << "darker under the icon";
    EXPECT_LT(below.lightness(), above.lightness()) << "the shadow is offset down";
}

TEST_F(ImageFolderTest, ANonSquareAppIconFillsTheSquareCutByTheRoundedCorners)
{
    // A 2:1 picture covers the whole 92 square instead of being letterboxed, so the top and bottom
    // rows are orange. The rounded clip still cuts the corners.
    writeImage(QStringLiteral("AppIcon.png"), Palette::orange(), QSize(200, 100));
    AppBrandMark mark({ 92 });
    mark.setGraphicsEffect(nullptr); // look at the clip alone
    EXPECT_FALSE(mark.usesFallback());
    EXPECT_TRUE(mark.symbolName().isEmpty());
    const QImage image = test::render(&mark);
    EXPECT_EQ(image.pixelColor(46, 2), Palette::orange()) << "filled to the top edge";
    EXPECT_EQ(image.pixelColor(46, 89), Palette::orange()) << "and to the bottom edge";
    EXPECT_EQ(image.pixelColor(0, 0), Palette::windowBackground()) << "the corner is cut";
}

} // namespace
} // namespace tallyvane
