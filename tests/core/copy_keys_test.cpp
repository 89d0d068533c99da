// The keys a maker sets per copy: the user agent, the proxy, how the window starts, and the
// unread count of a page title.
#include "support/copy_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/window_config.h"

namespace wb {
namespace {

constexpr const char* kEngine = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15";

TEST(UserAgentKey, ReplacesOrAppendsToTheEngines) {
  const struct {
    const char* value;
    const char* sent;  // empty: the engine's own
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"Shop/2.0", "Shop/2.0"},
      {"  Shop/2.0  ", "Shop/2.0"},
      {"+Shop/2.0", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 Shop/2.0"},
      {"+ Shop/2.0", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 Shop/2.0"},
      // A "+" with nothing after it sets nothing.
      {"+", ""},
      {"+  ", ""},
      // Control characters would break the header line; non-ASCII has no header form.
      {"Shop\t2", ""},
      {"Shop\x7F", ""},
      {"Sh\xC3\xB6p", ""},
      {"+Shop\x01", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserAgentFor(ParseUserAgent(c.value), kEngine), c.sent) << '"' << c.value << '"';
  }
  // The longest agent that the key sets, and one beyond it.
  EXPECT_EQ(UserAgentFor(ParseUserAgent(std::string(kMaxUserAgent, 'a')), kEngine),
            std::string(kMaxUserAgent, 'a'));
  const UserAgentKey tooLong = ParseUserAgent(std::string(kMaxUserAgent + 1, 'a'));
  EXPECT_FALSE(tooLong.valid);
  EXPECT_EQ(UserAgentFor(tooLong, kEngine), "");
  // Appended to an engine agent that is unknown: the text alone.
  EXPECT_EQ(UserAgentFor(ParseUserAgent("+Shop"), ""), "Shop");
}

TEST(ProxyKey, TheFormsOfTheValue) {
  const struct {
    const char* value;
    ProxyMode mode;
    const char* address;
    bool valid;
  } cases[] = {
      {"", ProxyMode::kSystem, "", true},
      {"system", ProxyMode::kSystem, "", true},
      {" System ", ProxyMode::kSystem, "", true},
      {"none", ProxyMode::kNone, "", true},
      {"NONE", ProxyMode::kNone, "", true},
      {"http://proxy.corp.example:3128", ProxyMode::kCustom, "http://proxy.corp.example:3128",
       true},
      {"HTTP://Proxy.Corp.Example:3128/", ProxyMode::kCustom, "http://proxy.corp.example:3128",
       true},
      {"https://10.0.0.1:443", ProxyMode::kCustom, "https://10.0.0.1:443", true},
      {"socks5://127.0.0.1:1080", ProxyMode::kCustom, "socks5://127.0.0.1:1080", true},
      {"socks4://127.0.0.1:1080", ProxyMode::kCustom, "socks4://127.0.0.1:1080", true},
      {"socks5://[::1]:1080", ProxyMode::kCustom, "socks5://[::1]:1080", true},
      {"http://proxy:08080", ProxyMode::kCustom, "http://proxy:8080", true},
      // Anything else leaves the desktop's settings in place, and check names it.
      {"direct", ProxyMode::kSystem, "", false},
      {"proxy.corp.example:3128", ProxyMode::kSystem, "", false},
      {"http://proxy.corp.example", ProxyMode::kSystem, "", false},
      {"http://proxy.corp.example:", ProxyMode::kSystem, "", false},
      {"http://proxy.corp.example:0", ProxyMode::kSystem, "", false},
      {"http://proxy.corp.example:65536", ProxyMode::kSystem, "", false},
      {"http://proxy.corp.example:99999999999", ProxyMode::kSystem, "", false},
      {"http://proxy.corp.example:3128/path", ProxyMode::kSystem, "", false},
      {"http://user:secret@proxy:3128", ProxyMode::kSystem, "", false},
      {"ftp://proxy:21", ProxyMode::kSystem, "", false},
      {"http://*.corp.example:3128", ProxyMode::kSystem, "", false},
      {"http://:3128", ProxyMode::kSystem, "", false},
      {"socks5://[::1]", ProxyMode::kSystem, "", false},
      {"http://pro xy:3128", ProxyMode::kSystem, "", false},
  };
  for (const auto& c : cases) {
    const ProxyKey key = ParseProxy(c.value);
    EXPECT_EQ(key.mode, c.mode) << c.value;
    EXPECT_EQ(key.address, c.address) << c.value;
    EXPECT_EQ(key.valid, c.valid) << c.value;
  }
}

TEST(WindowStartKey, TheNamesOfTheStates) {
  const struct {
    const char* value;
    WindowStart start;
    bool valid;
  } cases[] = {
      {"", WindowStart::kNormal, true},
      {"normal", WindowStart::kNormal, true},
      {"maximized", WindowStart::kMaximized, true},
      {"Maximised", WindowStart::kMaximized, true},
      {" FULLSCREEN ", WindowStart::kFullscreen, true},
      {"max", WindowStart::kNormal, false},
      {"full screen", WindowStart::kNormal, false},
      {"1", WindowStart::kNormal, false},
  };
  for (const auto& c : cases) {
    bool valid = !c.valid;
    EXPECT_EQ(ParseWindowStart(c.value, &valid), c.start) << c.value;
    EXPECT_EQ(valid, c.valid) << c.value;
  }
  EXPECT_STREQ(WindowStartName(WindowStart::kMaximized), "maximized");
}

TEST(UnreadCount, TheLeadingNumberOfATitle) {
  const struct {
    const char* title;
    long count;  // -1: none
  } cases[] = {
      {"(3) Inbox", 3},
      {"[12] Chat", 12},
      {"(0) Inbox", 0},
      {"  (7) Mail", 7},
      {"(3)", 3},
      {"(123456789) Many", 123456789},
      {"Inbox", -1},
      {"", -1},
      {"()", -1},
      {"( 3) Inbox", -1},
      {"(3 ) Inbox", -1},
      {"(-3) Inbox", -1},
      {"(+3) Inbox", -1},
      {"(3] Inbox", -1},
      {"[3) Inbox", -1},
      {"(3 Inbox", -1},
      {"(x) Inbox", -1},
      {"Inbox (3)", -1},
      {"(1234567890) Too many digits", -1},
      {"{3} Inbox", -1},
  };
  for (const auto& c : cases) {
    const auto count = UnreadCountOfTitle(c.title);
    EXPECT_EQ(count ? *count : -1, c.count) << '"' << c.title << '"';
  }
}

TEST(PageAdditions, OnlyTheStartHostAndTheInternalHosts) {
  using V = std::vector<std::string>;
  const struct {
    const char* start;
    const char* internal;
    V allow, block;
  } cases[] = {
      {"shop.example", "", {"http://shop.example/*", "https://shop.example/*"}, {}},
      {"Shop.Example", "", {"http://shop.example/*", "https://shop.example/*"}, {}},
      // A file or about: start address has no host: the additions apply nowhere.
      {"", "", {}, {}},
      {"", "help.example", {"http://help.example/*", "https://help.example/*"}, {}},
      {"shop.example",
       "shop.example, [::1]",
       {"http://shop.example/*", "https://shop.example/*", "http://[::1]/*", "https://[::1]/*"},
       {}},
      // "*.NAME" leaves NAME out, unless it is the start host or listed itself.
      {"shop.example",
       "*.cdn.example",
       {"http://shop.example/*", "https://shop.example/*", "http://*.cdn.example/*",
        "https://*.cdn.example/*"},
       {"http://cdn.example/*", "https://cdn.example/*"}},
      {"acme.example",
       "*.acme.example",
       {"http://acme.example/*", "https://acme.example/*", "http://*.acme.example/*",
        "https://*.acme.example/*"},
       {}},
      {"",
       "*.acme.example, acme.example",
       {"http://*.acme.example/*", "https://*.acme.example/*", "http://acme.example/*",
        "https://acme.example/*"},
       {}},
  };
  for (const auto& c : cases) {
    const AdditionPatterns p = PageAdditionPatterns(c.start, ParseHostPatterns(c.internal));
    EXPECT_EQ(p.allow, c.allow) << c.start << " / " << c.internal;
    EXPECT_EQ(p.block, c.block) << c.start << " / " << c.internal;
  }
}

// Without the keys everything stays as before; with them the window's configuration holds the
// parsed values.
TEST(WindowConfig, TheCopyKeys) {
  const WindowConfig none = WindowConfigFromValues({u"title=Plain"});
  EXPECT_TRUE(none.agent.text.empty());
  EXPECT_EQ(none.proxy.mode, ProxyMode::kSystem);
  EXPECT_TRUE(none.noproxy.empty());
  EXPECT_FALSE(none.dark.has_value());
  EXPECT_EQ(none.start, WindowStart::kNormal);
  EXPECT_FALSE(none.ontop || none.badge || none.tray);

  const WindowConfig set = WindowConfigFromValues(
      {u"agent=+Shop/1", u"proxy=socks5://127.0.0.1:1080", u"noproxy=*.corp.example, bad/",
       u"dark=0", u"start=fullscreen", u"ontop=1", u"badge=yes", u"tray=on"});
  EXPECT_EQ(set.agent, (UserAgentKey{"Shop/1", true, true}));
  EXPECT_EQ(set.proxy.address, "socks5://127.0.0.1:1080");
  EXPECT_EQ(set.noproxy.patterns, std::vector<std::string>{"*.corp.example"});
  EXPECT_EQ(set.noproxy.invalid, std::vector<std::string>{"bad/"});
  ASSERT_TRUE(set.dark.has_value());
  EXPECT_FALSE(*set.dark);
  EXPECT_TRUE(*WindowConfigFromValues({u"dark=1"}).dark);
  EXPECT_FALSE(WindowConfigFromValues({u"dark="}).dark.has_value());
  EXPECT_EQ(set.start, WindowStart::kFullscreen);
  EXPECT_TRUE(set.ontop && set.badge && set.tray);
}

}  // namespace
}  // namespace wb
