/*
 * Turns canvases, world texts and plain overlays into one flat list of vertices, indices and draw
 * commands. A build collects the canvases that form layers, then walks each object tree depth
 * first, so parents are emitted before their children. The walk passes down a State by value with
 * group alpha, clip rectangle and stencil level; graphics become geometry through quad and fan,
 * which ask command for a batch to extend. Glyph quads store atlas positions, so a build during
 * which the atlas generation changes is repeated once from an empty list.
 */
#include "host/render/UiDrawBuilder.h"

#include <algorithm>
#include <cmath>

#include "host/core/World.h"
#include "host/render/GlyphAtlas.h"
#include "host/render/TextMesh.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "host/ui/InputField.h"
#include "host/ui/Selectable.h"
#include "host/ui/UiLookup.h"

namespace host {

namespace {

constexpr int kMaxTiles = 4096;  // a tiled image with tiny tiles stops here

Color32 toColor32(Color c) {
    return Color32::fromColor(c);
}

Rect spriteUv(const Sprite* s) {
    // A sprite's rect is in texture pixels: (64, 0, 32, 32) in a 128 x 64 texture becomes (0.5, 0,
    // 0.25, 0.5). Without a usable texture the whole 0..1 range is returned and nothing is divided
    // by zero.
    if (!s || !s->texture || s->texture->width() <= 0 || s->texture->height() <= 0) return {0, 0, 1, 1};
    float w = float(s->texture->width()), h = float(s->texture->height());
    return {s->rect.x / w, s->rect.y / h, s->rect.width / w, s->rect.height / h};
}

Rect intersect(Rect a, Rect b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::minMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// The default colour transition of a selectable's target graphic.
Color tintFor(const Graphic& g) {
    for (Selectable* s : uiComponents<Selectable>(g.sceneObject())) {
        if (!s->enabled() || s->targetGraphic.get() != &g) continue;
        if (!s->isInteractable()) return {0.78f, 0.78f, 0.78f, 0.5f};
        if (s->isPressed()) return {0.78f, 0.78f, 0.78f, 1};
        if (s->isHovered()) return {0.96f, 0.96f, 0.96f, 1};
    }
    return Color::white();
}

// Where a ray from c at angle a (radians) leaves the unit square.
Vector2 rimPoint(Vector2 c, float a) {
    float dx = std::cos(a), dy = std::sin(a);
    // The nearest wall wins: from (0.5, 0.5) at angle 0, t is 0.5 and the point is (1, 0.5).
    // Near-zero components are skipped because the float cosine of 90 degrees is about -4e-8; from
    // the corner (0, 0) it would give t = 0 and collapse the point onto the corner.
    float t = 1e9f;
    if (dx > 1e-7f) t = std::min(t, (1 - c.x) / dx);
    if (dx < -1e-7f) t = std::min(t, -c.x / dx);
    if (dy > 1e-7f) t = std::min(t, (1 - c.y) / dy);
    if (dy < -1e-7f) t = std::min(t, -c.y / dy);
    return {c.x + dx * t, c.y + dy * t};
}

// The focused input field this text shows, or null.
const InputField* focusedFieldShowing(const Text& text) {
    const Transform* t = &text.transform();
    for (int up = 0; t && up < 3; ++up, t = t->parent())
        if (const InputField* f = uiComponent<InputField>(t->sceneObject()))
            if (f->enabled() && f->isFocused() && f->textComponent.get() == &text) return f;
    return nullptr;
}

// Where the place before character `index` of the shown text lies: a line and the pen x from its
// start. Characters the layout shows no glyph for (line breaks, spaces a wrap ate) end their line.
struct TextSpot {
    size_t line = 0;
    float x = 0;
};
TextSpot spotOf(const std::vector<TextLine>& lines, size_t lineCount, const std::vector<uint32_t>& shown, int index) {
    size_t line = 0, j = 0;
    lineCount = std::min(lineCount, lines.size());
    if (lineCount == 0) return {};
    // Steps through characters and laid out glyphs together. With "ab cd" wrapped into "ab" and
    // "cd", index 3 matches a and b, finds no glyph for the space, moves to the second line and
    // returns the x of c.
    for (int i = 0; i < index && i < int(shown.size()); ++i) {
        const auto& glyphs = lines[line].glyphs;
        if (j < glyphs.size() && glyphs[j].codepoint == shown[size_t(i)]) {
            ++j;
            continue;
        }
        if (line + 1 >= lineCount) continue;  // past what is shown: stay at the end
        ++line;
        j = 0;
        const auto& next = lines[line].glyphs;
        // A wrap inside a word eats no character, so the one that failed to match may be the next
        // line's first glyph. It is counted here, or the following character would be compared
        // with the wrong glyph and move on a line too far.
        if (!next.empty() && next[0].codepoint == shown[size_t(i)] && shown[size_t(i)] != '\n') j = 1;
    }
    const auto& glyphs = lines[line].glyphs;
    float x = j < glyphs.size() ? glyphs[j].x : (j > 0 ? glyphs[j - 1].x + glyphs[j - 1].advance : 0);
    return {line, x};
}

}  // namespace

// ---- text placement ----

TextPlacement placeText(const Text& text) {
    TextPlacement p;
    const RectTransform* rt = RectTransform::find(text.sceneObject());
    Rect r = rt ? rt->rect() : Rect();
    const std::vector<TextLine>& lines = text.layout(r.width);
    float block = 0;
    size_t kept = 0;
    // Half a unit of slack lets slightly overfull text through: at height 50 two lines of 20 are
    // kept, as 60 exceeds 50.5, while three lines of 20.1 still fit into 60.
    for (const TextLine& l : lines) {
        // Truncate keeps whole lines only, and only those that fit.
        if (text.verticalOverflow == VerticalWrapMode::Truncate && block + l.height > r.height + 0.5f) break;
        block += l.height;
        ++kept;
    }
    int anchor = static_cast<int>(text.alignment);  // rows of three: upper, middle, lower
    int row = anchor / 3, column = anchor % 3;
    // y grows upward and the lines hang down from top. Only kept lines count: centred on 0, two
    // lines of 20 start at top = 20. An alignment value of 4 is row 1, column 1.
    p.top = row == 0 ? r.yMax() : row == 1 ? r.center().y + block * 0.5f : r.yMin() + block;
    p.lineCount = kept;
    for (size_t i = 0; i < kept; ++i) {
        float w = lines[i].width;
        p.lineLeft.push_back(column == 0 ? r.xMin() : column == 1 ? r.center().x - w * 0.5f : r.xMax() - w);
    }
    return p;
}

// ---- building ----

namespace {

// What draws as its own layer, in sort order: enabled root canvases, and nested canvases with their
// own sorting order (a dropdown's list above every screen). A canvas under a disabled canvas is
// hidden with it.
std::vector<Canvas*> drawLayers(bool world) {
    std::vector<Canvas*> layers;
    for (Canvas* c : Canvas::all(false)) {
        if (!c->enabled()) continue;
        bool hidden = false, nested = false;
        // Ends as the outermost canvas above c. Its render mode decides between screen and world,
        // also for a nested layer, whose own mode is not consulted.
        const Canvas* top = c;
        for (Transform* t = c->transform().parent(); t && !hidden; t = t->parent())
            if (Canvas* above = uiComponent<Canvas>(t->sceneObject())) {
                hidden = !above->enabled();
                nested = true;
                top = above;
            }
        if (hidden || (nested && !c->overrideSorting)) continue;
        if ((top->renderMode == RenderMode::WorldSpace) == world) layers.push_back(c);
    }
    std::stable_sort(layers.begin(), layers.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return layers;
}

}  // namespace

void UiDrawBuilder::buildScreen(UiDrawList& out) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A glyph lookup can restart the atlas, after which quads already in the list point at old
        // places in it. An unchanged generation means that the pages and uvs in the list belong
        // together.
        uint64_t gen = GlyphAtlas::instance().generation();
        out.clear();
        for (Canvas* c : drawLayers(false)) buildCanvas(*c, false, out);
        if (GlyphAtlas::instance().generation() == gen) return;  // else the atlas restarted midway
    }
}

void UiDrawBuilder::buildWorld(UiDrawList& out) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint64_t gen = GlyphAtlas::instance().generation();
        out.clear();
        for (Canvas* c : drawLayers(true)) buildCanvas(*c, true, out);
        if (World* w = World::current()) {
            UiDrawBuilder b(out, true);
            for (TextMesh* t : componentsOfType<TextMesh>(*w))
                if (t->enabled() && !t->isPendingDestroy()) b.textMesh(*t);
        }
        if (GlyphAtlas::instance().generation() == gen) return;
    }
}

