/*
 * Checks the geometry, colours and textures that labels and images put into the screen draw list.
 * Tests set up a label or image, run a frame, and read the vertices back; after a later change
 * they call RebuildDrawLists before reading again. Positions here run y down, unlike the layout
 * rectangles, and glyphs and plain shapes arrive as groups of four vertices, which is what lets
 * the tests walk a list quad by quad.
 */
#include <algorithm>
#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Image.h"

using namespace uitest;

namespace {

class TextDraw : public UiTest {
protected:
    // Gives the label a box from x = 100 to x = 900, which the alignment test relies on. The
    // returned pointer belongs to the scene object, so callers can go on changing the label
    // between rebuilds.
    TextLabel* MakeLabel(const std::string& text) {
        SceneObject* canvas = MakeCanvas();
        SceneObject* o = MakeWidget("Line", canvas, Vec2(100, 100), Vec2(800, 100));
        TextLabel* l = o->Add<TextLabel>();
        l->text = text;
        l->fontSize = 48;
        return l;
    }
};

// Glyph quads: four vertices each, bottom left, bottom right, top right, top left.
struct QuadColours {
    Vec4 bl, br, tr, tl;
};
// Valid only for a list made up entirely of four-vertex quads, as one shape of another size would
// shift every group after it. Writing the bound as i + 3 < size avoids the unsigned wrap that size
// - 3 would give on an empty list.
std::vector<QuadColours> Quads(const DrawList& list) {
    std::vector<QuadColours> out;
    for (size_t i = 0; i + 3 < list.vertices.size(); i += 4)
        out.push_back({list.vertices[i].color, list.vertices[i + 1].color, list.vertices[i + 2].color,
                       list.vertices[i + 3].color});
    return out;
}

}  // namespace

TEST_F(TextDraw, GradientColoursEveryCharacterTopToBottom) {
    const Vec4 white(1), yellow(1, 0.9f, 0.1f, 1);
    TextLabel* l = MakeLabel("T-72 DESTROYED");
    // The first two colours land on the top corners and the last two on the bottom ones. Each
    // glyph runs through the whole gradient by itself, so the corners hold the exact colours
    // rather than blends across the line.
    l->SetGradient(white, white, yellow, yellow);
    rt.RunFrames(1);
    const DrawList& list = ui.FrameDrawList();
    auto quads = Quads(list);
    // Four characters in "T-72" and nine in "DESTROYED" make 13; the space adds no quad. The
    // assertion also ensures there are vertices for the position check further down.
    ASSERT_EQ(quads.size(), 13u) << "one quad per visible character (spaces draw nothing)";
    for (const auto& q : quads) {
        EXPECT_EQ(q.tl, white);
        EXPECT_EQ(q.tr, white);
        EXPECT_EQ(q.bl, yellow) << "the kill-feed line lost its yellow lower half";
        EXPECT_EQ(q.br, yellow);
    }
    // Top vertices are above bottom ones on screen (draw lists run y down).
    EXPECT_LT(list.vertices[3].position.y, list.vertices[0].position.y);
    ASSERT_FALSE(list.commands.empty());
    EXPECT_NE(list.commands[0].textureId, 0u) << "text must sample the glyph atlas";
    ASSERT_EQ(list.textures.size(), 1u);
    const DrawTexture* atlas = list.textures[0];
    // Looks for a byte strictly between 0 and 255, which partly covered glyph edges produce. A
    // blank page or one holding only full and empty values would not pass.
    EXPECT_TRUE(std::any_of(atlas->pixels.begin(), atlas->pixels.end(), [](uint8_t a) {
        return a != 0 && a != 255;
    })) << "the glyph atlas holds no rasterised coverage";
}

TEST_F(TextDraw, WithoutAGradientTheLabelIsItsColour) {
    TextLabel* l = MakeLabel("ALT: 120.5");
    l->color = Vec4(0.7f, 1, 0.7f, 1);
    rt.RunFrames(1);
    // With no gradient set, the label's colour must reach all four corners unchanged, so the
    // comparison is exact.
    for (const auto& q : Quads(ui.FrameDrawList()))
        for (Vec4 c : {q.bl, q.br, q.tr, q.tl})
            EXPECT_EQ(c, l->color);
}

