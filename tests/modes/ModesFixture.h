// A headless runtime with the UI system and the mode components registered, plus builders for the
// pieces the mode tests share: a kill feed with its line template and a debrief panel with its rows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Scripts/modes/FreeplayStats.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/KillFeedElement.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/modes/VehicleBriefElement.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"

namespace modestest {

using namespace engine;
using namespace engine::ui;

// The sixteen debrief rows, in the order the panel lists its fields.
inline constexpr std::array<const char*, 16> kRowNames{
    "mtlb",   "mtlb6mb", "btr80", "btr82",   "bmp2",   "t72", "tutel", "infantry",
    "sniper", "tigr",    "murom", "command", "humvee", "vab", "m113",  "abrams"};

class ModesTest : public ::testing::Test {
protected:
    ModesTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        RegisterUiComponents(rt.Types());
        game::RegisterModesComponents(rt.Types());
        rt.ResetScene("Modes");
    }

    Scene& scene() { return rt.GetScene(); }

    SceneObject* Canvas() {
        if (!canvas_) {
            canvas_ = scene().CreateObject("Canvas");
            canvas_->Add<ui::Canvas>();
        }
        return canvas_;
    }

    TextLabel* Label(const std::string& name, SceneObject* parent) {
        SceneObject* o = scene().CreateObject(name, parent);
        o->Add<Widget>();
        return o->Add<TextLabel>();
    }

    // A feed on the drone display whose line template is an ordinary live object with its own
    // colouring: gradient on, with corners no colour name produces.
    game::KillFeed* MakeFeed() {
        SceneObject* feedObject = scene().CreateObject("Kill Feed", Canvas());
        feedObject->Add<Widget>();
        auto* feed = feedObject->Add<game::KillFeed>();
        TextLabel* label = Label("Line Template", Canvas());
        label->text = "TEMPLATE";
        label->SetGradient(kTemplateTop, kTemplateTop, kTemplateBottom, kTemplateBottom);
        label->Object().Add<game::KillFeedElement>()->text = HandleTo(label);
        feed->feedElement = label->Object().Self();
        return feed;
    }

    // The debrief panel, hidden, with sixteen hidden rows each holding a count and a money label.
    game::FreeplayStats* MakePanel() {
        SceneObject* panelObject = scene().CreateObject("Debrief", Canvas());
        panelObject->Add<Widget>();
        auto* panel = panelObject->Add<game::FreeplayStats>();
        panel->totalMoney = HandleTo(Label("Total", panelObject));
        for (const char* name : kRowNames) {
            SceneObject* row = scene().CreateObject(std::string(name) + " Row", panelObject);
            row->Add<Widget>();
            auto* brief = row->Add<game::VehicleBriefElement>();
            brief->timesX = HandleTo(Label("Times", row));
            brief->moneyEarned = HandleTo(Label("Money", row));
            row->SetActive(false);
            panel->*RowField(name) = row->Self();
        }
        panelObject->SetActive(false);
        return panel;
    }

    static Handle<SceneObject> game::FreeplayStats::*RowField(const std::string& name) {
        using P = game::FreeplayStats;
        static const std::array<Handle<SceneObject> P::*, 16> rows{
            &P::mtlbElement,   &P::mtlb6mbElement, &P::btr80Element, &P::btr82Element,
            &P::bmp2Element,   &P::t72Element,     &P::tutelElement, &P::infantryElement,
            &P::sniperElement, &P::tigrElement,    &P::muromElement, &P::commandElement,
            &P::humveeElement, &P::vabElement,     &P::m113Element,  &P::abramsElement};
        for (size_t i = 0; i < kRowNames.size(); ++i)
            if (name == kRowNames[i]) return rows[i];
        ADD_FAILURE() << "no row " << name;
        return rows[0];
    }

    inline static const Vec4 kTemplateTop{0.2f, 0.4f, 0.6f, 1};
    inline static const Vec4 kTemplateBottom{0.1f, 0.8f, 0.3f, 0.5f};

    Runtime rt{RuntimeOptions{.headless = true}};
    UiSystem& ui = InstallUi(rt);

private:
    SceneObject* canvas_ = nullptr;
};

}  // namespace modestest