void UiDrawBuilder::buildCanvas(Canvas& canvas, bool world, UiDrawList& out) {
    if (!canvas.enabled() || !canvas.sceneObject().activeInHierarchy()) return;
    UiDrawBuilder b(out, world);
    State s;
    s.alpha = CanvasGroup::alphaFor(canvas.sceneObject());  // groups above the canvas count too
    // Passing true for root keeps walk from skipping a canvas because of its own overrideSorting,
    // and from applying this object's groups again: alphaFor has counted them, and a group of 0.5
    // would end up as 0.25.
    b.walk(canvas.transform(), s, true);
}

UiCommand& UiDrawBuilder::command(UiCommandKind kind, const State& s, const Texture2D* tex, int page) {
    if (!m_out.commands.empty()) {
        // Only the last command is a candidate, so batching keeps the draw order: two images with
        // the same texture and clip share one command of 12 indices, but a text between them makes
        // three commands. Mask commands never merge.
        UiCommand& last = m_out.commands.back();
        bool sameClip = last.scissor == s.scissor && (!s.scissor || last.scissorRect == s.scissorRect);
        if (kind == UiCommandKind::Draw && last.kind == kind && last.texture == tex && last.atlasPage == page &&
            sameClip && last.stencilRef == s.stencil &&
            last.firstIndex + last.indexCount == m_out.indices.size())
            return last;
    }
    UiCommand c;
    c.kind = kind;
    c.texture = tex;
    c.atlasPage = page;
    c.firstIndex = uint32_t(m_out.indices.size());
    c.scissor = s.scissor;
    c.scissorRect = s.scissorRect;
    c.stencilRef = s.stencil;
    m_out.commands.push_back(c);
    return m_out.commands.back();
}

