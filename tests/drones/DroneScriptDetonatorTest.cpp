// The detonator chosen in the menu ("DetonatorSelected") is the one the shipped kamikaze drone carries:
// exactly one detonator model on show, the default one for no choice or a number the drone has no model
// for.
#include <optional>
#include <string>
#include <vector>

#include "Scripts/menu/ProgressStore.h"
#include "tests/drones/DroneFixture.h"

namespace drone_test {
namespace {

std::vector<int> ShownDetonators(SceneObject& drone) {
    std::vector<int> shown;
    for (int n = 1; n <= 4; ++n) {
        SceneObject* model = drone.Find("Detonator " + std::to_string(n));
        EXPECT_TRUE(model) << "the drone has no model of detonator " << n;
        if (model && model->ActiveInHierarchy()) shown.push_back(n);
    }
    return shown;
}

class DetonatorChoice : public DroneFixture {};

TEST_F(DetonatorChoice, TheDroneShowsOnlyTheChosenDetonator) {
    struct Case {
        std::optional<int> stored;  // none: the key is absent
        int shown;
    };
    const Case cases[] = {{std::nullopt, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("DetonatorSelected " + (c.stored ? std::to_string(*c.stored) : std::string("absent")));
        game::ProgressStore store = game::ProgressStore::Of(runtime);
        if (c.stored)
            store.SetInt(game::keys::DetonatorSelected, *c.stored);
        else
            prefs().DeleteKey(game::keys::DetonatorSelected);
        game::DroneScript* d = SpawnDrone();
        ASSERT_TRUE(d);
        Settle();
        EXPECT_EQ(ShownDetonators(d->Object()), std::vector<int>{c.shown});
        scene().Destroy(&d->Object());
        Settle();
    }
}

}  // namespace
}  // namespace drone_test
