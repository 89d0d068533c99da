// The one reading of an address: its parts, whether a load can use it, and what the rules built
// on it give (the origin a site's permissions and zoom level are kept under, the host the
// "internal" key compares, the restricted ports), so that every caller reads an address alike.
#include "support/address_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/host_patterns.h"
#include "support/permissions.h"

namespace wb {
namespace {

TEST(AddressParts, OriginAndHostOfEveryKindOfAddress) {
  const struct {
    std::string address;
    bool valid;
    std::string origin;  // OriginOf
    std::string host;    // HostOfAddress
  } cases[] = {
      // Scheme and host in lower case; the path, query and fragment are no part of either.
      {"https://Shop.Acme.Example/offer?x=1", true, "https://shop.acme.example",
       "shop.acme.example"},
      {"HTTPS://shop.acme.example", true, "https://shop.acme.example", "shop.acme.example"},
      {"https://shop.acme.example#top", true, "https://shop.acme.example", "shop.acme.example"},
      {"http://host#frag", true, "http://host", "host"},
      {"https://shop.example/a/b?c#d", true, "https://shop.example", "shop.example"},
      {"http://localhost:43123", true, "http://localhost:43123", "localhost"},
      {"http://127.0.0.1:41234?q", true, "http://127.0.0.1:41234", "127.0.0.1"},
      // The scheme's own port is left out, also with leading zeros; any other stays.
      {"HTTPS://Shop.Example:443/a", true, "https://shop.example", "shop.example"},
      {"http://shop.example:80", true, "http://shop.example", "shop.example"},
      {"http://host:080/", true, "http://host", "host"},
      {"https://host:80/", true, "https://host:80", "host"},
      {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080", "127.0.0.1"},
      {"http://Shop.ACME.example:8080/", true, "http://shop.acme.example:8080",
       "shop.acme.example"},
      {"http://host:/", true, "http://host", "host"},  // an empty port is none
      {"http://host:65535/", true, "http://host:65535", "host"},
      // User information is never the host.
      {"http://user:secret@shop.example/", true, "http://shop.example", "shop.example"},
      {"http://user:secret@login.partner.example/", true, "http://login.partner.example",
       "login.partner.example"},
      {"http://a@b@login.partner.example/", true, "http://login.partner.example",
       "login.partner.example"},
      // "\" ends the authority of a web address, as the engine reads it.
      {"http://evil.example\\@good.example/", true, "http://evil.example", "evil.example"},
      // IPv6 addresses keep their brackets; their colons are no port.
      {"http://[::1]:3000/a", true, "http://[::1]:3000", "[::1]"},
      {"http://[::1]/", true, "http://[::1]", "[::1]"},
      {"http://[2001:DB8::7]:443/", true, "http://[2001:db8::7]:443", "[2001:db8::7]"},
      {"http://[::1/", false, "", ""},      // no closing bracket
      {"http://[::1]x/", false, "", ""},    // something else than a port after it
      {"http://[host]/", false, "", ""},    // not an IPv6 address
      {"http://[::1]:8x/", false, "", ""},  // a port that is no number
      // One trailing dot: the same host for the "internal" key, another origin for the engine.
      {"https://shop.acme.example./", true, "https://shop.acme.example.", "shop.acme.example"},
      // Ports that are no port, hosts that are no host.
      {"http://host:8x/", false, "", ""},
      {"http://shop.example:port/", false, "", ""},
      {"http://shop.example:70000/", false, "", ""},
      {"http://host:65536/", false, "", ""},
      {"http://host:99999999999999999999/", false, "", ""},
      {"http://host:-1/", false, "", ""},
      {"http://a:b:80/", false, "", ""},  // the first ":" ends the host
      {"http://:80/", false, "", ""},
      {"http://", false, "", ""},
      {"http:///path", false, "", ""},
      {"http:shop.example", false, "", ""},
      {"http:/x", false, "", ""},
      {"http://sh op.example/", false, "", ""},
      {"http://shop<x>.example/", false, "", ""},
      {"http://" + std::string(256, 'a') + "/", false, "", ""},
      {"http://" + std::string(255, 'a') + "/", true, "http://" + std::string(255, 'a'),
       std::string(255, 'a')},
      // Blanks around an address are not part of it.
      {"  https://shop.example/ \t", true, "https://shop.example", "shop.example"},
      // Every file address shares one origin and has no host, even one that names a server.
      {"file:///home/a/page.html", true, "file://", ""},
      {"FILE:///other.html", true, "file://", ""},
      {"file://server/share/page.html", true, "file://", ""},
      {"file:/tmp/x.html", true, "file://", ""},
      // Other schemes have no origin; those with an authority have a host.
      {"ftp://files.example/a", true, "", "files.example"},
      {"ws://live.example:80/", true, "", "live.example"},
      {"ftp:///a", false, "", ""},
      {"wbtest://host:9/", true, "", "host"},
      {"wbtest://host:99999/", false, "", ""},
      {"about:blank", true, "", ""},
      {"data:text/html,<p>hi</p>", true, "", ""},
      {"javascript:alert(1)", true, "", ""},
      {"blob:https://shop.acme.example/1234", true, "", ""},
      {"mailto:someone@acme.example", true, "", ""},
      {"ab:", true, "", ""},
      // No scheme: no address.
      {"shop.acme.example", false, "", ""},
      {"localhost:8080", false, "", ""},
      {"localhost:8080/x", false, "", ""},
      {"//shop.example/", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(ParseAddress(c.address).valid, c.valid);
    EXPECT_EQ(OriginOf(c.address), c.origin);
    EXPECT_EQ(HostOfAddress(c.address), c.host);
  }
}

// The site a question names: the host, with the port only when a person could not guess it.
TEST(AddressParts, TheSiteAQuestionNames) {
  const struct {
    const char* address;
    const char* site;
  } cases[] = {
      {"http://127.0.0.1:8080/page", "127.0.0.1:8080"},
      {"http://Shop.Example:80/", "shop.example"},
      {"https://shop.example:443/a", "shop.example"},
      {"https://shop.example:80/", "shop.example:80"},
      {"http://shop.example:443/", "shop.example:443"},
      {"http://host:080/", "host"},
      {"http://host:/", "host"},
      {"http://[::1]:9000/", "[::1]:9000"},
      {"https://me@shop.example./", "shop.example"},
      {"ftp://files.example:2121/", "files.example:2121"},
      {"file:///home/me/a.html", ""},
      {"about:blank", ""},
      {"http://host:70000/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SiteOfAddress(c.address), c.site) << c.address;
}

TEST(AddressParts, ThePartsAsWritten) {
  const struct {
    const char* address;
    const char* scheme;
    bool hasAuthority;
    const char* userInfo;
    const char* host;
    int port;
    const char* path;
    const char* query;
  } cases[] = {
      {"HTTP://Me:Pw@Host.Example:0080/A/b.html?q#f", "http", true, "Me:Pw", "host.example", 80,
       "/A/b.html", "?q"},
      {"https://[::1]:443", "https", true, "", "[::1]", 443, "", ""},
      {"https://host:/x", "https", true, "", "host", -1, "/x", ""},
      {"https://host#a/b", "https", true, "", "host", -1, "", ""},
      {"https://host?a/b", "https", true, "", "host", -1, "", "?a/b"},
      {"https://host/p?a?b#c?d", "https", true, "", "host", -1, "/p", "?a?b"},
      {"https://host/?", "https", true, "", "host", -1, "/", "?"},
      {"http://host\\x\\y", "http", true, "", "host", -1, "\\x\\y", ""},
      {"x-other://host/c\\d?e", "x-other", true, "", "host", -1, "/c\\d", "?e"},
      {"file:///tmp/a%20b.html", "file", true, "", "", -1, "/tmp/a%20b.html", ""},
      {"about:blank", "about", false, "", "", -1, "blank", ""},
      {"mailto:me@example.org?subject=x", "mailto", false, "", "", -1, "me@example.org",
       "?subject=x"},
      {"localhost:80x", "localhost", false, "", "", -1, "80x", ""},
      {"localhost:8080", "", false, "", "", -1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const AddressParts parts = ParseAddress(c.address);
    EXPECT_EQ(parts.scheme, c.scheme);
    EXPECT_EQ(parts.hasAuthority, c.hasAuthority);
    EXPECT_EQ(parts.userInfo, c.userInfo);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
    EXPECT_EQ(parts.query, c.query);
  }
}

TEST(AddressParts, DefaultPortsAreTheWebsOwnSchemesOnly) {
  EXPECT_EQ(DefaultPortOf("http"), 80);
  EXPECT_EQ(DefaultPortOf("https"), 443);
  for (const char* scheme : {"ftp", "ws", "wss", "file", "HTTP", ""})
    EXPECT_EQ(DefaultPortOf(scheme), -1) << scheme;
}

// A file page asks for nothing: an answer for "file://" would hold for every file.
TEST(AddressParts, AnswersAreKeptForWebOriginsOnly) {
  EXPECT_TRUE(AnswersKeptFor(OriginOf("https://shop.example/")));
  EXPECT_TRUE(AnswersKeptFor(OriginOf("http://[::1]:8080/")));
  EXPECT_FALSE(AnswersKeptFor(OriginOf("file:///home/a/page.html")));
  EXPECT_FALSE(AnswersKeptFor(OriginOf("about:blank")));
  EXPECT_FALSE(AnswersKeptFor(OriginOf("http://host:70000/")));
}

TEST(PercentDecoded, TwoHexDigitsMakeAByteAndAnythingElseStays) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a%20b", "a b"}, {"%c3%A4", "\xC3\xA4"}, {"%2F%5c", "/\\"},    {"%00", std::string(1, '\0')},
      {"100%", "100%"}, {"%4", "%4"},           {"%zz%4g", "%zz%4g"}, {"%%41", "%A"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDecoded(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace wb