void UiDrawBuilder::quad(const Matrix4x4& m, Rect r, Rect uv, Color32 c, const State& s, const Texture2D* tex,
                         int page, UiCommandKind kind) {
    // The negated tests refuse a NaN size as well as an empty one, before a command is opened.
    if (!(r.width > 0) || !(r.height > 0)) return;
    UiCommand& cmd = command(kind, s, tex, page);
    // Indices are absolute in the shared vertex list, so base must be read before the corners are
    // pushed. The reference cmd stays valid because no further command is added before its count
    // is raised.
    uint32_t base = uint32_t(m_out.vertices.size());
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    const Vector2 uvs[4] = {{uv.xMin(), uv.yMin()}, {uv.xMin(), uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.yMin()}};
    for (int i = 0; i < 4; ++i)
        m_out.vertices.push_back({m.multiplyPoint3x4({corners[i].x, corners[i].y, 0}), uvs[i], c});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m_out.indices.push_back(base + i);
    cmd.indexCount += 6;
}

// Triangles from `centre` to consecutive rim points; all points in 0..1 of the rect.
void UiDrawBuilder::fan(const Matrix4x4& m, Vector2 centre, const std::vector<Vector2>& rim, Rect r, Rect uv,
                        Color32 c, const State& s, const Texture2D* tex) {
    if (rim.size() < 2) return;
    UiCommand& cmd = command(UiCommandKind::Draw, s, tex, -1);
    auto vertex = [&](Vector2 n) {
        Vector3 p{r.x + n.x * r.width, r.y + n.y * r.height, 0};
        m_out.vertices.push_back({m.multiplyPoint3x4(p), {uv.x + n.x * uv.width, uv.y + n.y * uv.height}, c});
    };
    // Three rim points make four vertices and two triangles, so 6 indices. The rim is not closed
    // here: a full turn has to repeat its first point at the end.
    uint32_t base = uint32_t(m_out.vertices.size());
    vertex(centre);
    for (Vector2 p : rim) vertex(p);
    for (uint32_t i = 0; i + 1 < rim.size(); ++i) {
        m_out.indices.insert(m_out.indices.end(), {base, base + 1 + i, base + 2 + i});
        cmd.indexCount += 3;
    }
}

