#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "rig/cameras.h"
#include "rig/proxy.h"
#include "tests/recorder/end_to_end/expect.h"

// Manners of cameras that are reached by a path that the user gives, and what the user is told.

using namespace rig;

namespace {

struct Manner {
  const char* name;
  const char* camera;  ///< its configuration
  const char* path;    ///< PORT stands for the camera's port, which then stands nowhere else
  const char* codec;   ///< that the user names
  int code;            ///< of CameraTest
  const char* cause;   ///< of all methods, unless `size` tells of a picture
  const char* log;
  const char* size;  ///< that is measured; "" for none, nullptr for whatever
};

const Manner kManners[] = {
    // RTSP servers that are asked for a page.
    {"Get405AndNoPath", R"({"fault": "get405"})", "/nothing", "", 465, "noSuchStream", "no such stream", ""},
    {"Get503AndNoPath", R"({"fault": "get503"})", "/nothing", "", 465, "noSuchStream", "no such stream", ""},
    {"NoAnswerToGetAndNoPath", R"({"fault": "getSilent"})", "/nothing", "", 465, "noSuchStream", "no such stream", ""},
    {"NoPathOfMjpeg", R"({"fault": "get405"})", "/nothing", "MJPEG", 465, "noSuchStream", "no such stream", ""},
    {"Get405AndNoVideo", R"({"fault": "get405", "stream": {"audio": "only"}})", "/stream1", "", 466, "noVideo",
     "no wanted video", ""},
    {"Get405AndMjpeg", R"({"fault": "get405", "stream": {"codec": "jpeg"}})", "/stream1", "MJPEG", 0, "ok", "",
     "640x480"},
    {"Get503AndMjpeg", R"({"fault": "get503", "stream": {"codec": "jpeg"}})", "/stream1", "MJPEG", 0, "ok", "",
     "640x480"},
    {"NoAnswerToGetAndMjpeg", R"({"fault": "getSilent", "stream": {"codec": "jpeg"}})", "/stream1", "MJPEG", 0, "ok",
     "", "640x480"},
    {"Get405AndNoCodecNamed", R"({"fault": "get405"})", "/stream1", "", 0, "ok", "", "640x480"},
    {"NoAnswerToGetAndNoCodecNamed", R"({"fault": "getSilent"})", "/stream1", "", 0, "ok", "", "640x480"},
    {"PageAndNoPath", R"({"pages": [{"path": "/page", "status": 200, "type": "text/html", "body": "a page"}]})",
     "/page", "", 465, "noSuchStream", "no such stream", ""},
    {"PageAndH264", R"({"fault": "notRtsp"})", "/snapshot.jpg", "H.264", 466, "noVideo", "no wanted video", nullptr},
    // What is said before a stream, and how it is described.
    {"RelativeLocation", R"({"fault": "redirectRtsp", "redirectTo": "/moved", "stream": {"path": "/moved"}})",
     "/stream1", "", 0, "ok", "", "640x480"},
    {"Semicolons", R"({"login": {"offer": ["digest-md5"], "semicolons": true}})", "/stream1", "", 0, "ok", "",
     "640x480"},
    {"SdpHevc", R"({"fault": "sdpHevc", "stream": {"codec": "h265"}})", "/stream1", "H.265", 0, "ok", "", "640x480"},
    // A whole address as the path.
    {"WholeAddress", "{}", "rtsp://127.0.0.1:PORT/stream1", "", 0, "ok", "", "640x480"},
    {"WholeAddressWithoutPort", "{}", "RTSP://127.0.0.1/stream1", "H.264", 0, "ok", "", "640x480"},
    {"WholeAddressOfAPage", "{}", "http://127.0.0.1:PORT/snapshot.jpg", "MJPEG", 0, "ok", "", "640x480"},
    {"WholeAddressWithALogin", "{}", "rtsp://root:hidden@127.0.0.1:PORT/stream1", "", 0, "ok", "are not used",
     "640x480"},
    {"AddressOfAnotherHost", "{}", "rtsp://192.0.2.1/stream1", "", 468, "foreignPath", "an address elsewhere", ""},
    {"AddressOfAnotherProtocol", "{}", "rtmp://127.0.0.1/stream1", "", 468, "foreignPath", "an address elsewhere", ""},
    // Inside TLS.
    {"RtspsWithDigest", R"({"tls": "only"})", "rtsps://127.0.0.1:PORT/stream1", "", 0, "ok", "is not checked",
     "640x480"},
    {"RtspsWithBasic", R"({"tls": "only", "login": "basic"})", "rtsps://127.0.0.1:PORT/stream1", "H.264", 0, "ok", "",
     "640x480"},
    {"Https", R"({"tls": "only"})", "https://127.0.0.1:PORT/snapshot.jpg", "MJPEG", 0, "ok", "is not checked",
     "640x480"},
    {"RtspsIsNotLeftForUdp", R"({"tls": "only", "fault": "tcp461"})", "rtsps://127.0.0.1:PORT/stream1", "H.264", 468,
     "transportRefused", "No picture from", ""},
    {"RedirectOutOfTls", R"({"tls": "only", "fault": "redirectRtsp", "redirectTo": "rtsp://127.0.0.1/stream1"})",
     "rtsps://127.0.0.1:PORT/stream1", "H.264", 468, "notUnderstood", "answer not understood", ""},
    {"RtspsWhereThereIsNone", "{}", "rtsps://127.0.0.1:PORT/stream1", "", 468, "notThisProtocol", "No TLS with", ""},
    {"RtspWhereThereIsRtspsAlone", R"({"tls": "only"})", "/stream1", "H.264", 468, "notUnderstood", "not understood",
     ""},
};

Json::Value MannerCameras() {
  Json::Value cameras(Json::arrayValue);
  for (const Manner& manner : kManners) {
    Json::Value camera = ParseJson(manner.camera);
    camera["stream"]["source"] = "clip";
    if (camera["stream"].isMember("audio")) camera["stream"].removeMember("source");
    cameras.append(Camera(manner.name, camera));
  }
  return cameras;
}

Json::Value ParamsOf(const Manner& manner, int port) {
  constexpr int kNobodysPort = 9;
  std::string path = manner.path;
  const std::size_t named = path.find("PORT");
  if (named != std::string::npos) path.replace(named, 4, std::to_string(port));
  Json::Value params = CameraParams(named == std::string::npos ? port : kNobodysPort, kSecret, "User ");
  params["camSourcePath"] = path;
  params["camVideoType"] = manner.codec;
  return params;
}

void ExpectManner(const TestRecorder& recorder, const Manner& manner, int port) {
  const std::size_t logged = recorder.Log().size();
  const Json::Value params = ParamsOf(manner, port);
  const auto expect = [&](const char* method, int code) {
    return ExpectAnswer(recorder, method, params, code, manner.cause);
  };
  expect("CameraTest", manner.code);
  if (manner.size != nullptr) {
    const std::string size = manner.size;
    expect("GetSnapshot", size.empty() ? -1 : 0);
    // This method is not told the codec, and takes it for MJPEG.
    EXPECT_EQ(expect("CamCapUserDefineReso", size.empty() ? 457 : 0).json["data"]["userDefineReso"].asString(), size);
  }
  EXPECT_THAT(recorder.Log().substr(logged), testing::HasSubstr(manner.log));
}

}  // namespace

