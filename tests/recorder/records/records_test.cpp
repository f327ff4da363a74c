#include "recorder/records/records.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "recorder/utility/config.h"
#include "recorder/utility/files.h"
#include "rig/temp_folder.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;

CameraRecord Camera(const std::string& model = "X100", const std::string& channel = "") {
  return {0, "Tür \"Süd\"", "Acme", model, "cam.example", 8080, "admin", channel, ""};
}

class RecordsTest : public testing::Test {
 protected:
  void Sql(const char* statement) const {
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((State() / "recorder.db").c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_close(database);
  }
  fs::path State() const { return folder.Path() / "deep" / "state"; }
  rig::TempFolder folder;
};

TEST_F(RecordsTest, FilesArePrivateAndHoldNoPlainPassword) {
  const mode_t before = umask(0);
  Records records{State()};
  records.Add(Camera(), "plain-secret-text");
  umask(before);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(State())) {
    EXPECT_EQ(static_cast<unsigned>(entry.status().permissions()), 0600U) << entry.path();
    EXPECT_EQ(ReadFile(entry.path()).find("plain-secret-text"), std::string::npos) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 4) << "recorder.db, -wal, -shm and secret.key";
  EXPECT_EQ(static_cast<unsigned>(fs::status(State()).permissions()), 0700U);
}

TEST_F(RecordsTest, APasswordOfAChangedRecordCannotBeRead) {
  const int id = Records(State()).Add(Camera(), "secret");
  Sql("UPDATE cameras SET host = 'evil.example'");
  const Records records{State()};
  EXPECT_THROW(records.Password(*records.Find(id)), RecordsError);
}

TEST_F(RecordsTest, AChangedRecordKeepsItsPasswordForItsOwnStreamAlone) {
  Records records{State()};
  CameraRecord camera = Camera();
  camera.id = records.Add(camera, "secret");
  camera.name = "gate";
  camera.channel = "2";
  const auto change = [&](const std::optional<std::string>& password) {
    const auto become = [&](CameraRecord& record) { record = camera; };
    const CameraChange changed{.record = become, .password = password ? &*password : nullptr};
    return records.Change(camera.id, changed) == ChangeResult::kDone;
  };
  EXPECT_TRUE(change(std::nullopt));
  EXPECT_EQ(records.Password(*records.Find(camera.id)), "secret");

  const std::function<void(CameraRecord&)> others[] = {
      [](CameraRecord& c) { c.host = "other.example"; }, [](CameraRecord& c) { c.port = 81; },
      [](CameraRecord& c) { c.vendor = "Other"; },       [](CameraRecord& c) { c.model = "X200"; },
      [](CameraRecord& c) { c.user = "root"; },          [](CameraRecord& c) { c.sourcePath = "/x"; },
  };
  for (const auto& other : others) {
    other(camera);
    EXPECT_THROW(change(std::nullopt), RecordsError);
    EXPECT_EQ(records.Password(*records.Find(camera.id)), "secret");
    EXPECT_TRUE(change("secret"));
    EXPECT_EQ(records.Password(*records.Find(camera.id)), "secret") << "sealed for the changed record";
  }
  records.RaiseLogin(camera.id, LoginMethod::kMd5);
  camera.name = "yard";
  EXPECT_TRUE(change(std::nullopt));
  EXPECT_EQ(records.Find(camera.id)->strongestLogin, LoginMethod::kMd5);
  camera.port = 82;
  EXPECT_TRUE(change("secret"));
  EXPECT_EQ(records.Find(camera.id)->strongestLogin, LoginMethod::kNone) << "no login has worked there yet";
  camera.port = 0;
  EXPECT_THROW(change("secret"), RecordsError);
  camera = Camera();
  camera.id = 99;
  EXPECT_FALSE(change("secret"));
}

TEST_F(RecordsTest, ACameraIsKnownAgainByWhatWasLearntFirst) {
  Records records{State()};
  const int id = records.Add(Camera(), "secret");
  records.LearnIdentity(id, {"", "0A1B"});
  records.LearnIdentity(id, {"urn:uuid:1", "other"});
  records.LearnIdentity(id + 1, {"urn:uuid:2", ""});
  const std::map<int, CameraIdentity> wanted = {{id, {"urn:uuid:1", "0A1B"}}};
  EXPECT_EQ(records.Identities(), wanted);
  const std::string another = "another";
  records.Change(id, {.password = &another});
  EXPECT_TRUE(records.Identities().empty()) << "whoever sets a password says anew which camera is there";
}