// s arrives by value, so changes to alpha and clip reach the children but not the siblings. The
// object's own graphics are emitted before its mask changes s, so a mask clips its children and
// not its own graphic.
void UiDrawBuilder::walk(Transform& t, State s, bool root) {
    SceneObject& o = t.sceneObject();
    if (!o.activeSelf() || o.isPendingDestroy()) return;
    if (!root)  // a hidden nested canvas, or one drawn as a layer of its own
        if (Canvas* c = uiComponent<Canvas>(o); c && (!c->enabled() || c->overrideSorting)) return;
    // Groups multiply down the tree, 0.5 inside 0.5 giving 0.25, unless one ignores its parents
    // and starts afresh from its own alpha.
    if (!root)
        for (CanvasGroup* g : uiComponents<CanvasGroup>(o))
            if (g->enabled()) s.alpha = g->ignoreParentGroups ? g->alpha : s.alpha * g->alpha;

    Mask* mask = uiComponent<Mask>(o);
    if (mask && !mask->enabled()) mask = nullptr;
    RectTransform* rt = RectTransform::find(o);
    Matrix4x4 m = t.localToWorldMatrix();

    const Graphic* maskGraphic = nullptr;
    for (const auto& comp : o.components()) {
        const TypeInfo* ti = comp->typeInfo();
        if (!ti || !ti->isA(&Graphic::staticType()) || comp->isDestroyed() || !comp->enabled()) continue;
        const auto& g = static_cast<const Graphic&>(*comp);
        if (!maskGraphic) maskGraphic = &g;
        if (mask && &g == maskGraphic && !mask->showMaskGraphic) continue;
        if (Outline* ol = uiComponent<Outline>(o); ol && ol->enabled()) {
            Color ec = ol->effectColor;
            if (ol->useGraphicAlpha) ec.a *= g.color.a;
            // The outline is four copies shifted diagonally, emitted first so that the graphic is
            // drawn over them. A distance of (1, -1) gives the four sign combinations of 1 and 1.
            Vector2 d = ol->effectDistance;
            for (Vector2 off : {Vector2{d.x, d.y}, Vector2{d.x, -d.y}, Vector2{-d.x, d.y}, Vector2{-d.x, -d.y}})
                emitGraphic(g, s, m * Matrix4x4::translate({off.x, off.y, 0}), &ec);
        }
        emitGraphic(g, s, m, nullptr);
    }

    bool stencilled = false;
    if (mask && rt) {
        auto c = rt->worldCorners();  // BL, TL, TR, BR
        // A scissor is an axis-aligned screen rectangle, so a rotated or mirrored mask, like one
        // in a world canvas, takes the stencil branch instead. Corners may be off by less than
        // 0.01, and nested scissors intersect.
        bool upright = std::fabs(c[0].x - c[1].x) < 0.01f && std::fabs(c[0].y - c[3].y) < 0.01f &&
                       c[2].x >= c[0].x && c[2].y >= c[0].y;
        if (!m_world && upright) {
            Rect r = Rect::minMax(c[0].x, c[0].y, c[2].x, c[2].y);
            s.scissorRect = s.scissor ? intersect(s.scissorRect, r) : r;
            s.scissor = true;
        } else if (s.stencil < 255) {
            // The push carries the level outside the mask: at level 0 it has 0, while the children
            // and the pop have 1. The pop follows all children and covers the same rect with the
            // same matrix, so that it matches the push.
            quad(m, rt->rect(), {0, 0, 1, 1}, {255, 255, 255, 255}, s, nullptr, -1, UiCommandKind::MaskPush);
            ++s.stencil;
            stencilled = true;
        }
    }
    std::vector<Transform*> children = t.children();
    for (Transform* child : children) walk(*child, s, false);
    if (stencilled) {
        State inner = s;  // the pop tests the level the push made
        quad(m, rt->rect(), {0, 0, 1, 1}, {255, 255, 255, 255}, inner, nullptr, -1, UiCommandKind::MaskPop);
    }
}