TEST_F(TextDraw, AlignmentPlacesTheTextInItsBox) {
    TextLabel* l = MakeLabel("SPD: 12.0");
    // Returns the leftmost and rightmost vertex for one alignment. The rebuild has to come after
    // the alignment is set, or the list would still hold the previous placement. The bounds start
    // far outside the screen so that the first vertex replaces both.
    auto span = [&](TextAlignment a) {
        l->alignment = a;
        ui.RebuildDrawLists();
        const DrawList& list = ui.FrameDrawList();
        float lo = 1e9f, hi = -1e9f;
        for (auto& v : list.vertices) {
            lo = std::min(lo, v.position.x);
            hi = std::max(hi, v.position.x);
        }
        return std::pair<float, float>(lo, hi);
    };
    rt.RunFrames(1);
    auto left = span(TextAlignment::Left);
    auto right = span(TextAlignment::Right);
    auto centre = span(TextAlignment::Center);
    EXPECT_NEAR(left.first, 100, 6) << "left-aligned text does not start at the box's left edge";
    EXPECT_NEAR(right.second, 900, 6) << "right-aligned text does not end at the box's right edge";
    // The box's middle is (100 + 900) / 2 = 500. The 6 pixel slack here and above allows for glyph
    // quads that do not start or end exactly on the text's edge.
    EXPECT_NEAR((centre.first + centre.second) * 0.5f, 500, 6);
    // Alignment may only shift the text, so the two widths must agree far more closely than the
    // positions do.
    EXPECT_NEAR(left.second - left.first, right.second - right.first, 0.01f);
}

TEST_F(TextDraw, TextScalesWithTheScreen) {
    TextLabel* l = MakeLabel("MISSION 1");
    rt.RunFrames(1);
    ui.FrameDrawList();
    // Copied before the screen changes, as the later checks compare against the full-size
    // measurement.
    Vec2 full = l->MeasuredSize();
    in.SetScreenSize(Vec2(960, 540));
    ui.RebuildDrawLists();
    float lo = 1e9f, hi = -1e9f;
    for (auto& v : ui.FrameDrawList().vertices) {
        lo = std::min(lo, v.position.x);
        hi = std::max(hi, v.position.x);
    }
    // Halving both screen sides gives a scale of sqrt(0.5 x 0.5) = 0.5. If the label measured 300
    // wide, the quads should span about 150 pixels, give or take 18, while MeasuredSize stays near
    // 300 because it is in layout units.
    EXPECT_NEAR(hi - lo, full.x * 0.5f, full.x * 0.06f)
        << "half the screen should draw the text half as wide";
    EXPECT_NEAR(l->MeasuredSize().x, full.x, full.x * 0.06f) << "the label's size in layout units changed";
}

TEST_F(TextDraw, ImageFillAmountCutsTheQuad) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* o = MakeWidget("Gauge", canvas, Vec2(100, 100), Vec2(400, 40));
    Image* img = o->Add<Image>();
    img->fillMethod = FillMethod::Horizontal;
    img->fillAmount = 0.25f;
    rt.RunFrames(1);
    const DrawList& list = ui.FrameDrawList();
    ASSERT_EQ(list.vertices.size(), 4u);
    float right = 0;
    for (auto& v : list.vertices)
        right = std::max(right, v.position.x);
    // The gauge starts at x = 100 and is 400 wide, so a quarter of it ends at 100 + 0.25 x 400 =
    // 200.
    EXPECT_FLOAT_EQ(right, 200) << "a quarter-full gauge drew the wrong length";
    img->fillMethod = FillMethod::Radial;
    img->fillAmount = 0.5f;
    ui.RebuildDrawLists();
    // The box's middle is at 100 + 400 / 2 = 300, so no vertex of the right half may lie left of
    // that. Only this bound is checked, not the vertex count, as a radial fill need not be a
    // single quad.
    for (auto& v : ui.FrameDrawList().vertices)
        EXPECT_GE(v.position.x, 300 - 0.01f)
            << "a half radial fill runs clockwise from the top: the right half";
}

