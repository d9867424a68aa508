// strikefeed-rooms's command line and configuration file.
#include <gtest/gtest.h>

#include <fstream>

#include "servers/rooms/RoomsConfig.h"
#include "tests/rooms/RoomsFixture.h"

namespace rooms_test {
namespace {

// It only has to pass as a key when parsed. Nothing is verified with it here.
const std::string kKey(64, 'a');

TEST(RoomsConfig, FlagsAndTheFileSetUpTheRegionsAndWrongOnesSaySoPlainly) {
    std::string dir = TempDir("config");
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned.
    auto file = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    };
    // The raw string is closed and reopened around kKey to splice the key into the JSON.
    std::string split = file("split.json", R"({"regions": {"eu": "0.0.0.0:5150", "asia": "0.0.0.0:5151"},
                                              "ticket_public_key": ")" +
                                               kKey + R"(", "stream_rate_hz": 30})");
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    // The flag cases each spoil one part of a working command line. The broken files supply no
    // ticket key either, so they also fix which complaint comes first: the one about the file,
    // ahead of the missing key.
    std::vector<Case> cases = {
        {{"--listen", "127.0.0.1:0", "--ticket-key", kKey}, ""},
        {{"--config", split}, ""},
        {{"--ticket-key", kKey}, "No region to serve"},
        {{"--listen", "127.0.0.1:0"}, "ticket public key is missing"},
        {{"--listen", "localhost", "--ticket-key", kKey}, "HOST:PORT"},
        {{"--listen", "127.0.0.1:70000", "--ticket-key", kKey}, "no valid port"},
        {{"--listen", "127.0.0.1:0", "--ticket-key", kKey, "--redis", "http://x"}, "redis://host:port"},
        {{"--listen", "127.0.0.1:0", "--ticket-key", kKey, "--verbose", "1"}, "Unknown option \"--verbose\""},
        {{"--config", file("typo.json", R"({"stream_rate": 20})")}, "unknown key \"stream_rate\""},
        {{"--config", file("moon.json", R"({"regions": {"moon": "1.2.3.4:5"}})")}, "unknown region \"moon\""},
        {{"--config", file("rate.json", R"({"stream_rate_hz": 0})")},
         "\"stream_rate_hz\" (a whole number from 1 to 60)"},
        {{"--config", file("list.json", "[1, 2]")}, "not a JSON object"},
        {{"--config", dir + "/absent.json"}, "cannot be read"},
    };
    for (auto& c : cases) {
        auto parsed = rooms::ParseCommandLine(c.args);
        // Accepted cases need a branch of their own, because searching for an empty string
        // succeeds in any text and would prove nothing.
        if (c.error.empty()) {
            EXPECT_TRUE(parsed.config) << c.args[1] << ": " << parsed.error;
        } else {
            EXPECT_FALSE(parsed.config) << c.args[1] << " was accepted";
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        }
    }

    // A single --listen address is applied to every region, so "za" gets it without being named
    // anywhere.
    auto everywhere = rooms::ParseCommandLine({"--listen", "127.0.0.1:0", "--ticket-key", kKey});
    ASSERT_EQ(everywhere.config->regions.size(), 5u) << "--listen serves all five regions";
    EXPECT_EQ(everywhere.config->regions.at("za").Text(), "127.0.0.1:0");
    auto fromFile = rooms::ParseCommandLine({"--config", split});
    ASSERT_EQ(fromFile.config->regions.size(), 2u);
    EXPECT_EQ(fromFile.config->regions.at("asia").port, 5151);
    EXPECT_EQ(fromFile.config->streamRateHz, 30);
    auto overridden = rooms::ParseCommandLine({"--listen", "127.0.0.1:6000", "--config", split});
    EXPECT_EQ(overridden.config->regions.at("eu").Text(), "127.0.0.1:6000") << "flags win over the file";
    EXPECT_EQ(overridden.config->regions.size(), 2u);
    // Help is accepted alone, without the region and key that other command lines must supply.
    EXPECT_TRUE(rooms::ParseCommandLine({"--help"}).help);
    std::filesystem::remove_all(dir);
}

TEST(RoomsConfig, TheGameFindsEachRegionsAddressInItsSetting) {
    using engine::net::AddressForRegion;
    // An address without a region name answers for whichever region is asked. With named entries
    // only an exact match counts, and a region that is not listed gets an empty string, not some
    // other region's address.
    EXPECT_EQ(AddressForRegion("10.0.0.1:5150", "asia"), "10.0.0.1:5150");
    EXPECT_EQ(AddressForRegion("eu=10.0.0.1:5150,us=10.0.0.2:5150", "us"), "10.0.0.2:5150");
    EXPECT_EQ(AddressForRegion("eu=10.0.0.1:5150,us=10.0.0.2:5150", "za"), "");
}

}  // namespace
}  // namespace rooms_test
