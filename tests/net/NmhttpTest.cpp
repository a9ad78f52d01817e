// The HTTP client against loopback servers that record the exact request
// bytes they receive.
#include "net/Nmhttp.h"

#include "framework/Files.h"
#include "tests/net/LoopbackServer.h"
#include "tests/net/NetTestSupport.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using loopback::Connection;
using loopback::Server;
using nettest::message;
using Client = nettest::HttpClient;

const std::string acceptLines =
    "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
    "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n";
const std::string formLine = "Content-type: application/x-www-form-urlencoded\r\n";

// The bytes of a request to 127.0.0.1: its request line, the lines every
// request carries with middle among them, and what follows the Content-type line.
std::string expected(const std::string& requestLine, const std::string& middle = "",
                     const std::string& tail = "\r\n") {
    return requestLine + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" + acceptLines + middle + formLine +
           tail;
}

std::string reply(const std::string& status, const std::string& headerLines,
                  const std::string& body) {
    return status + "\r\n" + headerLines + "\r\n" + body;
}

std::string ok(const std::string& body, const std::string& headerLines = "") {
    return reply("HTTP/1.0 200 OK", headerLines, body);
}

// Reads each request and answers connection i with replies[i] (the last one repeats).
loopback::Handler answering(std::vector<std::string> replies) {
    return [replies](Connection& c) {
        c.ReadRequest();
        c.Send(replies[std::min<std::size_t>(c.Index(), replies.size() - 1)]);
    };
}

