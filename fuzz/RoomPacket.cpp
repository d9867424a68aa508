// The bytes as one packet reaching the room service. The decoder must refuse or accept it whole, never
// read past its end, and what it accepts must encode to a packet that decodes to the same message.
#include "fuzz/FuzzSupport.h"
#include "servers/shared/RoomProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rooms::wire;
    auto decoded = Decode(std::span<const uint8_t>(data, size));
    if (!decoded.message) {
        if (decoded.error.empty()) fuzz::Broken("a refused packet came without a reason");
        return 0;
    }
    // Varints may come in longer forms than the encoder writes, so compare after one round trip.
    auto once = Encode(*decoded.message);
    auto again = Decode(once);
    if (!again.message)
        fuzz::Broken("an accepted packet re-encoded to one the decoder refuses: " + again.error);
    if (Encode(*again.message) != once)
        fuzz::Broken("a message changed on its second trip through the codec");
    if (auto* stream = std::get_if<StreamUp>(&*decoded.message))
        for (auto& entry : stream->entries) {
            Float3 position;
            Float4 rotation;
            UnpackTransform(entry.transform, position, rotation);
            float length = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                           rotation.w * rotation.w;
            if (!(length > 0.99f && length < 1.01f))
                fuzz::Broken("a packed rotation unpacked to a non-unit quaternion");
        }
    return 0;
}