void UiDrawBuilder::emitGraphic(const Graphic& g, const State& s, const Matrix4x4& m, const Color* override) {
    Color c = override ? *override : g.color * tintFor(g);
    c.a *= g.rendererAlpha() * s.alpha;
    if (c.a <= 0.0f) return;
    if (g.typeInfo()->isA(&Image::staticType()))
        emitImage(static_cast<const Image&>(g), s, m, c);
    else if (g.typeInfo()->isA(&Text::staticType()))
        emitText(static_cast<const Text&>(g), s, m, override, c);
}

void UiDrawBuilder::emitImage(const Image& img, const State& s, const Matrix4x4& m, Color color) {
    const RectTransform* rt = RectTransform::find(img.sceneObject());
    if (!rt) return;
    Rect r = rt->rect();
    const Sprite* sprite = img.sprite.get();
    const Texture2D* tex = sprite ? sprite->texture.get() : nullptr;
    Rect uv = spriteUv(sprite);
    Color32 c = toColor32(color);

    if (img.preserveAspect && sprite && sprite->rect.height > 0 && r.height > 0 && img.type != ImageType::Tiled) {
        // One side shrinks and the result stays centred: a 200 x 100 sprite in a 300 x 100 rect
        // has want 2 and have 3, so the width becomes 200 and x moves by 50. In 100 x 100 the
        // height becomes 50 and y moves by 25.
        float want = sprite->rect.width / sprite->rect.height, have = r.width / r.height;
        if (have > want) {
            float w = r.height * want;
            r = Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
        } else {
            float h = r.width / want;
            r = Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
        }
    }

    switch (img.type) {
        case ImageType::Simple:
        case ImageType::Sliced:  // sprites carry no borders, so a sliced image stretches whole
            quad(m, r, uv, c, s, tex, -1);
            return;
        case ImageType::Tiled: {
            if (!sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0) {
                quad(m, r, uv, c, s, tex, -1);
                return;
            }
            // At 100 pixels per unit a tile is as large as its pixels, at 200 half that. Tiles
            // start at the lower left and the last one is cut, not squeezed: width 120 with tiles
            // of 50 gives 50, 50 and 20, the last showing 0.4 of the uv width.
            float tw = sprite->rect.width * 100.0f / sprite->pixelsPerUnit;
            float th = sprite->rect.height * 100.0f / sprite->pixelsPerUnit;
            int tiles = 0;
            for (float y = r.yMin(); y < r.yMax() - 1e-4f && tiles < kMaxTiles; y += th)
                for (float x = r.xMin(); x < r.xMax() - 1e-4f && tiles < kMaxTiles; x += tw, ++tiles) {
                    float w = std::min(tw, r.xMax() - x), h = std::min(th, r.yMax() - y);
                    quad(m, {x, y, w, h}, {uv.x, uv.y, uv.width * w / tw, uv.height * h / th}, c, s, tex, -1);
                }
            return;
        }
        case ImageType::Filled: break;
    }

    float f = img.fillAmount();
    if (f <= 0.0f) return;
    int origin = img.fillOrigin;
    if (img.fillMethod == FillMethod::Horizontal || img.fillMethod == FillMethod::Vertical) {
        bool horizontal = img.fillMethod == FillMethod::Horizontal;
        bool fromFar = origin == 1;  // right, or top
        // Rect and uv shrink by the same share, so the sprite is uncovered rather than squeezed:
        // fill 0.25 from the right on x 0..100 draws 75..100 with the last quarter of the uv.
        Rect part = r, partUv = uv;
        if (horizontal) {
            part.width = r.width * f;
            partUv.width = uv.width * f;
            if (fromFar) {
                part.x = r.xMax() - part.width;
                partUv.x = uv.xMax() - partUv.width;
            }
        } else {
            part.height = r.height * f;
            partUv.height = uv.height * f;
            if (fromFar) {
                part.y = r.yMax() - part.height;
                partUv.y = uv.yMax() - partUv.height;
            }
        }
        quad(m, part, partUv, c, s, tex, -1);
        return;
    }

    // Radial fills: a fan from the centre, corner or edge middle over the swept angle.
    const float pi = 3.14159265f, deg = pi / 180.0f;
    Vector2 centre{0.5f, 0.5f};
    float lo = 0, span = 360;
    // The % operator keeps the sign, so -1 stays -1; adding 4 and taking the remainder again gives
    // 3, within the arrays below.
    origin = ((origin % 4) + 4) % 4;
    if (img.fillMethod == FillMethod::Radial90) {
        const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // bottom-left, top-left, ...
        const float starts[4] = {0, 270, 180, 90};
        centre = corners[origin];
        lo = starts[origin];
        span = 90;
    } else if (img.fillMethod == FillMethod::Radial180) {
        const Vector2 middles[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
        const float starts[4] = {0, 270, 180, 90};
        centre = middles[origin];
        lo = starts[origin];
        span = 180;
    } else {
        const float starts[4] = {270, 0, 90, 180};  // bottom, right, top, left
        lo = starts[origin];
        span = 360;
    }
    float a0, a1;
    if (f >= 1.0f) {
        a0 = lo;
        a1 = lo + span;
        if (img.fillMethod == FillMethod::Radial360) a1 = lo + 360;
    } else if (img.fillClockwise) {  // clockwise: from the far end of the range back towards lo
        // Clockwise, the sweep is anchored at its upper angle and grows downwards. A full circle
        // from the top has lo = 90, so a quarter fill covers 0..90; a 90 degree fill with lo = 0
        // covers 45..90 when half full.
        float hi = img.fillMethod == FillMethod::Radial360 ? lo : lo + span;
        a1 = hi;
        a0 = hi - span * f;
    } else {
        a0 = lo;
        a1 = lo + span * f;
    }
    std::vector<float> angles{a0 * deg, a1 * deg};
    // Square corners inside the sweep join the rim, or the triangles would cut straight across
    // them. The sweep 0..90 from the middle gets (1, 1) at 45 degrees between (1, 0.5) and (0.5,
    // 1).
    for (Vector2 k : {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}}) {
        if (Vector2::distance(k, centre) < 1e-5f) continue;
        // atan2 answers within -180..180 degrees while a sweep can run up to 630, so whole turns
        // are added or removed first. The strict comparison leaves out a corner equal to either
        // end, which is in the list already.
        float a = std::atan2(k.y - centre.y, k.x - centre.x);
        while (a < a0 * deg) a += 2 * pi;
        while (a > a1 * deg) a -= 2 * pi;
        if (a > a0 * deg && a < a1 * deg) angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end());
    std::vector<Vector2> rim;
    for (float a : angles) rim.push_back(rimPoint(centre, a));
    fan(m, centre, rim, r, uv, c, s, tex);
}