TEST(NmhttpTest, GetSendsTheExactRequestDirectlyOrThroughAProxy) {
    Server server(answering({ok("hello body", "Content-Length: 10\r\nX-A: b\r\n")}));
    Client http;
    http.Get(server.Url("/x/update.txt"));
    EXPECT_EQ(server.Request(), expected("GET /x/update.txt"));
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_EQ(http.Header, "HTTP/1.0 200 OK\r\nContent-Length: 10\r\nX-A: b\r\n\r\n");
    EXPECT_EQ(http.Body, "hello body");
    EXPECT_EQ(http.BytesTotal, 10);
    EXPECT_FALSE(http.Connected);
    // a URL naming no path is asked for as "/" and gains the "/"; one
    // beginning with "/" goes to the same server
    http.Get("http://127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(http.URL, server.Url("/"));
    http.Get("/again");
    EXPECT_EQ(server.Request(1) + server.Request(2), expected("GET /") + expected("GET /again"));

    // the origin's name is never looked up: only the proxy is connected
    http.Proxy = "127.0.0.1";
    http.ProxyPort = server.Port();
    http.Get("http://origin.invalid/page");
    EXPECT_EQ(server.Request(3), "GET http://origin.invalid/page HTTP/1.0\r\n"
                                 "Proxy-Connection: Keep-Alive\r\nHost: origin.invalid\r\n" +
                                     acceptLines + formLine + "\r\n");
}

TEST(NmhttpTest, OptionalHeaderLinesAndAuthorization) {
    Server server(answering({ok("")}));
    Client http;
    http.HeaderInfo = {"me@example.invalid",  "Pennivale", "c=1",
                       "http://ref.invalid/", "Aladdin",   "open sesame"};
    http.Head(server.Url("/h"));
    EXPECT_EQ(server.Request(),
              expected("HEAD /h", "User-Agent: Pennivale\r\nFrom: me@example.invalid\r\n"
                                  "Cookie: c=1\r\nReferer: http://ref.invalid/\r\n"
                                  "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"));

    // credentials longer than one encoder line still make one unbroken value
    http.HeaderInfo.UserId = std::string(40, 'u');
    http.HeaderInfo.Password = std::string(40, 'p');
    http.AssembleHTTPHeader();
    const std::string auth = http.RequestLines.GetValue("Authorization");
    EXPECT_EQ(auth.size(), 6u + 108u); // 81 bytes: 27 groups of four
    EXPECT_EQ(auth.find_first_of("\r\n"), std::string::npos);
    // a user id with an empty password sends no Authorization line
    http.HeaderInfo.Password.clear();
    http.AssembleHTTPHeader();
    EXPECT_EQ(http.RequestLines.IndexOfName("Authorization"), -1);
}

TEST(NmhttpTest, EveryMethodPutsItsLinesAndDataOnTheWire) {
    Server server(answering({ok("")}));
    Client http;
    const std::string link = "Link: <x>\r\nContent-Length: 8\r\n\r\nSend.dat";
    const struct {
        void (TNMHTTP::*call)(const std::string&, const std::string&);
        std::string method, argument, tail;
    } cases[] = {
        // Post URL-encodes its data; Wrapped sends data the caller encoded as a form
        {&TNMHTTP::Post, "POST", "a b&x=1/2", "Content-Length: 15\r\n\r\na+b%26x%3D1%2F2"},
        {&TNMHTTP::Wrapped, "POST", "a=b c", "Content-Length: 5\r\n\r\na=b c"},
        {&TNMHTTP::Put, "PUT", "v w", "Content-Length: 3\r\n\r\nv w"},
        {&TNMHTTP::Patch, "PATCH", "z", "Content-Length: 1\r\n\r\nz"},
        {&TNMHTTP::Trace, "TRACE", "xy", "Content-Length: 2\r\n\r\nxy"},
        {&TNMHTTP::Copy, "COPY", "http://h.invalid/b", "URI-header: http://h.invalid/b\r\n\r\n"},
        {&TNMHTTP::Move, "MOVE", "/c", "URI-header: /c\r\n\r\n"},
        // Link and UnLink send the data their Content-Length announces
        {&TNMHTTP::Link, "LINK", "<x>", link},
        {&TNMHTTP::UnLink, "UNLINK", "<x>", link},
    };
    int index = 0;
    for (const auto& c : cases) {
        (http.*c.call)(server.Url("/a"), c.argument);
        EXPECT_EQ(server.Request(index++), expected(c.method + " /a", "", c.tail));
    }
    http.Options(server.Url("/o"));
    http.Delete(server.Url("/d"));
    EXPECT_EQ(server.Request(index) + server.Request(index + 1),
              expected("OPTIONS /o") + expected("DELETE /d"));
    // unencoded data with NUL bytes and past 64 KB arrives whole
    http.UrlEncodePost = false;
    std::string data(200000, 'd');
    data[10] = '\0';
    http.Post(server.Url("/big"), data);
    EXPECT_EQ(server.Request(index + 2),
              expected("POST /big", "", "Content-Length: 200000\r\n\r\n" + data));
}

TEST(NmhttpTest, BodyUntilTheCloseWhateverTheAnnouncedSize) {
    std::string body;
    for (int i = 0; i < 5000; ++i) {
        body += "line " + std::to_string(i) + "\r\n";
    }
    Server server([&](Connection& c) {
        c.ReadRequest();
        if (c.Index() == 0) { // for longer than the time-out: only a silence ends it
            c.Drip(ok(body), 4000, 150);
        } else { // an announced size that is never sent may not be reserved either
            c.Send(ok("short", "content-length: 2147483647\r\n"));
        }
    });
    Client http;
    http.TimeOut = 1000;
    int packets = 0;
    http.OnPacketRecvd = [&](QObject*) { ++packets; };
    http.Get(server.Url("/big"));
    EXPECT_EQ(http.Body, body);
    EXPECT_EQ(http.BytesTotal, 0);
    EXPECT_EQ(http.BytesRecvd, static_cast<std::int32_t>(body.size()));
    EXPECT_GE(packets, 2);
    http.Get(server.Url());
    EXPECT_EQ(http.BytesTotal, 2147483647);
    EXPECT_EQ(http.Body, "short");
    EXPECT_LT(http.Body.capacity(), 1u << 20); // nor kept afterwards
}

TEST(NmhttpTest, ReplyCodesFireTheirEventsAndEndTheExchange) {
    const struct {
        std::string reply;
        int number;
        std::string events, body;
    } cases[] = {
        {reply("HTTP/1.0 404 Not Found", "", "<h1>missing</h1>"), 404, "failure 2;",
         "<h1>missing</h1>"},
        {reply("HTTP/1.0 401 Unauthorized", "", "who?"), 401, "failure 2;auth;", "who?"},
        // the code field holds the line end too; no status line at all
        {reply("HTTP/1.0 200", "", "no reason"), 0, "success 2;", "no reason"},
        {"", 0, "success 2;", ""},
        // not followed: each ends the exchange at once
        {reply("HTTP/1.0 303 See Other", "Location: /x\r\n", ""), 303, "redirect;", ""},
        {reply("HTTP/1.0 299 Odd", "", ""), 299, "", ""},
        {reply("HTTP/1.0 399 Odd", "", ""), 399, "", ""},
        {reply("HTTP/1.0 302 Found", "", "no location"), 302, "redirect;", "no location"},
    };
    std::vector<std::string> replies;
    for (const auto& c : cases) {
        replies.push_back(c.reply);
    }
    Server server(answering(replies));
    Client http;
    std::string events;
    http.OnSuccess = [&](CmdType cmd) { events += "success " + std::to_string(cmd) + ";"; };
    http.OnFailure = [&](CmdType cmd) { events += "failure " + std::to_string(cmd) + ";"; };
    http.OnAuthenticationNeeded = [&](QObject*) { events += "auth;"; };
    http.OnRedirect = [&](bool&) { events += "redirect;"; };
    for (const auto& c : cases) {
        events.clear();
        http.Head(server.Url("/r"));
        EXPECT_EQ(http.ReplyNumber, c.number) << c.reply;
        EXPECT_EQ(events, c.events) << c.reply;
        EXPECT_EQ(http.Header + http.Body, c.reply);
        EXPECT_EQ(http.Body, c.body) << c.reply;
    }
    EXPECT_EQ(server.Connections(), static_cast<int>(std::size(cases)));
}

TEST(NmhttpTest, RedirectsAsRealServersWriteThemAreFollowedWholeCarryingTheCookie) {
    Server other(answering({ok("done", "Content-Length:4\r\nSet-Cookie:k=v\r\n")}));
    const std::string elsewhere = "http://localhost:" + std::to_string(other.Port()) + "/e";
    const std::string longPath = "/" + std::string(299, 'L'); // a Location of 300 characters
    Server server(answering({
        reply("HTTP/1.0 302 Found", "Set-Cookie: session=abc; path=/\r\nLocation: page.html\r\n",
              ""),
        reply("HTTP/1.0 302 Found", "Location:sub/page.html\r\n", ""),
        reply("HTTP/1.0 301 Moved", "location:\t ../x.html\r\n", ""),
        reply("HTTP/1.0 302 Found", "LOCATION:   /files/a:b.txt\r\n", ""),
        reply("HTTP/1.0 302 Found", "Location: " + longPath + "\r\n", ""),
        reply("HTTP/1.0 302 Found",
              "Location: /with space/\x01"
              "ctl/caf\xe9\r\n",
              ""),
        reply("HTTP/1.0 302 Found", "Location: " + elsewhere + "\r\n", "moved"),
    }));
    Client http;
    int redirects = 0;
    http.OnRedirect = [&](bool& handled) { redirects += !handled; };
    http.Get(server.Url("/dir/old.html"));
    ASSERT_EQ(server.Connections(), 7);
    EXPECT_EQ(redirects, 7);
    // relative locations go to the root of the server that sent them, port
    // included; a ":" in the path is no scheme; the cookie goes along
    const std::string cookie = "Cookie: session=abc; path=/\r\n";
    const char* paths[] = {"/page.html", "/sub/page.html", "/../x.html", "/files/a:b.txt"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(server.Request(i + 1), expected(std::string("GET ") + paths[i], cookie));
    }
    EXPECT_EQ(server.Request(5), expected("GET " + longPath, cookie));
    EXPECT_EQ(server.Request(6), expected("GET /with%20space/%01ctl/caf%C3%A9", cookie));
    EXPECT_EQ(other.Request(),
              "GET /e HTTP/1.0\r\nHost: localhost\r\n" + acceptLines + cookie + formLine + "\r\n");
    EXPECT_EQ(http.URL, elsewhere);
    EXPECT_EQ(http.Header + http.Body, ok("done", "Content-Length:4\r\nSet-Cookie:k=v\r\n"));
    EXPECT_EQ(http.BytesTotal, 4);
    EXPECT_EQ(http.CookieReceived, "k=v");
    EXPECT_EQ(http.HeaderInfo.Cookie, "session=abc; path=/"); // only a redirection sets it
}

TEST(NmhttpTest, RedirectLoopEndsWithTooManyRedirections) {
    Server server(answering({reply("HTTP/1.0 302 Found", "Location: /loop\r\n", "")}));
    Client http;
    EXPECT_EQ(message([&] { http.Get(server.Url("/loop")); }), "Too many redirections");
    EXPECT_EQ(server.Connections(), MaxRedirections + 1);
    EXPECT_FALSE(http.Connected);
    // OnRedirect setting Handled stops at the first redirection
    http.OnRedirect = [](bool& handled) { handled = true; };
    http.Get(server.Url("/loop"));
    EXPECT_EQ(server.Connections(), MaxRedirections + 2);
    EXPECT_EQ(http.ReplyNumber, 302);
}

TEST(NmhttpTest, HeaderAndBodyIntoFiles) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    std::string body;
    for (int c = 0; c < 256; ++c) {
        body += static_cast<char>(c);
    }
    const std::string header = "HTTP/1.0 200 OK\r\nContent-Length: 256\r\n\r\n";
    Server server(answering({header + body}));
    Client http;
    http.InputFileMode = true;
    http.OutputFileMode = true;
    http.Body = base + "/body.bin";
    http.Header = base + "/head.txt";
    WriteFileBytes(http.Body, std::string(5000, 'o')); // replaced, not appended to
    const std::string data("file\0data", 9);
    WriteFileBytes(base + "/send.dat", data);
    http.Post(server.Url("/upload"), base + "/send.dat");
    EXPECT_EQ(ReadFileBytes(http.Header) + ReadFileBytes(http.Body), header + body);
    EXPECT_EQ(server.Request(), expected("POST /upload", "", "Content-Length: 9\r\n\r\n" + data));

    // only OutputFileMode decides where the header goes
    http.OutputFileMode = false;
    http.Get(server.Url());
    EXPECT_EQ(http.Header + ReadFileBytes(http.Body), header + body);

    // a data file that cannot be opened fails before connecting
    http.OutputFileMode = true;
    EXPECT_EQ(message([&] { http.Put(server.Url(), base + "/absent"); }),
              "Cannot open file " + base + "/absent");
    EXPECT_EQ(server.Connections(), 2);
    // a header file that cannot be created fails after the request went out
    http.Header = base + "/no/such/dir/head.txt";
    EXPECT_EQ(message([&] { http.Get(server.Url()); }),
              "Cannot create file " + base + "/no/such/dir/head.txt");
    EXPECT_FALSE(http.Connected);
}

