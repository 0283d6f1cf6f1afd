// Small tools for the scene editor's user: a mesh inspector that prints a mesh's channels or clears its
// colours, static and navigation flags cleared by name, a decal tester, a threaded texture resizer and
// text drawn into the scene view as letter icons. A bool named like an operation is its inspector button.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Color.h"

namespace host {
class Camera;
class Mesh;
class Texture2D;
}  // namespace host
class Decal;

// Prints or changes the shared mesh of the mesh filter on its own object.
class CalcNormalsOnInspectorButton : public host::Component {
    HOST_COMPONENT(CalcNormalsOnInspectorButton, host::Component)
public:
    bool bRecalcNormals = false, bPrintMeshNormals = false, bPrintMeshUVs = false, bPrintMeshColors = false,
         bPrintMeshInfo = false, bClearMeshColors = false;

    void RecalcNormals();    // logs its tag and changes nothing
    void PrintMeshNormals();  // "Normal [i/n] (x, y, z)"
    void PrintMeshUVs();      // "UV [i/n] (u, v)"
    void PrintMeshColors();   // "colors [i/n] RGBA(r, g, b, a)"
    void PrintMeshInfo();     // the channel counts on one line
    void ClearMeshColors();   // both colour channels become absent
    template <typename T>
    static int32_t getArLenSafe(const std::vector<T>* ar) {  // 0 for none
        return ar ? static_cast<int32_t>(ar->size()) : 0;
    }
    static void describe(host::TypeBuilder<CalcNormalsOnInspectorButton>& t);

private:
    std::shared_ptr<host::Mesh> findMesh() const;  // logs and answers null when there is none
};

// Clears the static flag of every active object whose name contains one of the names, and of its subtree.
class StaticOptionTool : public host::Component {
    HOST_COMPONENT(StaticOptionTool, host::Component)
public:
    std::vector<std::string> namesToSet;
    bool ClearStaticFlags = false;  // button of fClearStaticFlags

    void fClearStaticFlags();
    bool hasRequiredName(const host::SceneObject& g) const;  // case-sensitive "contains"
    void setStatic_r(host::SceneObject& go, bool b);
    static void describe(host::TypeBuilder<StaticOptionTool>& t);
};

// Lower-cases its list of names; answers whether a name contains one of them.
class NavigationStaticTool : public host::Component {
    HOST_COMPONENT(NavigationStaticTool, host::Component)
public:
    std::vector<std::string> clearNavigationFlagOf;
    bool bclearNavigationFlags = false;

    void clearNavigationFlags();
    bool qualifiesForClear(const std::string& s) const;
    static void describe(host::TypeBuilder<NavigationStaticTool>& t);
};

// Projects the decal on its own object onto the affected objects once, when it starts.
class MyDecalTester : public host::Component {
    HOST_COMPONENT(MyDecalTester, host::Component)
public:
    host::Ref<Decal> d;
    std::vector<host::Ref<host::SceneObject>> affected;

    void start() override;
    void update() override;
    static void describe(host::TypeBuilder<MyDecalTester>& t);
};

class PrintSubmeshStats : public host::Component {
    HOST_COMPONENT(PrintSubmeshStats, host::Component)
public:
    static void describe(host::TypeBuilder<PrintSubmeshStats>&) {}
};

// Resizes a texture by point or bilinear sampling, its rows split over threads. One resize at a time.
class TextureScale {
public:
    struct ThreadData {
        int32_t start = 0, end = 0;  // result rows [start, end)
    };

    static std::vector<host::Color> texColors;  // source pixels, row by row
    static std::vector<host::Color> newColors;  // result pixels
    static int32_t w, w2;                       // source and result widths
    static float ratioX, ratioY;                // source pixels per result pixel
    static int32_t finishCount;                 // slices done; guarded by mutex
    static std::optional<std::mutex> mutex;     // made on first use and kept

    static void Point(host::Texture2D& tex, int newWidth, int newHeight);
    static void Bilinear(host::Texture2D& tex, int newWidth, int newHeight);
    // Sizes of 0 or less leave the texture unchanged.
    static void ThreadedScale(host::Texture2D& tex, int newWidth, int newHeight, bool useBilinear);
    static void BilinearScale(ThreadData obj);
    static void PointScale(ThreadData obj);
    static host::Color ColorLerpUnclamped(host::Color c1, host::Color c2, float value);
    static int processorCount();  // at least 1

private:
    static int32_t s_h;  // source height, for clamping the rows below
    static void sliceDone();
};

// Text in the scene view: one letter icon per character, 6 pixels apart, starting 20 pixels right of the
// position on screen.
class TextGizmo {
public:
    static constexpr int CHAR_TEXTURE_HEIGHT = 8;
    static constexpr int CHAR_TEXTURE_WIDTH = 6;
    static constexpr const char* characters = "abcdefghijklmnopqrstuvwxyz0123456789";

    static std::unique_ptr<TextGizmo> tg;  // made on first use
    std::map<char, std::string> texturePathLookup;
    host::Ref<host::Camera> editorCamera;  // weak: the camera rendering when the instance was made

    static void Init();
    static void Draw(host::Vector3 position, const std::string& text);
};