void UiDrawBuilder::textMesh(const TextMesh& t) {
    const Font* font = t.font ? t.font.get() : Font::defaultFont().get();
    if (!font || t.text.empty() || !(t.color.a > 0)) return;
    const float px = float(t.pixelSize());
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t cp : decodeUtf8(t.text)) {
        if (cp == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(cp);
    }
    auto widthOf = [&](const std::vector<uint32_t>& line) {
        float x = 0;
        for (size_t i = 0; i < line.size(); ++i)
            x += (i ? font->kerning(line[i - 1], line[i], px, FontStyle::Normal) : 0) +
                 font->advance(line[i], px, FontStyle::Normal);
        return x;
    };
    std::vector<float> widths;
    float blockWidth = 0;
    for (const auto& line : lines) blockWidth = std::max(blockWidth, widths.emplace_back(widthOf(line)));
    float lineHeight = font->lineHeight(px), blockHeight = lineHeight * float(lines.size());
    int column = int(t.anchor) % 3, row = int(t.anchor) / 3;  // left, centre, right; upper, middle, lower
    // The layout is in pixels with the anchor point at (0, 0) and y upward. Two lines of 16 give
    // top = 16 for a middle anchor and 32 for a lower one.
    float left = column == 0 ? 0 : column == 1 ? -blockWidth / 2 : -blockWidth;
    float top = row == 0 ? 0 : row == 1 ? blockHeight / 2 : blockHeight;
    float k = t.unitsPerPixel();
    Matrix4x4 m = t.transform().localToWorldMatrix() * Matrix4x4::scale({k, k, k});
    Color32 c = toColor32(t.color);
    GlyphAtlas& atlas = GlyphAtlas::instance();
    for (size_t li = 0; li < lines.size(); ++li) {
        float baseline = top - float(li) * lineHeight - font->ascent(px);
        float spare = blockWidth - widths[li];
        float x = left + (t.alignment == TextAlignment::Center  ? spare / 2
                          : t.alignment == TextAlignment::Right ? spare
                                                                : 0);
        const auto& line = lines[li];
        for (size_t i = 0; i < line.size(); ++i) {
            if (i) x += font->kerning(line[i - 1], line[i], px, FontStyle::Normal);
            const GlyphAtlas::Glyph& gl = atlas.glyph(*font, line[i], int(px), FontStyle::Normal);
            if (gl.page >= 0)
                quad(m, {x + gl.left, baseline + gl.top - gl.height, gl.width, gl.height}, gl.uv, c, State{}, nullptr,
                     gl.page);
            // The pen moves on even when the glyph has no atlas page, so a character without an
            // image still takes up its width.
            x += font->advance(line[i], px, FontStyle::Normal);
        }
    }
}

