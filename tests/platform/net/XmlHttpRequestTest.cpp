// This file tests XmlHttpRequest against the loopback HTTP server.
#include "platform/net/XmlHttpRequest.h"

#include <gtest/gtest.h>

#include "rtl/AsciiCase.h"
#include "tests/fixtures/HttpTestServer.h"
#include "tests/fixtures/TemporaryFolder.h"

using namespace std::chrono_literals;

// The body mixes a UTF-8 letter, CR LF, a control byte and DEL, so re-encoding or line-end
// conversion on the way would break the comparison with the body the server received.
TEST(XmlHttpRequest, PostsTheBodyAsGiven) {
  HttpTestServer server;
  server.AcceptPosts("/log");
  std::string body = "<QNL>caf\xc3\xa9 &\r\n\x01\x7f</QNL>";
  body += std::string(2 * 1024 * 1024, 'x');  // large enough for curl to think of 100-continue

  XmlHttpRequest request;
  request.Open("POST", server.Url("/log"), false);
  auto start = std::chrono::steady_clock::now();
  request.Send(body);
  // curl waits about one second for an answer to "Expect: 100-continue" before it sends the body
  // anyway. The limit lies just below that second, so a request that waited fails here although it
  // still ends with status 200.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms) << "waited for 100-continue";
  EXPECT_EQ(200, request.Status());
  EXPECT_EQ("OK", request.StatusText());

  auto posts = server.Requests("/log");
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ("POST", posts[0].Method);
  EXPECT_EQ(body, posts[0].Body);
  EXPECT_EQ("text/plain;charset=UTF-8", posts[0].Header("Content-Type"));
}

TEST(XmlHttpRequest, StatusAndReasonComeFromTheAnswer) {
  HttpTestServer server;
  struct Case {
    int Status;
    const char* Reason;
  };
  for (Case test : {Case{200, "OK"}, Case{201, "Created"}, Case{404, "Not Found"},
                    Case{500, "Internal Server Error"}, Case{503, "Service Unavailable"}}) {
    SCOPED_TRACE(test.Status);
    std::string path = "/status" + std::to_string(test.Status);
    server.AcceptPosts(path, test.Status);
    XmlHttpRequest request;
    // The third argument is left out, so the default has to be the synchronous mode: Status is
    // read right after Send returns.
    request.Open("POST", server.Url(path));
    request.Send("body");
    EXPECT_EQ(test.Status, request.Status());
    EXPECT_EQ(test.Reason, request.StatusText());
  }
}

TEST(XmlHttpRequest, FollowsRedirectsToTheFinalAnswer) {
  HttpTestServer server;
  server.AcceptPosts("/final", 202);
  // A 307 asks for the same method and body again, so the final path must receive "kept body". The
  // 202 shows that the status comes from the last answer and not from the redirect.
  server.Redirect("/old", server.Url("/final"), 307);
  XmlHttpRequest request;
  request.Open("POST", server.Url("/old"));
  request.Send("kept body");
  EXPECT_EQ(202, request.Status());
  EXPECT_EQ("Accepted", request.StatusText());
  ASSERT_EQ(1, server.RequestCount("/final"));
  EXPECT_EQ("kept body", server.Requests("/final")[0].Body);
}

TEST(XmlHttpRequest, RedirectOnTheSameServerBecomesAGetAsCurlHasIt) {
  HttpTestServer server;
  server.AcceptPosts("/final");
  // The target is a bare path, which has to be resolved against the request's URL. After a 302
  // curl changes a POST into a GET unless it is told to keep the method.
  server.Redirect("/old", "/final", 302);
  XmlHttpRequest request;
  request.Open("POST", server.Url("/old"));
  request.Send("body");
  EXPECT_EQ(200, request.Status());
  ASSERT_EQ(1, server.RequestCount("/final"));
  EXPECT_EQ("GET", server.Requests("/final")[0].Method);
}

