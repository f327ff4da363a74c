#include "recorder/ctl/camera/camera_address.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>

#include "tests/recorder/rows.h"

namespace recorder {
namespace {

/// The page's test reads the same rows.
TEST(PathLoginTest, IsFoundAsThePageFindsIt) {
  Json::Value rows;
  std::ifstream(SOURCE_FOLDER "/tests/data/path_logins.json") >> rows;
  ASSERT_GT(rows.size(), 10U);
  for (const Json::Value& row : rows) {
    SCOPED_TRACE(row["name"].asString());
    const PathParts parts = SplitPath(row["path"].asString());
    EXPECT_EQ(parts.user, row["user"].asString());
    EXPECT_EQ(parts.password, row["password"].asString());
    EXPECT_EQ(parts.path, row["pathOut"].asString());
  }
}

struct AddressCase {
  const char* name;
  const char* text;
  const char* parts;  // host|port|user|password|path
};

const AddressCase kAddressCases[] = {
    {"Host", "cam1", "cam1||||"},
    {"HostAndPort", "192.0.2.17:8080", "192.0.2.17|8080|||"},
    {"BareV6", "2001:db8::1", "2001:db8::1||||"},
    {"V6AndPort", "[2001:db8::1]:554", "2001:db8::1|554|||"},
    {"WholeAddress", "rtsp://admin:p%40ss:w@cam1/live?ch=1", "cam1|554|admin|p@ss:w|/live?ch=1"},
    {"LoginInItsPath", "rtsp://cam1/user=a&password=b&ch=1", "cam1|554|a|b|/ch=1"},
    {"LoginTwice", "rtsp://c@cam1/user=a&password=b", "cam1|554|c|b|/"},
    {"PortBeatsScheme", "HTTPS://[::1]:8443/", "::1|8443|||"},
    {"BarePercent", "http://a:50%@cam1", "cam1|80|a|50%|"},
    {"HiddenLogin", "rtsp://a:b/c@cam1/x", "rtsp://a:b/c@cam1/x||||"},
    {"LoginWithoutScheme", "a:b@cam1", "a:b@cam1||||"},
};

class AddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, IsSplitAsThePageSplitsIt) {
  const AddressParts parts = SplitAddress(GetParam().text);
  EXPECT_EQ(parts.host + '|' + parts.port + '|' + parts.user + '|' + parts.password + '|' + parts.path,
            GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(Text, AddressTest, testing::ValuesIn(kAddressCases), kByName);

}  // namespace
}  // namespace recorder
