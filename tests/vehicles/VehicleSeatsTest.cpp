// The range's seats: one vehicle's view and control on at a time, by button or key, and a seat that does
// not exist refused without changing the one taken.
#include <gtest/gtest.h>

#include "Scripts/vehicles/Helicopter.h"
#include "Scripts/vehicles/ManualVehicleControl.h"
#include "Scripts/vehicles/Tank.h"
#include "Scripts/vehicles/VehicleSeats.h"
#include "tests/vehicles/VehicleFixture.h"

namespace vehicles_test {
namespace {

// Builds only what the seats switch: three bare objects as views and three vehicles without
// wheels, rotors or cameras.
class SeatsScene : public VehicleScene {
protected:
    SeatsScene() {
        SceneObject* holder = scene().CreateObject("Seats");
        // Kept inactive until the views, the vehicles and the starting seat are set, so that the
        // frame run at the end takes seat 1 with everything in place.
        holder->SetActive(false);
        seats = holder->Add<game::VehicleSeats>();
        for (const char* name : {"Cockpit", "Crew", "Driver Seat"})
            seats->views.push_back(scene().CreateObject(name)->Self());
        heli = scene().CreateObject("Helicopter")->Add<game::Helicopter>();
        tank = scene().CreateObject("Tank")->Add<game::Tank>();
        car = scene().CreateObject("Car")->Add<game::ManualVehicleControl>();
        seats->helicopter = HandleTo(heli);
        seats->tank = HandleTo(tank);
        seats->car = HandleTo(car);
        seats->current = 1;
        holder->SetActive(true);
        rt.RunFrames(1);
    }

    // Checks all three seats, so a view or control left on by the previous seat fails too. The
    // array must keep the order in which the constructor fills the views: helicopter, tank, car.
    void Expect(int seat) {
        const Component* controls[] = {heli, tank, car};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(seats->views[static_cast<size_t>(i)]->ActiveSelf(), i == seat) << "view " << i;
            EXPECT_EQ(controls[i]->Enabled(), i == seat) << "control " << i;
        }
        EXPECT_EQ(seats->current, seat);
    }

    game::VehicleSeats* seats = nullptr;
    game::Helicopter* heli = nullptr;
    game::Tank* tank = nullptr;
    game::ManualVehicleControl* car = nullptr;
};

TEST_F(SeatsScene, TheStartingSeatIsTakenAndKeysChangeIt) {
    Expect(1);
    Key("9", true);
    rt.RunFrames(1);
    Expect(2);
    // Released before 7 goes down, so that only one seat key is held in the next frame.
    Key("9", false);
    Key("7", true);
    rt.RunFrames(1);
    Expect(0);
}

TEST_F(SeatsScene, ASeatThatDoesNotExistIsRefusedAndTheSeatStays) {
    // Seat 2 differs from the starting seat 1, so a refusal that fell back to the start would be
    // noticed.
    seats->Select(2);
    // One value below the range, the first one past its end and one further out.
    for (int bad : {-1, 3, 7}) {
        LogCapture log;
        seats->Select(bad);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "no seat " + std::to_string(bad))) << bad;
        Expect(2);
    }
}

}  // namespace
}  // namespace vehicles_test
