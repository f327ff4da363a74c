#include "recorder/ctl/camera/camera_csv.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>

#include "recorder/ctl/camera/camera_address.h"
#include "recorder/ctl/camera/csv_cell.h"
#include "recorder/utility/text.h"
#include "tests/recorder/rows.h"

namespace recorder {
namespace {

const ListRules kRules = {.columns = {},
                          .models = {{"ONVIF", "Generic"}, {"User", ""}, {"Acme", "X100"}, {"Acme", "X200"}}};

/// One line a camera: "line name vendor/model host:port user:password channel path", and one a mistake: "line: column".
std::string ToText(const CameraList& list) {
  std::ostringstream text;
  for (const auto& [line, camera, password] : list.cameras) {
    text << line << ' ' << camera.name << ' ' << camera.vendor << '/' << camera.model << ' ' << camera.host << ':'
         << camera.port << ' ' << camera.user << ':' << password << ' ' << camera.channel << ' ' << camera.sourcePath
         << '\n';
  }
  for (const ListMistake& mistake : list.mistakes) text << mistake.line << ": " << mistake.column << '\n';
  for (const std::string& column : list.notStored) text << "not stored: " << column << '\n';
  return text.str();
}

struct CsvCase {
  const char* name;
  std::string input;
  const char* expected;
  std::map<std::string, std::string> columns = {};
};

const CsvCase kCsvCases[] = {
    {"QuotedCellsInAnyOrder",
     "\xef\xbb\xbfport,host,model,vendor,password,name\r\n80,cam1,X100,Acme,\"a,\"\"b\"\"\",\"Gate, north\"\r\n"
     "\r\n554,cam2,X200,Acme, c ,",
     "2 Gate, north Acme/X100 cam1:80 :a,\"b\"  \n4 cam2 Acme/X200 cam2:554 : c   \n"},
    {"Tabs", "address\tvendor\tmodel\ncam1\tAcme\tX100\n", "2 cam1 Acme/X100 cam1:80 :  \n"},
    {"TitleAndBlankLines", "Cameras, hall; yard\n;;\nsep=;\nAddress;Vendor;Model\ncam1;Acme;X100;\n;;;\n",
     "5 cam1 Acme/X100 cam1:80 :  \n"},
    {"OtherNames",
     "IP Address,Camera_Name,Brand,camera model,User-Name,Stream Path,Ch\ncam1,Gate,Acme,X100,a,/live,2\n",
     "2 Gate Acme/X100 cam1:80 a: 2 /live\n"},
    {"MappedNames",
     "Site,Serial,address,vendor\nHall,0815,cam1,ONVIF\n",
     "2 Hall ONVIF/Generic cam1:80 :  \n",
     {{"site", "name"}, {"serial", "-"}}},
    {"MappedNameMissing", "address,vendor\ncam1,ONVIF\n", "1: site\n", {{"site", "name"}}},
    {"ResultsOfThePage", "name,address,port,model,line,result,code,cause,tested_at\nn,cam1,80,ONVIF,2,failed,462,c,t\n",
     "2 n ONVIF/Generic cam1:80 :  \n"},
    {"UsualPorts", "address,vendor,model,path\ncam1,acme,x100,\ncam2,,Acme X200,\ncam3,,,/live\ncam4,User,any,/live\n",
     "2 cam1 Acme/X100 cam1:80 :  \n3 cam2 Acme/X200 cam2:80 :  \n4 cam3 User/ cam3:554 :  /live\n"
     "5 cam4 User/ cam4:554 :  /live\n"},
    {"LoginsInAddressAndPath",
     "address,user,path\nrtsp://a:b@cam1:8554/live,,\ncam2,c,/user=a&password=b&ch=1\na:b@cam3,,/live\n",
     "2 cam1 User/ cam1:8554 a:b  /live\n3 cam2 User/ cam2:554 c:b  /ch=1\n4: address\n"},
    {"LoginInBothAddressAndPath", "address,path\nrtsp://a:b@cam1,/c:d@live\nrtsp://cam2/user=a&password=b,/live\n",
     "2 cam1 User/ cam1:554 c:d  /live\n3 cam2 User/ cam2:554 a:b  /live\n"},
    {"Addresses",
     "address,vendor\n192.0.2.17:8080,ONVIF\n2001:db8::1,ONVIF\n[2001:db8::2]:554,ONVIF\nHTTPS://[::1]:8443/,ONVIF\n"
     "rtsp://admin:p%40ss:w@cam1/live?ch=1,ONVIF\nrtsp://c@cam2/user=a&password=b,ONVIF\nhttp://a:50%@cam3,ONVIF\n"
     "rtsp://a:b/c@cam4/x,ONVIF\nRTSPS://a:b@[::1]/live,User\n",
     "2 192.0.2.17 ONVIF/Generic 192.0.2.17:8080 :  \n3 2001:db8::1 ONVIF/Generic 2001:db8::1:80 :  \n"
     "4 2001:db8::2 ONVIF/Generic 2001:db8::2:554 :  \n5 ::1 ONVIF/Generic ::1:8443 :  \n"
     "6 cam1 ONVIF/Generic cam1:554 admin:p@ss:w  /live?ch=1\n7 cam2 ONVIF/Generic cam2:554 c:b  /\n"
     "8 cam3 ONVIF/Generic cam3:80 a:50%  \n10 ::1 User/ ::1:322 a:b  rtsps://[::1]:322/live\n9: address\n"},
    {"CodecAndStream", "address,vendor,codec,stream\ncam1,ONVIF,H.264,\n",
     "2 cam1 ONVIF/Generic cam1:80 :  \nnot stored: codec\n"},
    {"WrongRowsAlone",
     "host,model,port,name\ncam1,ONVIF,80x,n\ncam1,ONVIF,65536,n\n,ONVIF,80,\na@evil.example,ONVIF,80,n\n"
     "cam1,ONVIF,80,T\xfcr\ncam1,ONVIF,80,\"n\nm\"\ncam1,,80,n\ncam1,Acme X300,80,n\ncam9,ONVIF,80,n\n",
     "11 n ONVIF/Generic cam9:80 :  \n2: port\n3: port\n4: host\n5: host\n6: name\n7: name\n9: vendor\n10: model\n"},
    {"WrongShapesAlone",
     "address,model,name\ncam1,ONVIF\ncam1,ONVIF,n,x\ncam1,ONVIF,\"n\"m\ncam1,ONVIF \"1\",n\ncam1,\"ONVIF,n\n"
     "cam9,ONVIF,n\n",
     "7 n ONVIF/Generic cam9:80 :  \n2: \n3: \n4: name\n5: model\n6: model\n"},
    {"PlaceholderAsPassword", std::string("address,model,pwd\ncam1,ONVIF,") + gszFakePass, "2: pwd\n"},
    {"UnknownColumn", "address,vendor,nmae\ncam1,ONVIF,n\n", "1: 3\n"},
    {"UserNameIsNoHeading", "Gate;cam-a.local;;user;secret\n", "1: \n"},
    {"NoCellIsShownThatMayBeAPassword", "Camera;cam-a.local;;user;secret\n", "1: 2\n1: 5\n1: address\n"},
    {"ColumnTwice", "address,vendor,host\ncam1,ONVIF,cam1\n", "1: host\n"},
    {"ColumnMissing", "vendor,name\nONVIF,n\n", "1: address\n"},
    {"NoHeading", "admin,80,user\nhost,model,x\n", "1: \n"},
    {"Nothing", "", "1: \n"},
};

class CameraCsvTest : public testing::TestWithParam<CsvCase> {};

TEST_P(CameraCsvTest, IsReadAsThePageReadsIt) {
  ListRules rules = kRules;
  rules.columns = GetParam().columns;
  EXPECT_EQ(ToText(ReadCameraCsv(GetParam().input, rules)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(List, CameraCsvTest, testing::ValuesIn(kCsvCases), kByName);

TEST(CameraCsvTest, ThePagesTemplateIsRead) {
  std::ostringstream text;
  text << std::ifstream(SOURCE_FOLDER "/page/template.csv").rdbuf();
  const CameraList list = ReadCameraCsv(text.str(), kRules);
  EXPECT_TRUE(list.mistakes.empty()) << ToText(list);
  EXPECT_FALSE(list.cameras.empty());
}

/// The page's tests read the same rows as these two.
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

TEST(CameraCsvTest, NoCellIsAFormulaAndEachIsReadAsItWas) {
  Json::Value rows;
  std::ifstream(SOURCE_FOLDER "/tests/data/csv/formulas.json") >> rows;
  ASSERT_GT(rows.size(), 10U);
  for (const Json::Value& row : rows) {
    const std::string text = row[0].asString();
    EXPECT_EQ(WithoutGuards(row[1].asString()), text);
    const std::string cell = ToCsvCell(text);
    const bool hasQuote = text.find('"') != std::string::npos;
    EXPECT_TRUE(hasQuote || cell == '"' + row[1].asString() + '"') << cell;
    if (HoldsControls(text)) continue;  // no value of a camera
    const CameraList list = ReadCameraCsv("vendor,model,host,port,password\nAcme,X100,cam1,80," + cell, kRules);
    ASSERT_EQ(list.cameras.size(), 1U) << cell;
    EXPECT_EQ(list.cameras[0].password, text);
  }
  for (const char* foreign : {"'=a;=b", "it's", "a,'b"}) EXPECT_EQ(WithoutGuards(foreign), foreign);
}

}  // namespace
}  // namespace recorder