// The body of a POST is the session log: a redirect must not carry it to anybody else.
TEST(XmlHttpRequest, RedirectToAnotherServerFailsAndSendsNothingThere) {
  HttpTestServer server, other;
  other.AcceptPosts("/stolen");
  const std::string port = std::to_string(server.Port());
  // Each target leaves the origin in one part only. The second and third lead back to the first
  // server's port, so for them the error from Send is the proof and not the request count of the
  // other server.
  const std::string targets[] = {
      other.Url("/stolen"),                          // another port
      "http://localhost:" + port + "/stolen",        // another host name
      "https://127.0.0.1:" + port + "/stolen",       // another scheme
      "//127.0.0.1:" + std::to_string(other.Port()) + "/stolen",  // relative to the scheme
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    server.Redirect("/log", target, 307);
    server.Redirect("/hop", server.Url("/log"), 308);  // same server first, then away
    // "/hop" takes a permitted step to "/log" before the one that leads away, so the origin has to
    // be checked at each step and not just at the first.
    for (const char* path : {"/log", "/hop"}) {
      XmlHttpRequest request;
      request.Open("POST", server.Url(path));
      try {
        request.Send("the session log");
        ADD_FAILURE() << "no error";
      } catch (const XmlHttpError& error) {
        EXPECT_STREQ("The HTTP redirect request failed", error.what());
        EXPECT_LT(error.Code(), 0);
      }
    }
  }
  // Counted once after the loops, so a request that leaked in one of the eight rounds would show.
  EXPECT_EQ(0u, other.Requests().size());
}

TEST(XmlHttpRequest, EndlessRedirectsOnTheSameServerFail) {
  HttpTestServer server;
  server.Redirect("/loop", "/loop", 307);
  XmlHttpRequest request;
  request.Open("POST", server.Url("/loop"));
  EXPECT_THROW(request.Send("x"), XmlHttpError);
  // The first request and 20 followed redirects make 21; the redirect in the 21st answer is the
  // one that ends in the error.
  EXPECT_EQ(21, server.RequestCount("/loop"));
}

TEST(XmlHttpRequest, TransportFailuresCarrySystemTexts) {
  TemporaryFolder folder;
  int closedPort = 0;
  {
    // The inner block ends the server's life before the cases run, which leaves a port number
    // where nobody is expected to listen.
    HttpTestServer gone;
    closedPort = gone.Port();
  }
  struct Case {
    std::string Url;
    const char* Phrase;  // searched in the upper-cased message
  };
  const Case cases[] = {
      {"file://" + folder / "missing/log.txt", "CANNOT FIND THE FILE"},
      {"file://" + folder / "missing.txt", "CANNOT FIND THE FILE"},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/log", "COULD NOT BE ESTABLISHED"},
      {"gopher://127.0.0.1/log", "RECOGNIZED PROTOCOL"},
      {"http://[::1/log", "URL IS INVALID"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Url);
    XmlHttpRequest request;
    // Open stands outside the try block, so it has to accept even the URL with the missing bracket
    // and the unknown scheme. The error is expected from Send.
    request.Open("POST", test.Url);
    try {
      request.Send("body");
      ADD_FAILURE() << "no error";
    } catch (const XmlHttpError& error) {
      EXPECT_NE(std::string::npos, AsciiUpperCase(error.what()).find(test.Phrase)) << error.what();
      EXPECT_LT(error.Code(), 0);
    }
  }
}

TEST(XmlHttpRequest, ReadableFileUrlAnswersOk) {
  TemporaryFolder folder;
  std::string path = folder.WriteFile("server.txt", "anything");
  XmlHttpRequest request;
  request.Open("POST", "file://" + path);
  request.Send("body");
  EXPECT_EQ(200, request.Status());
  EXPECT_EQ("anything", TemporaryFolder::ReadFile(path)) << "a file URL is never written";
}

TEST(XmlHttpRequest, SilentServerTimesOut) {
  HttpTestServer server;
  server.ServeStalled("/log", 20s);
  XmlHttpRequest request;
  // The limit of 400 ms is far below the 20 s stall. The 5 s checked at the end leave room for a
  // slow machine, yet a request that sat out the stall would exceed them.
  request.SetTotalTimeout(400ms);
  request.Open("POST", server.Url("/log"));
  auto start = std::chrono::steady_clock::now();
  try {
    request.Send("body");
    ADD_FAILURE() << "no error";
  } catch (const XmlHttpError& error) {
    EXPECT_STREQ("The operation timed out", error.what());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(XmlHttpRequest, OperationsOutOfOrderFail) {
  XmlHttpRequest request;
  // Nothing has been opened, so neither Send nor Status has anything to work on. The last call
  // fails for its third argument alone, which asks for the asynchronous mode.
  EXPECT_THROW(request.Send("body"), XmlHttpError);
  EXPECT_THROW(request.Status(), XmlHttpError);
  EXPECT_THROW(request.Open("POST", "http://127.0.0.1/", true), XmlHttpError);
}