TEST(NmhttpTest, AnOverlongOrEndlessHeaderEndsInAClearErrorAndTheConnectionClosed) {
    Server server([](Connection& c) {
        c.ReadRequest();
        if (c.Index() == 0) { // a header line past 64 KB; then wait for the client to close
            c.Send("HTTP/1.0 200 OK\r\nX-Long: " + std::string(70000, 'x') + "\r\n\r\nbody");
            c.ReadUntil({}, 10000);
            return;
        }
        // one header line a quarter second: each within the time-out, all of them not
        std::string lines = "HTTP/1.0 200 OK\r\n";
        for (int i = 0; i < 40; ++i) {
            lines += "X-Drip: " + std::to_string(i) + "\r\n";
        }
        c.Drip(lines, 12, 250);
    });
    Client http;
    EXPECT_EQ(message([&] { http.Get(server.Url()); }), "Range check error");
    EXPECT_FALSE(http.Connected);
    EXPECT_TRUE(server.WaitServed(1, 2000));
    http.TimeOut = 1000;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(message([&] { http.Get(server.Url()); }), "Socket readln aborted");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
    EXPECT_FALSE(http.Connected);
}

TEST(NmhttpTest, BadUrlsAndASecondRequestInsideTheWaitAreRefusedAndChangeNothing) {
    Server server([](Connection& c) {
        c.ReadRequest();
        c.Drip(c.Index() == 0 ? ok(std::string(300000, 'a')) : ok("fine"), 30000, 10);
    });
    Client http;
    int aboutToSend = 0;
    http.OnAboutToSend = [&](QObject*) { ++aboutToSend; };
    EXPECT_EQ(message([&] { http.Get("https://127.0.0.1:" + std::to_string(server.Port())); }),
              "HTTP Secure Socket is not supported");
    EXPECT_EQ(aboutToSend + server.Connections(), 0);

    std::string nested;
    int packets = 0;
    http.OnPacketRecvd = [&](QObject*) {
        if (++packets == 1) {
            nested = message([&] { http.Get(server.Url("/nested")); });
        } else if (packets == 3) {
            http.Abort();
        }
    };
    EXPECT_EQ(message([&] { http.Get(server.Url("/slow")); }), "Socket capture aborted");
    EXPECT_EQ(nested, "Already connected");
    EXPECT_EQ(http.URL, server.Url("/slow"));
    EXPECT_FALSE(http.Connected);
    http.OnPacketRecvd = nullptr;
    http.Get(server.Url("/after")); // the component is usable afterwards
    EXPECT_EQ(http.Body, "fine");
    EXPECT_EQ(server.Connections() + aboutToSend, 2 + 2);
}

} // namespace