void UiDrawBuilder::plainImage(const Texture2D* texture, Rect r, Color color, UiDrawList& out) {
    UiDrawBuilder b(out, false);
    b.quad(Matrix4x4::identity(), r, {0, 0, 1, 1}, toColor32(color), State{}, texture, -1);
}

void UiDrawBuilder::plainText(std::string_view text, Rect r, float size, Color color, UiDrawList& out) {
    const Font* font = Font::defaultFont().get();
    if (!font || r.width <= 0 || r.height <= 0) return;
    UiDrawBuilder b(out, false);
    State s;
    // Lines are not wrapped to r; whatever runs past it is cut by this scissor.
    s.scissor = true;
    s.scissorRect = r;
    GlyphAtlas& atlas = GlyphAtlas::instance();
    // Glyph images are looked up at a whole pixel size while the pen moves by the exact size: 14.4
    // looks up 14.
    int px = int(std::lround(size));
    float baseline = r.yMax() - font->ascent(size);
    float x = r.x;
    uint32_t prev = 0;
    for (uint32_t cp : decodeUtf8(text)) {
        if (cp == '\n') {
            baseline -= font->lineHeight(size);
            x = r.x;
            prev = 0;
            continue;
        }
        if (prev) x += font->kerning(prev, cp, size, FontStyle::Normal);
        const GlyphAtlas::Glyph& gl = atlas.glyph(*font, cp, px, FontStyle::Normal);
        if (gl.page >= 0)
            b.quad(Matrix4x4::identity(), {x + gl.left, baseline + gl.top - gl.height, gl.width, gl.height}, gl.uv,
                   toColor32(color), s, nullptr, gl.page);
        x += font->advance(cp, size, FontStyle::Normal);
        prev = cp;
    }
}

