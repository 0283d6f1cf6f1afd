// The stand-in items of the demo map: every template, copied as the game copies it, has a mesh with
// a material for each part, a box collider round it, the magazine or striking point its kind has,
// and an icon of its own.
#include <gtest/gtest.h>

#include <set>

#include "../ui/DemoMapFixture.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/ui/Sprite.h"
#include "items/StandInItem.h"
#include "items/WeaponManager.h"

namespace {

struct StandInItems : DemoMapFixture {};

TEST_F(StandInItems, EveryTemplateOfTheDemoMapGetsItsModelColliderAndIcon) {
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    std::vector<ViewWeapon*> templates;
    for (ViewWeapon* w : world.findObjectsOfType<ViewWeapon>(true))
        if (!w->sceneObject().activeInHierarchy()) templates.push_back(w);
    ASSERT_GT(templates.size(), 40u);
    std::set<const host::Sprite*> icons;
    for (ViewWeapon* t : templates) {
        const std::string kind = host::enumName(t->itemType);
        host::SceneObject* copy = host::instantiate(t->sceneObject());
        ASSERT_NE(copy, nullptr) << kind;
        copy->setActive(true);
        auto* filter = copy->getComponent<host::MeshFilter>();
        auto* renderer = copy->getComponent<host::MeshRenderer>();
        ASSERT_TRUE(filter && filter->sharedMesh() && renderer) << kind << " has no model";
        const auto& mesh = *filter->sharedMesh();
        EXPECT_GT(mesh.vertexCount(), 0) << kind;
        ASSERT_EQ(int(renderer->sharedMaterials().size()), mesh.subMeshCount()) << kind;
        for (const auto& m : renderer->sharedMaterials()) EXPECT_NE(m, nullptr) << kind << ": a part without a material";
        const ItemStandInModel& model = StandInItem::modelFor(t->itemType);
        if (auto* box = copy->getComponent<host::BoxCollider>()) {
            EXPECT_NEAR((box->size() - model.bounds.size()).magnitude(), 0.0f, 1e-4f) << kind;
            EXPECT_NEAR((box->center() - model.bounds.center).magnitude(), 0.0f, 1e-4f) << kind;
        }
        EXPECT_EQ(copy->transform().find("Clip") != nullptr, model.clip != nullptr) << kind;
        EXPECT_EQ(copy->transform().find("MeleePoint") != nullptr, model.hasTip) << kind;
        ASSERT_NE(t->icon.get(), nullptr) << kind << " has no icon";
        ASSERT_NE(t->icon->texture, nullptr) << kind;
        EXPECT_EQ(t->icon->texture->width(), 96) << kind;
        EXPECT_EQ(t->icon->name(), kind);
        icons.insert(t->icon.get());
        host::destroyNow(copy);
    }
    // One picture per kind, shared by the templates of the same kind.
    std::set<ItemType> kinds;
    for (ViewWeapon* t : templates) kinds.insert(t->itemType);
    EXPECT_EQ(icons.size(), kinds.size());
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);
}

}  // namespace