// Small plain shapes between labels in two sizes join the text's draw: the glyphs of every size share one
// atlas page, and the shapes read that page where it is opaque white, so they keep exactly their own
// colour. A large panel keeps a plain-white draw of its own, which the software rasteriser fills faster.
TEST_F(TextDraw, SmallShapesAndTextInTwoSizesShareOneCommand) {
    SceneObject* canvas = MakeCanvas();
    const Vec4 panelColour(0.05f, 0.08f, 0.05f, 0.75f), lineColour(0.8f, 1, 0.8f, 1);
    // Creation order matters: shapes and labels alternate, so a change of texture between them
    // would split the draw, and the panel comes last so that its separate draw cannot cut the
    // others in two.
    MakeWidget("Tick", canvas, Vec2(100, 90), Vec2(40, 4))->Add<Image>()->color = lineColour;
    TextLabel* big = MakeWidget("Big", canvas, Vec2(100, 100), Vec2(800, 100))->Add<TextLabel>();
    big->text = "ALT";
    big->fontSize = 48;
    MakeWidget("Bar", canvas, Vec2(100, 300), Vec2(400, 8))->Add<Image>()->color = lineColour;
    TextLabel* small = MakeWidget("Small", canvas, Vec2(100, 400), Vec2(800, 100))->Add<TextLabel>();
    small->text = "120.5";
    small->fontSize = 20;
    MakeWidget("Panel", canvas, Vec2(100, 600), Vec2(400, 200))->Add<Image>()->color = panelColour;
    rt.RunFrames(1);
    const DrawList& list = ui.FrameDrawList();
    ASSERT_EQ(list.commands.size(), 2u) << "the tick, the bar and the text in two sizes, then the panel";
    // Two commands but one listed texture: the panel's id 0 stands for plain white and has no
    // entry here, and both font sizes must share the single page.
    ASSERT_EQ(list.textures.size(), 1u);
    const DrawTexture* page = list.textures[0];
    EXPECT_EQ(list.commands[0].textureId, page->id);
    EXPECT_EQ(list.commands[1].textureId, 0u) << "the large panel should keep the plain white texture";
    EXPECT_EQ(list.commands[1].indexCount, 6u);
    // The small shapes are the quads in the line colour; each of their corners samples four opaque white
    // texels.
    int shapes = 0;
    for (size_t i = 0; i + 3 < list.vertices.size(); i += 4) {
        // Only the tick and the bar use this colour, so it tells them apart from glyphs and the
        // panel. The count after the loop makes sure both were really found and sampled.
        if (list.vertices[i].color != lineColour) continue;
        ++shapes;
        for (size_t k = i; k < i + 4; ++k) {
            // Scales the coordinate from 0..1 to texels. Rounding gives a grid corner where four
            // texels meet: for x = 5 those are columns 4 and 5. Both x and y must be at least 1,
            // or the step back by one would index before the page.
            Vec2 t = list.vertices[k].uv * Vec2(page->width, page->height);
            int x = static_cast<int>(std::lround(t.x)), y = static_cast<int>(std::lround(t.y));
            ASSERT_GE(x, 1);
            ASSERT_GE(y, 1);
            for (int dy : {-1, 0})
                for (int dx : {-1, 0}) {
                    const uint8_t* p =
                        &page->pixels[(static_cast<size_t>(y + dy) * page->width + (x + dx)) * 4];
                    // Texels are four bytes each, and their sum reaches 1020 only when all four
                    // are 255. Checking all the neighbours matters because filtering at a corner
                    // blends them, and one darker texel would tint the shape.
                    EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 4 * 255)
                        << "a plain shape samples a texel that is not opaque white";
                }
        }
    }
    EXPECT_EQ(shapes, 2);
}
