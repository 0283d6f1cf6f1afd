// Shaders by name and materials: a shader plus named float, vector, colour, texture and matrix parameters.
// The parameter store is the whole of a material until the back end draws with it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/Math.h"
#include "host/render/Asset.h"

namespace host {

class Texture2D;

// A named shader. Several names (kept for content made elsewhere) map to one of our programs.
class Shader : public Asset<Shader> {
public:
    static constexpr int GeometryQueue = 2000;
    static constexpr int TransparentQueue = 3000;

    static const TypeInfo& staticType();
    // The shader of that name, or none when the host has no such shader (the caller chooses a fallback).
    static std::shared_ptr<Shader> find(std::string_view name);
    // Adds or replaces a name; the back end and tests register their own programs this way.
    static std::shared_ptr<Shader> registerShader(std::string name, std::string program,
                                                  int renderQueue = GeometryQueue);

    Shader(std::string name, std::string program, int renderQueue);
    const std::string& program() const { return m_program; }  // our program that draws it
    int renderQueue() const { return m_renderQueue; }

private:
    std::string m_program;
    int m_renderQueue;
};

class Material : public Asset<Material> {
public:
    static const TypeInfo& staticType();
    static std::shared_ptr<Material> create(std::shared_ptr<Shader> shader);            // null shader allowed
    static std::shared_ptr<Material> create(std::string_view shaderName = "Standard");  // unknown: no shader
    std::shared_ptr<Material> copy() const;  // same shader and parameters, a new object

    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material& other) = default;

    const std::shared_ptr<Shader>& shader() const { return m_shader; }  // null: the back end's fallback
    void setShader(std::shared_ptr<Shader> s) { m_shader = std::move(s); }

    // ---- main colour and texture ("_Color", "_MainTex") ----
    Color color() const { return getColor("_Color"); }
    void setColor(Color c) { setColor("_Color", c); }
    std::shared_ptr<Texture2D> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture2D> t) { setTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureScale() const { return getTextureScale("_MainTex"); }
    void setMainTextureScale(Vector2 s) { setTextureScale("_MainTex", s); }
    Vector2 mainTextureOffset() const { return getTextureOffset("_MainTex"); }
    void setMainTextureOffset(Vector2 o) { setTextureOffset("_MainTex", o); }

    // ---- parameters by name; reads of unset names answer the neutral value ----
    bool hasProperty(std::string_view name) const;
    float getFloat(std::string_view name) const;    // 0 when unset
    void setFloat(std::string_view name, float v);  // non-finite refused with a warning
    int getInt(std::string_view name) const { return static_cast<int>(getFloat(name)); }
    void setInt(std::string_view name, int v) { setFloat(name, static_cast<float>(v)); }
    Vector4 getVector(std::string_view name) const;  // zero when unset
    void setVector(std::string_view name, Vector4 v);
    Color getColor(std::string_view name) const;  // white when unset
    void setColor(std::string_view name, Color c);
    std::shared_ptr<Texture2D> getTexture(std::string_view name) const;  // null when unset
    void setTexture(std::string_view name, std::shared_ptr<Texture2D> t);
    Vector2 getTextureScale(std::string_view name) const;  // (1, 1) when unset
    void setTextureScale(std::string_view name, Vector2 s);
    Vector2 getTextureOffset(std::string_view name) const;  // (0, 0) when unset
    void setTextureOffset(std::string_view name, Vector2 o);
    Matrix4x4 getMatrix(std::string_view name) const;  // identity when unset
    void setMatrix(std::string_view name, const Matrix4x4& m);

    // Every parameter set, for a back end handing them to a program by name.
    const std::map<std::string, float, std::less<>>& floats() const { return m_floats; }
    const std::map<std::string, Vector4, std::less<>>& vectors() const { return m_vectors; }
    const std::map<std::string, Color, std::less<>>& colors() const { return m_colors; }
    const std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& textures() const { return m_textures; }
    const std::map<std::string, Matrix4x4, std::less<>>& matrices() const { return m_matrices; }

    // ---- keywords and queue ----
    void enableKeyword(std::string_view k) { m_keywords.emplace(k); }
    void disableKeyword(std::string_view k);
    bool isKeywordEnabled(std::string_view k) const;
    const std::set<std::string, std::less<>>& keywords() const { return m_keywords; }
    int renderQueue() const;                                   // the shader's queue unless set
    void setRenderQueue(int queue) { m_renderQueue = queue; }  // -1 goes back to the shader's

private:
    std::shared_ptr<Shader> m_shader;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, Vector4, std::less<>> m_vectors;
    std::map<std::string, Color, std::less<>> m_colors;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> m_textures;
    std::map<std::string, Vector4, std::less<>> m_textureST;  // scale (x, y), offset (z, w)
    std::map<std::string, Matrix4x4, std::less<>> m_matrices;
    std::set<std::string, std::less<>> m_keywords;
    int m_renderQueue = -1;
};

}  // namespace host