TEST(Manners, HaveTheirAnswer) {
  const SimCameras cameras(MannerCameras());
  const TestRecorder recorder({.testMs = 2000, .pictureMs = 4000, .workers = 1});
  for (const Manner& manner : kManners) {
    SCOPED_TRACE(manner.name);
    ExpectManner(recorder, manner, cameras.Port(manner.name));
  }
  EXPECT_THAT(recorder.Log(), testing::Not(testing::AnyOf(testing::HasSubstr(kSecret), testing::HasSubstr("hidden"))));
}

TEST(Manners, AWrongPasswordIsTriedOnce) {
  const Manner manners[] = {
      {"HangsUpInsideTls", R"({"tls": "only", "fault": "hangUpOnLogin"})", "rtsps://127.0.0.1:PORT/stream1", "H.264",
       464, "loginRefused", "", ""},
      {"AsksAtPlay", R"({"fault": "loginAtPlay"})", "/stream1", "H.264", 0, "loginRefused", "", ""},
      {"HangsUpBehind401", R"({"fault": "hangUpWith401"})", "/stream1", "H.264", 464, "loginRefused", "", ""},
      {"ResetsOverALogin", R"({"fault": "resetOnLogin"})", "/stream1", "H.264", 464, "loginRefused", "", ""},
  };
  const auto cameraOf = [](const Manner& manner) { return Camera(manner.name, ParseJson(manner.camera)); };
  const SimCameras cameras(ListOf(manners, cameraOf));
  const TestRecorder recorder;
  for (const Manner& manner : manners) {
    SCOPED_TRACE(manner.name);
    Json::Value params = ParamsOf(manner, cameras.Port(manner.name));
    EXPECT_EQ(recorder.Post("GetSnapshot", params).cause, "ok");
    for (const char* name : {"camPass", "camPassword", "camPassWord"}) params[name] = "wrong";
    EXPECT_EQ(recorder.Post("GetSnapshot", params).cause, manner.cause);
    EXPECT_EQ(cameras.Log(manner.name)["refusedLogins"], 1);
  }
}

