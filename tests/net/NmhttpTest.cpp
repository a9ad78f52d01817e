// The HTTP client against loopback servers that record the exact request
// bytes they receive.
#include "net/Nmhttp.h"

#include "framework/Exceptions.h"
#include "framework/Files.h"
#include "tests/net/HttpTestServer.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string acceptLines =
    "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
    "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n";
const std::string formLine = "Content-type: application/x-www-form-urlencoded\r\n";

HttpTestServer::Handler always(std::string reply) {
    return [reply](int, const std::string&) { return HttpTestReply{reply}; };
}

std::string ok(const std::string& body, const std::string& headers = "") {
    return HttpTestServer::Reply("HTTP/1.0 200 OK", headers, body);
}

// The component as the main window sets it up, with a short time-out so no
// test can hang.
struct Client : TNMHTTP {
    Client() {
        Port = 80;
        TimeOut = 5000;
    }
};

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no exception";
}

std::string readFile(const std::string& name) {
    std::string bytes;
    TFileStream f(name, TFileMode::OpenRead);
    bytes.resize(static_cast<std::size_t>(f.Size()));
    f.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

} // namespace

TEST(NmhttpTest, PlainGetSendsExactRequestAndReadsReply) {
    HttpTestServer server(always(ok("hello body", "Content-Length: 10\r\nX-A: b\r\n")));
    Client http;
    std::vector<CmdType> successes;
    int failures = 0;
    http.OnSuccess = [&](CmdType cmd) { successes.push_back(cmd); };
    http.OnFailure = [&](CmdType) { ++failures; };
    http.Get(server.Url("/x/update.txt"));

    EXPECT_EQ(server.Request(), "GET /x/update.txt HTTP/1.0\r\n"
                                "Host: 127.0.0.1\r\n" +
                                    acceptLines + formLine + "\r\n");
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_EQ(http.Header, "HTTP/1.0 200 OK\r\nContent-Length: 10\r\nX-A: b\r\n\r\n");
    EXPECT_EQ(http.Body, "hello body");
    EXPECT_EQ(http.BytesTotal, 10);
    EXPECT_EQ(http.Port, server.Port());
    EXPECT_EQ(successes, std::vector<CmdType>{CmdGET});
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(http.Connected);

    // a URL naming no path is asked for as "/" and gains the "/"
    http.Get("http://127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(server.Request(1).substr(0, 16), "GET / HTTP/1.0\r\n");
    EXPECT_EQ(http.URL, "http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    // a URL beginning with "/" goes to the same server
    http.Get("/again");
    EXPECT_EQ(server.Request(2).substr(0, 21), "GET /again HTTP/1.0\r\n");
}

TEST(NmhttpTest, ProxyRequestCarriesWholeUrlAndOneHostLine) {
    HttpTestServer proxy(always(ok("via proxy")));
    Client http;
    http.Proxy = "127.0.0.1";
    http.ProxyPort = proxy.Port();
    // the origin's name is never looked up: only the proxy is connected
    http.Get("http://origin.invalid/page");
    EXPECT_EQ(proxy.Request(), "GET http://origin.invalid/page HTTP/1.0\r\n"
                               "Proxy-Connection: Keep-Alive\r\n"
                               "Host: origin.invalid\r\n" +
                                   acceptLines + formLine + "\r\n");
    EXPECT_EQ(http.Body, "via proxy");
}

TEST(NmhttpTest, OptionalHeaderLinesAndAuthorization) {
    HttpTestServer server(always(ok("")));
    Client http;
    http.HeaderInfo.LocalProgram = "Pennivale";
    http.HeaderInfo.LocalMailAddress = "me@example.invalid";
    http.HeaderInfo.Cookie = "c=1";
    http.HeaderInfo.Referer = "http://ref.invalid/";
    http.HeaderInfo.UserId = "Aladdin";
    http.HeaderInfo.Password = "open sesame";
    http.Head(server.Url("/h"));
    EXPECT_EQ(server.Request(), "HEAD /h HTTP/1.0\r\nHost: 127.0.0.1\r\n" + acceptLines +
                                    "User-Agent: Pennivale\r\n"
                                    "From: me@example.invalid\r\n"
                                    "Cookie: c=1\r\n"
                                    "Referer: http://ref.invalid/\r\n"
                                    "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n" +
                                    formLine + "\r\n");

    // credentials longer than one encoder line still make one unbroken value
    http.HeaderInfo.UserId = std::string(40, 'u');
    http.HeaderInfo.Password = std::string(40, 'p');
    http.AssembleHTTPHeader();
    const std::string auth = http.RequestLines.GetValue("Authorization");
    EXPECT_EQ(auth.size(), 6u + 108u); // 81 bytes: 27 groups of four
    EXPECT_EQ(auth.find_first_of("\r\n"), std::string::npos);

    // a user id with an empty password sends no Authorization line
    http.HeaderInfo.Password.clear();
    http.Get(server.Url("/noauth"));
    EXPECT_EQ(server.Request(1).find("Authorization"), std::string::npos);
}

TEST(NmhttpTest, PostSendsUrlEncodedDataWithItsLength) {
    HttpTestServer server(always(ok("posted")));
    Client http;
    http.Post(server.Url("/form"), "name=a b&x=1/2");
    EXPECT_EQ(server.Request(), "POST /form HTTP/1.0\r\nHost: 127.0.0.1\r\n" + acceptLines +
                                    formLine +
                                    "Content-Length: 22\r\n\r\n"
                                    "name%3Da+b%26x%3D1%2F2");
    EXPECT_EQ(http.RequestData, "name%3Da+b%26x%3D1%2F2");

    // unencoded data with NUL bytes and past 64 KB arrives whole
    http.UrlEncodePost = false;
    std::string data(200000, 'd');
    data[10] = '\0';
    http.Put(server.Url("/put"), data);
    const std::string request = server.Request(1);
    EXPECT_NE(request.find("Content-Length: 200000\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - data.size()), data);
}

TEST(NmhttpTest, MethodsDestinationsAndTheirData) {
    HttpTestServer server(always(ok("")));
    Client http;
    http.Copy(server.Url("/a"), "http://h.invalid/b");
    EXPECT_NE(server.Request(0).find("COPY /a HTTP/1.0\r\n"), std::string::npos);
    EXPECT_NE(server.Request(0).find(formLine + "URI-header: http://h.invalid/b\r\n\r\n"),
              std::string::npos);
    http.Move(server.Url("/a"), "/c");
    EXPECT_NE(server.Request(1).find("MOVE /a HTTP/1.0\r\n"), std::string::npos);
    // Link and UnLink send the data their Content-Length announces
    http.Link(server.Url("/a"), "<x>");
    EXPECT_EQ(server.Request(2), "LINK /a HTTP/1.0\r\nHost: 127.0.0.1\r\n" + acceptLines +
                                     formLine + "Link: <x>\r\nContent-Length: 8\r\n\r\nSend.dat");
    http.UnLink(server.Url("/a"), "<x>");
    EXPECT_NE(server.Request(3).find("UNLINK /a"), std::string::npos);
    // Wrapped sends data the caller encoded as a form, unchanged
    http.Wrapped(server.Url("/w"), "a=b c");
    EXPECT_EQ(server.Request(4), "POST /w HTTP/1.0\r\nHost: 127.0.0.1\r\n" + acceptLines +
                                     formLine + "Content-Length: 5\r\n\r\na=b c");
    http.Trace(server.Url("/t"), "xy");
    EXPECT_NE(server.Request(5).find("TRACE /t HTTP/1.0\r\n"), std::string::npos);
    const std::string trace = server.Request(5);
    EXPECT_EQ(trace.substr(trace.size() - 23), "Content-Length: 2\r\n\r\nxy");
    http.Options(server.Url("/o"));
    http.Delete(server.Url("/d"));
    http.Patch(server.Url("/p"), "z");
    EXPECT_EQ(server.Request(6).substr(0, 8), "OPTIONS ");
    EXPECT_EQ(server.Request(7).substr(0, 7), "DELETE ");
    EXPECT_EQ(server.Request(8).substr(0, 6), "PATCH ");
}

TEST(NmhttpTest, BodyUntilCloseWithoutContentLength) {
    std::string body;
    for (int i = 0; i < 5000; ++i) {
        body += "line " + std::to_string(i) + "\r\n";
    }
    HttpTestServer server([&](int, const std::string&) {
        return HttpTestReply{HttpTestServer::Reply("HTTP/1.0 200 OK", "", body), 7000, 5};
    });
    Client http;
    int packets = 0;
    http.OnPacketRecvd = [&](QObject*) { ++packets; };
    http.Get(server.Url("/big"));
    EXPECT_EQ(http.Body, body);
    EXPECT_EQ(http.BytesTotal, 0);
    EXPECT_EQ(http.BytesRecvd, static_cast<std::int32_t>(body.size()));
    EXPECT_GE(packets, 2);
}

TEST(NmhttpTest, BytesTotalOnlyReportsTheAnnouncedSize) {
    HttpTestServer server(always(ok("short", "content-length: 1234\r\n")));
    Client http;
    http.Get(server.Url());
    EXPECT_EQ(http.BytesTotal, 1234);
    EXPECT_EQ(http.Body, "short");
}

TEST(NmhttpTest, ErrorRepliesFireOnFailureAndReturn) {
    HttpTestServer server([](int index, const std::string&) {
        return HttpTestReply{
            index == 0 ? HttpTestServer::Reply("HTTP/1.0 404 Not Found", "", "<h1>missing</h1>")
                       : HttpTestServer::Reply("HTTP/1.0 401 Unauthorized", "", "who?")};
    });
    Client http;
    std::vector<std::string> events;
    http.OnSuccess = [&](CmdType) { events.push_back("success"); };
    http.OnFailure = [&](CmdType cmd) { events.push_back("failure " + std::to_string(cmd)); };
    http.OnAuthenticationNeeded = [&](QObject*) { events.push_back("auth"); };
    http.Get(server.Url("/missing"));
    EXPECT_EQ(http.ReplyNumber, 404);
    EXPECT_EQ(http.Body, "<h1>missing</h1>");
    EXPECT_EQ(http.Header, "HTTP/1.0 404 Not Found\r\n\r\n");
    http.Head(server.Url("/secret"));
    EXPECT_EQ(http.ReplyNumber, 401);
    EXPECT_EQ(events, (std::vector<std::string>{"failure 0", "failure 2", "auth"}));
    EXPECT_EQ(server.Connections(), 2);
}

TEST(NmhttpTest, StatusLineVariants) {
    HttpTestServer server([](int index, const std::string&) {
        const char* status[] = {"HTTP/1.0 200\r\n\r\nno reason", "HTTP/1.1 200 OK\r\n\r\neleven",
                                "", "garbage without lines", "\r\n\r\nafter blank"};
        return HttpTestReply{status[index % 5]};
    });
    Client http;
    int successes = 0;
    http.OnSuccess = [&](CmdType) { ++successes; };
    http.Get(server.Url());
    EXPECT_EQ(http.ReplyNumber, 0); // the code field holds the line end
    EXPECT_EQ(http.Body, "no reason");
    http.Get(server.Url());
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_EQ(http.Body, "eleven");
    http.Get(server.Url()); // closed at once: no status line
    EXPECT_EQ(http.ReplyNumber, 0);
    EXPECT_EQ(http.Header, "");
    EXPECT_EQ(http.Body, "");
    http.Get(server.Url()); // no line end at all: the bytes are lost as at a close
    EXPECT_EQ(http.ReplyNumber, 0);
    http.Get(server.Url());
    EXPECT_EQ(http.ReplyNumber, 0);
    EXPECT_EQ(successes, 5);
}

TEST(NmhttpTest, RedirectToAnotherServerHoldsSecondReply) {
    HttpTestServer other(always(ok("second body", "X-Second: yes\r\n")));
    const std::string target = "http://localhost:" + std::to_string(other.Port()) + "/e";
    HttpTestServer first(always(
        HttpTestServer::Reply("HTTP/1.0 302 Found", "Location: " + target + "\r\n", "moved")));
    Client http;
    int redirects = 0;
    http.OnRedirect = [&](bool& handled) {
        ++redirects;
        EXPECT_FALSE(handled);
    };
    http.Get(first.Url("/start"));
    EXPECT_EQ(redirects, 1);
    EXPECT_EQ(other.Request(),
              "GET /e HTTP/1.0\r\nHost: localhost\r\n" + acceptLines + formLine + "\r\n");
    EXPECT_EQ(http.URL, target);
    EXPECT_EQ(http.Host, "localhost");
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_EQ(http.Header, "HTTP/1.0 200 OK\r\nX-Second: yes\r\n\r\n");
    EXPECT_EQ(http.Body, "second body");
}

TEST(NmhttpTest, RelativeRedirectStaysOnServerAndPort) {
    HttpTestServer server([](int index, const std::string&) {
        return HttpTestReply{
            index == 0 ? HttpTestServer::Reply("HTTP/1.0 301 Moved", "Location: page.html\r\n", "")
                       : ok("the page")};
    });
    Client http;
    http.Get(server.Url("/dir/old.html"));
    EXPECT_EQ(http.URL, "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.html");
    EXPECT_EQ(server.Request(1).substr(0, 25), "GET /page.html HTTP/1.0\r\n");
    EXPECT_EQ(http.Body, "the page");
}

TEST(NmhttpTest, RedirectCarriesItsCookie) {
    HttpTestServer server([](int index, const std::string&) {
        return HttpTestReply{
            index == 0
                ? HttpTestServer::Reply("HTTP/1.0 302 Found",
                                        "Set-Cookie: session=abc; path=/\r\nLocation: /in\r\n", "")
                : ok("inside")};
    });
    Client http;
    http.Get(server.Url("/login"));
    EXPECT_EQ(http.HeaderInfo.Cookie, "session=abc; path=/");
    EXPECT_NE(server.Request(1).find("\r\nCookie: session=abc; path=/\r\n"), std::string::npos);
    EXPECT_EQ(http.CookieReceived, ""); // emptied by the second reply
    // and every later request sends it too
    http.Get(server.Url("/later"));
    EXPECT_NE(server.Request(2).find("\r\nCookie: session=abc; path=/\r\n"), std::string::npos);
}

TEST(NmhttpTest, RedirectLoopEndsWithTooManyRedirections) {
    HttpTestServer server(
        always(HttpTestServer::Reply("HTTP/1.0 302 Found", "Location: /loop\r\n", "")));
    Client http;
    EXPECT_EQ(messageOf([&] { http.Get(server.Url("/loop")); }), "Too many redirections");
    EXPECT_EQ(server.Connections(), MaxRedirections + 1);
    EXPECT_FALSE(http.Connected);

    // OnRedirect setting Handled stops at the first redirection
    http.OnRedirect = [](bool& handled) { handled = true; };
    http.Get(server.Url("/loop"));
    EXPECT_EQ(server.Connections(), MaxRedirections + 2);
    EXPECT_EQ(http.ReplyNumber, 302);
}

TEST(NmhttpTest, RepliesNotFollowedEndTheExchange) {
    HttpTestServer server([](int index, const std::string&) {
        const char* replies[] = {"HTTP/1.0 303 See Other\r\nLocation: /x\r\n\r\n",
                                 "HTTP/1.0 299 Odd\r\n\r\n", "HTTP/1.0 399 Odd\r\n\r\n",
                                 "HTTP/1.0 302 Found\r\n\r\nno location"};
        return HttpTestReply{replies[index % 4]};
    });
    Client http;
    int redirects = 0;
    int successes = 0;
    int failures = 0;
    http.OnRedirect = [&](bool&) { ++redirects; };
    http.OnSuccess = [&](CmdType) { ++successes; };
    http.OnFailure = [&](CmdType) { ++failures; };
    for (int expected : {303, 299, 399, 302}) {
        http.Get(server.Url("/r"));
        EXPECT_EQ(http.ReplyNumber, expected);
    }
    EXPECT_EQ(server.Connections(), 4);
    EXPECT_EQ(redirects, 2); // 303 and 302: 299 and 399 are outside 300 to 398
    EXPECT_EQ(successes + failures, 0);
    EXPECT_EQ(http.Body, "no location");
}

TEST(NmhttpTest, HttpsIsRefusedBeforeAnythingIsSent) {
    HttpTestServer server(always(ok("")));
    Client http;
    int aboutToSend = 0;
    http.OnAboutToSend = [&](QObject*) { ++aboutToSend; };
    EXPECT_EQ(messageOf([&] { http.Get("https://127.0.0.1:" + std::to_string(server.Port())); }),
              "HTTP Secure Socket is not supported");
    EXPECT_EQ(messageOf([&] { http.Get(""); }), "Empty URL");
    EXPECT_EQ(messageOf([&] { http.Get("http://127.0.0.1:8o/"); }),
              "'8o' is not a valid integer value");
    EXPECT_EQ(aboutToSend, 0);
    EXPECT_EQ(server.Connections(), 0);
    // the component is usable afterwards
    http.Get(server.Url());
    EXPECT_EQ(http.ReplyNumber, 200);
}

TEST(NmhttpTest, HeaderAndBodyIntoFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString();
    std::string body;
    for (int c = 0; c < 256; ++c) {
        body += static_cast<char>(c);
    }
    HttpTestServer server(always(ok(body, "Content-Length: 256\r\n")));
    Client http;
    http.InputFileMode = true;
    http.OutputFileMode = true;
    http.Body = base + "/body.bin";
    http.Header = base + "/head.txt";
    WriteFileBytes(http.Body, std::string(5000, 'o')); // replaced, not appended to
    WriteFileBytes(base + "/send.dat", std::string("file\0data", 9));
    http.Post(server.Url("/upload"), base + "/send.dat");
    EXPECT_EQ(readFile(http.Body), body);
    EXPECT_EQ(readFile(http.Header), "HTTP/1.0 200 OK\r\nContent-Length: 256\r\n\r\n");
    EXPECT_EQ(http.Header, base + "/head.txt");
    const std::string request = server.Request();
    EXPECT_NE(request.find("Content-Length: 9\r\n\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - 9), std::string("file\0data", 9));

    // only OutputFileMode decides where the header goes
    http.OutputFileMode = false;
    http.Get(server.Url());
    EXPECT_EQ(http.Header, "HTTP/1.0 200 OK\r\nContent-Length: 256\r\n\r\n");
    EXPECT_EQ(readFile(http.Body), body);

    // a data file that cannot be opened fails before connecting
    http.OutputFileMode = true;
    EXPECT_EQ(messageOf([&] { http.Put(server.Url(), base + "/absent"); }),
              "Cannot open file " + base + "/absent");
    EXPECT_EQ(server.Connections(), 2);
    // a header file that cannot be created fails after the request went out
    http.Header = base + "/no/such/dir/head.txt";
    EXPECT_EQ(messageOf([&] { http.Get(server.Url()); }),
              "Cannot create file " + base + "/no/such/dir/head.txt");
    EXPECT_FALSE(http.Connected);
}

TEST(NmhttpTest, MisbehavingServersEndInResultOrClearError) {
    std::string bigLocation; // back to this server, set once its port is known
    std::string manyLines = "HTTP/1.0 200 OK\r\n";
    for (int i = 0; i < 10000; ++i) {
        manyLines += "X-Line-" + std::to_string(i) + ": value\r\n";
    }
    manyLines += "Content-Length: abc\r\n\r\nafter many";
    HttpTestServer server([&](int index, const std::string&) {
        switch (index) {
        case 0:
            return HttpTestReply{manyLines};
        case 1: // a 10 KB Location back to this server, cut to 256 characters
            return HttpTestReply{HttpTestServer::Reply("HTTP/1.0 302 Found",
                                                       "Location: " + bigLocation + "\r\n", "")};
        case 2:
            return HttpTestReply{ok("landed")};
        case 3: // half the announced body, then a reset
            return HttpTestReply{ok(std::string(100000, 'r'), "Content-Length: 200000\r\n"), 20000,
                                 20, true};
        default: // a header line far past 64 KB
            return HttpTestReply{"HTTP/1.0 200 OK\r\nX-Long: " + std::string(200000, 'x') +
                                 "\r\n\r\nbody"};
        }
    });
    bigLocation = server.Url("/") + std::string(10000, 'L');
    Client http;
    http.Get(server.Url());
    EXPECT_EQ(http.BytesTotal, 0);
    EXPECT_EQ(http.Body, "after many");

    http.Port = server.Port();
    http.Get(server.Url("/redirect"));
    EXPECT_EQ(http.URL, bigLocation.substr(0, 256));
    const std::size_t pathAt = server.Url("").size();
    EXPECT_EQ(server.Request(2).substr(0, 4 + 256 - pathAt + 9),
              "GET " + bigLocation.substr(pathAt, 256 - pathAt) + " HTTP/1.0");
    EXPECT_EQ(http.Body, "landed");

    // a reset either ends the body or raises the socket error; never more
    const std::string reset = messageOf([&] { http.Get(server.Url()); });
    EXPECT_TRUE(reset == "no exception" || reset.find("10054") != std::string::npos) << reset;
    EXPECT_LE(http.Body.size(), 100000u + 100u);
    EXPECT_FALSE(http.Connected);

    const auto started = std::chrono::steady_clock::now();
    const std::string longLine = messageOf([&] { http.Get(server.Url()); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << longLine;
    EXPECT_EQ(longLine, "Range check error"); // the socket layer's limit on one line
    EXPECT_FALSE(http.Connected);
}

TEST(NmhttpTest, StalledServerEndsWithTimeOut) {
    HttpTestServer server([](int index, const std::string&) {
        // the header is dripped one line a quarter second: every line arrives
        // within the time-out, the whole header does not
        if (index == 0) {
            std::string lines = "HTTP/1.0 200 OK\r\n";
            for (int i = 0; i < 40; ++i) {
                lines += "X-Drip: " + std::to_string(i) + "\r\n";
            }
            return HttpTestReply{lines, 12, 250};
        }
        return HttpTestReply{ok("stall"), 0, 0, false, 4000};
    });
    Client http;
    http.TimeOut = 1000;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(messageOf([&] { http.Get(server.Url()); }), "Socket readln aborted");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
    EXPECT_FALSE(http.Connected);
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(messageOf([&] { http.Get(server.Url()); }), "Socket capture aborted");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
    EXPECT_FALSE(http.Connected);
}

TEST(NmhttpTest, AbortAndSecondRequestFromInsideTheWait) {
    HttpTestServer server([](int index, const std::string&) {
        if (index == 0) {
            return HttpTestReply{ok(std::string(300000, 'a')), 30000, 10};
        }
        return HttpTestReply{ok("fine")};
    });
    Client http;
    std::string nested;
    int packets = 0;
    http.OnPacketRecvd = [&](QObject*) {
        if (++packets == 1) {
            nested = messageOf([&] { http.Get(server.Url("/nested")); });
        } else if (packets == 3) {
            http.Abort();
        }
    };
    EXPECT_EQ(messageOf([&] { http.Get(server.Url("/slow")); }), "Socket capture aborted");
    EXPECT_EQ(nested, "Already connected");
    EXPECT_EQ(http.URL, server.Url("/slow")); // the refused request changed nothing
    EXPECT_FALSE(http.Connected);
    http.OnPacketRecvd = nullptr;
    http.Get(server.Url("/after"));
    EXPECT_EQ(http.Body, "fine");
    EXPECT_EQ(server.Connections(), 2);
}

TEST(NmhttpTest, RefusedConnection) {
    int port = 0;
    {
        HttpTestServer gone(always(""));
        port = gone.Port();
    }
    Client http;
    int failed = 0;
    http.OnConnectionFailed = [&](QObject*) { ++failed; };
    EXPECT_EQ(messageOf([&] { http.Get("http://127.0.0.1:" + std::to_string(port) + "/"); }),
              "Connection Failed");
    EXPECT_EQ(failed, 1);
}
