// What kind of device the game runs on, decided when it is built.
#pragma once

namespace engine {

// True on phones and tablets, whose only input is the touch screen: the game shows and uses its touch
// controls there whatever a scene says.
constexpr bool kTouchPlatform =
#if defined(__ANDROID__)
    true;
#else
    false;
#endif

}  // namespace engine
