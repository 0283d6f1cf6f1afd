// The interface's triangles: root canvases in sort order, each tree in hierarchy order; images
// (simple, sliced, tiled, filled), texts through the glyph atlas with rich-text colours, outlines,
// canvas-group alpha and the target graphics' tint; masks clip as scissor rectangles where they
// are upright on screen and through the stencil otherwise.
#pragma once

#include <string_view>
#include <vector>

#include "host/render/RenderFrame.h"

namespace host {

class Canvas;
class Graphic;
class Image;
class Text;
class TextMesh;
class Texture2D;
class Transform;

// How a text's lines sit in its rect: the first line's top, each line's left, in local units;
// the lines that fit (truncated ones dropped).
struct TextPlacement {
    float top = 0;
    std::vector<float> lineLeft;
    size_t lineCount = 0;
};
TextPlacement placeText(const Text& text);

class UiDrawBuilder {
public:
    // Every enabled root canvas, and every nested one with its own sorting order, drawn over the
    // scene (overlay and camera modes), in pixels.
    static void buildScreen(UiDrawList& out);
    // Every enabled world-space root canvas, then every text mesh, in world units.
    static void buildWorld(UiDrawList& out);
    // One canvas tree; `world`: its vertices stay in world units and masks use the stencil.
    static void buildCanvas(Canvas& canvas, bool world, UiDrawList& out);
    // Plain text (no tags, "\n" breaks) from the top-left of a pixel rect, clipped to it: the
    // debug overlay's labels.
    static void plainText(std::string_view text, Rect pixelRect, float size, Color color, UiDrawList& out);
    // A texture stretched over a pixel rect (null: plain colour): the overlay's label-pass textures.
    static void plainImage(const Texture2D* texture, Rect pixelRect, Color color, UiDrawList& out);

private:
    void textMesh(const TextMesh& t);
    struct State {
        float alpha = 1;
        bool scissor = false;
        Rect scissorRect;
        uint8_t stencil = 0;
    };
    UiDrawBuilder(UiDrawList& out, bool world) : m_out(out), m_world(world) {}
    void walk(Transform& t, State s, bool root);
    void emitGraphic(const Graphic& g, const State& s, const Matrix4x4& m, const Color* override);
    void emitImage(const Image& img, const State& s, const Matrix4x4& m, Color c);
    void emitText(const Text& text, const State& s, const Matrix4x4& m, const Color* override, Color c);
    void quad(const Matrix4x4& m, Rect r, Rect uv, Color32 c, const State& s, const Texture2D* tex, int page,
              UiCommandKind kind = UiCommandKind::Draw);
    void fan(const Matrix4x4& m, Vector2 centre, const std::vector<Vector2>& rim, Rect r, Rect uv, Color32 c,
             const State& s, const Texture2D* tex);
    UiCommand& command(UiCommandKind kind, const State& s, const Texture2D* tex, int page);

    UiDrawList& m_out;
    bool m_world;
};

}  // namespace host