const CameraStream kMain{"main", "rtsp://cam.example/1", "Acme", "X100", 8080, "", ""};
const CameraStream kSub{"sub", "rtsp://cam.example/2", "User", "", 554, "", "/2"};
const CameraStream kThird{"third", "", "User", "", 554, "", "/3"};
const CameraFact kMaker{"", "maker", "Acme", "onvif", 1};
const CameraFact kSize{"main", "size", "640x480", "measured", 2};
const CameraFact kSubSize{"sub", "size", "320x240", "measured", 3};

/// What becomes of a camera with main and sub, all facts and a refused login.
struct EditCase {
  const char* name;
  CameraChange change;
  bool needsPassword;
  std::vector<CameraStream> streams;  ///< besides the main one
  std::string mainAddress;
  std::vector<CameraFact> facts;
  bool isRefused;
};

const EditCase kEdits[] = {
    {"Name",
     {.record = [](auto& c) { c.name = "gate"; }},
     false,
     {kSub},
     kMain.address,
     {kMaker, kSize, kSubSize},
     true},
    {"Channel", {.record = [](auto& c) { c.channel = "2"; }}, false, {kSub}, "", {kMaker, kSubSize}, false},
    {"Certificate", {.forgetsCertificates = true}, false, {kSub}, kMain.address, {kMaker, kSize, kSubSize}, false},
    {"Path", {.record = [](auto& c) { c.sourcePath = "/x"; }}, true, {kSub}, "", {kMaker, kSubSize}, false},
    {"User", {.record = [](auto& c) { c.user = "root"; }}, true, {}, "", {}, false},
    {"Host", {.record = [](auto& c) { c.host = "other"; }, .streams = {{kThird}}}, true, {kThird}, "", {}, false},
    {"FewerStreams", {.streams = {{kMain}}}, false, {}, kMain.address, {kMaker, kSize}, false},
    {"OtherStreams", {.streams = {{kThird}}}, true, {kThird}, "", {kMaker, kSize}, false},
    {"Facts", {.facts = {{kSize}}}, false, {kSub}, kMain.address, {kSize}, true},
    {"AnyLogin", {.forgetsLogin = true}, false, {kSub}, kMain.address, {kMaker, kSize, kSubSize}, false},
};

TEST_F(RecordsTest, AChangeForgetsWhatWasKnownOfAnotherCamera) {
  const std::string password = "secret";
  for (EditCase edit : kEdits) {
    SCOPED_TRACE(edit.name);
    Records records{State()};
    const int id = records.Add(Camera(), password, {kMain, kSub}, {kMaker, kSize, kSubSize});
    records.NoteOutcome(id, {Outcome::kLoginRefused, 5});
    edit.change.revision = 1;
    if (edit.needsPassword) {
      EXPECT_THROW(records.Change(id, edit.change), RecordsError);
      edit.change.password = &password;
    }
    EXPECT_EQ(records.Change(id, edit.change), ChangeResult::kDone);
    EXPECT_EQ(records.Change(id, edit.change), ChangeResult::kOtherRevision);
    const CameraRecord after = *records.Find(id);
    std::vector<CameraStream> streams = records.Streams(id);
    EXPECT_TRUE(KeepsPassword(after, RecordOfStream(streams.front(), after))) << "the record's own";
    EXPECT_EQ(streams.front().address, edit.mainAddress);
    streams.erase(streams.begin());
    EXPECT_EQ(streams, edit.streams);
    EXPECT_EQ(records.StreamNames()[id].size(), 1 + edit.streams.size());
    EXPECT_EQ(records.Facts(id), edit.facts);
    EXPECT_EQ(records.Outcomes().contains(id), edit.isRefused);
  }
}

