// What the window decides about certificates, permissions and floods without asking the
// engine: fingerprints and the trust list, origins, the permission bar's questions and
// answers, and the rate limit on new windows.
#include <gtest/gtest.h>

#include <map>

#include "model/permission_prompts.h"
#include "support/certificate.h"
#include "support/file_name.h"
#include "support/permissions.h"
#include "support/rate_limit.h"

namespace wb {
namespace {

const std::string kHex64 = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

TEST(Certificate, FingerprintsInThePeoplesForms) {
  const std::string colons =
      "01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:"
      "CD:EF";
  const struct {
    std::string text;
    std::string normal;
  } cases[] = {
      {kHex64, kHex64},
      {colons, kHex64},  // as openssl prints it
      {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", kHex64},
      {" 01 23 45 67 89ab cdef 0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF", kHex64},
      {kHex64.substr(0, 63), ""},        // one digit short
      {kHex64 + "0", ""},                // one too many
      {kHex64.substr(0, 63) + "G", ""},  // not hexadecimal
      {"sha256:" + kHex64, ""},          // a prefix is no digit
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalFingerprint(c.text), c.normal) << c.text;
  EXPECT_EQ(FingerprintText({0x01, 0xAB, 0xFF}), "01:AB:FF");
}

TEST(Certificate, TrustListKeepsFingerprintsAndNamesTheRest) {
  const TrustList list = ParseTrustList(" " + kHex64 + " ,, nonsense ,AB:CD");
  ASSERT_EQ(list.fingerprints, std::vector<std::string>{kHex64});
  EXPECT_EQ(list.invalid, (std::vector<std::string>{"nonsense", "AB:CD"}));
  EXPECT_TRUE(
      list.Holds("01:23:45:67:89:ab:cd:ef:0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"));
  EXPECT_FALSE(list.Holds(std::string(64, 'A')));
  EXPECT_FALSE(list.Holds(""));
}

TEST(Certificate, EveryProblemHasWords) {
  EXPECT_EQ(CertificateProblemWords(0).size(), 1u);  // refused without a known reason
  EXPECT_EQ(CertificateProblemWords(kCertExpired | kCertWrongHost),
            (std::vector<std::string>{"The certificate was issued for another host.",
                                      "The certificate has expired."}));
}

TEST(Permissions, OriginsOfAddresses) {
  const struct {
    const char* address;
    const char* origin;
  } cases[] = {
      {"https://Shop.Acme.Example/offer?x=1", "https://shop.acme.example"},
      {"HTTPS://shop.acme.example:443/", "https://shop.acme.example"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://host:080/", "http://host"},
      {"https://host:80/", "https://host:80"},
      {"http://user:secret@host/", "http://host"},
      {"http://[::1]:3000/a", "http://[::1]:3000"},
      {"http://host#frag", "http://host"},
      {"about:blank", ""},
      {"file:///tmp/x.html", ""},
      {"http://:80/", ""},
      {"http://host:8x/", ""},
      {"shop.acme.example", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OriginOf(c.address), c.origin) << c.address;
}

TEST(Permissions, KindsAndQuestions) {
  using K = PermissionKind;
  EXPECT_EQ(PermissionKindNamed("Notifications"), K::kNotifications);
  EXPECT_EQ(PermissionKindNamed("camera "), std::nullopt);
  for (K k : {K::kNotifications, K::kGeolocation, K::kCamera, K::kMicrophone, K::kScreen,
              K::kDeviceInfo, K::kMediaKeys, K::kPointerLock, K::kClipboard})
    EXPECT_EQ(PermissionKindNamed(PermissionKindName(k)), k);

  const struct {
    std::vector<K> kinds;
    const char* question;
  } cases[] = {
      {{K::kNotifications}, "shop.acme.example wants to show notifications"},
      {{K::kCamera, K::kMicrophone}, "shop.acme.example wants to use your camera and microphone"},
      {{K::kMicrophone, K::kScreen, K::kCamera},
       "shop.acme.example wants to use your camera and microphone and share your screen"},
      {{K::kGeolocation, K::kClipboard, K::kPointerLock},
       "shop.acme.example wants to know your location, read your clipboard and hide and take "
       "over your mouse pointer"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PermissionQuestion("shop.acme.example", c.kinds), c.question);
  EXPECT_EQ(PermissionKindsText({K::kCamera, K::kMicrophone}), "camera microphone");

  const AllowList allow = ParseAllowList("notifications, Geolocation,,telepathy");
  EXPECT_EQ(allow.kinds, (std::vector<K>{K::kNotifications, K::kGeolocation}));
  EXPECT_EQ(allow.invalid, std::vector<std::string>{"telepathy"});
}

class PermissionPromptsTest : public ::testing::Test {
 protected:
  PermissionPrompts prompts{
      {[this](const std::string& name) {
         auto it = stored.find(name);
         return it == stored.end() ? std::string() : it->second;
       },
       [this](const std::string& name, const std::string& value) { stored[name] = value; }}};
  std::map<std::string, std::string> stored;
  std::vector<std::string> answers;  // "origin kinds=allow|block" in the order given

  void Ask(const std::string& origin, std::vector<PermissionKind> kinds) {
    const std::string what = origin + " " + PermissionKindsText(kinds);
    prompts.Ask({origin, origin.substr(origin.find("//") + 2), kinds}, [this, what](bool allow) {
      answers.push_back(what + (allow ? "=allow" : "=block"));
    });
  }
};

TEST_F(PermissionPromptsTest, KnownAnswersComeWithoutAQuestion) {
  using K = PermissionKind;
  stored["https://a notifications"] = "allow";
  stored["https://a camera"] = "block";
  stored["https://a microphone"] = "allow";
  prompts.Configure("https://start", ParseAllowList("geolocation"));

  const struct {
    const char* origin;
    std::vector<K> kinds;
    std::optional<bool> known;
  } cases[] = {
      {"https://a", {K::kNotifications}, true},
      {"https://a", {K::kCamera}, false},
      {"https://a", {K::kCamera, K::kMicrophone}, false},  // one blocked kind blocks it
      {"https://a", {K::kMicrophone, K::kGeolocation}, std::nullopt},
      {"https://start", {K::kGeolocation}, true},  // the allow key, for the start origin only
      {"https://a", {K::kGeolocation}, std::nullopt},
      {"https://b", {K::kNotifications}, std::nullopt},  // another origin's answer is its own
      {"", {K::kNotifications}, false},                  // no origin to remember it for
  };
  for (const auto& c : cases)
    EXPECT_EQ(prompts.Known(c.origin, c.kinds), c.known)
        << c.origin << " " << PermissionKindsText(c.kinds);
  stored["https://start geolocation"] = "block";  // the person's answer beats the key
  EXPECT_EQ(prompts.Known("https://start", {K::kGeolocation}), false);
}

TEST_F(PermissionPromptsTest, OneQuestionAtATimeAndTheAnswerIsRemembered) {
  using K = PermissionKind;
  int changes = 0;
  prompts.onChanged = [&] { ++changes; };
  Ask("https://a", {K::kCamera, K::kMicrophone});
  Ask("https://a", {K::kNotifications});
  Ask("https://a", {K::kCamera, K::kMicrophone});  // the same question again waits with the first
  ASSERT_NE(prompts.Current(), nullptr);
  EXPECT_EQ(prompts.Current()->kinds, (std::vector<K>{K::kCamera, K::kMicrophone}));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(answers.empty());

  prompts.Answer(true);
  EXPECT_EQ(answers, (std::vector<std::string>{"https://a camera microphone=allow",
                                               "https://a camera microphone=allow"}));
  EXPECT_EQ(stored["https://a camera"], "allow");
  EXPECT_EQ(stored["https://a microphone"], "allow");
  ASSERT_NE(prompts.Current(), nullptr);
  EXPECT_EQ(prompts.Current()->kinds, std::vector<K>{K::kNotifications});

  prompts.Answer(false);
  EXPECT_EQ(answers.back(), "https://a notifications=block");
  EXPECT_EQ(stored["https://a notifications"], "block");
  EXPECT_EQ(prompts.Current(), nullptr);
  EXPECT_EQ(changes, 3);

  Ask("https://a", {K::kNotifications});  // answered from the store now
  EXPECT_EQ(answers.back(), "https://a notifications=block");
  EXPECT_EQ(prompts.Current(), nullptr);
}

TEST_F(PermissionPromptsTest, LeavingThePageRefusesWithoutRemembering) {
  using K = PermissionKind;
  Ask("https://a", {K::kGeolocation});
  Ask("https://b", {K::kNotifications});
  prompts.PageLeft();
  EXPECT_EQ(answers, (std::vector<std::string>{"https://a geolocation=block",
                                               "https://b notifications=block"}));
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(prompts.Current(), nullptr);
}

TEST_F(PermissionPromptsTest, APageAskingInALoopGetsNoEndlessQueue) {
  for (std::size_t i = 0; i < PermissionPrompts::kMaxWaiting + 3; ++i)
    Ask("https://o" + std::to_string(i), {PermissionKind::kGeolocation});
  ASSERT_EQ(answers.size(), 3u);  // the ones beyond the limit, refused at once
  EXPECT_EQ(answers.front(), "https://o8 geolocation=block");
  EXPECT_TRUE(stored.empty());
}

TEST(RateLimit, AtMostCountWithinTheWindow) {
  using namespace std::chrono_literals;
  RateLimit limit(5, 1s);
  const auto t0 = RateLimit::Clock::time_point{} + 100s;
  int passed = 0;
  for (int i = 0; i < 20; ++i) passed += limit.Take(t0 + i * 10ms);
  EXPECT_EQ(passed, 5);
  EXPECT_FALSE(limit.Take(t0 + 999ms));
  EXPECT_TRUE(limit.Take(t0 + 1s));  // the first has left the window
  EXPECT_FALSE(limit.Take(t0 + 1s + 5ms));
}

}  // namespace
}  // namespace wb

namespace wb {
namespace {

TEST(SafeFileName, AServersSuggestionStaysInsideTheChosenFolder) {
  const std::string longStem(300, 'a');
  std::string accented;
  for (int i = 0; i < 130; ++i) accented += "\xC3\xA4";  // 260 bytes of "ä"
  const struct {
    std::string suggested;
    std::string name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\win.ini", "win.ini"},
      {"a\nb\tc\x7F.txt", "abc.txt"},
      {"..", "download"},
      {" . ", "download"},
      {"", "download"},
      {"dir/", "download"},
      {"  spaced name.txt  ", "spaced name.txt"},
      {longStem + ".tar.gz", std::string(252, 'a') + ".gz"},
      {accented, accented.substr(0, 254)},  // never half a character
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.suggested), c.name) << c.suggested;
}

}  // namespace
}  // namespace wb