void UiDrawBuilder::emitText(const Text& text, const State& s, const Matrix4x4& m, const Color* override,
                             Color color) {
    const Font* font = text.resolvedFont();
    const RectTransform* rt = RectTransform::find(text.sceneObject());
    if (!font || !rt) return;
    const std::vector<TextLine>& lines = text.layout(rt->rect().width);
    TextPlacement place = placeText(text);
    // Glyphs are drawn at the size they cover on screen; world canvases at their own size.
    Vector3 scale = text.transform().lossyScale();
    // The lower bound keeps 1 / ps finite for the caret width when the object is scaled to zero.
    float ps = m_world ? 1.0f : std::max(1e-3f, std::fabs(scale.x));
    // Outline copies come with an override and skip selection and caret, which are therefore drawn
    // once, with the graphic itself.
    const InputField* field = override ? nullptr : focusedFieldShowing(text);
    std::vector<float> lineTops;  // of the lines shown
    for (size_t li = 0; li < place.lineCount && li < lines.size(); ++li)
        lineTops.push_back(li == 0 ? place.top : lineTops.back() - lines[li - 1].height);
    std::vector<uint32_t> shown;
    if (field) {
        shown = decodeUtf8(text.text());
        // The selection behind the glyphs, line by line.
        int a = std::min(field->caretPosition(), field->selectionAnchor());
        int b = std::max(field->caretPosition(), field->selectionAnchor());
        if (a != b) {
            TextSpot from = spotOf(lines, lineTops.size(), shown, a), to = spotOf(lines, lineTops.size(), shown, b);
            Color32 sel = toColor32({0.66f, 0.81f, 1.0f, 0.75f * color.a});
            for (size_t li = from.line; li <= to.line && li < lineTops.size(); ++li) {
                // Over three lines, the first is covered from its start spot, the middle one whole
                // and the last up to its end spot. These values count from the line's left edge,
                // which l adds.
                float x0 = li == from.line ? from.x : 0, x1 = li == to.line ? to.x : lines[li].width;
                float l = place.lineLeft[li];
                quad(m, Rect::minMax(l + x0, lineTops[li] - lines[li].height, l + x1, lineTops[li]), {0, 0, 1, 1}, sel, s,
                     nullptr, -1);
            }
        }
    }
    GlyphAtlas& atlas = GlyphAtlas::instance();
    float top = place.top;
    for (size_t li = 0; li < place.lineCount && li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        float baseline = top - line.ascent;
        float left = place.lineLeft[li];
        for (const TextGlyph& g : line.glyphs) {
            if (g.codepoint == ' ' || g.codepoint == '\t') continue;
            int px = int(std::lround(g.size * ps));
            const GlyphAtlas::Glyph& gl = atlas.glyph(*font, g.codepoint, px, g.style);
            if (gl.page < 0) continue;
            // Size 14 at scale 1.5 looks up a 21 px glyph; k = 14 / 21 brings an image 21 px wide
            // back to 14 units, which the matrix scales to 21 px again.
            float k = g.size / float(std::max(px, 1));  // back from pixels to the text's units
            Rect q(left + g.x + gl.left * k, baseline + (gl.top - gl.height) * k, gl.width * k, gl.height * k);
            Color gc = color;
            if (g.color && !override) {
                // The glyph's own colour replaces the text's, but the alphas multiply, 0.5 by 0.5
                // giving 0.25, so group fades still apply. Outline copies ignore it and keep one
                // colour.
                gc = *g.color;
                gc.a *= color.a;
            }
            quad(m, q, gl.uv, toColor32(gc), s, nullptr, gl.page);
        }
        top -= line.height;
    }
    if (field && !field->hasSelection()) {  // the caret: a bar as tall as its line, a pixel wide
        float lineHeight = lineTops.empty() ? float(text.fontSize) * 1.15f : lines[0].height;
        float caretTop = lineTops.empty() ? place.top : 0, left = 0, x = 0;
        if (!lineTops.empty()) {
            TextSpot at = spotOf(lines, lineTops.size(), shown, field->caretPosition());
            caretTop = lineTops[at.line];
            lineHeight = lines[at.line].height;
            left = place.lineLeft[at.line];
            x = at.x;
        } else {
            left = rt->rect().x;  // an empty text: at the start of its rect
        }
        // At scale 2 this is 0.5 units, which the matrix turns back into one pixel.
        float w = 1.0f / ps;
        quad(m, {left + x - w * 0.5f, caretTop - lineHeight, w, lineHeight}, {0, 0, 1, 1}, toColor32(color), s, nullptr,
             -1);
    }
}

}  // namespace host