TEST_F(RecordsTest, StreamsAndFactsWithAMistakeAreNotStored) {
  Records records{State()};
  const CameraStream streams[] = {{"fourth", "", "User", "", 554, "", "/4"},
                                  {"sub", "rtsp://admin:secret@cam/2", "User", "", 554, "", "/2"},
                                  {"sub", "", "User", "", 0, "", "/2"},
                                  kMain};
  for (const CameraStream& stream : streams) EXPECT_THROW(records.Add(Camera(), "", {kMain, stream}), RecordsError);
  const CameraFact facts[] = {{"", "model", std::string(129, 'x'), "onvif", 1}, {"", "model", "\n", "", 1}, kMaker};
  for (const CameraFact& fact : facts) EXPECT_THROW(records.Add(Camera(), "", {}, {kMaker, fact}), RecordsError);
  EXPECT_TRUE(records.List().empty());
}

TEST_F(RecordsTest, ARemovedCameraIsGoneUntilItIsRestoredAndForGoodAfterAMinute) {
  Records records{State()};
  const int id = records.Add(Camera(), "secret", {kMain, kSub}, {kMaker});
  records.NoteOutcome(id, {Outcome::kOk, 5});
  const CameraRecord asked = *records.Find(id);
  EXPECT_EQ(records.Remove(id, 2), ChangeResult::kOtherRevision);
  EXPECT_EQ(records.Remove(id, 1), ChangeResult::kDone);
  EXPECT_EQ(records.Remove(id), ChangeResult::kNoCamera);
  EXPECT_EQ(records.Change(id, {}), ChangeResult::kNoCamera);
  EXPECT_TRUE(!records.Find(id) && records.List().empty() && records.Streams(id).empty() && records.Facts(id).empty());
  EXPECT_THROW(records.Password(asked), RecordsError) << "nor for a request that has begun";
  records.PinCertificate(id, asked.port, "a");
  records.LearnIdentity(id, {"urn:uuid:1", ""});
  EXPECT_TRUE(Records(State()).Restore(id) && !records.Restore(id));
  EXPECT_TRUE(records.PinnedCertificates(id).empty() && records.Identities().empty());
  EXPECT_EQ(records.Password(*records.Find(id)), "secret");
  EXPECT_EQ(records.Streams(id).size(), 2U);

  records.Remove(id);
  Sql("UPDATE cameras SET removedAt = removedAt - 61");
  EXPECT_FALSE(records.Restore(id));
  const Records opened{State()};
  Sql("CREATE TABLE leftOver (id INTEGER CHECK (id IS NULL)); INSERT INTO leftOver SELECT id FROM cameras UNION ALL "
      "SELECT cameraId FROM streams UNION ALL SELECT cameraId FROM facts UNION ALL SELECT cameraId FROM outcomes UNION "
      "ALL "
      "SELECT cameraId FROM events");
}

TEST_F(RecordsTest, ANewerFileIsRefusedAndLeftUntouched) {
  Records(State()).Add(Camera(), "secret");
  Sql("PRAGMA journal_mode = DELETE; PRAGMA user_version = 99");
  const std::string before = ReadFile(State() / "recorder.db");
  EXPECT_THROW(Records{State()}, RecordsError);
  EXPECT_EQ(ReadFile(State() / "recorder.db"), before);
}

TEST_F(RecordsTest, AnOpenConnectionTellsThatItsFilesWereReplaced) {
  Records(State()).Add(Camera(), "secret");
  const Records records{State()};
  Records(State()).Add(Camera("Other"), "secret");
  EXPECT_TRUE(records.IsCurrent()) << "what others write is seen";
  for (const char* name : {"recorder.db", "secret.key"}) {
    const Records opened{State()};
    const std::string content = ReadFile(State() / name);
    ReplaceFile(State() / name, content, 0600);
    EXPECT_FALSE(opened.IsCurrent()) << name;
  }
}