TEST(Manners, ALoginReachesACameraThatHangsUpBehindItsChallenge) {
  constexpr int kTries = 30;
  const SimCameras cameras(List({Faulty("camera", "hangUpBehind401")}));
  const TestRecorder recorder;
  const Json::Value params = CameraParams(cameras.Port("camera"), kSecret);
  for (int i = 0; i < kTries; ++i) EXPECT_EQ(CodeOf(recorder, "CameraTest", params), 0) << i;
  const Json::Value log = cameras.Log("camera");
  int logins = 0;
  for (const Json::Value& request : log["requests"]) {
    logins += request["method"] == "DESCRIBE" && request["login"].asBool() ? 1 : 0;
  }
  EXPECT_EQ(logins, kTries) << "one each";
}

namespace {

/// The UDP sockets that processes of this recorder have (proc(5)).
int CountUdpSockets(const TestRecorder& recorder) {
  std::set<std::string> all;
  std::ifstream table("/proc/net/udp");
  for (std::string line; std::getline(table, line);) all.insert("socket:[" + Words(line).at(9) + "]");
  int count = 0;
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    const bool isOurs = ReadText(process.path() / "environ").find(recorder.ConfigFile()) != std::string::npos;
    if (!isOurs) continue;
    std::error_code ignored;
    for (const auto& descriptor : std::filesystem::directory_iterator(process.path() / "fd", ignored)) {
      count += all.contains(std::filesystem::read_symlink(descriptor, ignored)) ? 1 : 0;
    }
  }
  return count;
}

}  // namespace

TEST(Manners, UdpIsOpenForItsRequestAlone) {
  const SimCameras cameras(List({Faulty("udp", "tcp461"), Faulty("silent", "udpSilent"), Camera("tcp")}));
  const TestRecorder recorder({.testMs = 2000, .pictureMs = 2000, .workers = 1});
  const auto waiting = std::async(
      std::launch::async, [&] { CodeOf(recorder, "GetSnapshot", CameraParams(cameras.Port("silent"), kSecret)); });
  int most = 0;
  while (waiting.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
    most = std::max(most, CountUdpSockets(recorder));
  }
  EXPECT_EQ(most, 2) << "RTP and RTCP";
  for (const char* camera : {"silent", "udp", "tcp"}) {
    CodeOf(recorder, "CameraTest", CameraParams(cameras.Port(camera), kSecret));
    EXPECT_EQ(CountUdpSockets(recorder), 0) << camera;
  }
}

// Another camera at its address, or somebody else.
TEST(Manners, ANewCertificateOfAStoredCameraIsRefusedUntilItIsTrusted) {
  const Json::Value basic = ParseJson(R"({"tls": "only", "login": "basic", "stream": {"source": "clip"}})");
  const SimCameras cameras(List({Camera("first", basic), Camera("second", basic)}));
  const TestRecorder recorder;
  for (const std::string place : {"rtsps://127.0.0.1:PORT/stream1", "https://127.0.0.1:PORT/snapshot.jpg"}) {
    SCOPED_TRACE(place);
    Proxy address;
    const std::string path = std::string(place).replace(place.find("PORT"), 4, std::to_string(address.Port()));
    const int id = recorder.AddCamera("User", "", address.Port(), "admin", kSecret, "1", path);
    Json::Value params = CameraParams(address.Port(), kFakePass, "User ");
    params["camId"] = id;
    params["camSourcePath"] = path;
    params["camVideoType"] = place.starts_with("https") ? "MJPEG" : "H.264";
    address.LeadTo(cameras.Port("first"));
    ExpectAnswer(recorder, "CameraTest", params, 0, "ok");
    const std::string pinned = "certificate at port " + std::to_string(address.Port()) + ": SHA-256 ";
    EXPECT_THAT(recorder.Control({"camera", "show", std::to_string(id)}).output, testing::HasSubstr(pinned));

    const int before = cameras.Log("second")["requestCount"].asInt();
    address.LeadTo(cameras.Port("second"));
    ExpectAnswer(recorder, "CameraTest", params, 468, "certificateChanged");
    ExpectAnswer(recorder, "GetSnapshot", params, -1, "certificateChanged");
    EXPECT_EQ(cameras.Log("second")["requestCount"].asInt(), before) << "something was sent";
    Json::Value typed = params;
    for (const char* name : {"camPass", "camPassword", "camPassWord"}) typed[name] = kSecret;
    ExpectAnswer(recorder, "CameraTest", typed, 0, "ok");

    EXPECT_EQ(recorder.Control({"camera", "edit", std::to_string(id), "--trust-new-certificate"}).status, 0);
    ExpectAnswer(recorder, "CameraTest", params, 0, "ok");
    EXPECT_EQ(recorder.Control({"camera", "remove", std::to_string(id)}).status, 0);
  }
}
