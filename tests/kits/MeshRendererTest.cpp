#include "KitTestSupport.h"
#include "engine/Registry.h"
#include "kits/render/MeshRenderer.h"

// A misspelt mesh stops the content check with its name, instead of drawing a box in play.
TEST_F(KitTest, AnUnknownMeshNameIsAContentError) {
    auto& registry = iron::Registry::Get();
    const iron::ClassInfo* ci = registry.Find("MeshRenderer");
    ASSERT_NE(ci, nullptr);
    const iron::FieldInfo* mesh = registry.FindField(ci, "mesh");
    ASSERT_NE(mesh, nullptr);
    MeshRenderer renderer;
    iron::LiveContext ctx;
    mesh->read(&renderer, "sphere", ctx);
    EXPECT_EQ(renderer.mesh, "sphere");
    try {
        mesh->read(&renderer, "shpere", ctx);
        ADD_FAILURE() << "an unknown mesh was taken";
    } catch (const iron::FieldError& e) {
        EXPECT_NE(std::string(e.what()).find("\"shpere\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(renderer.mesh, "sphere") << "the old value stays";
}