// What version 0.1.0 wrote: the key in the first line, then SQL.
TEST_F(RecordsTest, AFileOfAnEarlierVersionIsWholeInThisOne) {
  const std::string text = ReadFile(SOURCE_FOLDER "/tests/data/records/version1.sql");
  const std::string key = text.substr(text.find(": ") + 2, 2 * SecretKey::kSize);
  folder.Write("deep/state/secret.key", SecretKey::FromHex(key)->Bytes());
  fs::permissions(State(), fs::perms::owner_all);
  Sql(text.c_str());
  {
    Records records{State()};
    const auto cameras = records.List();
    ASSERT_EQ(cameras.size(), 2U);
    EXPECT_EQ(cameras[0].name, "Tür \"Süd\"");
    EXPECT_EQ(cameras[1].status, CAM_CONN_STATUS_DISABLED);
    EXPECT_EQ(cameras[1].strongestLogin, LoginMethod::kNone);
    EXPECT_EQ(records.Password(cameras[0]), "first password");
    EXPECT_EQ(records.Password(cameras[1]), "third, \"quoted\"");
    const std::map<int, std::vector<std::string>> mainAlone = {{1, {"main"}}, {3, {"main"}}};
    EXPECT_EQ(records.StreamNames(), mainAlone);
    EXPECT_EQ(cameras[1].revision, 1);
    EXPECT_EQ(records.ListKeys(TrustKind::kClient).at(0).key.Hex().substr(0, 4), "abab");
    EXPECT_EQ(records.ListKeys(TrustKind::kServerGroup).at(0).name, "north");
    EXPECT_EQ(records.Add(Camera(), "new"), 4) << "an id is never given again";
  }
  EXPECT_EQ(Records(State()).List().size(), 3U) << "opened once more";
}

/// What a process does that is started to add a camera. An exception ends it with SIGABRT.
[[noreturn]] void AddAndExit(const fs::path& state, const std::string& model) noexcept {
  Records(state).Add(Camera(model), "secret");
  _exit(0);
}

// Processes that start at once, some of them killed on the way, must leave one whole key and usable records.
TEST_F(RecordsTest, StartsThatRaceAndDieEndWithOneKey) {
  constexpr int kProcesses = 24;
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) AddAndExit(State(), "M" + std::to_string(i));
    children.push_back(child);
    if (i % 3 == 2) {
      std::this_thread::sleep_for(std::chrono::microseconds(300 * i));
      kill(child, SIGKILL);
    }
  }
  std::vector<bool> hasAdded;
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    hasAdded.push_back(status == 0);
    EXPECT_TRUE(status == 0 || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << "a start failed";
  }
  const Records records{State()};
  for (std::size_t i = 0; i < hasAdded.size(); ++i) {
    const auto cameras = records.ListModel("Acme", "M" + std::to_string(i));
    EXPECT_TRUE(!cameras.empty() || !hasAdded[i]) << "what was added is there: " << i;
    EXPECT_TRUE(cameras.empty() || records.Password(cameras[0]) == "secret") << "sealed with another key: " << i;
  }
}

TEST_F(RecordsTest, OfACameraThatChangesWithoutEndTheOldestEventsAreForgotten) {
  Records records{State()};
  const int other = records.Add(Camera(), "");
  const int id = records.Add(Camera("X200"), "");
  records.NoteOutcome(other, {Outcome::kOk, 1});
  Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 26000) "
      "INSERT INTO events (cameraId, at, cause, causeBefore) SELECT 2, i, 'ok', 'busy' FROM n");
  records.NoteOutcome(id, {Outcome::kOk, 26'001});
  const auto first = [&](int camera) { return records.EventsAfter(0, 1, {.cameraId = camera}).at(0).id; };
  EXPECT_EQ(first(id), 3);
  EXPECT_EQ(first(other), 1);
  Sql("UPDATE events SET cause = 'of a newer version' WHERE id < 5");
  EXPECT_EQ(records.EventsAfter(0, 1).at(0).id, 5) << "those that mean nothing here do not count";
}

TEST_F(RecordsTest, ACameraCountsAsSwitchedOffWhereTheyCannotBeRead) {
  Config config;
  config.stateFolder = State();
  UseConfig(config);
  const int id = Records(State()).Add(Camera(), "secret");
  EXPECT_EQ(GetCamConnStatus(id), CAM_CONN_STATUS_NORMAL);
  EXPECT_EQ(GetCamConnStatus(id + 1), CAM_CONN_STATUS_UNKNOWN);
  Sql("ALTER TABLE cameras RENAME TO gone");
  EXPECT_EQ(GetCamConnStatus(id), CAM_CONN_STATUS_DISABLED);
}

}  // namespace
}  // namespace recorder
