// The codes of Lanelet2 sign subtypes: what the sign says in sign_type, the number it shows in
// sign_type1 (where the run writes it).
#include <gtest/gtest.h>

#include <string>

#include "lanelet2/features.h"

namespace egomap::test {
namespace {

using namespace egomap::import::lanelet2;

TEST(Lanelet2Signs, SubtypesRealMapsUseGetTheirCodes) {
    const std::string key = "sign_value", value = "50";
    OsmTags fifty;
    fifty.items.emplace_back(&key, &value);
    const struct {
        const char* subtype;
        const OsmTags* tags;
        int type, type1;
    } cases[] = {
        {"stop_sign", nullptr, signStop, 0},
        {"de206", nullptr, signStop, 206},
        {"yield", nullptr, signYield, 0},
        {"de205", nullptr, signYield, 205},
        {"speed_limit", &fifty, signSpeedLimit, 50},
        {"de274", &fifty, signSpeedLimit, 50},
        {"de274-60", nullptr, signSpeedLimit, 60},
        {"de274_1", nullptr, signSpeedLimit, 30},
        {"speed_limit", nullptr, signSpeedLimit, 0},
        {"de301", nullptr, signOther, 301},
        {"unknown", nullptr, signUnknown, 0},
        {"", nullptr, signUnknown, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(signTypeCodes(c.subtype, c.tags), std::make_pair(c.type, c.type1)) << c.subtype;
}

}  // namespace
}  // namespace egomap::test
