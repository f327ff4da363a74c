#include "tests/sessions/answers.h"

namespace sessions {
namespace {

using enum Outcome;

std::string Ok(const std::string& headers, const std::string& body = "") {
  return "RTSP/1.0 200 OK\r\n" + headers + "\r\n" + body;
}
std::string Granted(const std::string& transport, const std::string& session = "Session: 7;timeout=60\r\n") {
  return Ok(session + "Transport: " + transport + "\r\n");
}
Answer Status(const std::string& status, Outcome outcome) { return {"RTSP/1.0 " + status + " No\r\n\r\n", outcome}; }
Answer Moved(const std::string& location, Outcome outcome) {
  return {"RTSP/1.0 302 Moved\r\nLocation: " + location + "\r\n\r\n", outcome};
}
Answer Described(const std::string& media, const std::string& base = "Content-Base: URI/\r\n",
                 const std::string& track = "URI/track1", Outcome outcome = kOk) {
  const std::string session = "v=0\r\no=- 1 1 IN IP4 10.0.0.9\r\ns=camera\r\nt=0 0\r\na=control:*\r\n";
  return {Ok("Content-Type: application/sdp\r\n" + base, session + media), outcome, End::kStays, track};
}
std::string Media(const std::string& line, const std::string& codec = "H264", const std::string& control = "track1") {
  return "m=" + line + "\r\na=rtpmap:96 " + codec + "/90000\r\na=control:" + control + "\r\n";
}

const std::string kVideo = Media("video 0 RTP/AVP 96");
const std::string kSecret = Media("video 0 RTP/SAVPF 96", "H264", "track9");

}  // namespace

const std::vector<Offer>& Offers() {
  static const std::vector<Offer> rows = {{"m", kOk},
                                          {"", kOk},
                                          {"b", kOk},
                                          {"d", kOk},
                                          {"s", kOk},
                                          {"t", kOk},
                                          {"bms", kOk},
                                          {"usmb", kOk},
                                          {"nb", kOk},
                                          {"umb", kOk},
                                          {"u", kLoginUnsupported},
                                          {"ub", kLoginUnsupported},
                                          {"n", kLoginUnsupported}};
  return rows;
}

const std::vector<Answer>& Refusals() {
  static const std::vector<Answer> rows = {{"", kLoginRefused},
                                           Status("403", kLoginRefused),
                                           {"", kLoginRefused, End::kCloses},
                                           {"", kLoginRefused, End::kResets}};
  return rows;
}

const std::vector<Answer>& Redirects() {
  static const std::vector<Answer> rows = {{""},
                                           Moved("rtsp://cam:554/moved", kOk),
                                           Moved("/moved", kOk),
                                           Moved("rtsp://CAM.:8554/moved", kOk),
                                           Moved("rtsp://admin:old@cam/moved", kOk),
                                           Moved("URI/on", kNotUnderstood),
                                           Moved("rtsp://other/moved", kNotUnderstood),
                                           Moved("rtsp://cam@other:554/moved", kNotUnderstood),
                                           Moved("http://cam/moved", kNotUnderstood),
                                           Moved("", kNotUnderstood),
                                           Moved("rtsps://cam/moved", kOk)};
  return rows;
}

const std::vector<Answer>& Descriptions() {
  static const std::vector<Answer> rows = {
      Described(kVideo),
      Described(kVideo, ""),
      Described(kVideo, "Content-Base: URI\r\n"),
      Described(kVideo, "content-location:URI/\r\n"),
      Described(kVideo, "Content-Base: rtsp://10.0.0.9/a/\r\n", "rtsp://10.0.0.9/a/track1"),
      Described(Media("video 0 RTP/AVP 96", "H264", "rtsp://10.0.0.9/video"), "", "rtsp://10.0.0.9/video"),
      Described(Media("video 0 RTP/AVP 96", "H264", "/track1")),
      Described(Media("video 0 RTP/AVP 96", "H264", "a track"), "Content-Base: URI/\r\n", "URI/a%20track"),
      Described("m=video 0 RTP/AVP 26\r\n", "Content-Base: URI/\r\n", "URI/"),
      Described(Media("audio 0 RTP/AVP 0", "PCMU", "track9") + kVideo),
      Described(Media("video 0 RTP/AVP 96", "vnd.onvif.metadata", "track9") + kVideo),
      Described(kSecret + kVideo),
      Described(Media("video  0  rtp/avp  96", "HEVC")),
      Described(Media("video 0 TCP/RTP/AVP 96", "VP8")),
      {Ok("X-Folded: a,\r\n b\r\n", kVideo), kOk, End::kStays, "URI/track1"},
      {"RTSP/1.0 200 OK\nContent-Length: 42\n\nv=0\nm=video 0 RTP/AVP 96\na=control:track1\n", kOk, End::kStays,
       "URI/track1"},
      Described(Media("audio 0 RTP/AVP 0"), "", "", kNoVideo),
      Described(Media("video 0 RTP/AVP 96", "vnd.onvif.metadata"), "", "", kNoVideo),
      Described(kSecret, "", "", kEncryptedStream),
      Described(kVideo, "Content-Base: URI/\rX-Injected: 1\r\n", "", kNotUnderstood),
      {Ok("", "<html>a camera</html>"), kNotUnderstood},
      {Ok(""), kNotUnderstood}};
  return rows;
}

const std::vector<Answer>& Grants() {
  static const std::vector<Answer> rows = {
      {Granted("RTP/AVP/TCP;unicast;interleaved=0-1")},
      {Granted("RTP/AVP/TCP;unicast;interleaved=4-5", "Session: 1A; timeout=5\r\n")},
      {Granted("RTP/AVP/TCP;interleaved=254;ssrc=51AC0DE5", "Session: 7;timeout=1\r\n")},
      {Granted("RTP/AVP/TCP;unicast", "Session:7\r\n")},
      {Ok("Session: 7;timeout=0\r\n")},
      {Granted("RTP/AVP/TCP;interleaved=0-1", "")},
      {Granted("RTP/AVP;unicast;client_port=5000-5001;server_port=6000-6001"), kTransportRefused},
      {Granted("RTP/AVP/TCP;interleaved=300-301"), kTransportRefused},
      {Granted("RTP/AVP/TCP;interleaved=0-1", "Session: 7\rX-Injected: 1\r\n"), kNotUnderstood},
      Status("461", kTransportRefused),
      Status("406", kTransportRefused),
      Status("500", kTransportRefused)};
  return rows;
}

const std::vector<Answer>& UdpGrants() {
  static const std::vector<Answer> rows = {
      {Granted("RTP/AVP;unicast;client_port=5000-5001;server_port=6000-6001")},
      {Granted("RTP/AVP/UDP;unicast;client_port=9-10", "Session: 8;timeout=5\r\n")},
      {Granted("RTP/AVP;multicast;destination=239.0.0.1;port=5000-5001"), kTransportRefused},
      Status("461", kTransportRefused),
      Status("400", kTransportRefused),
      Status("453", kBusy),
      {"", kTransportRefused, End::kCloses}};
  return rows;
}

const std::vector<Answer>& Starts() {
  static const std::vector<Answer> rows = {{Ok("Session: 7\r\nRTP-Info: url=URI;seq=1\r\n")}, {Ok("")}};
  return rows;
}

const std::vector<Answer>& Troubles() {
  static const std::string half = "RTSP/1.0 200 OK\r\nContent-Le";
  static const std::vector<Answer> rows = {{"", kTimedOut},
                                           {"", kNotUnderstood, End::kCloses},
                                           {"", kNotUnderstood, End::kResets},
                                           {half, kTimedOut},
                                           {half, kNotUnderstood, End::kCloses},
                                           {half, kNotUnderstood, End::kResets},
                                           {"HTTP/1.1 400 Bad Request\r\n\r\n", kNotThisProtocol},
                                           {"\x02\x03 nothing that is known", kNotThisProtocol},
                                           {"RTSP/1.0 abc\r\n\r\n", kNotUnderstood},
                                           {Ok("Content-Length: 2147483647\r\n", "v=0\r\n"), kNotUnderstood},
                                           {Ok("Content-Length: -1\r\n"), kNotUnderstood},
                                           {"RTSP/1.0 200 OK\r\nX: " + std::string(17'000, 'y'), kNotUnderstood}};
  return rows;
}

const std::vector<Answer>& Statuses() {
  static const std::string headers = [] {
    std::string lines;
    for (int i = 0; i < 5'000; ++i) lines += "a:\n";
    return lines;
  }();
  static const std::vector<Answer> rows = {Status("404", kNoSuchStream),
                                           Status("454", kNoSuchStream),
                                           Status("403", kLoginRefused),
                                           Status("453", kBusy),
                                           Status("503", kBusy),
                                           Status("400", kNotUnderstood),
                                           {"RTSP/1.0 551 No\r\n" + headers + "\r\n", kNotUnderstood}};
  return rows;
}

const std::vector<std::string>& Questions() {
  static const std::vector<std::string> rows = {"OPTIONS * RTSP/1.0\r\nCSeq: 9\r\n\r\n",
                                                "SET_PARAMETER * RTSP/1.0\r\nCSeq: 10\r\nContent-Length: 3\r\n\r\na:b",
                                                "REDIRECT * RTSP/1.0\r\nLocation: rtsp://other/\r\n\r\n",
                                                "GET_PARAMETER * RTSP/1.0\r\nCSeq: 9\rX-Injected: 1\r\n\r\n"};
  return rows;
}

const std::vector<std::string>& Strays() {
  static const std::vector<std::string> rows = {std::string(7, '\0'), "\r\n\r\n",           "stray text", "$",
                                                "$\x7f\x01\x01\x80",  std::string("$\0", 2)};
  return rows;
}

}  // namespace sessions
