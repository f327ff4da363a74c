#pragma once

#include <string>
#include <vector>

#include "tests/sessions/camera_plan.h"

// What cameras were met to answer, the usual first. A new behaviour is a new row. What their descriptions, challenges
// and headers look like besides is tested with the parsers.

namespace sessions {

using enum Outcome;

inline std::string Ok(const std::string& headers, const std::string& body = "") {
  return "RTSP/1.0 200 OK\r\n" + headers + "\r\n" + body;
}
inline std::string Granted(const std::string& transport, const std::string& session = "Session: 7;timeout=60\r\n") {
  return Ok(session + "Transport: " + transport + "\r\n");
}
inline Answer Status(const std::string& status, Outcome outcome) {
  return {"RTSP/1.0 " + status + " No\r\n\r\n", outcome};
}
inline Answer ManyHeaders(const std::string& status, Outcome outcome) {
  std::string text = "RTSP/1.0 " + status + " No\r\n";
  for (int i = 0; i < 5'000; ++i) text += "a:\n";
  return {text + "\r\n", outcome};
}
inline Answer Moved(const std::string& location, Outcome outcome = kNotUnderstood) {
  return {"RTSP/1.0 302 Moved\r\nLocation: " + location + "\r\n\r\n", outcome};
}
inline Answer Described(const std::string& profile, const std::string& control, const std::string& base,
                        const std::string& track, Outcome outcome = kOk) {
  return {
      Ok(base, "v=0\r\na=control:*\r\nm=" + profile + " 96\r\na=rtpmap:96 H264/90000\r\na=control:" + control + "\r\n"),
      outcome, End::kStays, track};
}

inline const std::vector<std::string> kOffers = {"d", "", "b", "s", "bds", "u", "ub", "n", "i"};

inline const std::string kHalf = "RTSP/1.0 200 OK\r\nContent-Le";

inline const std::vector<Answer> kRefusals = {{"", kLoginRefused},
                                              {kHalf, kTimedOut},
                                              Status("403", kLoginRefused),
                                              {"", kLoginRefused, End::kCloses},
                                              {"", kLoginRefused, End::kResets}};

inline const std::vector<Answer> kRedirects = {{""},
                                               Moved("rtsp://cam:554/moved", kOk),
                                               Moved("/moved", kOk),
                                               Moved("rtsp://CAM.:8554/moved", kOk),
                                               Moved("rtsp://admin:old@cam/moved", kOk),
                                               Moved("rtsps://cam/moved", kOk),
                                               Moved("URI/on"),
                                               Moved("rtsp://other/moved"),
                                               Moved("rtsp://cam@other:554/moved"),
                                               Moved("http://cam/moved"),
                                               Moved("")};

inline const std::vector<Answer> kDescriptions = {
    Described("video 0 RTP/AVP", "track1", "Content-Base: URI/\r\n", "URI/track1"),
    Described("video 0 RTP/AVP", "track1", "", "URI/track1"),
    Described("video 0 RTP/AVP", "track1", "content-location:URI/\r\n", "URI/track1"),
    Described("video 0 RTP/AVP", "track1", "Content-Base: rtsp://10.0.0.9/a/\r\n", "rtsp://10.0.0.9/a/track1"),
    Described("video 0 RTP/AVP", "a track", "Content-Base: URI/\r\n", "URI/a%20track"),
    Described("video 0 RTP/AVP", "track1", "Content-Base: URI/\rX-Injected: 1\r\n", "", kNotUnderstood),
    Described("audio 0 RTP/AVP", "track1", "", "", kNoVideo),
    Described("video 0 RTP/SAVPF", "track1", "", "", kEncryptedStream),
    {Ok("", "<html>a camera</html>"), kNotUnderstood},
    {Ok(""), kNotUnderstood}};

inline const std::vector<Answer> kGrants = {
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

/// Of the second SETUP, over UDP, after a first that refused this connection.
inline const std::vector<Answer> kUdpGrants = {
    {Granted("RTP/AVP;unicast;client_port=5000-5001;server_port=6000-6001")},
    {Granted("RTP/AVP/UDP;unicast;client_port=9-10", "Session: 8;timeout=5\r\n")},
    {Granted("RTP/AVP;multicast;destination=239.0.0.1;port=5000-5001"), kTransportRefused},
    {Granted("RTP/AVP/TCP;interleaved=4-5"), kTransportRefused},
    Status("461", kTransportRefused),
    Status("400", kTransportRefused),
    Status("453", kBusy),
    {"", kTransportRefused, End::kCloses}};

inline const std::vector<Answer> kStarts = {{Ok("Session: 7\r\nRTP-Info: url=URI;seq=1\r\n")}, {Ok("")}};

/// What is no answer, or none to be read.
inline const std::vector<Answer> kTroubles = {{"", kTimedOut},
                                              {"", kNotUnderstood, End::kCloses},
                                              {"", kNotUnderstood, End::kResets},
                                              {kHalf, kTimedOut},
                                              {kHalf, kNotUnderstood, End::kCloses},
                                              {kHalf, kNotUnderstood, End::kResets},
                                              {"HTTP/1.1 400 Bad Request\r\n\r\n", kNotThisProtocol},
                                              {"\x02\x03 nothing that is known", kNotThisProtocol},
                                              {Ok("Content-Length: 2147483647\r\n", "v=0\r\n"), kNotUnderstood},
                                              {"RTSP/1.0 200 OK\r\nX: " + std::string(17'000, 'y'), kNotUnderstood}};

/// Answers of any request that end a session.
inline const std::vector<Answer> kStatuses = {Status("404", kNoSuchStream),
                                              Status("454", kNoSuchStream),
                                              Status("403", kLoginRefused),
                                              Status("453", kBusy),
                                              Status("503", kBusy),
                                              Status("400", kNotUnderstood),
                                              ManyHeaders("551", kNotUnderstood)};

/// What cameras ask their clients.
inline const std::vector<std::string> kQuestions = {
    "OPTIONS * RTSP/1.0\r\nCSeq: 9\r\n\r\n", "SET_PARAMETER * RTSP/1.0\r\nCSeq: 10\r\nContent-Length: 3\r\n\r\na:b",
    "REDIRECT * RTSP/1.0\r\nLocation: rtsp://other/\r\n\r\n",
    "GET_PARAMETER * RTSP/1.0\r\nCSeq: 9\rX-Injected: 1\r\n\r\n"};

}  // namespace sessions
